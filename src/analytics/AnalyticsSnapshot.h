#pragma once

#include "analytics/StatsAggregation.h"
#include "analytics/StatsRange.h"
#include "analytics/TimeAggregation.h"
#include "store/Project.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <map>
#include <optional>

namespace tolvan {

// Seconds by project id; none: time of cards without a project (and of unknown cards).
using SecondsByKey = std::map<std::optional<QString>, qint64>;

// What the counted sessions of one span add up to: the sums a snapshot is assembled from. They add up card by card,
// so the analytics model can keep them per card and select the admitted cards without the sessions.
struct SessionSums {
    qint64 seconds = 0;
    qint64 count = 0;
    qint64 focusSeconds = 0;
    qint64 focusCount = 0;
    // Focus seconds by mood slot, in ladder order (MoodSlot::index).
    std::array<qint64, 6> focusSecondsByMood{};
    StatsAggregation::Endings endings; // of Focus time
    qint64 completedPastTargetUnratedSeconds = 0;

    // How a session ended, for the endings.
    enum class Ending { ranToTarget, stoppedShort, noTarget };

    // One clipped session.
    void add(const TimeSession& session, qint64 clippedSeconds);
    // One clipped session told by its recording kind, mood slot (MoodSlot::index) and ending.
    void add(bool onDesktop, int moodSlot, Ending ending, qint64 clippedSeconds);
    SessionSums& operator+=(const SessionSums& other);
    qint64 onDesktopSeconds() const { return seconds - focusSeconds; }
    bool operator==(const SessionSums&) const = default;
};

// One card's part of a snapshot.
struct CardSums {
    SessionSums range;                           // its sessions clipped to the range
    std::optional<QDateTime> earliestEndedStart; // over all its sessions
    double recentOnDesktopSeconds = 0;           // on-desktop time in the weekly chart's eight weeks
    bool operator==(const CardSums&) const = default;
};

// The sums of every counted card, and the running sessions in order of start.
struct AnalyticsSums {
    QList<std::pair<QString, CardSums>> byCard; // each card once
    QList<TimeSession> running;

    // The reference: the sums of sessions (in order of start) for a range's interval.
    static AnalyticsSums of(const QList<TimeSession>& sessions, const std::optional<DateInterval>& interval,
                            const QDateTime& now, const Calendar& calendar);
};

// What the counted cards of one range add up to, the time told by project.
struct AnalyticsTotals {
    SessionSums sums;
    SecondsByKey projectSeconds; // each project (none: no project) whose cards have counted sessions
    std::optional<QDateTime> earliestEndedStart;
    bool recentOnDesktop = false; // on-desktop time in the weekly chart's eight weeks

    // Adds one card's (or one group of cards') part under its project.
    void add(const CardSums& card, const std::optional<QString>& projectID);
};

// Every figure the analytics window shows for one range.
struct AnalyticsSnapshot {
    struct Inputs {
        QList<TimeSession> sessions; // in ascending order of start
        QHash<QString, std::optional<QString>> projectByCard;
        QHash<QString, Project> projectsByID;
        QHash<QString, QSet<QString>> tagIDsByCard;
        QHash<QString, QString> cardNamesByID;
        bool operator==(const Inputs&) const = default;
    };

    struct Row {
        enum class Kind { other, named, none };
        QString id;
        QString name;
        QString colorHex;
        Kind kind = Kind::named;
        qint64 otherCount = 0; // the keys folded into an "Other" row
        qint64 seconds = 0;
        qint64 displayMinutes = 0;
        std::optional<qint64> sharePercent;
        bool operator==(const Row&) const = default;
    };

    struct MoodRow {
        MoodSlot slot;
        qint64 seconds = 0;
        qint64 displayMinutes = 0;
        std::optional<qint64> sharePercent;
        QString id() const { return slot.id(); }
        bool operator==(const MoodRow&) const = default;
    };

    enum class RecordingKind { focus, onDesktop };

    struct RunningLine {
        qint64 seconds = 0;
        QString cardName;
        RecordingKind kind = RecordingKind::focus;
        bool operator==(const RunningLine&) const = default;
    };

