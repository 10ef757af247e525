/*
 * Turns seconds into short text, rounding before it picks the unit, so 59.6 becomes 60 and reads
 * "1m".
 */
#include "base/DurationText.h"

#include "base/Text.h"

#include <cmath>

namespace tolvan {

namespace {
qint64 wholeSeconds(double seconds) {
    // Infinity and NaN have no integer to cast to; as 0 they read "—".
    if (!std::isfinite(seconds))
        return 0;
    return static_cast<qint64>(std::round(seconds));
}
} // namespace

QString durationText(double seconds) {
    const qint64 total = wholeSeconds(seconds);
    if (total < 1)
        return QStringLiteral("—");
    if (total < 60)
        return QStringLiteral("%1s").arg(total);
    if (total < 3600)
        return QStringLiteral("%1m").arg(total / 60);
    const qint64 hours = total / 3600;
    // For 5430 seconds the 1830 left after one hour give 30 minutes.
    const qint64 minutes = (total % 3600) / 60;
    if (minutes == 0)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

} // namespace tolvan
