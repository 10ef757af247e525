/*
 * Decides whether a card passes the board's filter, as a row of tests that must all succeed. The
 * work is done by the Matcher, which prepares the search text once; the filter's own matches()
 * builds one for a single card. The tests on the card's fields come first, so the text is searched
 * only for cards that pass them.
 */
#include "board/BoardFilter.h"

#include "base/Text.h"
#include "board/SearchFolding.h"

namespace tolvan {

QSet<CardStatus> BoardFilter::allStatuses() {
    const auto& statuses = allCardStatuses();
    return QSet<CardStatus>(statuses.begin(), statuses.end());
}

QString BoardFilter::searchableText(const Card& card) {
    QString joined;
    if (card.title) {
        joined += *card.title;
        joined += u' ';
    }
    joined += card.displayName;
    joined += u' ';
    joined += card.displayPath;
    return joined;
}

bool BoardFilter::matches(const Card& card, const QSet<QString>& cardTagIDs) const {
    const Matcher matcher(*this);
    if (!matcher.matchesFacts(card, cardTagIDs))
        return false;
    // The card's text is joined and folded only after the other tests have passed, and by the same
    // folding as the search text, as the plain contains() needs.
    return matcher.matchesSearch(foldedForSearch(searchableText(card)));
}

// The matcher keeps its own copy of the filter, so later changes to the filter do not reach it.
BoardFilter::Matcher::Matcher(const BoardFilter& filter)
    : m_filter(filter)
    , m_foldedSearch(foldedForSearch(text::trimmedWhitespaceAndNewlines(filter.searchText))) {}

bool BoardFilter::Matcher::matchesFacts(const Card& card, const QSet<QString>& cardTagIDs) const {
    if (card.isArchived() != m_filter.archivedOnly)
        return false;
    if (!m_filter.project.passes(card.projectID))
        return false;
    if (!m_filter.tagIDs.isEmpty()) {
        // A card with fewer tags than the filter asks for cannot carry them all: 1 tag against 2
        // fails without a lookup.
        if (cardTagIDs.size() < m_filter.tagIDs.size())
            return false;
        for (const QString& tag : m_filter.tagIDs) {
            if (!cardTagIDs.contains(tag))
                return false;
        }
    }
    if (!m_filter.priorities.isEmpty() && !m_filter.priorities.contains(card.priority))
        return false;
    // Unlike the tags and priorities above, an empty set here lets no card through.
    return m_filter.visibleStatuses.contains(card.status);
}

bool BoardFilter::Matcher::matchesSearch(const QString& foldedCardText) const {
    return m_foldedSearch.isEmpty() || foldedCardText.contains(m_foldedSearch);
}

bool BoardFilter::Matcher::matches(const Card& card, const QSet<QString>& cardTagIDs,
                                   const QString& foldedCardText) const {
    return matchesFacts(card, cardTagIDs) && matchesSearch(foldedCardText);
}

} // namespace tolvan
