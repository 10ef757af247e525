/*
 * Decides what the header shows or writes from plain values; the caller supplies the current time,
 * so briefingFace reads no clock.
 */
#include "card_detail_views/CardDetailHeader.h"

#include "base/Text.h"

namespace tolvan::CardDetailHeader {

BriefingFace briefingFace(const std::optional<QDateTime>& copiedAt, const QDateTime& now) {
    if (!copiedAt)
        return {};
    const qint64 elapsed = copiedAt->msecsTo(now);
    // A copy time later than now shows no mark. An elapsed 1000 ms leaves 1500 ms; at exactly 2500
    // ms the face is over.
    if (elapsed < 0 || elapsed >= copiedFaceDuration.count())
        return {};
    return {true, std::chrono::milliseconds(copiedFaceDuration.count() - elapsed)};
}

std::optional<QString> newFilesText(qint64 count) {
    if (count < 1)
        return std::nullopt;
    if (count == 1)
        return QStringLiteral("1 new file since you last opened this");
    return QString::number(count) + QStringLiteral(" new files since you last opened this");
}

std::optional<std::optional<QString>> titleToCommit(const QString& draft, const std::optional<QString>& title) {
    const QString trimmed = text::trimmedWhitespaceAndNewlines(draft);
    if (trimmed == title.value_or(QString()))
        return std::nullopt;
    // The inner optional is spelled out so that an emptied title is a value to write (absent), not
    // the outer "nothing to write".
    return trimmed.isEmpty() ? std::optional<QString>() : std::optional<QString>(trimmed);
}

} // namespace tolvan::CardDetailHeader
