#pragma once

#include "analytics/AnalyticsCharts.h"
#include "analytics/AnalyticsLoad.h"
#include "analytics/AnalyticsLoadIndex.h"
#include "analytics/AnalyticsSnapshot.h"
#include "analytics/StatsRange.h"
#include "base/Calendar.h"
#include "base/RequestGuard.h"
#include "board/ProjectFilter.h"
#include "store/Card.h"
#include "store/TolvanServices.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class ReadOnlyDatabase;

// Completed cards in one week.
struct CompletionRow {
    QString weekLabel;
    qint64 count = 0;
    bool operator==(const CompletionRow&) const = default;
};

// A choice of the tag or card filter.
struct FilterOption {
    QString id;
    QString name;
    bool operator==(const FilterOption&) const = default;
};

// A choice of the project filter.
struct ProjectFilterOption {
    ProjectFilter filter;
    QString name;
    bool operator==(const ProjectFilterOption&) const = default;
};

// The model of the analytics window. Each showing of the window reads the board once on a read-only connection of
// its own (cards, projects, tags, the running sessions, and the ended sessions summed per card by SQL for every span
// a figure needs), and every figure is derived from those sums: changing the range or a filter selects the admitted
// cards' sums and never reads the store. Properties notify only when their value changes. Main thread only.
class AnalyticsModel : public QObject {
    Q_OBJECT
public:
    // The store at the path is opened read-only at the first reload.
    explicit AnalyticsModel(QString databasePath, QObject* parent = nullptr);
    explicit AnalyticsModel(const TolvanServices& services, QObject* parent = nullptr);
    // Reads through a reader made already (a benchmark measures its floor on the same connection and thread).
    explicit AnalyticsModel(std::shared_ptr<ReadOnlyDatabase> reader, QObject* parent = nullptr);
    ~AnalyticsModel() override;