    struct RecordingRow {
        RecordingKind kind = RecordingKind::focus;
        qint64 seconds = 0;
        qint64 displayMinutes = 0;
        bool operator==(const RecordingRow&) const = default;
    };

    struct EndingRow {
        enum class Kind { ranToTarget, stoppedShort, noTarget };
        Kind kind = Kind::ranToTarget;
        qint64 seconds = 0;
        qint64 displayMinutes = 0;
        bool operator==(const EndingRow&) const = default;
    };

    // The names of the row builder's variants.
    struct RowNames {
        QString unknown;
        QString none;
        QString other;
        // "Unknown project", "No Project", "Other".
        static RowNames projects();
        // "No Project", "No Project", "Other".
        static RowNames weeklySeries();
    };

    StatsRange range = StatsRange::week;
    std::optional<DateInterval> interval;
    QString rangeLabel;
    qint64 totalSeconds = 0;
    qint64 totalDisplayMinutes = 0;
    qint64 settledSessionCount = 0;
    bool percentagesAllowed = false;
    qint64 focusSeconds = 0;
    qint64 onDesktopSeconds = 0;
    qint64 focusDisplayMinutes = 0;
    bool focusPercentagesAllowed = false;
    bool weeklyChartIncludesOnDesktopTime = false;
    QList<Row> projectRows;
    QList<MoodRow> moodRows;
    StatsAggregation::Endings endings;
    qint64 unratedSeconds = 0;
    std::optional<qint64> unratedSharePercent;
    qint64 completedPastTargetUnratedSeconds = 0;
    std::optional<RunningLine> running;

    bool operator==(const AnalyticsSnapshot&) const = default;

    // Every figure of a range from the sessions of the inputs.
    static AnalyticsSnapshot build(const Inputs& inputs, StatsRange range, const QDateTime& now,
                                   const Calendar& calendar, const StatsDateLabels& labels);
    // The same from sums already made for the range's interval (AnalyticsSums::of, or the store's aggregation).
    static AnalyticsSnapshot assemble(const AnalyticsSums& sums,
                                      const QHash<QString, std::optional<QString>>& projectByCard,
                                      const QHash<QString, Project>& projectsByID,
                                      const QHash<QString, QString>& cardNamesByID, StatsRange range,
                                      const QDateTime& now, const Calendar& calendar, const StatsDateLabels& labels);
    // The same from the cards' sums added up already.
    static AnalyticsSnapshot assemble(const AnalyticsTotals& totals, const QList<TimeSession>& running,
                                      const QHash<QString, Project>& projectsByID,
                                      const QHash<QString, QString>& cardNamesByID, StatsRange range,
                                      const QDateTime& now, const Calendar& calendar, const StatsDateLabels& labels);

    // The three ending rows in kind order.
    QList<EndingRow> endingRows() const;

    // The row builder: up to eight named rows by seconds, an "Other" row of the rest, then the row of time without
    // a key.
    static QList<Row> rows(const SecondsByKey& seconds, const RowNames& names, qint64 total, bool percentagesAllowed,
                           const QHash<QString, Project>& projects);
    // The present keys by seconds, more first, ties by key.
    static QList<std::pair<QString, qint64>> sortedNamedEntries(const SecondsByKey& seconds);
    // The keys behind a row of the rows built from these seconds.
    static QList<std::optional<QString>> rowKeys(const Row& row, const SecondsByKey& seconds);
    // The six mood rows over Focus seconds by slot.
    static QList<MoodRow> moodTable(const std::array<qint64, 6>& secondsBySlot, qint64 focusSeconds,
                                    bool percentagesAllowed);
    // The line of the earliest-started running session, when it has run a whole second.
    static std::optional<RunningLine> runningLine(const QList<TimeSession>& sessions,
                                                  const QHash<QString, QString>& cardNamesByID, const QDateTime& now);
};

// "focus", "onDesktop"; "ranToTarget", "stoppedShort", "noTarget".
QString rawValue(AnalyticsSnapshot::RecordingKind kind);
QString rawValue(AnalyticsSnapshot::EndingRow::Kind kind);

} // namespace tolvan
