#pragma once

#include <optional>

namespace tolvan {

// How the work coordinator learns how long the user has not touched keyboard or pointer.
class InputActivityReading {
public:
    virtual ~InputActivityReading() = default;
    // Seconds since the last keyboard or pointer input; none when that cannot be read.
    virtual std::optional<double> secondsSinceLastInput() = 0;
};

} // namespace tolvan
