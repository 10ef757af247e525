/*
 * Turns a number of seconds into a short label, and a six-digit hex text into red, green and blue
 * fractions from 0 to 1.
 */
#include "timing/TimeTexts.h"

#include "base/Text.h"

#include <cmath>

namespace tolvan {

namespace {
qint64 wholeSeconds(double seconds) {
    // NaN and infinity have no defined conversion to qint64, so they count as 0 and show as the
    // dash.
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
    // Leftover seconds are dropped: 5400 gives "1h 30m", 3659 gives "1h".
    const qint64 hours = total / 3600;
    const qint64 minutes = (total % 3600) / 60;
    if (minutes == 0)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

std::optional<RgbColor> parseHexColor(const QString& text) {
    QString digits = text::trimmedWhitespaceAndNewlines(text);
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    if (digits.size() != 6)
        return std::nullopt;
    for (QChar c : digits)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return std::nullopt;
    // isDigit() also accepts digits of other scripts, which toUInt() refuses, so its result is
    // checked too.
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return RgbColor{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

} // namespace tolvan
