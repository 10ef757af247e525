/*
 * Answers the board's questions by walking card positions in the picture, testing them with a
 * filter matcher, sorting the positions and copying the cards out last. Questions about the
 * current filter share m_matcher, while the due-soon list, the archived list and the preset counts
 * build a matcher from an adjusted filter. The column methods, the geometry and the archivable
 * cards all go through column(), so they agree on content and order. The picture is held by
 * reference and must outlive this object.
 */
#include "board/BoardQueries.h"

#include <algorithm>

namespace tolvan {

// The matcher has to be built from m_filter because the parameter has already been moved from;
// this works because m_filter is declared before m_matcher.
BoardQueries::BoardQueries(const BoardPicture& picture, BoardFilter filter, bool sortByPriority)
    : m_picture(picture)
    , m_filter(std::move(filter))
    , m_sortByPriority(sortByPriority)
    , m_matcher(m_filter) {}

// With priority sorting, a card of priority now and sortOrder 9 comes before one of priority later
// and sortOrder 1; without it, the second comes first. Equal cards must compare false both ways,
// as std::stable_sort requires.
bool BoardQueries::columnOrder(const Card& a, const Card& b, bool sortByPriority) {
    if (sortByPriority && a.priority != b.priority)
        return static_cast<int>(a.priority) < static_cast<int>(b.priority);
    return a.sortOrder < b.sortOrder;
}

// The position picks both the card and its folded text, so it must be a valid index into the
// current cards().
bool BoardQueries::passes(const BoardFilter::Matcher& matcher, qsizetype position) const {
    const Card& card = m_picture.cards()[position];
    return matcher.matches(card, m_picture.tagIDs(card.id), m_picture.foldedText(position));
}

QList<Card> BoardQueries::cardsAt(const std::vector<qsizetype>& positions) const {
    QList<Card> result;
    result.reserve(qsizetype(positions.size()));
    for (qsizetype position : positions)
        result.push_back(m_picture.cards()[position]);
    return result;
}

QList<Card> BoardQueries::activeCards() const {
    QList<Card> result;
    for (const Card& card : m_picture.cards()) {
        if (!card.isArchived())
            result.push_back(card);
    }
    return result;
}

std::optional<Card> BoardQueries::activeCard(const QString& id) const {
    const Card* found = m_picture.card(id);
    if (!found || found->isArchived())
        return std::nullopt;
    return *found;
}

std::optional<Card> BoardQueries::card(const QString& id) const {
    if (const Card* found = m_picture.card(id))
        return *found;
    return std::nullopt;
}

// Shared by columnCards and columnCardIDs. A status the filter hides gives an empty column before
// any card is tested.
std::vector<qsizetype> BoardQueries::column(CardStatus status, const ProjectFilter& lane) const {
    std::vector<qsizetype> positions;
    if (!m_filter.visibleStatuses.contains(status))
        return positions;
    for (qsizetype position : m_picture.inStatus(status, lane)) {
        if (passes(m_matcher, position))
            positions.push_back(position);
    }
    const QList<Card>& cards = m_picture.cards();
    // The positions come in stored order and the sort is stable, so cards with equal keys keep
    // that order.
    std::stable_sort(positions.begin(), positions.end(),
                     [&](qsizetype a, qsizetype b) { return columnOrder(cards[a], cards[b], m_sortByPriority); });
    return positions;
}

QList<Card> BoardQueries::columnCards(CardStatus status, const ProjectFilter& lane) const {
    return cardsAt(column(status, lane));
}

QList<QString> BoardQueries::columnCardIDs(CardStatus status, const ProjectFilter& lane) const {
    QList<QString> ids;
    for (qsizetype position : column(status, lane))
        ids.push_back(m_picture.cards()[position].id);
    return ids;
}

// Works in two passes: the first collects which projects have a passing card, the second walks the
// projects so that lanes follow their order and not that of the cards. A project id missing from
// the picture's projects adds no lane.
QList<Swimlane> BoardQueries::swimlanes() const {
    QSet<QString> projectsShown;
    bool unassignedShown = false;
    const QList<Card>& cards = m_picture.cards();
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (!passes(m_matcher, i))
            continue;
        if (cards[i].projectID)
            projectsShown.insert(*cards[i].projectID);
        else
            unassignedShown = true;
    }
    QList<Swimlane> lanes;
    for (const Project& project : m_picture.projects()) {
        if (projectsShown.contains(project.id))
            lanes.push_back(Swimlane{project});
    }
    if (unassignedShown)
        lanes.push_back(Swimlane{std::nullopt});
    return lanes;
}

