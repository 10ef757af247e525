#include "analytics/AnalyticsModel.h"

#include "base/NaturalOrder.h"
#include "base/Observable.h"
#include "base/Settled.h"
#include "store/ReadOnlyDatabase.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

namespace tolvan {

namespace {

const QString noProject = QStringLiteral("No Project");

} // namespace

AnalyticsModel::AnalyticsModel(QString databasePath, QObject* parent)
    : QObject(parent)
    , m_databasePath(std::move(databasePath))
    , m_loadedAt(QDateTime::currentDateTimeUtc()) {
    // The state at creation (the week's caption, the date formats) is worked out when first asked for, so that
    // start-up spends nothing on the window before it is shown.
}

void AnalyticsModel::prepareFirstState() const {
    if (m_labels)
        return;
    auto* self = const_cast<AnalyticsModel*>(this);
    self->m_labels = std::make_unique<StatsDateLabels>(loadedCalendar());
    self->m_bounds = AnalyticsBounds::at(m_loadedAt, loadedCalendar());
    self->m_snapshot.interval = m_bounds.week;
    self->m_snapshot.rangeLabel =
        statsRangeLabel(m_loadedAt, loadedCalendar(), *m_labels, std::nullopt, StatsRange::week);
    self->rememberPerLoad();
}

const Calendar& AnalyticsModel::loadedCalendar() const {
    if (!m_loadedCalendar)
        m_loadedCalendar = Calendar::current();
    return *m_loadedCalendar;
}

const StatsDateLabels& AnalyticsModel::labels() const {
    prepareFirstState();
    return *m_labels;
}

AnalyticsModel::AnalyticsModel(const TolvanServices& services, QObject* parent)
    : AnalyticsModel(services.database->path(), parent) {}

AnalyticsModel::AnalyticsModel(std::shared_ptr<ReadOnlyDatabase> reader, QObject* parent)
    : AnalyticsModel(reader->path(), parent) {
    m_reader = std::move(reader);
}

AnalyticsModel::~AnalyticsModel() = default;

ReadOnlyDatabase& AnalyticsModel::reader() {
    // Opened at the first showing, so that start-up starts no thread for it.
    if (!m_reader)
        m_reader = std::make_shared<ReadOnlyDatabase>(m_databasePath);
    return *m_reader;
}

void AnalyticsModel::setProjectFilter(const ProjectFilter& filter) {
    updateProperty(this, m_projectFilter, filter, &AnalyticsModel::projectFilterChanged);
}

void AnalyticsModel::setTagFilter(const std::optional<QString>& tagID) {
    updateProperty(this, m_tagFilter, tagID, &AnalyticsModel::tagFilterChanged);
}

void AnalyticsModel::setCardFilter(const std::optional<QString>& cardID) {
    updateProperty(this, m_cardFilter, cardID, &AnalyticsModel::cardFilterChanged);
}

void AnalyticsModel::setErrorMessage(const std::optional<QString>& message) {
    updateProperty(this, m_errorMessage, message, &AnalyticsModel::errorMessageChanged);
}

void AnalyticsModel::setLoading(bool loading) {
    updateProperty(this, m_isLoading, loading, &AnalyticsModel::isLoadingChanged);
}

QCoro::Task<> AnalyticsModel::resetAndReload(QDateTime now, Calendar calendar) {
    prepareFirstState();
    updateProperty(this, m_range, StatsRange::week, &AnalyticsModel::rangeChanged);
    setProjectFilter(ProjectFilter::any());
    setTagFilter(std::nullopt);
    setCardFilter(std::nullopt);
    applyFilters();
    co_await reload(std::move(now), std::move(calendar));
}

QCoro::Task<> AnalyticsModel::reload(QDateTime now, Calendar calendar, QString localeID) {
    const RequestGuard guard(this, m_reloads);
    setLoading(true);
    const AnalyticsBounds bounds = AnalyticsBounds::at(now, calendar);
    std::optional<Settled<AnalyticsLoad>> loaded;
    try {
        auto loading = settle(reader().run(&AnalyticsQueries::load, bounds));
        loaded.emplace(co_await std::move(loading));
    } catch (...) {
        // The store could not be opened.
        loaded.emplace(Settled<AnalyticsLoad>::failure(std::current_exception()));
    }
    // A reload that a newer one replaced stores nothing, and the newer one ends the loading.
    if (!guard)
        co_return;
    if (loaded->failed()) {
        setErrorMessage(loaded->errorText());
        setLoading(false);
        co_return;
    }
    m_bounds = bounds;
    apply(std::move(**loaded), now, calendar, localeID);
    setErrorMessage(std::nullopt);
    setLoading(false);
}

void AnalyticsModel::apply(AnalyticsLoad load, const QDateTime& now, const Calendar& calendar,
                           const QString& localeID) {
    m_projectByCard.clear();
    m_cardNamesByID.clear();
    for (const Card& card : load.cards) {
        m_projectByCard.insert(card.id, card.projectID);
        m_cardNamesByID.insert(card.id, card.name());
    }
    m_projectsByID.clear();
    for (const Project& project : load.projects)
        m_projectsByID.insert(project.id, project);
    m_loadedAt = now;
    m_loadedCalendar.emplace(calendar);
    m_localeID = localeID;
    m_labels = std::make_unique<StatsDateLabels>(calendar, localeID);
    m_cached = std::move(load);
    rememberPerLoad();

    QList<ProjectFilterOption> projectOptions;
    for (const Project& project : m_cached.projects)
        projectOptions.append({ProjectFilter::project(project.id), project.name});
    projectOptions.append({ProjectFilter::unassigned(), noProject});
    updateProperty(this, m_projectOptions, std::move(projectOptions), &AnalyticsModel::projectOptionsChanged);
    QList<FilterOption> tagOptions;
    QSet<QString> tagIDs;
    for (const Tag& tag : m_cached.tags) {
        tagOptions.append({tag.id, tag.name});
        tagIDs.insert(tag.id);
    }
    updateProperty(this, m_tagOptions, std::move(tagOptions), &AnalyticsModel::tagOptionsChanged);
    if (m_projectFilter.kind() == ProjectFilter::Kind::project && !m_projectsByID.contains(m_projectFilter.projectID()))
        setProjectFilter(ProjectFilter::any());
    if (m_tagFilter && !tagIDs.contains(*m_tagFilter))
        setTagFilter(std::nullopt);
    applyFilters();
}

void AnalyticsModel::rememberPerLoad() {
    m_weekLabels.clear();
    for (const QDateTime& start : m_bounds.weekStarts)
        m_weekLabels.append(weekLabel(start));
    m_completionWeek.clear();
    QHash<qint64, qsizetype> weekPosition;
    for (qsizetype w = 0; w < m_bounds.weekStarts.size(); ++w)
        weekPosition.insert(m_bounds.weekStarts[w].toMSecsSinceEpoch(), w);
    for (const Card& card : m_cachedCards) {
        if (card.status != CardStatus::complete)
            continue;
        const auto week = loadedCalendar().weekInterval(card.statusChangedAt);
        if (week && weekPosition.contains(week->start.toMSecsSinceEpoch()))
            m_completionWeek.insert(card.id, weekPosition.value(week->start.toMSecsSinceEpoch()));
    }
    for (StatsRange range : allStatsRanges()) {
        DailyOrder& order = m_dailyOrder[size_t(range)];
        order.cards.clear();
        const QList<qsizetype>& positions = m_bounds.rangeDays[size_t(range)];
        order.allSeconds = QList<qint64>(positions.size(), 0);
        for (auto it = m_cached.sums.constBegin(); it != m_cached.sums.constEnd(); ++it) {
            DailyOrder::Card card{it.key(), 0, {}};
            card.seconds.reserve(positions.size());
            for (qsizetype d = 0; d < positions.size(); ++d) {
                const qint64 seconds = it->daySeconds.value(positions[d]);
                card.seconds.append(seconds);
                card.total += seconds;
                order.allSeconds[d] += seconds;
            }
            if (card.total > 0)
                order.cards.push_back(std::move(card));
        }
        std::sort(order.cards.begin(), order.cards.end(), [](const DailyOrder::Card& a, const DailyOrder::Card& b) {
            return a.total != b.total ? a.total > b.total : a.id < b.id;
        });
    }
}

bool AnalyticsModel::passesFilters(const QString& cardID, const std::optional<QString>& projectID) const {
    if (!m_projectFilter.passes(projectID))
        return false;
    if (!m_tagFilter)
        return true;
    const auto tags = m_cached.cardTagIDs.constFind(cardID);
    return tags != m_cached.cardTagIDs.constEnd() && tags->contains(*m_tagFilter);
}

bool AnalyticsModel::admits(const QString& cardID) const {
    return passesFilters(cardID, m_projectByCard.value(cardID)) && (!m_cardFilter || *m_cardFilter == cardID);
}

void AnalyticsModel::applyFilters() {
    prepareFirstState();
    // The card options: tracked cards the project and tag filters admit, named apart where names repeat.
    QList<const Card*> candidates;
    QHash<QString, int> nameCounts;
    for (const Card& card : m_cachedCards) {
        const auto sums = m_cached.sums.constFind(card.id);
        if (sums == m_cached.sums.constEnd() || sums->endedCount == 0 || !passesFilters(card.id, card.projectID))
            continue;
        candidates.append(&card);
        nameCounts[m_cardNamesByID.value(card.id)] += 1;
    }
    QList<FilterOption> cardOptions;
    for (const Card* card : candidates) {
        QString label = m_cardNamesByID.value(card->id);
        if (nameCounts.value(label) > 1) {
            const auto project =
                card->projectID ? m_projectsByID.constFind(*card->projectID) : m_projectsByID.constEnd();
            label += QStringLiteral(" \u2014 ") + (project != m_projectsByID.constEnd() ? project->name : noProject);
        }
        cardOptions.append({card->id, label});
    }
    // Each label's sort key made once, not at every comparison.
    std::vector<std::pair<NaturalOrder::Key, FilterOption>> keyed;
    keyed.reserve(size_t(cardOptions.size()));
    for (FilterOption& option : cardOptions)
        keyed.emplace_back(NaturalOrder::key(option.name), std::move(option));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return NaturalOrder::compareKeys(a.first, b.first) < 0; });
    cardOptions.clear();
    for (auto& [key, option] : keyed)
        cardOptions.append(std::move(option));
    updateProperty(this, m_cardOptions, std::move(cardOptions), &AnalyticsModel::cardOptionsChanged);
    if (m_cardFilter && std::none_of(m_cardOptions.begin(), m_cardOptions.end(),
                                     [&](const FilterOption& option) { return option.id == *m_cardFilter; }))
        setCardFilter(std::nullopt);

    QList<Card> cardsInScope;
    for (const Card& card : m_cachedCards) {
        if (passesFilters(card.id, card.projectID) && (!m_cardFilter || *m_cardFilter == card.id))
            cardsInScope.append(card);
    }
    rebuildSnapshot();
    rebuildDaily();
    rebuildStuck(cardsInScope);
    rebuildWeekly();
    rebuildCompletions(cardsInScope);
    bool tracked = false;
    for (auto it = m_cached.sums.constBegin(); it != m_cached.sums.constEnd() && !tracked; ++it)
        tracked = it->endedCount > 0 && admits(it.key());
    updateProperty(this, m_hasAnyTrackedTime, tracked, &AnalyticsModel::hasAnyTrackedTimeChanged);
}

