#pragma once

#include "board/ProjectFilter.h"
#include "store/Card.h"
#include "store/CardStatus.h"
#include "store/Priority.h"

#include <QSet>
#include <QString>

namespace tolvan {

// What the board shows: a project restriction, tags a card must all carry, priorities of which a card must have one
// (none: no restriction), the statuses shown (none: no card at all), a search over the card's names, and whether
// archived cards are shown instead of the others.
struct BoardFilter {
    ProjectFilter project;
    QSet<QString> tagIDs;
    QSet<Priority> priorities;
    QSet<CardStatus> visibleStatuses = allStatuses();
    QString searchText;
    bool archivedOnly = false;

    bool operator==(const BoardFilter&) const = default;

    // The four statuses.
    static QSet<CardStatus> allStatuses();

    // Whether the card, which carries these tag ids, passes. Folds the search text on every call: queries over many
    // cards use a Matcher.
    bool matches(const Card& card, const QSet<QString>& cardTagIDs) const;

    // The card's title (when it has one), folder name and path, joined by single blanks: the text searched.
    static QString searchableText(const Card& card);

    // The filter's test prepared for many cards (below).
    class Matcher;
};

// The filter's test prepared for many cards: the search text is trimmed and folded once, and each card brings
// its searchable text already folded (foldedForSearch of searchableText).
class BoardFilter::Matcher {
public:
    explicit Matcher(const BoardFilter& filter);
    bool matches(const Card& card, const QSet<QString>& cardTagIDs, const QString& foldedCardText) const;
    // Every test but the search.
    bool matchesFacts(const Card& card, const QSet<QString>& cardTagIDs) const;
    // The search alone.
    bool matchesSearch(const QString& foldedCardText) const;

private:
    BoardFilter m_filter;
    QString m_foldedSearch; // empty: no search
};

} // namespace tolvan