QList<Card> BoardQueries::dueSoonCards(const QDateTime& now, const Calendar& calendar) const {
    // Only the status restriction is lifted; the search, tags and other settings of the filter
    // still apply. The change is made on a copy, so m_filter keeps its own statuses.
    BoardFilter everyStatus = m_filter;
    everyStatus.visibleStatuses = BoardFilter::allStatuses();
    const BoardFilter::Matcher matcher(everyStatus);
    const std::optional<qint64> today = calendar.dayNumber(now);

    const QList<Card>& cards = m_picture.cards();
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const Card& card = cards[i];
        if (!card.deadline || card.status == CardStatus::complete)
            continue;
        const std::optional<qint64> day = calendar.dayNumber(*card.deadline);
        // With today as day 100, a deadline on day 107 stays and one on day 108 is dropped; past
        // days give a negative difference and stay. If the calendar cannot number either day, the
        // card is not dropped here.
        if (today && day && *day - *today >= 8)
            continue;
        if (passes(matcher, i))
            positions.push_back(i);
    }
    // Dereferencing the deadlines is valid because cards without one were skipped in the loop
    // above.
    std::stable_sort(positions.begin(), positions.end(),
                     [&](qsizetype a, qsizetype b) { return *cards[a].deadline < *cards[b].deadline; });
    return cardsAt(positions);
}

QList<Card> BoardQueries::archivedCards() const {
    // Starts from a fresh filter so that the board's priorities and visible statuses do not narrow
    // the archive; only the three copied settings carry over.
    BoardFilter archive;
    archive.project = m_filter.project;
    archive.tagIDs = m_filter.tagIDs;
    archive.searchText = m_filter.searchText;
    archive.archivedOnly = true;
    const BoardFilter::Matcher matcher(archive);

    const QList<Card>& cards = m_picture.cards();
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (cards[i].isArchived() && passes(matcher, i))
            positions.push_back(i);
    }
    // The id settles equal status times, so the order of such cards does not depend on how they
    // are stored.
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        if (cards[a].statusChangedAt != cards[b].statusChangedAt)
            return cards[a].statusChangedAt > cards[b].statusChangedAt;
        return cards[a].id < cards[b].id;
    });
    return cardsAt(positions);
}

ArchivedListState BoardQueries::archivedListState() const {
    if (!archivedCards().isEmpty())
        return ArchivedListState::cards;
    const QList<Card>& cards = m_picture.cards();
    const bool anyArchived = std::any_of(cards.begin(), cards.end(), [](const Card& c) { return c.isArchived(); });
    return anyArchived ? ArchivedListState::noMatch : ArchivedListState::empty;
}

// An empty board, or one with archived cards alone, answers false, because there the filter is not
// what leaves the board bare.
bool BoardQueries::filterHidesEverything() const {
    const QList<Card>& cards = m_picture.cards();
    const bool anyActive = std::any_of(cards.begin(), cards.end(), [](const Card& c) { return !c.isArchived(); });
    if (!anyActive)
        return false;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (passes(m_matcher, i))
            return false;
    }
    return true;
}

// Meant for when filterHidesEverything is true, which guarantees at least one active card. The
// count ignores the filter.
QString BoardQueries::filteredEmptyMessage() const {
    const qsizetype active = activeCards().size();
    if (active == 1)
        return QStringLiteral("The only folder on the board is hidden by the current filter.");
    return QStringLiteral("All %1 folders are hidden by the current filter.").arg(active);
}

qsizetype BoardQueries::presetCount(BoardPreset preset) const {
    // The preset replaces the chosen priorities instead of narrowing them, so the count does not
    // depend on the current priority choice.
    BoardFilter withPreset = m_filter;
    withPreset.priorities = presetPriorities(preset);
    const BoardFilter::Matcher matcher(withPreset);
    qsizetype count = 0;
    for (qsizetype i = 0; i < m_picture.cards().size(); ++i) {
        if (passes(matcher, i))
            ++count;
    }
    return count;
}

std::optional<Project> BoardQueries::project(const Card& card) const {
    return m_picture.project(card);
}

QList<Tag> BoardQueries::cardTags(const Card& card) const {
    return m_picture.cardTags(card);
}

std::optional<ChecklistProgress> BoardQueries::progress(const Card& card) const {
    return m_picture.progress(card);
}

std::optional<CardResolution> BoardQueries::resolution(const Card& card) const {
    return m_picture.resolution(card);
}

std::optional<QUrl> BoardQueries::folderURL(const Card& card) const {
    return m_picture.folderURL(card);
}

// Goes through the filtered column, so cards the filter hides are left out, and hiding the
// complete status gives an empty list.
QList<Card> BoardQueries::archivableCompletedCards() const {
    QList<Card> result;
    for (const Card& card : columnCards(CardStatus::complete, ProjectFilter::any())) {
        if (card.status == CardStatus::complete && !card.isArchived())
            result.push_back(card);
    }
    return result;
}

// A visible status gets its column even when no card is in it.
BoardGeometry BoardQueries::geometry(const ProjectFilter& row) const {
    BoardGeometry geometry;
    for (CardStatus status : allCardStatuses()) {
        if (m_filter.visibleStatuses.contains(status))
            geometry.columns.push_back(BoardGeometry::Column{status, columnCardIDs(status, row)});
    }
    return geometry;
}

} // namespace tolvan