    const QList<StuckCard>& stuckInWaiting() const { return m_stuckInWaiting; }
    const QList<WeeklyChartRow>& weeklyRows() const { return m_weekly.rows; }
    const QStringList& weekLabels() const { return m_weekly.weekLabels; }
    const QStringList& seriesNames() const { return m_weekly.seriesNames; }
    const QHash<QString, QString>& seriesColors() const { return m_weekly.seriesColors; }
    const QList<CompletionRow>& completions() const { return m_completions; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    StatsRange range() const { return m_range; }
    const ProjectFilter& projectFilter() const { return m_projectFilter; }
    const QList<ProjectFilterOption>& projectOptions() const { return m_projectOptions; }
    const std::optional<QString>& tagFilter() const { return m_tagFilter; }
    const std::optional<QString>& cardFilter() const { return m_cardFilter; }
    const QList<FilterOption>& tagOptions() const { return m_tagOptions; }
    const QList<FilterOption>& cardOptions() const { return m_cardOptions; }
    const AnalyticsSnapshot& snapshot() const {
        prepareFirstState();
        return m_snapshot;
    }
    const DailyChart& daily() const { return m_daily; }
    bool hasAnyTrackedTime() const { return m_hasAnyTrackedTime; }
    const QDateTime& loadedAt() const { return m_loadedAt; }
    // The process's calendar until a load gives its own; made when first asked for, so start-up reads no zone or
    // calendar data for a window that is not shown.
    const Calendar& loadedCalendar() const;

    // The pickers write the filters (only when the choice differs) and then apply them.
    void setProjectFilter(const ProjectFilter& filter);
    void setTagFilter(const std::optional<QString>& tagID);
    void setCardFilter(const std::optional<QString>& cardID);
    // The error banner's dismissal.
    void setErrorMessage(const std::optional<QString>& message);

    // Each showing of the window: back to this week without filters, then a reload.
    QCoro::Task<> resetAndReload(QDateTime now, Calendar calendar);
    QCoro::Task<> reload(QDateTime now, Calendar calendar, QString localeID = QString());
    void setRange(StatsRange range);
    // Rebuilds every filtered value from the last load.
    void applyFilters();
    // Whether the project and tag filters admit a card.
    bool passesFilters(const QString& cardID, const std::optional<QString>& projectID) const;

    // "4–10 Jan": the week holding start, its end moved into start's year.
    QString weekLabel(const QDateTime& start) const;

    std::optional<QString> weeklyEmptyText() const;
    std::optional<QString> dailyEmptyText() const;
    QString dailyCaption() const;
    // The pattern of the daily axis's day labels under the week range ("EEE d" under en_GB); none otherwise.
    std::optional<QString> dailyAxisDateFormat() const;
    // A day label of the daily axis in that format, else the day of the month alone (a category of a month is narrow).
    QString dailyAxisText(const QDateTime& day) const;

signals:
    void stuckInWaitingChanged();
    void weeklyChanged(); // weeklyRows, weekLabels, seriesNames, seriesColors
    void completionsChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void rangeChanged();
    void projectFilterChanged();
    void projectOptionsChanged();
    void tagFilterChanged();
    void cardFilterChanged();
    void tagOptionsChanged();
    void cardOptionsChanged();
    void snapshotChanged();
    void dailyChanged();
    void hasAnyTrackedTimeChanged();

private:
    void apply(AnalyticsLoad load, const QDateTime& now, const Calendar& calendar, const QString& localeID);
    // Which cards the project and tag filters admit (m_passes).
    void markProjectAndTagMatches();
    // Which cards every filter admits, the card filter included, and their sums by project (m_admitted, m_scope).
    void scopeToFilters();
    // The same when a filter changed since they were last worked out.
    void scopeToFiltersIfChanged();
    void rebuildSnapshot();
    void rebuildDaily();
    void rebuildWeekly();
    void rebuildStuck();
    void rebuildCompletions();
    void setLoading(bool loading);
    // What every filter change would otherwise work out again from the same load (m_index).
    void indexLoad();
    void prepareFirstState() const;
    const StatsDateLabels& labels() const;
    ReadOnlyDatabase& reader();

    QString m_databasePath;
    std::shared_ptr<ReadOnlyDatabase> m_reader;
    RequestGeneration m_reloads;

    QList<StuckCard> m_stuckInWaiting;
    WeeklyChart m_weekly;
    QList<CompletionRow> m_completions;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    StatsRange m_range = StatsRange::week;
    ProjectFilter m_projectFilter;
    QList<ProjectFilterOption> m_projectOptions;
    std::optional<QString> m_tagFilter;
    std::optional<QString> m_cardFilter;
    QList<FilterOption> m_tagOptions;
    QList<FilterOption> m_cardOptions;
    AnalyticsSnapshot m_snapshot;
    DailyChart m_daily;
    bool m_hasAnyTrackedTime = false;

    // The last load; its sums are kept by the index.
    AnalyticsLoad m_cached;
    QHash<QString, Project> m_projectsByID;
    QHash<QString, QString> m_cardNamesByID;
    AnalyticsBounds m_bounds;
    QDateTime m_loadedAt;
    mutable std::optional<Calendar> m_loadedCalendar;
    QString m_localeID;
    std::unique_ptr<StatsDateLabels> m_labels;

    // Worked out once per load.
    AnalyticsLoadIndex m_index;

    // Worked out at each filter change, by entry: whether the project and tag filters admit it, whether every
    // filter does, and its card option; the admitted cards' sums by project (none where no card is admitted): the
    // projects' own sums when only the project filter narrows (admitting every card, or those of one project), else
    // the sums of the admitted cards, listed.
    std::vector<char> m_passes;
    std::vector<char> m_admitted;
    std::vector<qsizetype> m_optionOf;
    std::vector<const CardLoadSums*> m_scope;
    std::vector<CardLoadSums> m_scopeSums;
    std::array<qsizetype, 3> m_scopeDailyCards{}; // the admitted cards with time on each range's chart days
    qsizetype m_scopeProject = -1; // the one project whose cards alone are admitted, when whole projects are
    bool m_scopeIsWholeProjects = true;
    std::vector<qsizetype> m_scopeEntries; // the admitted cards with ended sessions, unless whole projects are
    struct Filters {
        ProjectFilter project;
        std::optional<QString> tag;
        std::optional<QString> card;
        bool operator==(const Filters&) const = default;
    };
    std::optional<Filters> m_admittedFor;
};

} // namespace tolvan
