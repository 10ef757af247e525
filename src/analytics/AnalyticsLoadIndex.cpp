/*
 * Turns one load into numbered tables, so that later lookups go by position and not by id. The
 * constructor is the one entry point and runs its steps in a fixed order: board cards get their
 * numbers first, ids known from sessions follow, and the sorting and adding up come last, when the
 * sets of entries and projects are complete. The steps pass their results on through the members,
 * except for the name group sizes, which go from the first step to the naming of the options.
 * Positions link the tables, so reordering entries or project keys afterwards would break every
 * reference to them.
 */
#include "analytics/AnalyticsLoadIndex.h"

#include "base/NaturalOrder.h"

#include <algorithm>
#include <numeric>

namespace tolvan {

AnalyticsLoadIndex::AnalyticsLoadIndex(const AnalyticsLoad& load, QHash<QString, CardLoadSums> sums,
                                       const AnalyticsBounds& bounds, const QDateTime& loadedAt,
                                       const QHash<QString, Project>& projectsByID,
                                       const QHash<QString, QString>& cardNamesByID, QStringList weekLabels)
    : m_weekLabels(std::move(weekLabels)) {
    // Position 0 is taken for "no project" before any card is read, which is why an entry's
    // default project of 0 is right for a card without one.
    m_projectKeys = {std::nullopt};
    m_entries.reserve(size_t(load.cards.size() + sums.size()));
    m_entryOf.reserve(load.cards.size() + sums.size());
    // This has to be the first step: the board's cards must fill positions 0 to m_boardEntries -
    // 1, and later steps use those positions to find a card in the load.
    const std::vector<qsizetype> nameGroupSizes = addBoardCards(load.cards, cardNamesByID, bounds, loadedAt);
    addTimedCards(load, std::move(sums));
    orderCardOptions(nameGroupSizes, projectsByID);
    // The project rows are sized from m_projectKeys, so this comes after the board's cards have
    // named their projects and before anything is added to a row.
    prepareProjects(bounds);
    addUpProjectsAndDays(bounds);
    findStuck(load.cards, projectsByID);
}

// The board's cards in board order, with their projects, name groups, days waiting and week of completion; answers
// the size of each name group.
std::vector<qsizetype> AnalyticsLoadIndex::addBoardCards(const QList<Card>& cards,
                                                         const QHash<QString, QString>& cardNamesByID,
                                                         const AnalyticsBounds& bounds, const QDateTime& loadedAt) {
    // The eight weeks as spans of milliseconds: a card completed inside one was completed in that week.
    std::vector<std::pair<qint64, qint64>> weekSpans;
    for (qsizetype w = 0; w < bounds.weekStarts.size(); ++w) {
        // value() gives a default interval when there are fewer weeks than starts. An interval
        // that doesn't begin at its week start becomes the span 0 to 0, which holds no moment but
        // keeps the later weeks at their own positions.
        const DateInterval& week = bounds.weeks.value(w);
        if (week.start == bounds.weekStarts[w])
            weekSpans.push_back({week.start.toMSecsSinceEpoch(), week.end.toMSecsSinceEpoch()});
        else
            weekSpans.push_back({0, 0});
    }
    QHash<QString, qsizetype> projectKeyOf;
    QHash<QString, qsizetype> nameGroupOf;
    std::vector<qsizetype> nameGroupSizes;
    nameGroupOf.reserve(cards.size());
    for (const Card& card : cards) {
        Entry entry;
        entry.id = card.id;
        if (card.projectID) {
            auto key = projectKeyOf.constFind(*card.projectID);
            if (key == projectKeyOf.constEnd()) {
                // The size before the append is the position the key is about to take: the first
                // project found gets 1, the next new one 2.
                key = projectKeyOf.insert(*card.projectID, m_projectKeys.size());
                m_projectKeys.append(*card.projectID);
            }
            entry.project = *key;
        }
        // A card without an entry in cardNamesByID gets an empty name, and all such cards share
        // one name group.
        entry.name = cardNamesByID.value(card.id);
        auto group = nameGroupOf.constFind(entry.name);
        if (group == nameGroupOf.constEnd()) {
            group = nameGroupOf.insert(entry.name, qsizetype(nameGroupSizes.size()));
            nameGroupSizes.push_back(0);
        }
        entry.nameGroup = *group;
        nameGroupSizes[size_t(*group)] += 1;
        if (card.status == CardStatus::waiting) {
            // Elapsed days of 86,400 seconds, truncated toward zero.
            entry.stuckDays = card.statusChangedAt.msecsTo(loadedAt) / 1000 / 86400;
        } else if (card.status == CardStatus::complete && card.statusChangedAt.isValid()) {
            const qint64 changed = card.statusChangedAt.toMSecsSinceEpoch();
            for (size_t w = 0; w < weekSpans.size(); ++w) {
                // The end is exclusive, so a card completed at the very moment one week ends and
                // the next begins counts in the later week.
                if (weekSpans[w].first <= changed && changed < weekSpans[w].second)
                    entry.completionWeek = qsizetype(w);
            }
        }
        // The id is stored before the entry is moved from, and the size at this point is the
        // position the entry will have.
        m_entryOf.insert(entry.id, qsizetype(m_entries.size()));
        m_entries.push_back(std::move(entry));
    }
    m_boardEntries = qsizetype(m_entries.size());
    m_nameGroups = qsizetype(nameGroupSizes.size());
    return nameGroupSizes;
}

// The entry of the id, made after the others when the id has none yet.
qsizetype AnalyticsLoadIndex::entryNamed(const QString& id) {
    auto found = m_entryOf.constFind(id);
    if (found == m_entryOf.constEnd()) {
        found = m_entryOf.insert(id, qsizetype(m_entries.size()));
        Entry entry;
        entry.id = id;
        // An entry made here keeps its defaults: no name, and project 0, so its time counts under
        // no project. Adding it may move the vector's storage, so callers get a position, not a
        // reference.
        m_entries.push_back(std::move(entry));
    }
    return *found;
}

// The sums of the timed cards, the ids only sessions name given entries of their own; the running sessions' entries;
// each tag's entries.
void AnalyticsLoadIndex::addTimedCards(const AnalyticsLoad& load, QHash<QString, CardLoadSums> sums) {
    m_sums.reserve(size_t(sums.size()));
    // QHash has no fixed order, so the numbers of entries added here can differ between loads of
    // the same data.
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        const qsizetype entry = entryNamed(it.key());
        m_entries[size_t(entry)].sums = qsizetype(m_sums.size());
        m_sums.push_back(std::move(it.value()));
    }
    // A card with a running session but no ended ones gets an entry here too, with sums left at
    // -1.
    for (const TimeSession& session : load.running)
        m_runningEntries.push_back(entryNamed(session.cardID));
    for (auto it = load.cardTagIDs.constBegin(); it != load.cardTagIDs.constEnd(); ++it) {
        const qsizetype entry = entryOf(it.key());
        if (entry < 0)
            continue; // neither on the board nor timed: it counts nowhere
        for (const QString& tagID : it.value())
            m_entriesByTag[tagID].push_back(entry);
    }
}

