/*
 * Keeps the board's records together with positional indexes into the card list, so that a status
 * column or a lane can be walked without scanning every card. setCards is the setter that rebuilds
 * those indexes, through rebuildIndex; the other setters replace one record and leave the indexes
 * alone. Column entries and folded texts go by position in m_cards, so positions, references and
 * pointers handed out earlier must not be used after setCards has stored a different list. Lookups
 * that find nothing answer with an empty static container, a null pointer or nullopt.
 */
#include "board/BoardPicture.h"

#include "base/Observable.h"
#include "board/BoardFilter.h"
#include "board/SearchFolding.h"

namespace tolvan {

namespace {

// A static outlives every call, so inStatus can return a reference to it for a lane that has no
// entry.
const std::vector<qsizetype>& noPositions() {
    static const std::vector<qsizetype> none;
    return none;
}

// Decides whether a card may keep its folded text. Any further card field that
// BoardFilter::searchableText comes to read must be compared here too, or searches would run on
// stale text.
bool sameNames(const Card& a, const Card& b) {
    return a.title == b.title && a.displayName == b.displayName && a.displayPath == b.displayPath;
}

} // namespace

bool BoardPicture::setCards(QList<Card> cards) {
    if (m_cards == cards)
        return false;
    // The old cards and positions are taken out first because the rebuild compares new cards with
    // their predecessors by id, while m_positions must start empty.
    QList<Card> previous = std::exchange(m_cards, std::move(cards));
    QHash<QString, qsizetype> previousPositions = std::exchange(m_positions, {});
    rebuildIndex(previous, previousPositions, std::exchange(m_foldedTexts, {}));
    return true;
}

void BoardPicture::rebuildIndex(const QList<Card>& previousCards, const QHash<QString, qsizetype>& previousPositions,
                                std::vector<QString> previousFolded) {
    for (Column& column : m_columns)
        column = Column();
    m_positions.reserve(m_cards.size());
    m_foldedTexts.reserve(std::size_t(m_cards.size()));
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const Card& card = m_cards[i];
        // insert would replace an existing entry, so the check keeps the first position: an id at
        // positions 2 and 5 stays mapped to 2.
        if (!m_positions.contains(card.id))
            m_positions.insert(card.id, i);

        // The status value is the array index, so it must stay within the four columns. Cards
        // arrive in ascending position, which leaves every list in stored order without a sort.
        Column& column = m_columns[std::size_t(card.status)];
        column.all.push_back(i);
        if (card.projectID)
            column.byProject[*card.projectID].push_back(i);
        else
            column.unassigned.push_back(i);

        // -1 marks an id that was not in the previous list; such a card has its text folded anew.
        const qsizetype before = previousPositions.value(card.id, -1);
        if (before >= 0 && sameNames(previousCards[before], card))
            m_foldedTexts.push_back(std::move(previousFolded[std::size_t(before)]));
        else
            m_foldedTexts.push_back(foldedForSearch(BoardFilter::searchableText(card)));
    }
}

bool BoardPicture::setProjects(QList<Project> projects) {
    return assignIfChanged(m_projects, std::move(projects));
}

bool BoardPicture::setTags(QList<Tag> tags) {
    return assignIfChanged(m_tags, std::move(tags));
}

bool BoardPicture::setTagIDsByCard(QHash<QString, QSet<QString>> tagIDsByCard) {
    return assignIfChanged(m_tagIDsByCard, std::move(tagIDsByCard));
}

bool BoardPicture::setChecklistProgress(QHash<QString, ChecklistProgress> progress) {
    return assignIfChanged(m_checklistProgress, std::move(progress));
}

bool BoardPicture::setResolutions(CardResolution::Map resolutions) {
    return assignIfChanged(m_resolutions, std::move(resolutions));
}

const Card* BoardPicture::card(const QString& id) const {
    const auto found = m_positions.constFind(id);
    return found == m_positions.cend() ? nullptr : &m_cards[*found];
}

const std::vector<qsizetype>& BoardPicture::inStatus(CardStatus status) const {
    return m_columns[std::size_t(status)].all;
}

const std::vector<qsizetype>& BoardPicture::inStatus(CardStatus status, const ProjectFilter& lane) const {
    const Column& column = m_columns[std::size_t(status)];
    switch (lane.kind()) {
    case ProjectFilter::Kind::any:
        return column.all;
    case ProjectFilter::Kind::unassigned:
        return column.unassigned;
    case ProjectFilter::Kind::project: {
        const auto found = column.byProject.constFind(lane.projectID());
        return found == column.byProject.cend() ? noPositions() : *found;
    }
    }
    return noPositions();
}

const QSet<QString>& BoardPicture::tagIDs(const QString& cardID) const {
    static const QSet<QString> none;
    const auto found = m_tagIDsByCard.constFind(cardID);
    return found == m_tagIDsByCard.cend() ? none : *found;
}

std::optional<Project> BoardPicture::project(const Card& card) const {
    if (!card.projectID)
        return std::nullopt;
    for (const Project& project : m_projects) {
        if (project.id == *card.projectID)
            return project;
    }
    return std::nullopt;
}

QList<Tag> BoardPicture::cardTags(const Card& card) const {
    const QSet<QString>& ids = tagIDs(card.id);
    QList<Tag> result;
    if (ids.isEmpty())
        return result;
    // Walking m_tags instead of the id set gives the result the order of m_tags, since a QSet has
    // no defined order; ids without a matching tag drop out.
    for (const Tag& tag : m_tags) {
        if (ids.contains(tag.id))
            result.push_back(tag);
    }
    return result;
}

std::optional<ChecklistProgress> BoardPicture::progress(const Card& card) const {
    const auto found = m_checklistProgress.constFind(card.id);
    if (found == m_checklistProgress.cend() || found->total <= 0)
        return std::nullopt;
    return *found;
}

std::optional<CardResolution> BoardPicture::resolution(const Card& card) const {
    const auto found = m_resolutions.constFind(card.id);
    if (found == m_resolutions.cend())
        return std::nullopt;
    return *found;
}

std::optional<QUrl> BoardPicture::folderURL(const Card& card) const {
    const auto found = m_resolutions.constFind(card.id);
    if (found == m_resolutions.cend() || found->availability != CardResolution::Availability::available)
        return std::nullopt;
    return found->locationURL;
}

} // namespace tolvan