void AnalyticsModel::setRange(StatsRange range) {
    prepareFirstState();
    if (!updateProperty(this, m_range, range, &AnalyticsModel::rangeChanged))
        return;
    rebuildSnapshot();
    rebuildDaily();
}

void AnalyticsModel::rebuildSnapshot() {
    AnalyticsSums sums;
    sums.byCard.reserve(m_cached.sums.size());
    for (auto it = m_cached.sums.constBegin(); it != m_cached.sums.constEnd(); ++it) {
        if (admits(it.key()))
            sums.byCard.append(
                {it.key(), CardSums{it->ranges[size_t(m_range)], it->earliestEndedStart, it->recentOnDesktopSeconds}});
    }
    for (const TimeSession& session : m_cached.running) {
        if (admits(session.cardID))
            sums.running.append(session);
    }
    AnalyticsSnapshot snapshot = AnalyticsSnapshot::assemble(sums, m_projectByCard, m_projectsByID, m_cardNamesByID,
                                                             m_range, m_loadedAt, loadedCalendar(), labels());
    updateProperty(this, m_snapshot, std::move(snapshot), &AnalyticsModel::snapshotChanged);
}

void AnalyticsModel::rebuildDaily() {
    QList<DateInterval> days;
    for (qsizetype position : m_bounds.rangeDays[size_t(m_range)])
        days.append(m_bounds.days[position]);
    if (days.isEmpty()) {
        updateProperty(this, m_daily, DailyChart(), &AnalyticsModel::dailyChanged);
        return;
    }
    QHash<QString, QString> names;
    for (const FilterOption& option : m_cardOptions)
        names.insert(option.id, option.name);
    // The cards with time on these days come ordered by their time once per load: the first five admitted ones (and
    // any that tie with the fifth) are ordered in full, the rest go into "Other".
    const DailyOrder& order = m_dailyOrder[size_t(m_range)];
    std::vector<AnalyticsCharts::DailyEntry> candidates;
    qint64 fifth = -1;
    qsizetype admitted = 0;
    for (const DailyOrder::Card& card : order.cards) {
        if (!admits(card.id))
            continue;
        ++admitted;
        if (fifth >= 0 && card.total < fifth)
            continue; // counted, summed into "Other" below
        candidates.push_back({&card.id, names.value(card.id), card.total, &card.seconds});
        if (admitted == 5)
            fifth = card.total;
    }
    std::sort(candidates.begin(), candidates.end(), AnalyticsCharts::dailyEntryBefore);
    if (candidates.size() > 5)
        candidates.resize(5);
    std::optional<QList<qint64>> other;
    if (admitted >= 6) {
        const bool everyCard = m_projectFilter == ProjectFilter::any() && !m_tagFilter && !m_cardFilter;
        QSet<const QString*> shown;
        for (const AnalyticsCharts::DailyEntry& entry : candidates)
            shown.insert(entry.cardID);
        QList<qint64> rest = everyCard ? order.allSeconds : QList<qint64>(days.size(), 0);
        if (everyCard) {
            for (const AnalyticsCharts::DailyEntry& entry : candidates) {
                for (qsizetype d = 0; d < rest.size(); ++d)
                    rest[d] -= entry.seconds->value(d);
            }
        } else {
            for (const DailyOrder::Card& card : order.cards) {
                if (shown.contains(&card.id) || !admits(card.id))
                    continue;
                for (qsizetype d = 0; d < rest.size(); ++d)
                    rest[d] += card.seconds.value(d);
            }
        }
        other = std::move(rest);
    }
    updateProperty(this, m_daily, AnalyticsCharts::dailyChartOf(days, candidates, other),
                   &AnalyticsModel::dailyChanged);
}

