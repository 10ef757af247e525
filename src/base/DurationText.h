#pragma once

#include <QString>

namespace tolvan {

// A short length: seconds rounded to whole ones (halves away from zero); "—" under a second, "45s" under a minute,
// "25m" under an hour, "2h" for whole hours (a rest under a minute dropped) and "1h 30m" otherwise. Not localised.
QString durationText(double seconds);

} // namespace tolvan
