#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace tolvan {

// The stored key codes of shortcuts are positions on the ANSI keyboard (0 A, 1 S, …, 36 Return, 49 Space, 53
// Escape, 123 to 126 the arrows). A position is found on the X keyboard by its XKB key name ("AC01", "RTRN",
// "SPCE", …), which names a physical key whatever the layout.
namespace KeyPositions {

// The XKB key name of a key code; none for a code outside the table (modifier keys among them).
std::optional<QByteArray> xkbName(std::uint32_t keyCode);
// The key code of an XKB key name; none for a key outside the table.
std::optional<std::uint32_t> keyCode(QByteArrayView xkbName);

inline constexpr std::uint32_t escape = 53;

} // namespace KeyPositions

} // namespace tolvan
