#pragma once

#include <QString>

namespace tolvan {

// A running clock: seconds rounded to whole ones (halves away from zero), negatives and non-finite values as 0;
// "m:ss" below an hour, "h:mm:ss" from an hour.
QString clockText(double seconds);

} // namespace tolvan
