/*
 * Builds the markdown that hands one task to an agent, and the sentences shown when no briefing is
 * copied. taskMarkdown tests the names, path and title first and returns either the whole text or
 * the field that stopped it, which briefingHazardText then turns into a sentence.
 * briefingRefusalText does the same for the reasons that CardTaskStatuses gives. Nothing is kept
 * here between calls.
 */
#include "card_detail/TaskBriefing.h"

#include "base/Text.h"
#include "card_detail/BriefingBlocks.h"
#include "card_detail/BriefingHazards.h"

#include <QStringList>

#include <optional>

namespace tolvan {

namespace {

// The first hit wins, so if both the task folder name and the title are unsafe, only the folder
// name is reported, and the title comes up at the next copy.
std::optional<CardBriefing::UnsafeField> firstUnsafeField(const CardBriefing::TaskInput& input) {
    using Field = CardBriefing::UnsafeField;
    if (CardBriefing::isUnsafeField(input.taskFolderName))
        return Field::taskFolderName;
    if (CardBriefing::isUnsafeField(input.card.displayName))
        return Field::cardFolderName;
    // Comes after the card folder's own name: a bad character there would normally be in the path
    // too, and the narrower answer tells the user which folder to rename.
    if (CardBriefing::isUnsafeField(input.folderPath))
        return Field::folderPath;
    // The title becomes the heading line, where a line break would end the heading early and turn
    // the rest into body text.
    if (CardBriefing::isUnsafeField(input.card.name()))
        return Field::title;
    return std::nullopt;
}

// A missing goal and one of white space alone are treated alike: " \n" trims to nothing and gives
// the fallback sentence.
QString goalText(const Card& card) {
    const QString goal = card.goal ? text::trimmedWhitespaceAndNewlines(*card.goal) : QString();
    if (!goal.isEmpty())
        return goal;
    return QStringLiteral("_Not set for this card. The task's `BRIEFING.md` says what finishing the task means. If it "
                          "does not, ask before assuming._");
}

} // namespace

std::variant<QString, CardBriefing::UnsafeField> CardBriefing::taskMarkdown(const TaskInput& input) {
    if (const std::optional<UnsafeField> field = firstUnsafeField(input))
        return *field;

    // Each empty string becomes a blank line in the join: "# A", "", "text" gives "# A\n\ntext".
    QStringList lines;
    lines << QStringLiteral("# ") + input.card.name() << QString();
    lines << folderBlock(input.card, input.folderPath);
    lines << QString();

    // The folder name is put inside a code span, which a backtick in the name would close early;
    // the field test above has to come first for that reason.
    lines << QStringLiteral("## Your task") << QString()
          << QStringLiteral("Your task is the folder `") + input.taskFolderName +
                 QStringLiteral("`, at the top level of the folder above. It is a real folder, not a link. Do this "
                                "task and no other.")
          << QString() << QStringLiteral("- Read its `BRIEFING.md` first.")
          << QStringLiteral("- If that folder is not there, is a link to somewhere else, or has no `BRIEFING.md`, stop "
                            "and say so. Do not pick another task and do not create one.")
          << QString();

    lines << QStringLiteral("## Goal") << QString()
          << QStringLiteral("This is the goal of the whole card. Your task is one part of it.") << QString()
          << goalText(input.card) << QString();

    lines << outputRules() << QString();

    lines << QStringLiteral("## Working in the task folder") << QString() << taskWorkRules()
          << QStringLiteral("- Finish the task, report, and stop, unless asked to do more. It is finished when the "
                            "`tolvan.md` in its folder (the working file, described at the end) has steps and every "
                            "step is ticked.")
          << QStringLiteral("- Do not add, renumber or rename a task folder.") << QString();

    // Has to stay last, since the task rules above call the working file "described at the end".
    // No empty string follows it, so the join adds no line feed after it.
    lines << workingFileRules();
    return lines.join(u'\n');
}

QString briefingRefusalText(CardTaskStatuses::Refusal refusal) {
    using Refusal = CardTaskStatuses::Refusal;
    switch (refusal) {
    case Refusal::cardFolderUnreachable:
        return QStringLiteral("Tolvan cannot reach this card's folder, so no briefing was copied. Its disk may not be "
                              "connected, or the folder may have been deleted.");
    case Refusal::taskMissing:
        return QStringLiteral("Tolvan no longer finds a task at that folder, so no briefing was copied. It may have "
                              "been renamed or moved, or have lost its BRIEFING.md. Select another card and come back "
                              "to see this card's tasks.");
    case Refusal::notInCard:
        return QStringLiteral("That task is not in this card's folder, so no briefing was copied. Select another card "
                              "and come back to see this card's tasks.");
    case Refusal::unconfirmed:
        return QStringLiteral("Tolvan could not confirm which folder that task is, so no briefing was copied.");
    }
    // Reached only by a value that has no case above; the caller then gets an empty string.
    return {};
}

QString briefingHazardText(CardBriefing::UnsafeField field) {
    using Field = CardBriefing::UnsafeField;
    // Starts and ends with a space because it is joined between the subject and the remedy of each
    // sentence below.
    const QString middle = QStringLiteral(" holds a backtick, a line break, a control character, a hidden direction "
                                          "mark or an invisible character, so no briefing was copied. ");
    switch (field) {
    case Field::taskFolderName:
        return QStringLiteral("This task's folder name") + middle +
               QStringLiteral("Rename the folder in the file manager, then copy again.");
    case Field::cardFolderName:
        return QStringLiteral("This card's folder name") + middle +
               QStringLiteral(
                   "Rename the card's folder in the file manager, select another card and come back, then copy "
                   "again.");
    // The field value does not say which folder on the path is at fault, so the sentence leaves
    // finding it to the user.
    case Field::folderPath:
        return QStringLiteral("The path to this card's folder") + middle +
               QStringLiteral(
                   "One of the folders on that path has it in its name. Rename that folder in the file manager, "
                   "select another card and come back, then copy again.");
    case Field::title:
        return QStringLiteral("This card's title") + middle +
               QStringLiteral("Take it out of the title, or type the title again if you cannot see it, then copy "
                              "again.");
    }
    return {};
}

} // namespace tolvan
