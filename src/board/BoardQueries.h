#pragma once

#include "base/Calendar.h"
#include "board/BoardFilter.h"
#include "board/BoardGeometry.h"
#include "board/BoardPicture.h"
#include "board/BoardPreset.h"
#include "board/Swimlane.h"

#include <QDateTime>
#include <QList>
#include <QUrl>

#include <optional>
#include <vector>

namespace tolvan {

// What the archived list shows: at least one card; no card passing the archive filter although some card is
// archived ("No archived cards match"); or no archived card at all ("No archived cards").
enum class ArchivedListState { cards, noMatch, empty };

// The lists and answers the board shows, computed from one picture, one filter and the sort setting. Changes
// nothing; a value made for one question and dropped (it holds a reference to the picture).
//
// Orders: a column sorts by priority rank (now first) when sorting by priority, and by sort order; the due-soon list
// by deadline; the archived list by status time, newest first, then id. Every sort is stable.
class BoardQueries {
public:
    BoardQueries(const BoardPicture& picture, BoardFilter filter, bool sortByPriority);

    // The cards that are not archived, in stored order; no filter.
    QList<Card> activeCards() const;
    std::optional<Card> activeCard(const QString& id) const;
    // The card with that id, archived or not.
    std::optional<Card> card(const QString& id) const;

    // The cards of one column of one lane: stored status equal, passing the filter, in the lane, in column order.
    QList<Card> columnCards(CardStatus status, const ProjectFilter& lane) const;
    QList<QString> columnCardIDs(CardStatus status, const ProjectFilter& lane) const;
    // The rows of the grouped board: each project with a visible card, by name, then the row without a project when
    // a visible card has none. No visible card, no row.
    QList<Swimlane> swimlanes() const;
    // The cards with a deadline less than eight calendar days ahead (or past), not complete, passing the filter
    // with every status shown; by deadline.
    QList<Card> dueSoonCards(const QDateTime& now, const Calendar& calendar) const;
    // The archived cards passing the project, tags and search of the filter.
    QList<Card> archivedCards() const;
    ArchivedListState archivedListState() const;
    // Some card is active and no card passes the filter.
    bool filterHidesEverything() const;
    // "The only folder on the board is hidden by the current filter." or "All 12 folders are hidden by the current
    // filter."
    QString filteredEmptyMessage() const;
    // How many cards pass the filter with the preset's priorities in place of its own.
    qsizetype presetCount(BoardPreset preset) const;

    std::optional<Project> project(const Card& card) const;
    // The card's tags in tag-name order.
    QList<Tag> cardTags(const Card& card) const;
    // The card's key-file progress when it has key files.
    std::optional<ChecklistProgress> progress(const Card& card) const;
    std::optional<CardResolution> resolution(const Card& card) const;
    // The folder's location when it is available.
    std::optional<QUrl> folderURL(const Card& card) const;
    // The complete column of the whole board, keeping only complete cards that are not archived.
    QList<Card> archivableCompletedCards() const;

    // One column per shown status (in status order) with the ids of columnCards for that status and row.
    BoardGeometry geometry(const ProjectFilter& row) const;

    // The column order: true when a comes before b.
    static bool columnOrder(const Card& a, const Card& b, bool sortByPriority);

private:
    std::vector<qsizetype> column(CardStatus status, const ProjectFilter& lane) const;
    // Whether the card at that position passes the matcher.
    bool passes(const BoardFilter::Matcher& matcher, qsizetype position) const;
    QList<Card> cardsAt(const std::vector<qsizetype>& positions) const;

    const BoardPicture& m_picture;
    BoardFilter m_filter;
    bool m_sortByPriority;
    BoardFilter::Matcher m_matcher;
};

} // namespace tolvan
