/*
 * Turns a card's time sessions into display rows, newest first: one per focus session and one per
 * calendar day of on-desktop visits. rows passes the sessions through gather, which sorts them
 * into focus anchors and day groups, then through order, which sorts and merges these, and last
 * builds rows on one shared store of sessions and visit indexes. Anchors point into the session
 * list, so it must stay unchanged meanwhile. The other functions total, split and word the same
 * sessions; open sessions add nothing to totals, and lengths are whole seconds.
 */
#include "card_detail_views/SessionList.h"

#include "base/DurationText.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace tolvan::SessionList {

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 referenceMSecs = 978307200000;

const QString dash = QStringLiteral("\u2014");
const QString separator = QStringLiteral(" \u00B7 ");

// UTF-16 units ordered as the code points they belong to: surrogates (which encode code points above U+FFFF)
// after every unit from U+E000 on.
char16_t codePointRank(char16_t unit) {
    if (unit < 0xD800)
        return unit;
    // U+E000 to U+FFFF move down to 0xD800 to 0xF7FF, and surrogates move up to 0xF800 to 0xFFFF.
    // So U+FF5E (rank 0xF75E) comes before an emoji starting with unit 0xD83D (rank 0xF83D),
    // though its plain unit is larger.
    return unit < 0xE000 ? char16_t(unit + 0x2000) : char16_t(unit - 0x800);
}

bool codePointLess(const QString& a, const QString& b) {
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t* left = reinterpret_cast<const char16_t*>(a.utf16());
    const char16_t* right = reinterpret_cast<const char16_t*>(b.utf16());
    for (qsizetype i = 0; i < common; ++i) {
        if (left[i] != right[i])
            return codePointRank(left[i]) < codePointRank(right[i]);
    }
    return a.size() < b.size();
}

QString durationOf(qint64 seconds) {
    return durationText(static_cast<double>(seconds));
}

// Whole seconds, cut and not rounded: 1999 ms gives 1. An end before the start gives 0.
qint64 lengthUpTo(const TimeSession& session, const QDateTime& end) {
    return std::max<qint64>(0, session.startedAt.msecsTo(end) / 1000);
}

// A session to sort: where it begins (in milliseconds, taken once) and its id.
struct Anchor {
    qint64 start = 0;
    // Borrowed from the session or the group, which must outlive the anchor.
    const QString* id = nullptr;
    int index = 0;
};

// Newest first, equal starts by id.
bool newerFirst(const Anchor& a, const Anchor& b) {
    if (a.start != b.start)
        return a.start > b.start;
    return codePointLess(*a.id, *b.id);
}

// Puts anchors newest first. Sessions read from the store come oldest first: that order is turned around
// without sorting.
void orderNewestFirst(std::vector<Anchor>::iterator begin, std::vector<Anchor>::iterator end) {
    // The exact reverse of newerFirst, ids included, so reversing such a range also leaves equal
    // starts in id order. Equal starts in another order fall through to the sort.
    const auto olderFirst = [](const Anchor& a, const Anchor& b) { return newerFirst(b, a); };
    if (std::is_sorted(begin, end, olderFirst))
        std::reverse(begin, end);
    else if (!std::is_sorted(begin, end, newerFirst))
        std::sort(begin, end, newerFirst);
}

// One calendar day of visits while they are gathered: its start, and where each visit began.
struct Group {
    qint64 date = 0;
    QString id;
    std::vector<Anchor> anchors;
};

} // namespace

bool isOnDesktopVisit(const TimeSession& session) {
    // A session with a target counts as focus even when its source is automatic.
    return session.source == TimeSession::Source::automatic && !session.targetSeconds;
}

qint64 lengthSeconds(const TimeSession& session) {
    return session.endedAt ? lengthUpTo(session, *session.endedAt) : 0;
}