void AnalyticsModel::rebuildWeekly() {
    // The weekly totals by week and project from the cards' week sums: one row of week sums per project.
    const qsizetype weeks = m_bounds.weekStarts.size();
    std::map<std::optional<QString>, std::vector<double>> byProject; // none first, then by id: the totals' order
    SecondsByKey perProject;
    for (auto it = m_cached.sums.constBegin(); it != m_cached.sums.constEnd(); ++it) {
        if (!admits(it.key()))
            continue;
        const std::optional<QString> projectID = m_projectByCard.value(it.key());
        std::vector<double>* row = nullptr;
        qint64 cardSeconds = 0;
        for (qsizetype w = 0; w < weeks; ++w) {
            const qint64 seconds = it->weekSeconds.value(w);
            if (seconds <= 0)
                continue;
            if (!row) {
                row = &byProject[projectID];
                row->resize(size_t(weeks), 0.0);
            }
            (*row)[size_t(w)] += double(seconds);
            cardSeconds += seconds;
        }
        if (cardSeconds > 0)
            perProject[projectID] += cardSeconds;
    }
    QList<WeeklyTotal> weeklyTotals;
    for (qsizetype w = 0; w < weeks; ++w) {
        for (const auto& [projectID, sums] : byProject) {
            if (sums[size_t(w)] > 0)
                weeklyTotals.append(WeeklyTotal{m_bounds.weekStarts[w], projectID, sums[size_t(w)]});
        }
    }
    WeeklyChart weekly = AnalyticsCharts::weeklyChart(
        m_bounds.weekStarts, weeklyTotals, perProject, m_projectsByID, [this](const QDateTime& start) {
            const qsizetype w = m_bounds.weekStarts.indexOf(start);
            return w >= 0 && w < m_weekLabels.size() ? m_weekLabels[w] : weekLabel(start);
        });
    updateProperty(this, m_weekly, std::move(weekly), &AnalyticsModel::weeklyChanged);
}

