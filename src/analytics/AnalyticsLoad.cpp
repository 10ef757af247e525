#include "analytics/AnalyticsLoad.h"

#include "analytics/AnalyticsCharts.h"
#include "store/CardRepository.h"
#include "store/RepositoryError.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"
#include "store/StoredTime.h"
#include "store/TaxonomyRepository.h"
#include "store/TimeSessionRepository.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <limits>
#include <map>

namespace tolvan {

AnalyticsBounds AnalyticsBounds::at(const QDateTime& now, const Calendar& calendar) {
    AnalyticsBounds bounds;
    bounds.now = now;
    bounds.week = calendar.weekInterval(now);
    bounds.month = calendar.monthInterval(now);
    bounds.weekStarts = TimeAggregation::weekStarts(now, 8, calendar);
    for (const QDateTime& start : bounds.weekStarts) {
        if (const auto week = calendar.weekInterval(start))
            bounds.weeks.append(*week);
        else
            bounds.weeks.append(DateInterval{start, start});
    }
    bounds.cutoff = TimeAggregation::cutoffWeekStart(now, 8, calendar);
    std::map<qint64, DateInterval> days;
    std::array<QList<DateInterval>, 3> rangeDays;
    for (StatsRange range : allStatsRanges()) {
        rangeDays[size_t(range)] = AnalyticsCharts::chartDays(range, now, calendar);
        for (const DateInterval& day : rangeDays[size_t(range)])
            days.emplace(day.start.toMSecsSinceEpoch(), day);
    }
    QHash<qint64, qsizetype> position;
    for (const auto& [start, day] : days) {
        position.insert(start, bounds.days.size());
        bounds.days.append(day);
    }
    for (StatsRange range : allStatsRanges()) {
        for (const DateInterval& day : rangeDays[size_t(range)])
            bounds.rangeDays[size_t(range)].append(position.value(day.start.toMSecsSinceEpoch()));
    }
    return bounds;
}

std::optional<DateInterval> AnalyticsBounds::interval(StatsRange range) const {
    switch (range) {
    case StatsRange::week:
        return week;
    case StatsRange::month:
        return month;
    case StatsRange::allTime:
        return std::nullopt;
    }
    return std::nullopt;
}

namespace AnalyticsQueries {

namespace {

constexpr qint64 farPast = std::numeric_limits<qint64>::min() / 4;
constexpr qint64 farFuture = std::numeric_limits<qint64>::max() / 4;

// A span as stored seconds; none spans nothing.
std::pair<qint64, qint64> storedSpan(const std::optional<DateInterval>& interval) {
    if (!interval)
        return {farFuture, farFuture};
    return {storedSeconds(interval->start), storedSeconds(interval->end)};
}

CardLoadSums emptySums(const AnalyticsBounds& bounds) {
    CardLoadSums sums;
    sums.weekSeconds.fill(0, bounds.weeks.size());
    sums.daySeconds.fill(0, bounds.days.size());
    return sums;
}

// Per card, source, kind of target, mood slot and ending: the counts, the earliest start and, for each range, the
// clipped seconds and the number of sessions with a whole second inside it. One pass over the ended sessions.
const QString& rangeSumsSQL() {
    static const QString sql = QStringLiteral(R"sql(SELECT card_id, source, target_seconds IS NULL,
  CASE mood WHEN 'deep' THEN 0 WHEN 'focused' THEN 1 WHEN 'ok' THEN 2 WHEN 'scattered' THEN 3
    WHEN 'interrupted' THEN 4 ELSE 5 END,
  CASE WHEN target_seconds IS NULL OR target_seconds <= 0 THEN 2
    WHEN ended_at - started_at >= target_seconds THEN 0 ELSE 1 END,
  COUNT(*), MIN(started_at),
  SUM(max(0, min(ended_at, ?2) - max(started_at, ?1))), SUM(min(ended_at, ?2) > max(started_at, ?1)),
  SUM(max(0, min(ended_at, ?4) - max(started_at, ?3))), SUM(min(ended_at, ?4) > max(started_at, ?3)),
  SUM(max(0, ended_at - started_at)), SUM(ended_at > started_at),
  SUM(max(0, ended_at - max(started_at, ?5))),
  MAX(ended_at - started_at)
FROM time_sessions WHERE ended_at IS NOT NULL
GROUP BY 1, 2, 3, 4, 5)sql");
    return sql;
}

// Per card and bucket (the eight weeks, then the chart days): the clipped seconds of the ended sessions that may
// reach the buckets, found by their start through the index.
const QString& bucketSumsSQL() {
    static const QString sql = QStringLiteral(R"sql(WITH buckets(position, lo, hi) AS (
  SELECT key, json_extract(value, '$[0]'), json_extract(value, '$[1]') FROM json_each(?1))
SELECT s.card_id, b.position, SUM(min(s.ended_at, b.hi) - max(s.started_at, b.lo))
FROM time_sessions AS s JOIN buckets AS b ON s.started_at < b.hi AND s.ended_at > b.lo
WHERE s.ended_at IS NOT NULL AND s.started_at >= ?2 AND s.started_at < ?3
GROUP BY s.card_id, b.position)sql");
    return sql;
}

const QString& runningSQL() {
    static const QString sql = QStringLiteral("SELECT ") + TimeSessionRepository::columns() +
                               QStringLiteral(" FROM time_sessions WHERE ended_at IS NULL ORDER BY started_at");
    return sql;
}

// The first row by start whose source is unknown fails the load as the reading of all sessions would.
[[noreturn]] void failOnUnknownSource(SQLiteConnection& connection) {
    SQLiteStatement statement = connection.prepare(
        QStringLiteral("SELECT id, source FROM time_sessions WHERE source IS NULL OR source NOT IN ('manual', 'auto') "
                       "ORDER BY started_at LIMIT 1"));
    statement.step();
    const QString found = statement.isNull(1) ? QStringLiteral("NULL") : statement.text(1).value_or(QString());
    throw RepositoryError::malformedRow(QStringLiteral("time_sessions"), statement.text(0).value_or(QString()),
                                        QStringLiteral("unknown source '") + found + QStringLiteral("'"));
}

// A session of a group, for the rules that judge sessions (kind of recording, ending, mood).
TimeSession groupSession(bool automatic, bool withoutTarget, int slot, int ending) {
    TimeSession session;
    session.source = automatic ? TimeSession::Source::automatic : TimeSession::Source::manual;
    session.startedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    session.endedAt = session.startedAt.addSecs(ending == 0 ? 10 : 1);
    if (!withoutTarget)
        session.targetSeconds = ending == 2 ? 0 : 10;
    if (slot < 5)
        session.mood = allMoods()[size_t(slot)];
    return session;
}

// Adds a group's sums of one range (count sessions of seconds).
void addGroup(SessionSums& sums, const TimeSession& session, qint64 seconds, qint64 count) {
    if (count <= 0)
        return;
    SessionSums group;
    group.add(session, seconds);
    group.count = count;
    if (group.focusCount > 0)
        group.focusCount = count;
    sums += group;
}

void readRangeSums(SQLiteConnection& connection, const AnalyticsBounds& bounds, QHash<QString, CardLoadSums>& sums,
                   qint64& longest) {
    const auto [weekLo, weekHi] = storedSpan(bounds.week);
    const auto [monthLo, monthHi] = storedSpan(bounds.month);
    const qint64 cutoff = bounds.cutoff ? storedSeconds(*bounds.cutoff) : farFuture;
    SQLiteStatement statement = connection.prepare(
        rangeSumsSQL(), {SQLiteValue::integer(weekLo), SQLiteValue::integer(weekHi), SQLiteValue::integer(monthLo),
                         SQLiteValue::integer(monthHi), SQLiteValue::integer(cutoff)});
    bool unknownSource = false;
    while (statement.step()) {
        const auto source =
            statement.isNull(1) ? std::nullopt : sessionSourceFromStored(statement.text(1).value_or(QString()));
        if (!source) {
            unknownSource = true;
            continue;
        }
        const TimeSession session = groupSession(*source == TimeSession::Source::automatic, statement.int64(2) != 0,
                                                 int(statement.int64(3)), int(statement.int64(4)));
        const QString cardID = statement.text(0).value_or(QString());
        auto found = sums.find(cardID);
        if (found == sums.end())
            found = sums.insert(cardID, emptySums(bounds));
        CardLoadSums& card = *found;
        card.endedCount += statement.int64(5);
        const QDateTime start = dateFromStoredSeconds(statement.int64(6));
        if (!card.earliestEndedStart || start < *card.earliestEndedStart)
            card.earliestEndedStart = start;
        addGroup(card.ranges[size_t(StatsRange::week)], session, statement.int64(7), statement.int64(8));
        addGroup(card.ranges[size_t(StatsRange::month)], session, statement.int64(9), statement.int64(10));
        addGroup(card.ranges[size_t(StatsRange::allTime)], session, statement.int64(11), statement.int64(12));
        if (StatsAggregation::isOnDesktop(session) && bounds.cutoff)
            card.recentOnDesktopSeconds += double(statement.int64(13));
        longest = std::max(longest, statement.int64(14));
    }
    if (unknownSource)
        failOnUnknownSource(connection);
}

void readBucketSums(SQLiteConnection& connection, const AnalyticsBounds& bounds, qint64 longest,
                    QHash<QString, CardLoadSums>& sums) {
    QJsonArray buckets;
    qint64 lo = farFuture;
    qint64 hi = farPast;
    const auto addBucket = [&](const DateInterval& span) {
        const qint64 start = storedSeconds(span.start);
        const qint64 end = storedSeconds(span.end);
        buckets.append(QJsonArray{start, end});
        lo = std::min(lo, start);
        hi = std::max(hi, end);
    };
    for (const DateInterval& week : bounds.weeks)
        addBucket(week);
    for (const DateInterval& day : bounds.days)
        addBucket(day);
    if (buckets.isEmpty())
        return;
    const QString json = QString::fromUtf8(QJsonDocument(buckets).toJson(QJsonDocument::Compact));
    // A session reaching the first bucket started at most the longest session's length before it.
    SQLiteStatement statement = connection.prepare(
        bucketSumsSQL(), {SQLiteValue::text(json), SQLiteValue::integer(lo - longest), SQLiteValue::integer(hi)});
    const qsizetype weeks = bounds.weeks.size();
    while (statement.step()) {
        const QString cardID = statement.text(0).value_or(QString());
        auto found = sums.find(cardID);
        if (found == sums.end())
            found = sums.insert(cardID, emptySums(bounds));
        const qsizetype position = qsizetype(statement.int64(1));
        const qint64 seconds = statement.int64(2);
        if (position < weeks)
            found->weekSeconds[position] += seconds;
        else if (position - weeks < bounds.days.size())
            found->daySeconds[position - weeks] += seconds;
    }
}

AnalyticsLoad loadInside(SQLiteConnection& c, const AnalyticsBounds& bounds);

} // namespace

AnalyticsLoad load(SQLiteConnection& connection, const AnalyticsBounds& bounds) {
    // A deferred transaction: every read sees one state of the store, and no write lock is asked for.
    connection.execute(QStringLiteral("BEGIN"));
    try {
        AnalyticsLoad result = loadInside(connection, bounds);
        connection.execute(QStringLiteral("COMMIT"));
        return result;
    } catch (...) {
        try {
            connection.execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // The first error is the one to report.
        }
        throw;
    }
}

namespace {

AnalyticsLoad loadInside(SQLiteConnection& c, const AnalyticsBounds& bounds) {
    {
        AnalyticsLoad load;
        load.cards = CardRepository::cards(c);
        load.projects = TaxonomyRepository::projects(c);
        qint64 longest = 0;
        readRangeSums(c, bounds, load.sums, longest);
        readBucketSums(c, bounds, longest, load.sums);
        SQLiteStatement running = c.prepare(runningSQL());
        load.running = TimeSessionRepository::decodeSessions(running);
        load.tags = TaxonomyRepository::tags(c);
        load.cardTagIDs = TaxonomyRepository::cardTagIDs(c);
        return load;
    }
}

} // namespace

QHash<QString, CardLoadSums> sumsOf(const QList<TimeSession>& sessions, const AnalyticsBounds& bounds,
                                    const Calendar& calendar) {
    QHash<QString, CardLoadSums> sums;
    for (const TimeSession& session : sessions) {
        if (!session.endedAt)
            continue;
        auto found = sums.find(session.cardID);
        if (found == sums.end())
            found = sums.insert(session.cardID, emptySums(bounds));
        CardLoadSums& card = *found;
        card.endedCount += 1;
        if (!card.earliestEndedStart || session.startedAt < *card.earliestEndedStart)
            card.earliestEndedStart = session.startedAt;
        for (StatsRange range : allStatsRanges()) {
            if (const auto seconds = TimeAggregation::clippedSeconds(session, bounds.interval(range)))
                card.ranges[size_t(range)].add(session, *seconds);
        }
        if (bounds.cutoff && StatsAggregation::isOnDesktop(session) && *session.endedAt >= *bounds.cutoff) {
            for (const WeekSlice& slice : TimeAggregation::weekSlices(session.startedAt, *session.endedAt, calendar)) {
                if (slice.weekStart >= *bounds.cutoff)
                    card.recentOnDesktopSeconds += slice.seconds;
            }
        }
        for (qsizetype w = 0; w < bounds.weeks.size(); ++w) {
            if (const auto seconds = TimeAggregation::clippedSeconds(session, bounds.weeks[w]))
                card.weekSeconds[w] += *seconds;
        }
        for (qsizetype d = 0; d < bounds.days.size(); ++d) {
            if (const auto seconds = TimeAggregation::clippedSeconds(session, bounds.days[d]))
                card.daySeconds[d] += *seconds;
        }
    }
    return sums;
}

} // namespace AnalyticsQueries

} // namespace tolvan