QString dayID(const QDateTime& date) {
    const double seconds = double(date.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
    std::array<char, 64> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds, std::chars_format::fixed);
    QString text = QStringLiteral("day-") + QString::fromLatin1(buffer.data(), written.ptr - buffer.data());
    // to_chars writes the shortest exact digits without an exponent, so a whole number has no
    // point and gets ".0": 2001-01-02 00:00 UTC gives "day-86400.0".
    if (!std::any_of(buffer.data(), written.ptr, [](char c) { return c == '.'; }))
        text += QStringLiteral(".0");
    return text;
}

QString Day::id() const {
    return dayID(date);
}

bool Day::isRecording() const {
    return std::any_of(visits.cbegin(), visits.cend(), [](const TimeSession& visit) { return visit.isOpen(); });
}

qint64 Day::totalSeconds() const {
    qint64 total = 0;
    for (const TimeSession& visit : visits)
        total += lengthSeconds(visit);
    return total;
}

QDateTime Day::firstStart() const {
    if (visits.isEmpty())
        return date;
    QDateTime first = visits.first().startedAt;
    for (const TimeSession& visit : visits)
        first = std::min(first, visit.startedAt);
    return first;
}

std::optional<QDateTime> Day::lastEnd() const {
    std::optional<QDateTime> last;
    for (const TimeSession& visit : visits) {
        // One open visit leaves the whole day without an end, which span shows as "now".
        if (!visit.endedAt)
            return std::nullopt;
        if (!last || *visit.endedAt > *last)
            last = visit.endedAt;
    }
    return last;
}

QString Row::id() const {
    if (const TimeSession* focus = session())
        return focus->id;
    return m_day->id();
}

bool Row::operator==(const Row& other) const {
    // The kinds must match first, because the comparison below dereferences the same member on
    // both sides.
    if (isDay() != other.isDay())
        return false;
    return isDay() ? *m_day == *other.m_day : *session() == *other.session();
}

