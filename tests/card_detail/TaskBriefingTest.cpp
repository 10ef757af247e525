/*
 * Checks the Markdown briefing built for one task of a card, and the sentences that explain why no
 * briefing was copied. The briefing tests start from one valid input, change a field or two and
 * pass it to taskMarkdown, which gives back either the text or the field it refused. Accepted
 * texts are compared with golden files, so a change of wording in the briefing needs the same
 * change there. The sentence tests use no input and compare literal texts.
 */
#include "card_detail/TaskBriefing.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QStringList>

namespace tolvan {
namespace {

using Field = CardBriefing::UnsafeField;
using Refusal = CardTaskStatuses::Refusal;

// The directory macro is joined to "/" by the compiler, so the build must define it as a string
// literal. A file that cannot be opened is recorded as a failure under its name, but the caller
// still gets an empty text and goes on to compare it.
QString golden(const char* name) {
    QFile file(QStringLiteral(TOLVAN_CARD_DETAIL_GOLDEN_DIR "/") + QLatin1String(name));
    // Opened without the Text flag, so line endings are not translated: a golden file saved with
    // CR LF would differ from a briefing that uses bare line feeds.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// The valid baseline: title and goal stay unset, and the card's displayPath differs from the
// folder path passed beside it, so the output shows which of the two was used.
CardBriefing::TaskInput minimalInput() {
    Card card;
    card.id = QStringLiteral("CARD-1");
    card.displayName = QStringLiteral("Quarterly Report");
    card.displayPath = QStringLiteral("/old/place/Quarterly Report");
    // Folder path first, then task folder name. Both are strings, so swapping them would still
    // compile.
    return {card, QStringLiteral("/home/ana/Work/Quarterly Report"), QStringLiteral("03-write-report")};
}

// The text of a result, or the field it refused.
QString textOf(const std::variant<QString, Field>& result) {
    // get_if gives null instead of throwing when the variant holds a field.
    if (const QString* text = std::get_if<QString>(&result))
        return *text;
    // The ASSERT macros need a function returning void, so the refusal is recorded without
    // stopping and the caller compares an empty text.
    ADD_FAILURE() << "refused field " << static_cast<int>(std::get<Field>(result));
    return {};
}

// Compares line by line first, so that a difference names its line.
void expectLines(const QString& actual, const QString& expected) {
    // split keeps empty parts, so blank lines count and a final line feed adds one more empty
    // entry: "a\n" gives two.
    const QStringList a = actual.split(u'\n');
    const QStringList e = expected.split(u'\n');
    // Stops at the shorter text to stay within both lists; the size check and the full comparison
    // below catch whatever is left over.
    for (qsizetype i = 0; i < std::min(a.size(), e.size()); ++i)
        EXPECT_EQ(a[i], e[i]) << "line " << i + 1;
    EXPECT_EQ(a.size(), e.size());
    EXPECT_EQ(actual, expected);
}

TEST(TaskBriefing, TheMinimalBriefingLineForLine) {
    const QString text = textOf(CardBriefing::taskMarkdown(minimalInput()));
    expectLines(text, golden("task-briefing-minimal.md"));
    // Nothing follows the closing run of four backticks, not even a line feed, so the golden file
    // must end the same way.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n````")));
    EXPECT_TRUE(text.contains(QStringLiteral("Your task is the folder `03-write-report`, at the top level")));
    // The line feeds on both sides make this match a whole heading line, not the same words inside
    // a sentence.
    for (const char* heading : {"## Tasks", "## Key files", "## Links", "## Folder contents"})
        EXPECT_FALSE(text.contains(QStringLiteral("\n") + QLatin1String(heading) + u'\n')) << heading;
    EXPECT_FALSE(text.contains(QStringLiteral("could not reach this folder")));
}

TEST(TaskBriefing, ATitleAddsTheFolderNameAndAGoalIsTrimmed) {
    CardBriefing::TaskInput input = minimalInput();
    input.card.title = QStringLiteral("Ship the report");
    // Only the blank lines at the two ends are there to be trimmed; the one between the paragraphs
    // is part of the goal.
    input.card.goal = QStringLiteral("\n  \nSend the final report to the board.\n\nKeep it under ten pages.\n \t\n");
    expectLines(textOf(CardBriefing::taskMarkdown(input)), golden("task-briefing-titled.md"));
}

TEST(TaskBriefing, ABlankGoalOrTitleCountsAsNone) {
    CardBriefing::TaskInput input = minimalInput();
    // U+3000, the ideographic space, must count as blank along with the space and the tab. The
    // result is held against the minimal golden file, so a blank field may leave no trace.
    input.card.title = QStringLiteral(" \t\u3000");
    input.card.goal = QStringLiteral(" \n\t\r\n ");
    expectLines(textOf(CardBriefing::taskMarkdown(input)), golden("task-briefing-minimal.md"));
}

TEST(TaskBriefing, EachUnsafeFieldIsRefusedInOrder) {
    struct Case {
        const char* label;
        std::function<void(CardBriefing::TaskInput&)> change;
        // The field the refusal must name, or no value when the changed input must still give a
        // text.
        std::optional<Field> field;
    };
    // Look-alikes and unseen characters are refused too: U+FF40 resembles a backtick and U+202E
    // reverses the display of what follows. The zero-width joiner and non-joiner are accepted,
    // since they also shape ordinary text: U+1F469 U+200D U+1F4BB displays as one emoji.
    const QList<Case> cases = {
        {"a backtick in the task folder name", [](auto& in) { in.taskFolderName = QStringLiteral("03-`x`"); },
         Field::taskFolderName},
        {"the task folder name wins over the title",
         [](auto& in) {
             // Both fields are unsafe here, so the expected answer fixes the order in which they
             // are checked.
             in.taskFolderName = QStringLiteral("03-`x`");
             in.card.title = QStringLiteral("A `title`");
         },
         Field::taskFolderName},
        {"a full-width grave accent in the task folder name",
         [](auto& in) { in.taskFolderName = QStringLiteral("03-\uFF40x"); }, Field::taskFolderName},
        {"a line feed in the task folder name", [](auto& in) { in.taskFolderName = QStringLiteral("03-a\nb"); },
         Field::taskFolderName},
        {"a right-to-left override in the task folder name",
         [](auto& in) { in.taskFolderName = QStringLiteral("03-\u202Etxt.exe"); }, Field::taskFolderName},
        {"a tab in the card folder name", [](auto& in) { in.card.displayName = QStringLiteral("Quarterly\tReport"); },
         Field::cardFolderName},
        {"a trailing line feed in the card folder name",
         [](auto& in) { in.card.displayName = QStringLiteral("Quarterly Report\n"); }, Field::cardFolderName},
        {"a zero-width space in the path", [](auto& in) { in.folderPath = QStringLiteral("/home/ana/Wo\u200Brk"); },
         Field::folderPath},
        {"a C1 control in the path", [](auto& in) { in.folderPath = QStringLiteral("/home/\u0085ana"); },
         Field::folderPath},
        {"a zero-width space in the title", [](auto& in) { in.card.title = QStringLiteral("Ship\u200B it"); },
         Field::title},
        {"a byte-order mark in the title", [](auto& in) { in.card.title = QStringLiteral("\uFEFFShip it"); },
         Field::title},
        {"a flag of tag characters in the title",
         [](auto& in) { in.card.title = QStringLiteral("Go \U0001F3F4\U000E0067\U000E0062\U000E0065\U000E007F"); },
         Field::title},
        {"zero-width joiners and non-joiners in the title",
         [](auto& in) { in.card.title = QStringLiteral("\U0001F469\u200D\U0001F4BB r\u200Cx"); }, std::nullopt},
        {"accents and an emoji in the path",
         [](auto& in) { in.folderPath = QStringLiteral("/home/ana/R\u00E9sum\u00E9 \U0001F600"); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh input for each case, so that one change cannot leak into the next.
        CardBriefing::TaskInput input = minimalInput();
        c.change(input);
        const std::variant<QString, Field> result = CardBriefing::taskMarkdown(input);
        if (c.field) {
            // Must stop the test here, because std::get on the next line throws if the variant
            // holds a text.
            ASSERT_TRUE(std::holds_alternative<Field>(result));
            EXPECT_EQ(std::get<Field>(result), *c.field);
        } else {
            EXPECT_TRUE(std::holds_alternative<QString>(result));
        }
    }
}

TEST(TaskBriefing, RefusalAndHazardSentences) {
    // Shared by the four fields; it carries its own blank at each end, so the parts are joined
    // without separators.
    const QString middle = QStringLiteral(" holds a backtick, a line break, a control character, a hidden direction "
                                          "mark or an invisible character, so no briefing was copied. ");
    EXPECT_EQ(briefingHazardText(Field::taskFolderName),
              QStringLiteral("This task's folder name") + middle +
                  QStringLiteral("Rename the folder in the file manager, then copy again."));
    EXPECT_EQ(
        briefingHazardText(Field::cardFolderName),
        QStringLiteral("This card's folder name") + middle +
            QStringLiteral("Rename the card's folder in the file manager, select another card and come back, then copy "
                           "again."));
    EXPECT_EQ(briefingHazardText(Field::folderPath),
              QStringLiteral("The path to this card's folder") + middle +
                  QStringLiteral(
                      "One of the folders on that path has it in its name. Rename that folder in the file manager, "
                      "select another card and come back, then copy again."));
    // Retyping is offered because the character may be one that cannot be seen.
    EXPECT_EQ(briefingHazardText(Field::title),
              QStringLiteral("This card's title") + middle +
                  QStringLiteral("Take it out of the title, or type the title again if you cannot see it, then copy "
                                 "again."));

    // These reasons concern finding the task's folder, not the characters in a name, so they have
    // their own function and enum.
    EXPECT_EQ(briefingRefusalText(Refusal::cardFolderUnreachable),
              QStringLiteral("Tolvan cannot reach this card's folder, so no briefing was copied. Its disk may not be "
                             "connected, or the folder may have been deleted."));
    EXPECT_EQ(briefingRefusalText(Refusal::taskMissing),
              QStringLiteral("Tolvan no longer finds a task at that folder, so no briefing was copied. It may have "
                             "been renamed or moved, or have lost its BRIEFING.md. Select another card and come back "
                             "to see this card's tasks."));
    EXPECT_EQ(briefingRefusalText(Refusal::notInCard),
              QStringLiteral("That task is not in this card's folder, so no briefing was copied. Select another card "
                             "and come back to see this card's tasks."));
    EXPECT_EQ(briefingRefusalText(Refusal::unconfirmed),
              QStringLiteral("Tolvan could not confirm which folder that task is, so no briefing was copied."));
}

} // namespace
} // namespace tolvan
