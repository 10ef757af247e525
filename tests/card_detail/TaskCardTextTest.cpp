/*
 * Checks the texts and menu of a task card: the title made from a folder name, the number column,
 * step counts and summaries, the order of the actions, and when the copied mark shows. The tests
 * call TaskCardText directly with values built in memory, so the paths they use need not exist. No
 * state is shared between the tests.
 */
#include "card_detail/TaskCardText.h"

#include <gtest/gtest.h>

#include <QList>
#include <QSet>

namespace tolvan {
namespace {

using Action = TaskCardText::Action;
using Steps = CardTask::Steps;

// The number is not padded: 7 gives the folder name "7-task" and the path /cards/Card/7-task.
CardTask taskNumbered(std::int64_t number, CardStatus status = CardStatus::notStarted,
                      std::optional<Steps> steps = std::nullopt) {
    const QString name = QString::number(number) + QStringLiteral("-task");
    return CardTask{QUrl::fromLocalFile(QStringLiteral("/cards/Card/") + name), name, number, steps, status};
}

TEST(TaskCardText, TaskTitlesDropTheNumberAndReadHyphensAsBlanks) {
    struct Case {
        QString name;
        QString title;
    };
    const QList<Case> cases = {
        {QStringLiteral("03-write-report"), QStringLiteral("write report")},
        {QStringLiteral("12"), QStringLiteral("12")},
        {QStringLiteral("05 - Summary"), QStringLiteral("Summary")},
        {QStringLiteral("07_notes_v2"), QStringLiteral("notes_v2")},
        {QStringLiteral("2-.hidden"), QStringLiteral("hidden")},
        {QStringLiteral("01-"), QStringLiteral("01-")},
        {QStringLiteral("notes-to-self"), QStringLiteral("notes to self")},
        {QStringLiteral("10-a--b"), QStringLiteral("a  b")},
        {QStringLiteral("04-draft.v2"), QStringLiteral("draft.v2")},
        {QStringLiteral("06-trailing-"), QStringLiteral("trailing")},
        {QStringLiteral("08\u3000Wide blank"), QStringLiteral("Wide blank")},
        {QStringLiteral("09-a-\u0301b"), QStringLiteral("a-\u0301b")},
        {QStringLiteral("1\u0301-accent"), QStringLiteral("1\u0301 accent")},
        {QStringLiteral("01-\uFEFFa "), QStringLiteral("\uFEFFa")},
        {QStringLiteral("\u0600-"), QStringLiteral("\u0600-")},     // the hyphen is part of a larger character
        {QStringLiteral("01\t\u0301x"), QStringLiteral("\u0301x")}, // nothing attaches to a tab
        {QStringLiteral("02-\u0600-b"), QStringLiteral("\u0600-b")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaskCardText::taskTitle(c.name), c.title) << c.name.toStdString();
}

TEST(TaskCardText, TheNumberColumnIsAsWideAsTheWidestNumber) {
    // The result is a row of zeros, one for each digit of the widest number and at least two: 12
    // gives "00", 100 gives "000", and so does an empty list give "00".
    EXPECT_EQ(TaskCardText::widestNumber({}), QStringLiteral("00"));
    QList<CardTask> tasks = {taskNumbered(1), taskNumbered(7), taskNumbered(12)};
    EXPECT_EQ(TaskCardText::widestNumber(tasks), QStringLiteral("00"));
    tasks.append(taskNumbered(100));
    EXPECT_EQ(TaskCardText::widestNumber(tasks), QStringLiteral("000"));
}

TEST(TaskCardText, StepCountsAndSummaries) {
    // Unknown steps and a total of zero both give no text. The noun follows the total, not the
    // number done, so 0 of 1 is still "step".
    EXPECT_EQ(TaskCardText::stepCount(std::nullopt), std::nullopt);
    EXPECT_EQ(TaskCardText::stepCount(Steps{0, 0}), std::nullopt);
    EXPECT_EQ(TaskCardText::stepCount(Steps{1, 1}), QStringLiteral("1 of 1 step"));
    EXPECT_EQ(TaskCardText::stepCount(Steps{2, 5}), QStringLiteral("2 of 5 steps"));
    EXPECT_EQ(TaskCardText::stepCount(Steps{1234, 10000}), QStringLiteral("1234 of 10000 steps"));

    EXPECT_EQ(TaskCardText::summary(taskNumbered(1, CardStatus::inProgress, Steps{2, 5})),
              QStringLiteral("In Progress, 2 of 5 steps"));
    // Without a step count the comma goes too.
    EXPECT_EQ(TaskCardText::summary(taskNumbered(1, CardStatus::inProgress)), QStringLiteral("In Progress"));
    EXPECT_EQ(TaskCardText::summary(taskNumbered(1, CardStatus::waiting, Steps{0, 1})),
              QStringLiteral("Waiting on Others, 0 of 1 step"));

    QList<CardTask> tasks;
    EXPECT_EQ(TaskCardText::completionSummary(tasks), std::nullopt);
    for (int i = 1; i <= 5; ++i)
        tasks.append(taskNumbered(i));
    EXPECT_EQ(TaskCardText::completionSummary(tasks), QStringLiteral("5"));
    // Indexes 1 and 4 are the second and fifth tasks. The first figure remains the total of 5;
    // completed tasks are not taken off it.
    tasks[1].status = CardStatus::complete;
    tasks[4].status = CardStatus::complete;
    EXPECT_EQ(TaskCardText::completionSummary(tasks), QStringLiteral("5 \u00B7 2 complete"));
}

TEST(TaskCardText, MenuActionsAndTheirTitles) {
    // List equality depends on order, so this also fixes the order in the menu. Passing true puts
    // the four status actions in front and leaves these as they are.
    const QList<Action> others = {Action::copyBriefing(), Action::openFolder(), Action::openBriefing(),
                                  Action::revealInFinder()};
    EXPECT_EQ(TaskCardText::actions(false), others);
    const QList<Action> all =
        QList<Action>{Action::setStatus(CardStatus::notStarted), Action::setStatus(CardStatus::inProgress),
                      Action::setStatus(CardStatus::waiting), Action::setStatus(CardStatus::complete)} +
        others;
    EXPECT_EQ(TaskCardText::actions(true), all);

    QStringList titles;
    for (const Action& action : all)
        titles.append(TaskCardText::title(action));
    EXPECT_EQ(titles, (QStringList{"Mark as Not Started", "Mark as In Progress", "Mark as Waiting on Others",
                                   "Mark as Complete", "Copy Briefing", "Open Folder", "Open Briefing",
                                   "Show in File Manager"}));

    // Actions are told apart by kind and, for status actions, by status.
    const QSet<Action> distinct(all.begin(), all.end());
    // Four status actions and four others. If equality ignored the status, the first four would
    // merge and the set would hold 5.
    EXPECT_EQ(distinct.size(), 8);
}

TEST(TaskCardText, TheCopiedMarkShowsOnlyOnTheCopiedTaskOfItsCard) {
    // The blank and the percent sign matter: a URL encodes them as "Card%20100%25", while the
    // copied record holds the plain path, so the two forms must be brought together before they
    // are compared.
    const QUrl task = QUrl::fromLocalFile(QStringLiteral("/cards/Card 100%/03-write"));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/cards/Card 100%/04-other"));
    const TaskBriefingCopied copied{QStringLiteral("CARD-1"), QStringLiteral("/cards/Card 100%/03-write"),
                                    QDateTime::fromSecsSinceEpoch(1'800'000'000)};
    // The card id and the task must both match; each of the next two lines breaks just one of
    // them.
    EXPECT_TRUE(TaskCardText::showsCopiedMark(copied, task, QStringLiteral("CARD-1")));
    EXPECT_FALSE(TaskCardText::showsCopiedMark(copied, task, QStringLiteral("CARD-2")));
    EXPECT_FALSE(TaskCardText::showsCopiedMark(copied, other, QStringLiteral("CARD-1")));
    EXPECT_FALSE(TaskCardText::showsCopiedMark(std::nullopt, task, QStringLiteral("CARD-1")));
}

} // namespace
} // namespace tolvan
