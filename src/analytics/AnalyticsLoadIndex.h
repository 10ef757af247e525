#pragma once

#include "analytics/AnalyticsLoad.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

// A card waiting on others for eight or more whole days.
struct StuckCard {
    Card card;
    qint64 days = 0;
    std::optional<QString> projectName;
    bool operator==(const StuckCard&) const = default;
};

// What every filter change of the analytics window would otherwise work out again from the same load, worked out
// once per load. Every card id of the load gets a number, its entry: the board's cards in board order, then the
// ids that only sessions name. A filter change marks the admitted entries and adds up sums kept by project, so it
// costs the number of cards and projects, never of sessions, and hashes no card id. Entries, projects and the daily
// orders refer to each other by their numbers.
class AnalyticsLoadIndex {
public:
    struct Entry {
        QString id;
        qsizetype sums = -1;     // in the index's sums; -1 without ended sessions
        qsizetype project = 0;   // in projectKeys(); 0: no project
        qsizetype nameGroup = 0; // shared by the board's cards of one name
        QString name;
        QString nameWithProject;              // "Report — Alpha", for a name that other cards of the board bear too
        qint64 stuckDays = -1;                // whole days waiting; -1 unless waiting
        qsizetype completionWeek = -1;        // the week of the eight it was completed in
        std::array<qint64, 3> dailySeconds{}; // its seconds on the days of each range's daily chart
        std::array<qsizetype, 3> dailyPosition{-1, -1, -1}; // its place in dailyOrder(), -1 without such seconds
    };
    // The cards with time on the days of one range's daily chart, more time first.
    struct DailyOrder {
        struct Card {
            qsizetype entry = 0;
            qint64 total = 0;
            QList<qint64> seconds;
        };
        std::vector<Card> cards;
        std::vector<std::vector<qsizetype>> ofProject; // the places of each project's cards
    };

    // Nothing indexed.
    AnalyticsLoadIndex() = default;
    // Indexes the load; its sums move in (the load's cards name the board's cards, its running sessions and card
    // tags are looked up). weekLabels are the labels of the bounds' eight weeks.
    AnalyticsLoadIndex(const AnalyticsLoad& load, QHash<QString, CardLoadSums> sums, const AnalyticsBounds& bounds,
                       const QDateTime& loadedAt, const QHash<QString, Project>& projectsByID,
                       const QHash<QString, QString>& cardNamesByID, QStringList weekLabels);

    const std::vector<Entry>& entries() const { return m_entries; }
    // The board's cards are the first entries.
    qsizetype boardEntries() const { return m_boardEntries; }
    // The entry of a card id; -1 when the load names no such card.
    qsizetype entryOf(const QString& id) const { return m_entryOf.value(id, -1); }
    // An entry's sums; none without ended sessions.
    const CardLoadSums* sumsOf(const Entry& entry) const {
        return entry.sums >= 0 ? &m_sums[size_t(entry.sums)] : nullptr;
    }
    const QList<std::optional<QString>>& projectKeys() const { return m_projectKeys; } // [0] is none
    // None first, then by id: the order of the weekly totals.
    const std::vector<qsizetype>& projectKeyOrder() const { return m_projectKeyOrder; }
    // Each project's cards' sums, and its cards with time on each range's chart days.
    const std::vector<CardLoadSums>& projectSums() const { return m_projectSums; }
    const std::vector<std::array<qsizetype, 3>>& projectDailyCards() const { return m_projectDailyCards; }
    const QHash<QString, std::vector<qsizetype>>& entriesByTag() const { return m_entriesByTag; }
    // The entry of each of the load's running sessions, in their order.
    const std::vector<qsizetype>& runningEntries() const { return m_runningEntries; }
    qsizetype nameGroups() const { return m_nameGroups; }
    // The card options' order: the board's cards by name in natural order (board order among equals), each once
    // with its plain name and, where other cards bear the name too, once with its project.
    const std::vector<std::pair<qsizetype, bool>>& optionOrder() const { return m_optionOrder; }
    const QStringList& weekLabels() const { return m_weekLabels; }
    const DailyOrder& dailyOrder(StatsRange range) const { return m_dailyOrder[size_t(range)]; }
    // The stuck cards (eight days waiting or more) by entry, longest first, then in board order.
    const std::vector<std::pair<qsizetype, StuckCard>>& stuck() const { return m_stuck; }

private:
    std::vector<qsizetype> addBoardCards(const QList<Card>& cards, const QHash<QString, QString>& cardNamesByID,
                                         const AnalyticsBounds& bounds, const QDateTime& loadedAt);
    qsizetype entryNamed(const QString& id);
    void addTimedCards(const AnalyticsLoad& load, QHash<QString, CardLoadSums> sums);
    void orderCardOptions(const std::vector<qsizetype>& nameGroupSizes, const QHash<QString, Project>& projectsByID);
    void prepareProjects(const AnalyticsBounds& bounds);
    void addUpProjectsAndDays(const AnalyticsBounds& bounds);
    void findStuck(const QList<Card>& cards, const QHash<QString, Project>& projectsByID);

    std::vector<Entry> m_entries;
    qsizetype m_boardEntries = 0;
    QHash<QString, qsizetype> m_entryOf;
    std::vector<CardLoadSums> m_sums;
    QList<std::optional<QString>> m_projectKeys;
    std::vector<qsizetype> m_projectKeyOrder;
    std::vector<CardLoadSums> m_projectSums;
    std::vector<std::array<qsizetype, 3>> m_projectDailyCards;
    QHash<QString, std::vector<qsizetype>> m_entriesByTag;
    std::vector<qsizetype> m_runningEntries;
    qsizetype m_nameGroups = 0;
    std::vector<std::pair<qsizetype, bool>> m_optionOrder;
    QStringList m_weekLabels;
    std::array<DailyOrder, 3> m_dailyOrder;
    std::vector<std::pair<qsizetype, StuckCard>> m_stuck;
};

} // namespace tolvan
