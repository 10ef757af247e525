#include "analytics/AnalyticsLoad.h"

#include "analytics/AnalyticsCharts.h"
#include "analytics/CardSlots.h"
#include "store/CardRepository.h"
#include "store/RepositoryError.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"
#include "store/StoredTime.h"
#include "store/TaxonomyRepository.h"
#include "store/TimeSessionRepository.h"
#include "store/Transaction.h"

#include "store/RawText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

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

CardLoadSums& CardLoadSums::operator+=(const CardLoadSums& other) {
    for (size_t r = 0; r < ranges.size(); ++r)
        ranges[r] += other.ranges[r];
    if (other.earliestEndedStart && (!earliestEndedStart || *other.earliestEndedStart < *earliestEndedStart))
        earliestEndedStart = other.earliestEndedStart;
    endedCount += other.endedCount;
    recentOnDesktopSeconds += other.recentOnDesktopSeconds;
    const auto addEach = [](QList<qint64>& to, const QList<qint64>& from) {
        if (to.size() < from.size())
            to.resize(from.size(), 0);
        qint64* sum = to.data();
        for (qsizetype i = 0; i < from.size(); ++i)
            sum[i] += from[i];
    };
    addEach(weekSeconds, other.weekSeconds);
    addEach(daySeconds, other.daySeconds);
    return *this;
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

// The six columns every ended session adds to the figures by, and the row id. SQLite's GROUP BY sorts every row
// before it sums (three to five times the cost of the scan over 200,000 sessions) and a join with the days of the
// charts loops over every day for each session, so the sums are added up on the reading thread while the rows are
// stepped: one pass, and only the sums per card leave the thread. The same pass notes the running sessions' rows,
// read whole afterwards by row id: asked for by themselves, SQLite would walk the whole index on the start and look
// up every session's row to find the few without an end.
const QString& sessionsSQL() {
    static const QString sql =
        QStringLiteral("SELECT card_id, started_at, ended_at, source, target_seconds, mood, rowid FROM time_sessions");
    return sql;
}

const QString& runningSQL() {
    static const QString sql =
        QStringLiteral("SELECT ") + TimeSessionRepository::columns() +
        QStringLiteral(" FROM time_sessions WHERE rowid IN (SELECT value FROM json_each(?)) AND ended_at IS NULL "
                       "ORDER BY started_at, rowid");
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

bool equals(const RawText& text, std::string_view expected) {
    return text.size == int(expected.size()) && std::memcmp(text.data, expected.data(), expected.size()) == 0;
}

// The mood slot of a stored mood: its position, and unrated (5) for none or an unknown mood.
int moodSlot(const RawText& mood) {
    static constexpr std::array<std::string_view, 5> moods{"deep", "focused", "ok", "scattered", "interrupted"};
    if (mood.isNull())
        return 5;
    for (size_t i = 0; i < moods.size(); ++i) {
        if (equals(mood, moods[i]))
            return int(i);
    }
    return 5;
}

// Whole seconds of [start, end) inside [lo, hi), 0 when under a second.
qint64 overlap(qint64 start, qint64 end, qint64 lo, qint64 hi) {
    return std::max<qint64>(0, std::min(end, hi) - std::max(start, lo));
}

// Sorted spans of stored seconds (the weeks or the days of the charts) and the whole seconds of a session in each.
class Buckets {
public:
    explicit Buckets(const QList<DateInterval>& spans) {
        for (const DateInterval& span : spans)
            m_spans.push_back({storedSeconds(span.start), storedSeconds(span.end)});
        m_lo = m_spans.empty() ? farFuture : m_spans.front().first;
        m_hi = m_spans.empty() ? farPast : m_spans.back().second;
    }

    std::size_t size() const { return m_spans.size(); }

    // Adds the session's seconds in each span to seconds[0 … size()).
    void add(qint64 start, qint64 end, qint64* seconds) const {
        if (end <= m_lo || start >= m_hi)
            return;
        // The first span ending after the start.
        auto span = std::upper_bound(m_spans.begin(), m_spans.end(), start,
                                     [](qint64 value, const auto& s) { return value < s.second; });
        for (; span != m_spans.end() && span->first < end; ++span) {
            if (const qint64 inside = overlap(start, end, span->first, span->second); inside >= 1)
                seconds[span - m_spans.begin()] += inside;
        }
    }

private:
    std::vector<std::pair<qint64, qint64>> m_spans;
    qint64 m_lo = 0;
    qint64 m_hi = 0;
};

// The sums of every card while the rows are stepped, in flat arrays by card slot: the rows come in the order they were
// recorded, so nearly every row names another card than the one before, and the few bytes each row adds to should lie
// close together. Every row adds to its card's all-time sums; only the recent rows reach the week's, the month's and
// the buckets of the charts, kept apart so that the old rows never bring them into the cache.
class SlotSums {
public:
    SlotSums(const AnalyticsBounds& bounds, std::size_t expected)
        : m_weeks(bounds.weeks)
        , m_days(bounds.days)
        , m_slots(expected) {
        m_cards.reserve(expected);
        m_recent.reserve(expected);
        m_buckets.reserve(expected * bucketsPerCard());
    }

    struct Card {
        SessionSums allTime;
        qint64 earliest = farFuture;
        qint64 endedCount = 0;
        double recentOnDesktopSeconds = 0;
    };

    struct Row {
        qint64 start = 0;
        qint64 end = 0;
        bool onDesktop = false;
        int moodSlot = 5;
        SessionSums::Ending ending = SessionSums::Ending::noTarget;
    };

    std::uint32_t slotOf(std::string_view id) {
        const std::uint32_t slot = m_slots.slotOf(id);
        if (slot == m_cards.size()) {
            m_cards.emplace_back();
            m_recent.emplace_back();
            m_buckets.resize(m_buckets.size() + bucketsPerCard(), 0);
        }
        return slot;
    }

    Card& card(std::uint32_t slot) { return m_cards[slot]; }

    void addToWeek(std::uint32_t slot, const Row& row, qint64 seconds) {
        m_recent[slot][0].add(row.onDesktop, row.moodSlot, row.ending, seconds);
    }
    void addToMonth(std::uint32_t slot, const Row& row, qint64 seconds) {
        m_recent[slot][1].add(row.onDesktop, row.moodSlot, row.ending, seconds);
    }
    void addToBuckets(std::uint32_t slot, const Row& row) {
        qint64* seconds = m_buckets.data() + std::size_t(slot) * bucketsPerCard();
        m_weeks.add(row.start, row.end, seconds);
        m_days.add(row.start, row.end, seconds + m_weeks.size());
    }

    // The sums by card id.
    QHash<QString, CardLoadSums> byID() const {
        QHash<QString, CardLoadSums> sums;
        sums.reserve(qsizetype(m_cards.size()));
        for (std::uint32_t slot = 0; slot < m_cards.size(); ++slot) {
            const Card& card = m_cards[slot];
            CardLoadSums out;
            out.ranges[size_t(StatsRange::week)] = m_recent[slot][0];
            out.ranges[size_t(StatsRange::month)] = m_recent[slot][1];
            out.ranges[size_t(StatsRange::allTime)] = card.allTime;
            out.earliestEndedStart = dateFromStoredSeconds(card.earliest);
            out.endedCount = card.endedCount;
            out.recentOnDesktopSeconds = card.recentOnDesktopSeconds;
            const qint64* seconds = m_buckets.data() + std::size_t(slot) * bucketsPerCard();
            out.weekSeconds = QList<qint64>(seconds, seconds + m_weeks.size());
            out.daySeconds = QList<qint64>(seconds + m_weeks.size(), seconds + bucketsPerCard());
            const std::string_view id = m_slots.id(slot);
            sums.insert(QString::fromUtf8(id.data(), qsizetype(id.size())), std::move(out));
        }
        return sums;
    }

private:
    std::size_t bucketsPerCard() const { return m_weeks.size() + m_days.size(); }

    Buckets m_weeks;
    Buckets m_days;
    CardSlots m_slots;
    std::vector<Card> m_cards;
    std::vector<std::array<SessionSums, 2>> m_recent; // this week's and this month's
    std::vector<qint64> m_buckets;                    // by slot: the weeks' seconds, then the days'
};

// The sums of the ended sessions, and the row ids of the running ones.
void readSessions(SQLiteConnection& connection, const AnalyticsBounds& bounds, std::size_t expectedCards,
                  QHash<QString, CardLoadSums>& sums, QByteArray& runningRows) {
    const auto [weekLo, weekHi] = storedSpan(bounds.week);
    const auto [monthLo, monthHi] = storedSpan(bounds.month);
    const qint64 cutoff = bounds.cutoff ? storedSeconds(*bounds.cutoff) : farFuture;
    // Where the week and month start and the oldest bucket begins: rows ending before all of them add to the
    // all-time sums alone.
    qint64 recentFrom = std::min({weekLo, monthLo, cutoff});
    for (const QList<DateInterval>* spans : {&bounds.weeks, &bounds.days}) {
        if (!spans->isEmpty())
            recentFrom = std::min(recentFrom, storedSeconds(spans->front().start));
    }
    SQLiteStatement statement = connection.prepare(sessionsSQL());
    sqlite3_stmt* stepped = statement.handle();
    SlotSums cards(bounds, expectedCards);
    std::string lastID;
    std::uint32_t last = UINT32_MAX;
    bool unknownSource = false;
    while (statement.step()) {
        if (sqlite3_column_type(stepped, 2) == SQLITE_NULL) {
            runningRows += (runningRows.isEmpty() ? "[" : ",") + QByteArray::number(sqlite3_column_int64(stepped, 6));
            continue;
        }
        const RawText source = rawText(stepped, 3);
        bool automatic = false;
        if (equals(source, "auto"))
            automatic = true;
        else if (!equals(source, "manual")) {
            unknownSource = true;
            continue;
        }
        const RawText id = rawText(stepped, 0);
        const std::string_view key(id.data, size_t(id.size));
        if (last == UINT32_MAX || key != lastID) {
            lastID.assign(key);
            last = cards.slotOf(key);
        }
        SlotSums::Row row;
        row.start = sqlite3_column_int64(stepped, 1);
        row.end = sqlite3_column_int64(stepped, 2);
        const bool withTarget = sqlite3_column_type(stepped, 4) != SQLITE_NULL;
        const qint64 target = withTarget ? sqlite3_column_int64(stepped, 4) : 0;
        row.onDesktop = automatic && !withTarget;
        row.moodSlot = moodSlot(rawText(stepped, 5));
        const qint64 length = std::max<qint64>(0, row.end - row.start);
        row.ending = !withTarget || target <= 0 ? SessionSums::Ending::noTarget
                     : length >= target         ? SessionSums::Ending::ranToTarget
                                                : SessionSums::Ending::stoppedShort;
        SlotSums::Card& card = cards.card(last);
        card.earliest = std::min(card.earliest, row.start);
        card.endedCount += 1;
        if (length >= 1)
            card.allTime.add(row.onDesktop, row.moodSlot, row.ending, length);
        if (row.end <= recentFrom)
            continue;
        cards.addToBuckets(last, row);
        if (const qint64 s = overlap(row.start, row.end, weekLo, weekHi); s >= 1)
            cards.addToWeek(last, row, s);
        if (const qint64 s = overlap(row.start, row.end, monthLo, monthHi); s >= 1)
            cards.addToMonth(last, row, s);
        if (row.onDesktop && row.end >= cutoff)
            card.recentOnDesktopSeconds += double(std::max<qint64>(0, row.end - std::max(row.start, cutoff)));
    }
    if (unknownSource)
        failOnUnknownSource(connection);
    sums = cards.byID();
}

// The reads in the order the figures name them: cards, projects, sessions, tags, card tags.
AnalyticsLoad loadInside(SQLiteConnection& c, const AnalyticsBounds& bounds) {
    AnalyticsLoad load;
    load.cards = CardRepository::cards(c);
    load.projects = TaxonomyRepository::projects(c);
    QByteArray runningRows;
    readSessions(c, bounds, std::size_t(load.cards.size()), load.sums, runningRows);
    if (!runningRows.isEmpty()) {
        SQLiteStatement running = c.prepare(runningSQL(), {SQLiteValue::text(QString::fromLatin1(runningRows + "]"))});
        load.running = TimeSessionRepository::decodeSessions(running);
    }
    load.tags = TaxonomyRepository::tags(c);
    load.cardTagIDs = TaxonomyRepository::cardTagIDs(c);
    return load;
}

} // namespace

AnalyticsLoad load(SQLiteConnection& connection, const AnalyticsBounds& bounds) {
    // A deferred transaction: every read sees one state of the store, and no write lock is asked for.
    return inTransaction(connection, TransactionMode::Deferred,
                         [&](SQLiteConnection& c) { return loadInside(c, bounds); });
}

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
