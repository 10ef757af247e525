/*
 * Builds sessions whose dates are whole seconds and converts a session's source to and from its
 * stored text. The constructor and setEndedAt both floor, so dates set through them equal the ones
 * read back from the database. The date fields are public, and assigning one directly skips the
 * flooring.
 */
#include "store/TimeSession.h"

#include "store/RawText.h"
#include "store/StoredTime.h"

namespace tolvan {

TimeSession::TimeSession(QString id, QString cardID, const QDateTime& startedAt,
                         const std::optional<QDateTime>& endedAt, Source source, double confidence,
                         std::optional<QString> note, std::optional<qint64> targetSeconds, std::optional<Mood> mood)
    : id(std::move(id))
    , cardID(std::move(cardID))
    , startedAt(floorToSecond(startedAt))
    , endedAt(floorToSecond(endedAt))
    , source(source)
    , confidence(confidence)
    , note(std::move(note))
    , targetSeconds(targetSeconds)
    , mood(mood) {}

void TimeSession::setEndedAt(const std::optional<QDateTime>& end) {
    endedAt = floorToSecond(end);
}

QString storedValue(TimeSession::Source source) {
    return source == TimeSession::Source::manual ? QStringLiteral("manual") : QStringLiteral("auto");
}

std::optional<TimeSession::Source> sessionSourceFromStored(const QString& stored) {
    if (stored == u"manual")
        return TimeSession::Source::manual;
    if (stored == u"auto")
        return TimeSession::Source::automatic;
    return std::nullopt;
}

std::optional<TimeSession::Source> sessionSourceFromStored(QByteArrayView stored) {
    if (isLiteral(stored, "manual"))
        return TimeSession::Source::manual;
    if (isLiteral(stored, "auto"))
        return TimeSession::Source::automatic;
    // Unknown text gives nothing instead of a default, which lets the row decoder throw and name
    // the value it found.
    return std::nullopt;
}

} // namespace tolvan
