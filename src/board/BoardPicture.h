#pragma once

#include "board/ProjectFilter.h"
#include "folders/CardResolution.h"
#include "store/Card.h"
#include "store/ChecklistProgress.h"
#include "store/Project.h"
#include "store/Tag.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tolvan {

// The board's picture of the store, as the last load read it: every card (archived ones too, in stored order),
// the projects and tags by name, each card's tags and key-file progress, and each card's folder resolution.
//
// Besides the records it keeps what the queries walk, rebuilt once whenever the cards change: the position of each
// id, the positions of each status column and of each lane within it (in stored order), and every card's
// searchable text folded for search (a card whose names did not change keeps the folding it had).
class BoardPicture {
public:
    const QList<Card>& cards() const { return m_cards; }
    const QList<Project>& projects() const { return m_projects; }
    const QList<Tag>& tags() const { return m_tags; }
    const QHash<QString, QSet<QString>>& tagIDsByCard() const { return m_tagIDsByCard; }
    const QHash<QString, ChecklistProgress>& checklistProgress() const { return m_checklistProgress; }
    const CardResolution::Map& resolutions() const { return m_resolutions; }

    // Each setter stores the value and returns whether it differed from the one held; an equal value changes
    // nothing.
    bool setCards(QList<Card> cards);
    bool setProjects(QList<Project> projects);
    bool setTags(QList<Tag> tags);
    bool setTagIDsByCard(QHash<QString, QSet<QString>> tagIDsByCard);
    bool setChecklistProgress(QHash<QString, ChecklistProgress> progress);
    bool setResolutions(CardResolution::Map resolutions);

    // The first card with that id, or none.
    const Card* card(const QString& id) const;
    // The positions in cards() of the cards of one stored status, in stored order; and of those in one lane.
    const std::vector<qsizetype>& inStatus(CardStatus status) const;
    const std::vector<qsizetype>& inStatus(CardStatus status, const ProjectFilter& lane) const;
    // The searchable text of the card at that position, folded for search.
    const QString& foldedText(qsizetype position) const { return m_foldedTexts[std::size_t(position)]; }
    // The card's tag ids; the empty set for a card without tags.
    const QSet<QString>& tagIDs(const QString& cardID) const;

    // What a card's face shows besides the card, looked up in the picture.
    std::optional<Project> project(const Card& card) const;
    // The card's tags in tag-name order.
    QList<Tag> cardTags(const Card& card) const;
    // The card's key-file progress when it has key files.
    std::optional<ChecklistProgress> progress(const Card& card) const;
    std::optional<CardResolution> resolution(const Card& card) const;
    // The folder's location when it is available.
    std::optional<QUrl> folderURL(const Card& card) const;

private:
    struct Column {
        std::vector<qsizetype> all;
        std::vector<qsizetype> unassigned;
        QHash<QString, std::vector<qsizetype>> byProject;
    };

    void rebuildIndex(const QList<Card>& previousCards, const QHash<QString, qsizetype>& previousPositions,
                      std::vector<QString> previousFolded);

    QList<Card> m_cards;
    QList<Project> m_projects;
    QList<Tag> m_tags;
    QHash<QString, QSet<QString>> m_tagIDsByCard;
    QHash<QString, ChecklistProgress> m_checklistProgress;
    CardResolution::Map m_resolutions;

    QHash<QString, qsizetype> m_positions;
    std::array<Column, 4> m_columns;
    std::vector<QString> m_foldedTexts;
};

} // namespace tolvan