// The names of the card options, and their order.
void AnalyticsLoadIndex::orderCardOptions(const std::vector<qsizetype>& nameGroupSizes,
                                          const QHash<QString, Project>& projectsByID) {
    std::vector<std::pair<NaturalOrder::Key, std::pair<qsizetype, bool>>> keyed;
    for (qsizetype e = 0; e < m_boardEntries; ++e) {
        Entry& entry = m_entries[size_t(e)];
        keyed.push_back({NaturalOrder::key(entry.name), {e, false}});
        // A name borne by a single card needs no second option. Two cards named Report, in Alpha
        // and Beta, give four options: Report twice, then one with each project's name.
        if (nameGroupSizes[size_t(entry.nameGroup)] < 2)
            continue;
        const std::optional<QString>& projectID = m_projectKeys[entry.project];
        const auto project = projectID ? projectsByID.constFind(*projectID) : projectsByID.constEnd();
        entry.nameWithProject = entry.name + QStringLiteral(" \u2014 ") +
                                (project != projectsByID.constEnd() ? project->name : QStringLiteral("No Project"));
        keyed.push_back({NaturalOrder::key(entry.nameWithProject), {e, true}});
    }
    // Stability keeps options with equal keys in the order they were added, which is board order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return NaturalOrder::compareKeys(a.first, b.first) < 0; });
    m_optionOrder.reserve(keyed.size());
    for (const auto& [key, option] : keyed)
        m_optionOrder.push_back(option);
}

