#pragma once

#include <cstdint>
#include <optional>

namespace tolvan {

// The number of the screen in front: the screen of the window with the keyboard focus, else the primary screen,
// numbered by its place in the application's list of screens. None without a GUI application or a screen.
std::optional<std::uint32_t> focusedScreenNumber();

} // namespace tolvan
