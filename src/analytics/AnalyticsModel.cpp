/*
 * Reads the board once per load through a read-only database and derives the window's options,
 * figures and charts from that load. reload() awaits the query, apply() stores the result,
 * indexLoad() builds m_index, and applyFilters() works out the admitted cards and then rebuilds
 * the charts from them. The filter setters only store a value, so a caller follows them with
 * applyFilters(). m_passes, m_admitted and m_optionOf are indexed by entry of m_index, and m_scope
 * by its project keys, so they hold only for the index they were made from.
 */
#include "analytics/AnalyticsModel.h"

#include "base/Observable.h"
#include "base/Settled.h"
#include "store/ReadOnlyDatabase.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <utility>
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

// Const because getters such as snapshot() and labels() reach it. m_labels doubles as the sign
// that the state exists: once this method or apply() has set it, a call returns at once and cannot
// overwrite loaded values.
void AnalyticsModel::prepareFirstState() const {
    if (m_labels)
        return;
    auto* self = const_cast<AnalyticsModel*>(this);
    // The labels are set first because indexLoad() calls weekLabel(), which comes back here
    // through labels(); without them that would recurse without end. The bounds must also precede
    // indexLoad(), which reads the week starts from them.
    self->m_labels = std::make_unique<StatsDateLabels>(loadedCalendar());
    self->m_bounds = AnalyticsBounds::at(m_loadedAt, loadedCalendar());
    self->m_snapshot.interval = m_bounds.week;
    self->m_snapshot.rangeLabel =
        statsRangeLabel(m_loadedAt, loadedCalendar(), *m_labels, std::nullopt, StatsRange::week);
    // No load has arrived at this point, so this indexes an empty one and gives the per-entry
    // arrays a matching size.
    self->indexLoad();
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

// The reader must not be null, as its path is read first. It is moved only in the body, once the
// delegated constructor has finished with that path.
AnalyticsModel::AnalyticsModel(std::shared_ptr<ReadOnlyDatabase> reader, QObject* parent)
    : AnalyticsModel(reader->path(), parent) {
    m_reader = std::move(reader);
}

AnalyticsModel::~AnalyticsModel() = default;

// A reader handed to the constructor is used as it is; otherwise the one made here is kept for
// later reloads.
ReadOnlyDatabase& AnalyticsModel::reader() {
    // Opened at the first showing, so that start-up starts no thread for it.
    if (!m_reader)
        m_reader = std::make_shared<ReadOnlyDatabase>(m_databasePath);
    return *m_reader;
}

// Stores the choice and nothing more: m_admitted, m_scope and the charts answer for the old
// filters until applyFilters() runs. setRange() notices such a difference through m_admittedFor.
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

// The cleared filters are applied to the earlier load before the new one is awaited, so the
// figures already match the reset pickers while the store is read.
QCoro::Task<> AnalyticsModel::resetAndReload(QDateTime now, Calendar calendar) {
    prepareFirstState();
    // Set directly and not through setRange(), which would rebuild the snapshot and the daily
    // chart once more before applyFilters() does.
    updateProperty(this, m_range, StatsRange::week, &AnalyticsModel::rangeChanged);
    setProjectFilter(ProjectFilter::any());
    setTagFilter(std::nullopt);
    setCardFilter(std::nullopt);
    applyFilters();
    co_await reload(std::move(now), std::move(calendar));
}

// The parameters are taken by value because the coroutine uses them after it has been suspended,
// when a caller's own objects may be gone.
QCoro::Task<> AnalyticsModel::reload(QDateTime now, Calendar calendar, QString localeID) {
    const RequestGuard guard(this, m_reloads);
    setLoading(true);
    const AnalyticsBounds bounds = AnalyticsBounds::at(now, calendar);
    std::optional<Settled<AnalyticsLoad>> loaded;
    // A thrown failure becomes the same kind of Settled value that a failed query gives, so both
    // go through the one error path below.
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
    // On failure the earlier load, its bounds and its figures stay in place beside the error
    // message.
    if (loaded->failed()) {
        setErrorMessage(loaded->errorText());
        setLoading(false);
        co_return;
    }
    // The bounds are stored only together with the load that was read for them. The index and the
    // charts look up days and weeks by position in these bounds, so a mismatch would put seconds
    // under the wrong day.
    m_bounds = bounds;
    apply(std::move(**loaded), now, calendar, localeID);
    setErrorMessage(std::nullopt);
    setLoading(false);
}

// The order matters: the name maps, the load time, the calendar and the labels are replaced before
// indexLoad(), which reads them, and the filters are checked against the new load before
// applyFilters() uses them.
void AnalyticsModel::apply(AnalyticsLoad load, const QDateTime& now, const Calendar& calendar,
                           const QString& localeID) {
    m_cardNamesByID.clear();
    for (const Card& card : load.cards)
        m_cardNamesByID.insert(card.id, card.name());
    m_projectsByID.clear();
    for (const Project& project : load.projects)
        m_projectsByID.insert(project.id, project);
    m_loadedAt = now;
    m_loadedCalendar.emplace(calendar);
    m_localeID = localeID;
    // Replaces labels made for an earlier calendar or by prepareFirstState(), so a reference from
    // labels() must not be kept across a load.
    m_labels = std::make_unique<StatsDateLabels>(calendar, localeID);
    m_cached = std::move(load);
    indexLoad();

    QList<ProjectFilterOption> projectOptions;
    for (const Project& project : m_cached.projects)
        projectOptions.append({ProjectFilter::project(project.id), project.name});
    // The choice for cards without a project comes after the loaded projects, whatever their
    // order.
    projectOptions.append({ProjectFilter::unassigned(), noProject});
    updateProperty(this, m_projectOptions, std::move(projectOptions), &AnalyticsModel::projectOptionsChanged);
    QList<FilterOption> tagOptions;
    QSet<QString> tagIDs;
    for (const Tag& tag : m_cached.tags) {
        tagOptions.append({tag.id, tag.name});
        tagIDs.insert(tag.id);
    }
    updateProperty(this, m_tagOptions, std::move(tagOptions), &AnalyticsModel::tagOptionsChanged);
    // A chosen project or tag that the new load no longer holds falls back to no filter. The card
    // filter is checked in applyFilters(), because its options depend on these two.
    if (m_projectFilter.kind() == ProjectFilter::Kind::project && !m_projectsByID.contains(m_projectFilter.projectID()))
        setProjectFilter(ProjectFilter::any());
    if (m_tagFilter && !tagIDs.contains(*m_tagFilter))
        setTagFilter(std::nullopt);
    applyFilters();
}

// Must run once per load: the sums are moved out of m_cached into the index, so a second run over
// the same load would find none.
void AnalyticsModel::indexLoad() {
    QStringList weekLabels;
    for (const QDateTime& start : m_bounds.weekStarts)
        weekLabels.append(weekLabel(start));
    // The load's sums are read only here: the index keeps them.
    m_index = AnalyticsLoadIndex(m_cached, std::exchange(m_cached.sums, {}), m_bounds, m_loadedAt, m_projectsByID,
                                 m_cardNamesByID, std::move(weekLabels));
    // Entry positions of the former index mean nothing in the new one, so each entry starts
    // without a card option.
    m_optionOf.assign(m_index.entries().size(), -1);
    // m_scope may still point into the sums of the replaced index. Forgetting the filters makes
    // scopeToFiltersIfChanged() work the scope out again even when they are equal.
    m_admittedFor.reset();
}

// Answers for one card by its ids and leaves the card filter out. A card without an entry in
// cardTagIDs fails any tag filter. markProjectAndTagMatches() applies the same rule to whole
// lists, so the two have to change together.
bool AnalyticsModel::passesFilters(const QString& cardID, const std::optional<QString>& projectID) const {
    if (!m_projectFilter.passes(projectID))
        return false;
    if (!m_tagFilter)
        return true;
    const auto tags = m_cached.cardTagIDs.constFind(cardID);
    return tags != m_cached.cardTagIDs.constEnd() && tags->contains(*m_tagFilter);
}

// Asks the project filter once per project key and copies the answer to the entries: with 3 keys
// and 200 cards, passes() runs 3 times.
void AnalyticsModel::markProjectAndTagMatches() {
    std::vector<char> projectPasses(size_t(m_index.projectKeys().size()));
    for (qsizetype p = 0; p < m_index.projectKeys().size(); ++p)
        projectPasses[size_t(p)] = m_projectFilter.passes(m_index.projectKeys()[p]);
    if (!m_tagFilter) {
        m_passes.resize(m_index.entries().size());
        for (size_t e = 0; e < m_index.entries().size(); ++e)
            m_passes[e] = projectPasses[size_t(m_index.entries()[e].project)];
        return;
    }
    // Everything starts as refused because the loop below writes only the entries that carry the
    // tag. A tag no entry carries therefore admits nothing. The branch above needs no such start,
    // as it writes each element.
    m_passes.assign(m_index.entries().size(), 0);
    if (const auto tagged = m_index.entriesByTag().constFind(*m_tagFilter);
        tagged != m_index.entriesByTag().constEnd()) {
        for (qsizetype e : *tagged)
            m_passes[size_t(e)] = projectPasses[size_t(m_index.entries()[size_t(e)].project)];
    }
}

// Needs m_passes to be current for the filters, so markProjectAndTagMatches() runs first.
void AnalyticsModel::scopeToFilters() {
    m_admittedFor = Filters{m_projectFilter, m_tagFilter, m_cardFilter};
    if (m_cardFilter) {
        // At most one card stays admitted, and only if the project and tag filters pass it too. A
        // card id unknown to the index leaves none.
        m_admitted.assign(m_index.entries().size(), 0);
        if (const qsizetype only = m_index.entryOf(*m_cardFilter); only >= 0)
            m_admitted[size_t(only)] = m_passes[size_t(only)];
    } else {
        m_admitted = m_passes;
    }
    // A null pointer marks a project without admitted sums. The others point either into m_index
    // or into m_scopeSums, and neither may be resized or replaced while they are in use.
    m_scope.assign(m_index.projectSums().size(), nullptr);
    m_scopeDailyCards = {};
    m_scopeEntries.clear();
    m_scopeIsWholeProjects = !m_tagFilter && !m_cardFilter;
    m_scopeProject = -1;
    if (m_scopeIsWholeProjects) {
        // Every card of the projects the filter admits: their sums as loaded.
        for (qsizetype p = 0; p < m_index.projectKeys().size(); ++p) {
            if (!m_projectFilter.passes(m_index.projectKeys()[p]))
                continue;
            // Borrows the project's loaded sums without copying. The card counts can simply be
            // added because an entry belongs to one project: 3 cards in one and 2 in another give
            // 5.
            m_scope[size_t(p)] = &m_index.projectSums()[size_t(p)];
            for (size_t r = 0; r < m_scopeDailyCards.size(); ++r)
                m_scopeDailyCards[r] += m_index.projectDailyCards()[size_t(p)][r];
            // Stays -1 when a project is chosen that has no key in the index; rebuildDaily() tells
            // that case from "any project" by the filter's kind.
            if (m_projectFilter.kind() != ProjectFilter::Kind::any)
                m_scopeProject = p;
        }
        return;
    }
    // Sized in full before the loop, because m_scope keeps pointers to its elements and growth
    // would leave them dangling.
    m_scopeSums.assign(m_index.projectSums().size(), CardLoadSums());
    for (size_t e = 0; e < m_index.entries().size(); ++e) {
        const AnalyticsLoadIndex::Entry& entry = m_index.entries()[e];
        const CardLoadSums* entrySums = m_index.sumsOf(entry);
        // A card without sums adds no time here but stays in m_admitted, which decides on running
        // sessions, stuck cards and completions.
        if (!m_admitted[e] || !entrySums)
            continue;
        m_scopeEntries.push_back(qsizetype(e));
        CardLoadSums& sums = m_scopeSums[size_t(entry.project)];
        sums += *entrySums;
        m_scope[size_t(entry.project)] = &sums;
        for (size_t r = 0; r < m_scopeDailyCards.size(); ++r)
            m_scopeDailyCards[r] += entry.dailySeconds[r] > 0 ? 1 : 0;
    }
}

// Serves a range change that comes after a filter was stored but before it was applied. The marks
// come first because scopeToFilters() reads them.
void AnalyticsModel::scopeToFiltersIfChanged() {
    if (m_admittedFor == Filters{m_projectFilter, m_tagFilter, m_cardFilter})
        return;
    markProjectAndTagMatches();
    scopeToFilters();
}

// The card options follow from the project and tag filters alone, so a chosen card does not remove
// the others from the picker. The card filter is then checked against them, and only after that is
// the scope worked out for the rebuilds, which all read it.
void AnalyticsModel::applyFilters() {
    prepareFirstState();
    markProjectAndTagMatches();
    // The card options: tracked cards the project and tag filters admit, named apart where names repeat, in the
    // natural order of their names (board order among equals).
    std::vector<qsizetype> nameCounts(size_t(m_index.nameGroups()), 0);
    // Counts how often a name occurs among the cards to be offered. Two admitted cards called
    // "Review" give 2, so both are listed with their project; if a project filter leaves one of
    // them, the count is 1 and the plain name is enough.
    for (qsizetype e = 0; e < m_index.boardEntries(); ++e) {
        const AnalyticsLoadIndex::Entry& entry = m_index.entries()[size_t(e)];
        const CardLoadSums* sums = m_index.sumsOf(entry);
        if (m_passes[size_t(e)] && sums && sums->endedCount > 0)
            nameCounts[size_t(entry.nameGroup)] += 1;
    }
    m_optionOf.assign(m_index.entries().size(), -1);
    QList<FilterOption> cardOptions;
    for (const auto& [e, withProject] : m_index.optionOrder()) {
        const AnalyticsLoadIndex::Entry& entry = m_index.entries()[size_t(e)];
        const CardLoadSums* sums = m_index.sumsOf(entry);
        if (!m_passes[size_t(e)] || !sums || sums->endedCount == 0)
            continue;
        // A place in optionOrder() belongs to one form of the name, plain or with the project.
        // Skipping the form that is not needed keeps the order without sorting here.
        if (withProject != (nameCounts[size_t(entry.nameGroup)] > 1))
            continue;
        // Taken before the append, so the size is the position the new option is about to get.
        m_optionOf[size_t(e)] = cardOptions.size();
        cardOptions.append({entry.id, withProject ? entry.nameWithProject : entry.name});
    }
    updateProperty(this, m_cardOptions, std::move(cardOptions), &AnalyticsModel::cardOptionsChanged);
    // A chosen card that is no longer offered is dropped. This has to come before
    // scopeToFilters(), which would otherwise admit cards by the old choice.
    if (m_cardFilter) {
        const qsizetype chosen = m_index.entryOf(*m_cardFilter);
        if (chosen < 0 || m_optionOf[size_t(chosen)] < 0)
            setCardFilter(std::nullopt);
    }
    scopeToFilters();

    rebuildSnapshot();
    rebuildDaily();
    rebuildStuck();
    rebuildWeekly();
    rebuildCompletions();
    // endedCount does not depend on the chosen range, so an empty week alone does not make this
    // false.
    const bool tracked = std::any_of(m_scope.begin(), m_scope.end(),
                                     [](const CardLoadSums* sums) { return sums && sums->endedCount > 0; });
    updateProperty(this, m_hasAnyTrackedTime, tracked, &AnalyticsModel::hasAnyTrackedTimeChanged);
}

// The weekly chart, the stuck cards and the completions do not depend on the range, so only the
// snapshot and the daily chart are rebuilt.
void AnalyticsModel::setRange(StatsRange range) {
    prepareFirstState();
    if (!updateProperty(this, m_range, range, &AnalyticsModel::rangeChanged))
        return;
    scopeToFiltersIfChanged();
    rebuildSnapshot();
    rebuildDaily();
}

// Feeds each project's sums to the totals as if they were one card's. That works because the
// totals only add seconds and counts, take the earliest start, and note whether there was recent
// on-desktop time.
void AnalyticsModel::rebuildSnapshot() {
    AnalyticsTotals totals;
    for (size_t p = 0; p < m_scope.size(); ++p) {
        if (const CardLoadSums* sums = m_scope[p])
            totals.add(CardSums{sums->ranges[size_t(m_range)], sums->earliestEndedStart, sums->recentOnDesktopSeconds},
                       m_index.projectKeys()[qsizetype(p)]);
    }
    QList<TimeSession> running;
    // runningEntries() runs parallel to m_cached.running: the same position gives the session and
    // the entry of its card.
    for (qsizetype s = 0; s < m_cached.running.size(); ++s) {
        if (m_admitted[size_t(m_index.runningEntries()[size_t(s)])])
            running.append(m_cached.running[s]);
    }
    // Uses the time of the load and not the present, so a filter or range change does not move the
    // running time or the range's limits.
    AnalyticsSnapshot snapshot = AnalyticsSnapshot::assemble(totals, running, m_projectsByID, m_cardNamesByID, m_range,
                                                             m_loadedAt, loadedCalendar(), labels());
    updateProperty(this, m_snapshot, std::move(snapshot), &AnalyticsModel::snapshotChanged);
}

void AnalyticsModel::rebuildDaily() {
    // These are positions in m_bounds.days, and the same positions pick a project's seconds out of
    // daySeconds further down.
    const QList<qsizetype>& positions = m_bounds.rangeDays[size_t(m_range)];
    QList<DateInterval> days;
    for (qsizetype position : positions)
        days.append(m_bounds.days[position]);
    if (days.isEmpty()) {
        updateProperty(this, m_daily, DailyChart(), &AnalyticsModel::dailyChanged);
        return;
    }
    // The cards with time on these days come ordered by their time once per load: the first five admitted ones (and
    // any that tie with the fifth) are ordered in full, the rest go into "Other". Only places that can be admitted
    // are visited: every place, or one project's, or the admitted cards'.
    const AnalyticsLoadIndex::DailyOrder& order = m_index.dailyOrder(m_range);
    const std::vector<qsizetype>* places = nullptr; // none: every place
    std::vector<qsizetype> admittedPlaces;
    if (!m_scopeIsWholeProjects) {
        for (qsizetype e : m_scopeEntries) {
            // A negative position means the card has no place in this range's order.
            if (const qsizetype place = m_index.entries()[size_t(e)].dailyPosition[size_t(m_range)]; place >= 0)
                admittedPlaces.push_back(place);
        }
        // The entries were listed in index order. The walk below stops at the first total under
        // the fifth, so it needs the places in the order of the totals.
        std::sort(admittedPlaces.begin(), admittedPlaces.end());
        places = &admittedPlaces;
    } else if (m_scopeProject >= 0) {
        places = &order.ofProject[size_t(m_scopeProject)];
    } else if (m_projectFilter.kind() != ProjectFilter::Kind::any) {
        // The empty list makes the walk visit nothing; a null pointer would stand for every place.
        places = &admittedPlaces; // a project without cards
    }
    std::vector<AnalyticsCharts::DailyEntry> candidates;
    qint64 fifth = -1;
    const size_t count = places ? places->size() : order.cards.size();
    for (size_t i = 0; i < count; ++i) {
        const AnalyticsLoadIndex::DailyOrder::Card& card = order.cards[places ? size_t((*places)[i]) : i];
        // With totals 90, 80, 70, 60, 50, 50 and 40, fifth becomes 50, the second 50 is still
        // taken, and 40 ends the walk. The sort then settles the tie among the six candidates
        // before they are cut to five.
        if (fifth >= 0 && card.total < fifth)
            break;
        if (!m_admitted[size_t(card.entry)])
            continue;
        const AnalyticsLoadIndex::Entry& entry = m_index.entries()[size_t(card.entry)];
        const qsizetype option = m_optionOf[size_t(card.entry)];
        // The id and the seconds are pointers into the index, valid while this method runs because
        // nothing here replaces it. A card without an option gets an empty name.
        candidates.push_back(
            {&entry.id, option >= 0 ? m_cardOptions[option].name : QString(), card.total, &card.seconds});
        if (candidates.size() == 5)
            fifth = card.total;
    }
    std::sort(candidates.begin(), candidates.end(), AnalyticsCharts::dailyEntryBefore);
    if (candidates.size() > 5)
        candidates.resize(5);
    std::optional<QList<qint64>> other;
    // Five cards are shown, so "Other" appears once a sixth has time on these days. If the
    // admitted cards have 3600 seconds on a day and the five shown 3000, "Other" gets 600.
    if (m_scopeDailyCards[size_t(m_range)] >= 6) {
        // The admitted cards' seconds by day less those of the five shown.
        QList<qint64> rest(days.size(), 0);
        for (const CardLoadSums* sums : m_scope) {
            if (!sums)
                continue;
            for (qsizetype d = 0; d < rest.size(); ++d)
                rest[d] += sums->daySeconds.value(positions[d]);
        }
        // A candidate's seconds are indexed by chart day, unlike daySeconds above, which is
        // indexed by position in m_bounds.days.
        for (const AnalyticsCharts::DailyEntry& entry : candidates) {
            for (qsizetype d = 0; d < rest.size(); ++d)
                rest[d] -= entry.seconds->value(d);
        }
        other = std::move(rest);
    }
    updateProperty(this, m_daily, AnalyticsCharts::dailyChartOf(days, candidates, other),
                   &AnalyticsModel::dailyChanged);
}

void AnalyticsModel::rebuildWeekly() {
    // Each admitted project's seconds in the eight weeks, in the order of the weekly totals.
    std::vector<std::pair<std::optional<QString>, QList<qint64>>> weekSeconds;
    SecondsByKey perProject;
    for (qsizetype p : m_index.projectKeyOrder()) {
        const CardLoadSums* sums = m_scope[size_t(p)];
        if (!sums)
            continue;
        // A project whose time lies wholly before these weeks sums to 0 and gets no series, even
        // though it has tracked time.
        const qint64 seconds = std::accumulate(sums->weekSeconds.begin(), sums->weekSeconds.end(), qint64(0));
        if (seconds <= 0)
            continue;
        weekSeconds.emplace_back(m_index.projectKeys()[p], sums->weekSeconds);
        perProject[m_index.projectKeys()[p]] = seconds;
    }
    updateProperty(this, m_weekly,
                   AnalyticsCharts::weeklyChart(m_index.weekLabels(), weekSeconds, perProject, m_projectsByID),
                   &AnalyticsModel::weeklyChanged);
}

// The stuck cards were found once for the load; this keeps their order and leaves out the refused
// ones. Cards without ended sessions can appear too, as m_admitted includes them.
void AnalyticsModel::rebuildStuck() {
    QList<StuckCard> stuck;
    for (const auto& [entry, card] : m_index.stuck()) {
        if (m_admitted[size_t(entry)])
            stuck.append(card);
    }
    updateProperty(this, m_stuckInWaiting, std::move(stuck), &AnalyticsModel::stuckInWaitingChanged);
}

void AnalyticsModel::rebuildCompletions() {
    // completionsByWeek over the admitted cards, with each complete card's week found once per load.
    QList<qint64> counts(m_bounds.weekStarts.size(), 0);
    // Only the first boardEntries() entries are visited; later ones do not count as completions. A
    // negative week marks a card that completed in none of the weeks.
    for (qsizetype e = 0; e < m_index.boardEntries(); ++e) {
        const qsizetype week = m_index.entries()[size_t(e)].completionWeek;
        if (week >= 0 && week < counts.size() && m_admitted[size_t(e)])
            counts[week] += 1;
    }
    // Each week gets a row, also with a count of 0, so the weeks run on without gaps.
    QList<CompletionRow> rows;
    for (qsizetype w = 0; w < m_bounds.weekStarts.size(); ++w)
        rows.append({m_index.weekLabels().value(w), counts[w]});
    updateProperty(this, m_completions, std::move(rows), &AnalyticsModel::completionsChanged);
}

// The week's end is exclusive, so one second less falls on its last day: an end at midnight on 11
// Jan becomes 10 Jan. Without a week interval, start serves as both ends.
QString AnalyticsModel::weekLabel(const QDateTime& start) const {
    const auto week = loadedCalendar().weekInterval(start);
    QDateTime last = week ? week->end.addSecs(-1) : start;
    const auto startYear = loadedCalendar().year(start);
    const auto lastYear = loadedCalendar().year(last);
    // For a week from 29 Dec to 4 Jan the difference of the years is -1, so the end is moved back
    // one year and both ends share the start's year. If that date cannot be made, the end stays as
    // it was.
    if (startYear && lastYear && *startYear != *lastYear) {
        if (const auto moved = loadedCalendar().addingYears(last, *startYear - *lastYear))
            last = *moved;
    }
    return labels().texts().interval(QStringLiteral("MMMd"), start, last);
}

// No value means there is something to draw. The tag is tested first because it can be combined
// with a project filter. A card filter needs no text, since applyFilters() drops one whose card
// has no ended sessions.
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
    // Reached only when tracked time exists, so an empty chart here means that the time is older
    // than the weeks shown.
    const bool any = std::any_of(m_weekly.rows.begin(), m_weekly.rows.end(),
                                 [](const WeeklyChartRow& row) { return row.hours > 0; });
    if (any)
        return std::nullopt;
    return QStringLiteral("Nothing in the last eight weeks.");
}

// One day whose segments add up to at least a second is enough to need no text. A chart without
// days gets the text as well.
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

// Under all time the chart covers fewer days than the snapshot's label names, so it has a caption
// of its own.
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