// Each project's sums (added up with the daily time), and the weekly totals' order of the projects.
void AnalyticsLoadIndex::prepareProjects(const AnalyticsBounds& bounds) {
    CardLoadSums zero;
    // Full-length lists of zeros give a project without timed cards a value for each week and day.
    zero.weekSeconds.fill(0, bounds.weeks.size());
    zero.daySeconds.fill(0, bounds.days.size());
    m_projectSums.assign(size_t(m_projectKeys.size()), zero);
    m_projectDailyCards.assign(size_t(m_projectKeys.size()), {});
    m_projectKeyOrder.resize(size_t(m_projectKeys.size()));
    std::iota(m_projectKeyOrder.begin(), m_projectKeyOrder.end(), 0);
    // An empty optional compares less than any id, which puts position 0 first.
    std::sort(m_projectKeyOrder.begin(), m_projectKeyOrder.end(),
              [this](qsizetype a, qsizetype b) { return m_projectKeys[a] < m_projectKeys[b]; });
}

// Each timed card's sums into its project's; its seconds on the days of each range's daily chart, and the cards
// with any in order of their time.
void AnalyticsLoadIndex::addUpProjectsAndDays(const AnalyticsBounds& bounds) {
    for (qsizetype e = 0; e < qsizetype(m_entries.size()); ++e) {
        Entry& entry = m_entries[size_t(e)];
        const CardLoadSums* sums = sumsOf(entry);
        if (!sums)
            continue;
        m_projectSums[size_t(entry.project)] += *sums;
        for (StatsRange range : allStatsRanges()) {
            const QList<qsizetype>& positions = bounds.rangeDays[size_t(range)];
            DailyOrder::Card card{e, 0, {}};
            card.seconds.reserve(positions.size());
            // The seconds stay parallel to the range's positions, with 0 for a position beyond the
            // card's list.
            for (qsizetype position : positions) {
                const qint64 seconds = sums->daySeconds.value(position);
                card.seconds.append(seconds);
                card.total += seconds;
            }
            entry.dailySeconds[size_t(range)] = card.total;
            if (card.total > 0) {
                m_projectDailyCards[size_t(entry.project)][size_t(range)] += 1;
                m_dailyOrder[size_t(range)].cards.push_back(std::move(card));
            }
        }
    }
    for (StatsRange range : allStatsRanges()) {
        DailyOrder& order = m_dailyOrder[size_t(range)];
        // Ties go by id because entry numbers may vary between loads. Totals of 300 for b, 500 for
        // c and 300 for a give c, a, b.
        std::sort(order.cards.begin(), order.cards.end(), [this](const DailyOrder::Card& a, const DailyOrder::Card& b) {
            return a.total != b.total ? a.total > b.total
                                      : m_entries[size_t(a.entry)].id < m_entries[size_t(b.entry)].id;
        });
        order.ofProject.assign(size_t(m_projectKeys.size()), {});
        // Places are final only after the sort. Walking them upwards also leaves each project's
        // list with more time first.
        for (qsizetype place = 0; place < qsizetype(order.cards.size()); ++place) {
            Entry& entry = m_entries[size_t(order.cards[size_t(place)].entry)];
            entry.dailyPosition[size_t(range)] = place;
            order.ofProject[size_t(entry.project)].push_back(place);
        }
    }
}

// The board's cards waiting eight days or more, longest first, then in board order.
void AnalyticsLoadIndex::findStuck(const QList<Card>& cards, const QHash<QString, Project>& projectsByID) {
    for (qsizetype e = 0; e < m_boardEntries; ++e) {
        const Entry& entry = m_entries[size_t(e)];
        // Cards that aren't waiting hold -1 and drop out here as well. A wait of 7 days and 23
        // hours counts as 7 and is skipped; exactly 8 days is kept.
        if (entry.stuckDays < 8)
            continue;
        // Entry e is card e, since the board's entries were made from this same list in order.
        const Card& card = cards.at(e);
        std::optional<QString> projectName;
        if (card.projectID) {
            if (const auto project = projectsByID.constFind(*card.projectID); project != projectsByID.constEnd())
                projectName = project->name;
        }
        m_stuck.push_back({e, StuckCard{card, entry.stuckDays, projectName}});
    }
    std::stable_sort(m_stuck.begin(), m_stuck.end(),
                     [](const auto& a, const auto& b) { return a.second.days > b.second.days; });
}

} // namespace tolvan