namespace {

// The sessions sorted out in one pass: the focus sessions, and the visits gathered by calendar day (in the order
// their days are first met), with the split of their time when one is asked for.
struct Gathered {
    std::vector<Anchor> focus;
    std::vector<Group> groups;
    std::size_t visitCount = 0;
};

Gathered gather(const QList<TimeSession>& all, const Calendar& calendar, Split* split) {
    Gathered gathered;
    QHash<qint64, int> groupOfDay;
    // The day the last visit fell in: sessions sorted by start need one calendar look-up per day.
    qint64 dayStart = 0;
    qint64 dayEnd = 0;
    int dayGroup = -1;
    for (int i = 0; i < int(all.size()); ++i) {
        const TimeSession& session = all.at(i);
        const Anchor anchor{session.startedAt.toMSecsSinceEpoch(), &session.id, i};
        const bool isVisit = isOnDesktopVisit(session);
        const qint64 end = session.endedAt ? session.endedAt->toMSecsSinceEpoch() : anchor.start;
        // Counted before any session is skipped, so visits left without a row still add to the
        // split, as they do in split(). The lengths are added to what the caller's Split already
        // holds.
        if (split)
            (isVisit ? split->onDesktop : split->focus) += std::max<qint64>(0, (end - anchor.start) / 1000);
        if (!isVisit) {
            gathered.focus.push_back(anchor);
            continue;
        }
        // A visit that ended in the millisecond it began gets no row. An open one also has end
        // equal to start, hence the endedAt test.
        if (session.endedAt && end == anchor.start)
            continue;
        // The remembered day runs from dayStart up to, but not including, dayEnd. A visit outside
        // it looks up its own day, and groupOfDay leads back to a group made earlier, so unsorted
        // sessions do not split a day in two.
        if (dayGroup < 0 || anchor.start < dayStart || anchor.start >= dayEnd) {
            const std::optional<DateInterval> day = calendar.dayInterval(session.startedAt);
            // Without a day the visit gets no row; the remembered day stays valid for the next
            // one.
            if (!day)
                continue;
            dayStart = day->start.toMSecsSinceEpoch();
            dayEnd = day->end.toMSecsSinceEpoch();
            const auto known = groupOfDay.constFind(dayStart);
            if (known != groupOfDay.cend()) {
                dayGroup = *known;
            } else {
                dayGroup = int(gathered.groups.size());
                groupOfDay.insert(dayStart, dayGroup);
                gathered.groups.push_back(
                    Group{dayStart, dayID(QDateTime::fromMSecsSinceEpoch(dayStart, Qt::UTC)), {}});
            }
        }
        gathered.groups[std::size_t(dayGroup)].anchors.push_back(anchor);
        ++gathered.visitCount;
    }
    return gathered;
}

// The rows in order: each day's visits in order in the visit order, one day after the other, with each day's span
// there; then every row by its anchor (a day's being its newest visit's, its index -1 - the day's), focus rows and
// days each put in order, then merged.
struct Ordered {
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    std::vector<Anchor> rows;
};

Ordered order(Gathered& gathered, std::vector<int>& visitOrder) {
    Ordered ordered;
    visitOrder.reserve(gathered.visitCount);
    ordered.spans.reserve(gathered.groups.size());
    std::vector<Anchor> days;
    days.reserve(gathered.groups.size());
    for (std::size_t g = 0; g < gathered.groups.size(); ++g) {
        Group& group = gathered.groups[g];
        orderNewestFirst(group.anchors.begin(), group.anchors.end());
        // The span is half open: after a day of 3 visits, a day of 2 gets 3 to 5.
        const auto begin = qsizetype(visitOrder.size());
        for (const Anchor& anchor : group.anchors)
            visitOrder.push_back(anchor.index);
        ordered.spans.emplace_back(begin, qsizetype(visitOrder.size()));
        // front() exists because gather makes a group only together with its first visit. The
        // negative index marks a day: group 0 becomes -1, group 2 becomes -3. The pointer to
        // group.id holds because groups no longer grows at this stage.
        days.push_back(Anchor{group.anchors.front().start, &group.id, -1 - int(g)});
    }
    orderNewestFirst(gathered.focus.begin(), gathered.focus.end());
    orderNewestFirst(days.begin(), days.end());
    ordered.rows.resize(gathered.focus.size() + days.size());
    // The merge needs both inputs already ordered by newerFirst, which the two calls above ensure.
    std::merge(gathered.focus.begin(), gathered.focus.end(), days.begin(), days.end(), ordered.rows.begin(),
               newerFirst);
    return ordered;
}

} // namespace

QList<Row> rows(const QList<TimeSession>& sessions, const Calendar& calendar, Split* split) {
    auto store = std::make_shared<detail::SessionStore>();
    // Shares the caller's sessions; a change to the caller's list later leaves these as they are.
    store->sessions = sessions;
    // Reads the store's list and not the parameter, so the id pointers in the anchors stay valid
    // while the rows are built.
    Gathered gathered = gather(store->sessions, calendar, split);
    const Ordered ordered = order(gathered, store->visitOrder);

    // visitOrder is complete by now; from here on the rows share the store as const.
    std::shared_ptr<const detail::SessionStore> shared = std::move(store);
    QList<Row> result;
    result.reserve(qsizetype(ordered.rows.size()));
    for (const Anchor& anchor : ordered.rows) {
        if (anchor.index >= 0) {
            result.append(Row(shared, anchor.index));
            continue;
        }
        // Undoes the encoding made in order: -3 gives group 2.
        const auto g = std::size_t(-1 - anchor.index);
        result.append(Row(Day{QDateTime::fromMSecsSinceEpoch(gathered.groups[g].date, Qt::UTC),
                              Visits(shared, ordered.spans[g].first, ordered.spans[g].second)}));
    }
    return result;
}

// m_dayPattern is made from m_texts, so m_texts must be declared before it in the class. The
// pattern is looked up once here instead of for each label.
Labels::Labels(const Calendar& calendar, const QString& localeID)
    : m_texts(calendar, localeID)
    , m_dayPattern(m_texts.bestPattern(QStringLiteral("EEEMMMd"))) {}

