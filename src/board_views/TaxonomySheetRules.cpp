/*
 * Holds the counting, naming and wording rules behind the project and tag sheet, as functions that
 * work on their arguments alone. The counts are keyed by project or tag ID, and unusedTagCount
 * takes the result of tagCardCounts. Names are trimmed before use, and a name with nothing left
 * gives an empty optional in place of a result. The deletion functions only build the texts of the
 * question; they delete nothing.
 */
#include "board_views/TaxonomySheetRules.h"

#include "base/Text.h"
#include "store/ProjectPalette.h"

namespace tolvan {

QHash<QString, qint64> projectCardCounts(const QList<Card>& cards) {
    QHash<QString, qint64> counts;
    for (const Card& card : cards) {
        // Cards without a project are skipped, and a project without cards gets no entry at all,
        // so a lookup should treat a missing key as 0.
        if (card.projectID)
            ++counts[*card.projectID];
    }
    return counts;
}

QHash<QString, qint64> tagCardCounts(const QHash<QString, QSet<QString>>& tagIDsByCard) {
    QHash<QString, qint64> counts;
    // Each card holds its tag IDs in a set, so a card adds at most 1 to a tag's count.
    for (const QSet<QString>& tagIDs : tagIDsByCard) {
        for (const QString& tagID : tagIDs)
            ++counts[tagID];
    }
    return counts;
}

qint64 unusedTagCount(const QList<Tag>& tags, const QHash<QString, qint64>& tagCounts) {
    qint64 unused = 0;
    for (const Tag& tag : tags) {
        // QHash::value gives 0 for a missing key, which is how tags carried by no card appear in
        // these counts. Counted IDs that are not in the tag list have no effect.
        if (tagCounts.value(tag.id) == 0)
            ++unused;
    }
    return unused;
}

bool canAddProject(const QString& typedName) {
    return !text::trimmedHorizontal(typedName).isEmpty();
}

std::optional<ProjectAddition> projectAddition(const QString& typedName, const QString& color) {
    const QString name = text::trimmedWhitespaceAndNewlines(typedName);
    if (name.isEmpty())
        return std::nullopt;
    // The addition carries the trimmed name, the chosen colour, and the colour the palette gives
    // after that one.
    return ProjectAddition{name, color, ProjectPalette::nextColor(color)};
}

std::optional<QString> committedRename(const QString& draftName) {
    const QString name = text::trimmedWhitespaceAndNewlines(draftName);
    // A draft of nothing but whitespace commits no name, so the caller can tell it from a real
    // rename.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QList<ColorChoiceItem> colorChoiceItems(const QString& selection) {
    QList<ColorChoiceItem> items;
    for (const ProjectPalette::Slot& slot : ProjectPalette::allSlots()) {
        // The selection is matched against the slot's light colour text exactly, so a colour from
        // outside the palette, or one written differently, leaves every choice unmarked.
        const bool marked = slot.light == selection;
        items.append(ColorChoiceItem{slot.name, slot.light,
                                     marked ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle.fill"),
                                     marked});
    }
    return items;
}

QString cardCountHelp(qint64 count) {
    return QString::number(count) + QStringLiteral(" card(s)");
}

QString unusedTagsText(qint64 count) {
    return QString::number(count) + QStringLiteral(" unused");
}

ConfirmationTexts projectDeletionConfirmation(const Project& project) {
    ConfirmationTexts texts;
    texts.title = QStringLiteral("Delete “") + project.name + QStringLiteral("”?");
    texts.message = QStringLiteral("Cards in this project stay on the board and become unassigned. Nothing is removed.");
    texts.confirmButton = QStringLiteral("Delete");
    return texts;
}

ConfirmationTexts tagDeletionConfirmation(const Tag& tag) {
    ConfirmationTexts texts;
    texts.title = QStringLiteral("Delete the tag “") + tag.name + QStringLiteral("”?");
    texts.message = QStringLiteral("It is removed from every card that carries it. The cards themselves are untouched.");
    texts.confirmButton = QStringLiteral("Delete");
    return texts;
}

} // namespace tolvan
