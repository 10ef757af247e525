/*
 * Builds the dates, sessions and cards that the analytics tests feed to the code they check. The
 * date arguments go through one parser and come out in UTC, so a test's expected figures do not
 * depend on the machine's time zone.
 */
#include "AnalyticsFixture.h"

namespace tolvan::test {

QDateTime at(const char* iso) {
    QDateTime date = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    return date.toUTC();
}

Calendar berlin() {
    return *Calendar::inZone(QStringLiteral("Europe/Berlin"), QStringLiteral("en_GB"));
}

TimeSession session(const QString& cardID, const char* start, const char* end, TimeSession::Source source,
                    std::optional<qint64> targetSeconds, std::optional<Mood> mood) {
    // The counter lives as long as the process, so ids stay distinct across tests but their
    // numbers depend on what ran before.
    static int next = 0;
    TimeSession s;
    s.id = QStringLiteral("S%1").arg(++next);
    s.cardID = cardID;
    s.startedAt = at(start);
    if (end)
        s.endedAt = at(end);
    s.source = source;
    s.targetSeconds = targetSeconds;
    s.mood = mood;
    return s;
}

TimeSession sessionOf(const QString& cardID, const char* start, double seconds, TimeSession::Source source,
                      std::optional<qint64> targetSeconds, std::optional<Mood> mood) {
    TimeSession s = session(cardID, start, nullptr, source, targetSeconds, mood);
    // Whole milliseconds are kept and the rest is cut off: 0.8 seconds becomes 800 ms.
    s.endedAt = s.startedAt.addMSecs(qint64(seconds * 1000));
    return s;
}

Card card(const QString& id, CardStatus status, const char* statusChangedAt, std::optional<QString> projectID) {
    Card c;
    c.id = id;
    c.displayName = id;
    c.status = status;
    c.projectID = std::move(projectID);
    c.createdAt = at("2024-01-01T00:00:00Z");
    c.statusChangedAt = statusChangedAt ? at(statusChangedAt) : c.createdAt;
    return c;
}

} // namespace tolvan::test