QString Labels::day(const QDateTime& instant) const {
    return m_texts.pattern(m_dayPattern, instant);
}

QString Labels::time(const QDateTime& instant) const {
    return m_texts.timeOfDay(instant);
}

QString dayTitle(const Day& day, const Labels& labels) {
    const qsizetype count = day.visits.size();
    const QString visits = count == 1 ? QStringLiteral("1 visit") : QString::number(count) + QStringLiteral(" visits");
    return labels.day(day.date) + separator + QStringLiteral("On desktop") + separator + visits + separator +
           span(day.firstStart(), day.lastEnd(), labels);
}

QString span(const QDateTime& start, const std::optional<QDateTime>& end, const Labels& labels) {
    // A wrapped line breaks between the times, never inside one ("10:41 / AM").
    const auto unbroken = [](QString time) { return time.replace(QLatin1Char(' '), QChar(0x00A0)); };
    return unbroken(labels.time(start)) + QStringLiteral("\u2013") +
           (end ? unbroken(labels.time(*end)) : QStringLiteral("now"));
}

QString trailing(const TimeSession& session) {
    return session.endedAt ? durationOf(lengthSeconds(session)) : QStringLiteral("Recording");
}

QString deletionTitle(const TimeSession& session, const QDateTime& now) {
    // An open session is measured up to now here, whereas trailing shows it as "Recording" and
    // totals count it as 0.
    const qint64 length = lengthUpTo(session, session.endedAt.value_or(now));
    return QStringLiteral("Delete this ") + durationOf(length) +
           (isOnDesktopVisit(session) ? QStringLiteral(" visit?") : QStringLiteral(" session?"));
}

Split split(const QList<TimeSession>& sessions) {
    Split result;
    for (const TimeSession& session : sessions)
        (isOnDesktopVisit(session) ? result.onDesktop : result.focus) += lengthSeconds(session);
    return result;
}

std::pair<QString, QString> splitTexts(qint64 focus, qint64 onDesktop) {
    const qint64 total = focus + onDesktop;
    if (total < 60)
        return {durationOf(focus), durationOf(onDesktop)};
    // A part that exists can still come to 0 minutes: focus 100 s and on-desktop 10 s leave 1 - 1
    // = 0 for on-desktop, shown as "<1m".
    const auto minutes = [](qint64 count) { return count == 0 ? QStringLiteral("<1m") : durationOf(count * 60); };
    const QString focusText = focus == 0 ? dash : focus < 60 ? QStringLiteral("<1m") : minutes(focus / 60);
    // On-desktop gets the difference of the cut minutes, so the parts add up to the total's whole
    // minutes. With 90 s each, the total of 3 minutes less 1 for focus leaves 2; cutting each part
    // alone would lose a minute.
    const QString onDesktopText = onDesktop == 0 ? dash : minutes(total / 60 - focus / 60);
    return {focusText, onDesktopText};
}

std::optional<QString> splitLine(qint64 focus, qint64 onDesktop) {
    // Without a second of on-desktop time there is no split line, and summary ends after the
    // total.
    if (onDesktop < 1)
        return std::nullopt;
    const auto [focusText, onDesktopText] = splitTexts(focus, onDesktop);
    return QStringLiteral("Focus ") + focusText + separator + QStringLiteral("On desktop ") + onDesktopText;
}

QString summary(const QList<TimeSession>& sessions) {
    if (sessions.isEmpty())
        return QStringLiteral("No time recorded on this card yet.");
    const Split parts = split(sessions);
    QString text = durationOf(parts.focus + parts.onDesktop) + QStringLiteral(" recorded on this card");
    if (const std::optional<QString> line = splitLine(parts.focus, parts.onDesktop))
        text += separator + *line;
    return text;
}

} // namespace tolvan::SessionList
