/*
 * Composes a short title from an optional subject, a focus prefix and a clock or paused suffix,
 * shortening only the subject.
 */
#include "shell/MenuBarTitle.h"

#include "base/Text.h"

#include <algorithm>

namespace tolvan {

namespace {
const QString ellipsis = QStringLiteral("\u2026");
}

// The limit counts graphemes and includes the ellipsis: "Write report" at 7 takes "Write ", drops
// the space and gives "Write…".
QString MenuBarTitle::truncate(const QString& text, qsizetype limit) {
    const QString trimmed = text::trimmedWhitespaceAndNewlines(text);
    if (limit >= text::graphemeCount(trimmed))
        return trimmed;
    if (limit < 2)
        return ellipsis;
    QString piece = text::graphemePrefix(trimmed, limit - 1);
    while (!piece.isEmpty()) {
        const QChar last = piece.back();
        char32_t c = last.unicode();
        qsizetype width = 1;
        // A character outside the BMP takes two UTF-16 units, which must be tested and removed
        // together.
        if (last.isLowSurrogate() && piece.size() >= 2 && piece.at(piece.size() - 2).isHighSurrogate()) {
            c = QChar::surrogateToUcs4(piece.at(piece.size() - 2), last);
            width = 2;
        }
        if (!text::isHorizontalSpace(c) && !text::isNewline(c))
            break;
        piece.chop(width);
    }
    return piece + ellipsis;
}

// Paused takes the clock's place; with no subject, focus or time there is no title.
std::optional<QString> MenuBarTitle::text() const {
    const std::optional<QString> core = showsPaused ? std::optional<QString>(QStringLiteral("Paused")) : clock;
    const QString suffix = core ? QStringLiteral(" \u00B7 ") + *core : QString();
    const QString trimmedSubject = subject ? text::trimmedWhitespaceAndNewlines(*subject) : QString();
    if (!trimmedSubject.isEmpty()) {
        const QString prefix = leadsWithFocus ? QStringLiteral("Focus: ") : QString();
        // With "Focus: " (7) and " · 12:34" (8), 9 graphemes remain for the subject. The floor of
        // 6 below lets a long suffix push the title past 24.
        const qsizetype limit = 24 - text::graphemeCount(prefix) - text::graphemeCount(suffix);
        return prefix + truncate(trimmedSubject, std::max<qsizetype>(limit, 6)) + suffix;
    }
    if (leadsWithFocus)
        return QStringLiteral("Focus") + suffix;
    return core;
}

} // namespace tolvan