void AnalyticsModel::rebuildStuck(const QList<Card>& cards) {
    QList<StuckCard> stuck;
    for (const Card& card : cards) {
        if (card.status != CardStatus::waiting)
            continue;
        // Elapsed days of 86,400 seconds, truncated toward zero.
        const qint64 days = card.statusChangedAt.msecsTo(m_loadedAt) / 1000 / 86400;
        if (days < 8)
            continue;
        std::optional<QString> projectName;
        if (card.projectID) {
            if (const auto project = m_projectsByID.constFind(*card.projectID); project != m_projectsByID.constEnd())
                projectName = project->name;
        }
        stuck.append({card, days, projectName});
    }
    std::stable_sort(stuck.begin(), stuck.end(),
                     [](const StuckCard& a, const StuckCard& b) { return a.days > b.days; });
    updateProperty(this, m_stuckInWaiting, std::move(stuck), &AnalyticsModel::stuckInWaitingChanged);
}

void AnalyticsModel::rebuildCompletions(const QList<Card>& cards) {
    // completionsByWeek over the cards in scope, with each complete card's week found once per load.
    QList<qint64> counts(m_bounds.weekStarts.size(), 0);
    for (const Card& card : cards) {
        if (const auto week = m_completionWeek.constFind(card.id); week != m_completionWeek.constEnd())
            counts[*week] += 1;
    }
    QList<CompletionRow> rows;
    for (qsizetype w = 0; w < m_bounds.weekStarts.size(); ++w)
        rows.append({m_weekLabels.value(w), counts[w]});
    updateProperty(this, m_completions, std::move(rows), &AnalyticsModel::completionsChanged);
}

