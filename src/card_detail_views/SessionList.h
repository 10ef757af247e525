#pragma once

#include "base/Calendar.h"
#include "base/DateTexts.h"
#include "store/TimeSession.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

// The time sessions of one card as the Time pane lists them: focus sessions one per row, on-desktop visits
// gathered per calendar day, newest first; and the texts that describe them (day titles, spans, trailing
// durations, the split between focus and on-desktop time, the card's summary, the delete confirmation's title).
// Pure functions: nothing here keeps state, and the present time is always a parameter.
namespace SessionList {

// An on-desktop visit is an automatic session without a target; every other session is a focus session.
bool isOnDesktopVisit(const TimeSession& session);
// The seconds a session counts for in totals: from start to end truncated to whole seconds, 0 when negative or
// while it runs.
qint64 lengthSeconds(const TimeSession& session);

// The focus seconds and the on-desktop seconds of all the sessions.
struct Split {
    qint64 focus = 0;
    qint64 onDesktop = 0;
    bool operator==(const Split&) const = default;
};

class Row;
// The rows for the sessions, in the calendar's days: newest first by the row's anchor (a focus session's start, a
// day's latest start), equal anchors by id in code-point order. A visit whose end equals its start is left out; a
// visit belongs to the day on which it started. The order of the input does not matter; input sorted by start is
// the fast case (one calendar look-up per day). With `split`, the sessions' split is worked out in the same pass.
QList<Row> rows(const QList<TimeSession>& sessions, const Calendar& calendar, Split* split = nullptr);

namespace detail {
// The sessions handed to `rows` (shared with the caller's list, not copied) and the places of every day's visits
// among them, day after day.
struct SessionStore {
    QList<TimeSession> sessions;
    std::vector<int> visitOrder;
};
} // namespace detail

// The visits of one day, newest start first (equal starts by id): a view into the sessions given to `rows`, which
// it keeps alive.
class Visits {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TimeSession;
        using difference_type = std::ptrdiff_t;
        using pointer = const TimeSession*;
        using reference = const TimeSession&;

        const_iterator() = default;
        reference operator*() const { return m_sessions[*m_place]; }
        pointer operator->() const { return &m_sessions[*m_place]; }
        const_iterator& operator++() {
            ++m_place;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_place;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_place == other.m_place; }

    private:
        friend class Visits;
        const_iterator(const TimeSession* sessions, const int* place)
            : m_sessions(sessions)
            , m_place(place) {}
        const TimeSession* m_sessions = nullptr;
        const int* m_place = nullptr;
    };
    using iterator = const_iterator;

    Visits() = default;

    qsizetype size() const { return m_end - m_begin; }
    bool isEmpty() const { return m_end == m_begin; }
    const TimeSession& at(qsizetype i) const {
        return m_store->sessions.at(m_store->visitOrder[std::size_t(m_begin + i)]);
    }
    const TimeSession& first() const { return at(0); }
    const_iterator begin() const { return place(m_begin); }
    const_iterator end() const { return place(m_end); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // The same sessions in the same order.
    bool operator==(const Visits& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

private:
    friend QList<Row> rows(const QList<TimeSession>& sessions, const Calendar& calendar, Split* split);
    Visits(std::shared_ptr<const detail::SessionStore> store, qsizetype begin, qsizetype end)
        : m_store(std::move(store))
        , m_begin(begin)
        , m_end(end) {}
    const_iterator place(qsizetype at) const {
        return m_store ? const_iterator(m_store->sessions.constData(), m_store->visitOrder.data() + at)
                       : const_iterator();
    }

    std::shared_ptr<const detail::SessionStore> m_store;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
};

// The on-desktop visits of one calendar day, newest start first (equal starts by id).
struct Day {
    // The start of the day in the calendar's zone.
    QDateTime date;
    // Never empty.
    Visits visits;

    // "day-" and the date as seconds since 2001-01-01 UTC ("day-794275200.0"): the key of an unfolded day.
    QString id() const;
    // A visit of the day is still open.
    bool isRecording() const;
    // The lengths of the visits added up; running visits count 0.
    qint64 totalSeconds() const;
    // The earliest start among the visits (the date when there are none).
    QDateTime firstStart() const;
    // The latest end among the visits; none while the day is recording.
    std::optional<QDateTime> lastEnd() const;

    bool operator==(const Day&) const = default;
};

// "day-" and the seconds since 2001-01-01 00:00:00 UTC in the shortest decimal form that reads back to the same
// double, with ".0" after a whole number.
QString dayID(const QDateTime& date);

// One row of the list: a focus session, or a day of visits. Rows refer to the sessions given to `rows` (which
// they keep alive) rather than copying them: a card can hold tens of thousands.
class Row {
public:
    bool isFocus() const { return !m_day.has_value(); }
    bool isDay() const { return m_day.has_value(); }
    // The session of a focus row, the day of a day row; nullptr for the other kind.
    const TimeSession* session() const { return m_day ? nullptr : &m_store->sessions.at(m_index); }
    const Day* day() const { return m_day ? &*m_day : nullptr; }
    // The session's id for a focus row, the day's id for a day row.
    QString id() const;

    bool operator==(const Row& other) const;

private:
    friend QList<Row> rows(const QList<TimeSession>& sessions, const Calendar& calendar, Split* split);
    Row(std::shared_ptr<const detail::SessionStore> store, qsizetype index)
        : m_store(std::move(store))
        , m_index(index) {}
    explicit Row(Day day)
        : m_day(std::move(day)) {}

    std::shared_ptr<const detail::SessionStore> m_store;
    qsizetype m_index = 0;
    std::optional<Day> m_day;
};

// The two date styles of the row labels, in one locale and in the calendar's zone.
class Labels {
public:
    // localeID is ICU's identifier ("en_US"); empty: ICU's default locale.
    Labels(const Calendar& calendar, const QString& localeID = QString());

    // The abbreviated weekday, month and day of the month ("Tue, Dec 15").
    QString day(const QDateTime& instant) const;
    // The short time of day ("9:05 AM").
    QString time(const QDateTime& instant) const;
    const DateTexts& texts() const { return m_texts; }

private:
    DateTexts m_texts;
    QString m_dayPattern;
};

// "Tue, Dec 15 · On desktop · 3 visits · 9:02 AM–5:40 PM"; a recording day's span ends in "now".
QString dayTitle(const Day& day, const Labels& labels);
// "9:02 AM–5:40 PM", or "9:02 AM–now" without an end; the blanks inside a time are no-break spaces, so a wrapped
// line breaks only between the times.
QString span(const QDateTime& start, const std::optional<QDateTime>& end, const Labels& labels);
// "Recording" while the session runs, else its duration ("—" when its end lies before its start).
QString trailing(const TimeSession& session);
// "Delete this 25m session?", "Delete this 1h 5m visit?"; a running session is measured up to now.
QString deletionTitle(const TimeSession& session, const QDateTime& now);

Split split(const QList<TimeSession>& sessions);
// The focus text and the on-desktop text: in seconds under a minute of total, else in whole minutes that add up
// to the total's whole minutes ("<1m" for a part under a minute, "—" for none).
std::pair<QString, QString> splitTexts(qint64 focus, qint64 onDesktop);
// "Focus 25m · On desktop 1h 5m"; none without a second of on-desktop time.
std::optional<QString> splitLine(qint64 focus, qint64 onDesktop);
// "2m recorded on this card · Focus 1m · On desktop 1m", or "No time recorded on this card yet." without sessions.
QString summary(const QList<TimeSession>& sessions);

} // namespace SessionList

} // namespace tolvan
