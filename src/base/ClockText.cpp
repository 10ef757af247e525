#include "base/ClockText.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

// Rounds before splitting, so 59.6 becomes 60 and reads 1:00, not 0:60. The leading number is not
// padded, the later ones are: 3725 gives 1:02:05.
QString clockText(double seconds) {
    const qint64 total = std::isfinite(seconds) ? std::max<qint64>(0, qint64(std::round(seconds))) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = (total % 3600) / 60;
    const qint64 rest = total % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace tolvan