QString AnalyticsModel::weekLabel(const QDateTime& start) const {
    const auto week = loadedCalendar().weekInterval(start);
    QDateTime last = week ? week->end.addSecs(-1) : start;
    const auto startYear = loadedCalendar().year(start);
    const auto lastYear = loadedCalendar().year(last);
    if (startYear && lastYear && *startYear != *lastYear) {
        if (const auto moved = loadedCalendar().addingYears(last, *startYear - *lastYear))
            last = *moved;
    }
    return labels().texts().interval(QStringLiteral("MMMd"), start, last);
}

std::optional<QString> AnalyticsModel::weeklyEmptyText() const {
    if (!m_hasAnyTrackedTime) {
        if (m_tagFilter)
            return QStringLiteral("Nothing matches these filters yet.");
        if (m_projectFilter.kind() == ProjectFilter::Kind::unassigned)
            return QStringLiteral("Nothing for cards without a project yet.");
        if (m_projectFilter.kind() == ProjectFilter::Kind::project)
            return QStringLiteral("Nothing for this project yet.");
        return QStringLiteral("No time has been tracked yet. Start a timer on a card and this fills in.");
    }
    const bool any = std::any_of(m_weekly.rows.begin(), m_weekly.rows.end(),
                                 [](const WeeklyChartRow& row) { return row.hours > 0; });
    if (any)
        return std::nullopt;
    return QStringLiteral("Nothing in the last eight weeks.");
}

std::optional<QString> AnalyticsModel::dailyEmptyText() const {
    for (const DailyChart::Day& day : m_daily.days) {
        qint64 seconds = 0;
        for (const auto& segment : day.segments)
            seconds += segment.seconds;
        if (seconds >= 1)
            return std::nullopt;
    }
    return QStringLiteral("Nothing tracked on these days.");
}

QString AnalyticsModel::dailyCaption() const {
    if (m_range == StatsRange::allTime)
        return QStringLiteral("The last 30 days.");
    return m_snapshot.rangeLabel;
}

std::optional<QString> AnalyticsModel::dailyAxisDateFormat() const {
    if (m_range != StatsRange::week)
        return std::nullopt;
    return labels().texts().bestPattern(QStringLiteral("EEEd"));
}

QString AnalyticsModel::dailyAxisText(const QDateTime& day) const {
    if (const auto format = dailyAxisDateFormat())
        return labels().texts().pattern(*format, day);
    return labels().texts().skeleton(QStringLiteral("d"), day); // one narrow category of a month or 30 days
}

} // namespace tolvan
