#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tolvan {

// A short length: seconds rounded to whole ones; "—" under a second, "45s" under a minute, "25m" under an hour,
// "2h" for whole hours and "1h 30m" otherwise.
QString durationText(double seconds);

} // namespace tolvan
