/*
 * Checks how stored status rows are matched to the task folders of a card, and when a request to
 * change a status may go ahead. Rows become claims on tasks, one claim wins per task, and its
 * status is shown; a change request passes from gatherFacts to verdict, which gives either a
 * bookmark with the row to update or a refusal. The first tests feed hand-made claims and facts to
 * these steps and need no folders. The later ones build folders, links and bookmarks on disk, and
 * there the order of steps matters: bookmarks and task lists are taken first, then the disk is
 * changed under them.
 */
#include "card_detail/CardTaskStatuses.h"

#include "card_detail/CardTasks.h"
#include "folders/BookmarkData.h"
#include "folders/SecurityScopedBookmark.h"

#include "../folders/FolderFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QList>

#include <unistd.h>

namespace tolvan {
namespace {

using Claim = CardTaskStatuses::Claim;
using Facts = CardTaskStatuses::Facts;
using Refusal = CardTaskStatuses::Refusal;
using Verdict = CardTaskStatuses::Verdict;
using Containment = CardTaskStatuses::Containment;

// Winning claims, on made-up claims

TEST(CardTaskStatusesClaims, TheFirstRowIdInTextOrderWinsAmongClaimsWhoseDatesDoNotDisagree) {
    struct Case {
        const char* label;
        QList<Claim> claims;
        QHash<qsizetype, QString> winners; // task index to row id
    };
    // The values are row id, status, task index and whether the birth dates agree; the last two
    // may be empty. Both claims are for task 0, so one of them has to lose.
    const Claim a{QStringLiteral("A"), CardStatus::complete, 0, true};
    const Claim b{QStringLiteral("B"), CardStatus::waiting, 0, true};
    // An empty date answer is not the same as false: A with unknown dates still beats B, while A
    // with false drops out and leaves task 0 to B. In the two-task case C and D compete for task 1
    // and C wins by its id, while B is alone on task 0. Ids are compared by character code, so "B"
    // (66) comes before "b" (98).
    const QList<Case> cases = {
        {"the smaller id, stored first", {a, b}, {{0, "A"}}},
        {"the smaller id, stored last", {b, a}, {{0, "A"}}},
        {"dates that disagree never win", {{"A", CardStatus::complete, 0, false}, b}, {{0, "B"}}},
        {"unknown dates still count", {{"A", CardStatus::complete, 0, std::nullopt}, b}, {{0, "A"}}},
        {"a claim of no task is skipped", {{"A", CardStatus::complete, std::nullopt, true}, b}, {{0, "B"}}},
        {"each task has its own winner",
         {{"C", CardStatus::complete, 1, true}, b, {"D", CardStatus::waiting, 1, std::nullopt}},
         {{0, "B"}, {1, "C"}}},
        {"upper case comes before lower case", {{"b", CardStatus::complete, 0, true}, b}, {{0, "B"}}},
        {"nothing claimed", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QHash<qsizetype, Claim> winners = CardTaskStatuses::winningClaims(c.claims);
        // The table compares row ids alone; which status comes along with a winner is checked by
        // the tie below.
        QHash<qsizetype, QString> ids;
        for (auto it = winners.cbegin(); it != winners.cend(); ++it)
            ids.insert(it.key(), it->rowID);
        EXPECT_EQ(ids, c.winners);
    }
    // An equal id keeps the claim already there.
    const QHash<qsizetype, Claim> tie =
        CardTaskStatuses::winningClaims({a, {QStringLiteral("A"), CardStatus::inProgress, 0, true}});
    // The two claims share id and task and differ in status, so the status shows which one was
    // kept: complete, from the first in the list.
    EXPECT_EQ(tie.value(0).status, CardStatus::complete);
}

TEST(CardTaskStatusesVerdicts, TheFirstMissingFactDecides) {
    // The baseline has every fact in place, and the cases below take facts away from it.
    Facts all;
    all.cardFolderResolves = true;
    all.listedFolderIsTask = true;
    all.bookmark = QByteArray("fresh");
    all.containment = Containment::inside;
    all.resolvedFolderIsTask = true;
    all.readsBack = true;
    all.speakingRow = QStringLiteral("ROW");

    struct Case {
        const char* label;
        std::function<void(Facts&)> change;
        // An empty refusal stands for a go-ahead.
        std::optional<Refusal> refusal;
    };
    // Cases that break two facts at once fix the order of the checks. A missing bookmark outranks
    // a folder outside the card, which outranks a resolved folder that is no task, which outranks
    // a failed read back. Swapping two of these checks would show the user the wrong reason.
    const QList<Case> cases = {
        {"all facts", [](Facts&) {}, std::nullopt},
        {"no card folder", [](Facts& f) { f = Facts(); }, Refusal::cardFolderUnreachable},
        {"card folder only but the rest set", [](Facts& f) { f.cardFolderResolves = false; },
         Refusal::cardFolderUnreachable},
        {"listed folder no task", [](Facts& f) { f.listedFolderIsTask = false; }, Refusal::taskMissing},
        {"no bookmark before outside",
         [](Facts& f) {
             f.bookmark.reset();
             f.containment = Containment::outside;
         },
         Refusal::unconfirmed},
        {"outside before resolved task",
         [](Facts& f) {
             f.containment = Containment::outside;
             f.resolvedFolderIsTask = false;
         },
         Refusal::notInCard},
        {"containment unknown", [](Facts& f) { f.containment = Containment::unknown; }, Refusal::unconfirmed},
        {"resolved folder no task",
         [](Facts& f) {
             f.resolvedFolderIsTask = false;
             f.readsBack = false;
         },
         Refusal::taskMissing},
        {"does not read back", [](Facts& f) { f.readsBack = false; }, Refusal::unconfirmed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh copy for each case keeps one change from leaking into the next, and leaves the
        // baseline whole for the checks after the loop.
        Facts facts = all;
        c.change(facts);
        const Verdict verdict = CardTaskStatuses::verdict(facts);
        EXPECT_EQ(verdict.refusal, c.refusal);
    }
    EXPECT_EQ(CardTaskStatuses::verdict(all), Verdict::goAhead("fresh", QStringLiteral("ROW")));
    // A task that no row speaks for yet is not refused. The go-ahead just carries no row id.
    all.speakingRow.reset();
    EXPECT_EQ(CardTaskStatuses::verdict(all), Verdict::goAhead("fresh", std::nullopt));
}

// The sentences are compared in full, so rewording one means editing it here too. Each of the four
// tells the user that the status was not changed.
TEST(CardTaskStatusesTexts, RefusalSentences) {
    EXPECT_EQ(taskStatusRefusalText(Refusal::cardFolderUnreachable),
              QStringLiteral("Tolvan cannot reach this card's folder, so the status was not changed. Its disk may not "
                             "be connected, or the folder may have been deleted."));
    EXPECT_EQ(taskStatusRefusalText(Refusal::taskMissing),
              QStringLiteral("Tolvan no longer finds a task at that folder, so its status was not changed. It may "
                             "have been renamed or moved, or have lost its BRIEFING.md. Select another card and come "
                             "back to see this card's tasks."));
    EXPECT_EQ(taskStatusRefusalText(Refusal::notInCard),
              QStringLiteral("That task is not in this card's folder, so its status was not changed. Select another "
                             "card and come back to see this card's tasks."));
    EXPECT_EQ(taskStatusRefusalText(Refusal::unconfirmed),
              QStringLiteral("Tolvan could not confirm which folder that task is, so its status was not changed."));
}

// Statuses of task folders on disk

class CardTaskStatusesTest : public test::FolderFixture {
protected:
    void SetUp() override {
        FolderFixture::SetUp();
        makeFolder(QStringLiteral("Card"));
        // Made while the folder is certain to exist, so tests can later delete the card and still
        // hold a bookmark to it.
        m_cardBookmark = SecurityScopedBookmark::create(url(QStringLiteral("Card")));
    }

    // A folder counts as a task here because it holds BRIEFING.md as a regular file; a link of
    // that name does not count, as the refusal test shows.
    void makeTask(const QString& name, const QString& card = QStringLiteral("Card")) {
        makeFolder(card + u'/' + name);
        writeFile(card + u'/' + name + QStringLiteral("/BRIEFING.md"), "# brief\n");
    }
    // Reads the disk again at each call, so a list taken before a move or delete keeps the old
    // state. Tests that compare by position rely on the tasks coming in name order.
    QList<CardTask> tasks(const QString& card = QStringLiteral("Card")) const {
        return CardTasks::readTasks(FolderEntry::list(url(card)));
    }
    CardTask task(const QString& name) const {
        for (const CardTask& t : tasks()) {
            if (t.name == name)
                return t;
        }
        // ADD_FAILURE marks the test as failed but lets it run on, since a fatal assertion cannot
        // be used in a function that returns a value. The caller then gets an empty task.
        ADD_FAILURE() << "no task " << name.toStdString();
        return {};
    }
    // The bookmark is made from the folder as it is now, so call this before moving or deleting
    // that folder.
    TaskStatusRecord row(const QString& id, const QString& relative, CardStatus status) const {
        return TaskStatusRecord{id, QStringLiteral("CARD"), SecurityScopedBookmark::create(url(relative)), status};
    }
    static QList<CardStatus> statuses(const QList<CardTask>& list) {
        QList<CardStatus> result;
        for (const CardTask& t : list)
            result.append(t.status);
        return result;
    }

    QByteArray m_cardBookmark;
};

TEST_F(CardTaskStatusesTest, TwoRowsOfOneFolderGiveTheSameStatusInEitherOrder) {
    makeTask(QStringLiteral("01-a"));
    makeTask(QStringLiteral("02-b"));
    const TaskStatusRecord first = row(QStringLiteral("1AAA"), QStringLiteral("Card/02-b"), CardStatus::complete);
    // "0BBB" sorts before "1AAA", so waiting wins whichever row comes first in the list.
    const TaskStatusRecord second = row(QStringLiteral("0BBB"), QStringLiteral("Card/02-b"), CardStatus::waiting);
    using S = CardStatus;
    EXPECT_EQ(statuses(CardTaskStatuses::applyStatuses({first, second}, tasks())),
              (QList<S>{S::notStarted, S::waiting}));
    EXPECT_EQ(statuses(CardTaskStatuses::applyStatuses({second, first}, tasks())),
              (QList<S>{S::notStarted, S::waiting}));
    // claimForTask has to name the same row whose status is shown, or a change would be written to
    // a row that loses.
    EXPECT_EQ(CardTaskStatuses::claimForTask({first, second}, task(QStringLiteral("02-b"))), QStringLiteral("0BBB"));
    EXPECT_EQ(CardTaskStatuses::claimForTask({first, second}, task(QStringLiteral("01-a"))), std::nullopt);
}

TEST_F(CardTaskStatusesTest, ClaimsNameTheTaskTheBookmarkResolvesTo) {
    makeTask(QStringLiteral("01-a"));
    makeTask(QStringLiteral("02-b"));
    makeFolder(QStringLiteral("Elsewhere"));
    // Each row yields one claim in row order, matched or not. R1 leads to 02-b, which is index 1;
    // R2 leads to a folder that is not among the tasks; R3 cannot be resolved, so its date answer
    // is empty as well.
    const QList<Claim> claims = CardTaskStatuses::claims(
        {row("R1", "Card/02-b", CardStatus::complete), row("R2", "Elsewhere", CardStatus::waiting),
         TaskStatusRecord{"R3", "CARD", "not a bookmark", CardStatus::inProgress}},
        tasks());
    ASSERT_EQ(claims.size(), 3);
    EXPECT_EQ(claims[0].taskIndex, 1);
    EXPECT_EQ(claims[0].datesAgree, true);
    EXPECT_EQ(claims[0].status, CardStatus::complete);
    EXPECT_EQ(claims[1].taskIndex, std::nullopt);
    EXPECT_EQ(claims[2], (Claim{"R3", CardStatus::inProgress, std::nullopt, std::nullopt}));
    EXPECT_TRUE(CardTaskStatuses::claims({}, tasks()).isEmpty());
    // Without tasks the result is empty, even though the row's bookmark is good, and not a claim
    // with an empty task index.
    EXPECT_TRUE(CardTaskStatuses::claims({row("R1", "Card/02-b", CardStatus::complete)}, {}).isEmpty());
}

TEST_F(CardTaskStatusesTest, ARenamedTaskKeepsItsStatusAndACopyOrANewcomerStartsAfresh) {
    makeTask(QStringLiteral("01-a"));
    const TaskStatusRecord stored = row(QStringLiteral("R"), QStringLiteral("Card/01-a"), CardStatus::complete);
    // The move has to come before the next makeTask, which reuses the name 01-a. The row's
    // bookmark then has to follow the folder to 05-a and not settle for the newcomer at the old
    // path.
    move(QStringLiteral("Card/01-a"), QStringLiteral("Card/05-a"));
    makeTask(QStringLiteral("01-a")); // another folder under the old name
    makeTask(QStringLiteral("06-a")); // a copy under a new number
    using S = CardStatus;
    EXPECT_EQ(statuses(CardTaskStatuses::applyStatuses({stored}, tasks())),
              (QList<S>{S::notStarted, S::complete, S::notStarted}));
}

TEST_F(CardTaskStatusesTest, ABookmarkWhoseBirthTimeDisagreesGivesNoStatusAndOneWithoutStillCounts) {
    makeTask(QStringLiteral("01-a"));
    const TaskStatusRecord stored = row(QStringLiteral("R"), QStringLiteral("Card/01-a"), CardStatus::complete);
    std::optional<BookmarkData> data = BookmarkData::decode(stored.bookmark);
    ASSERT_TRUE(data);
    // The skip leaves the test here, before the code below changes a birth time that would not
    // exist.
    if (!data->birthTime)
        GTEST_SKIP() << "this file system keeps no birth times";

    BookmarkData other = *data;
    // Everything else in the bookmark still fits the folder, so the 100 seconds alone make the row
    // lose its say.
    other.birthTime->seconds -= 100;
    TaskStatusRecord disagreeing = stored;
    disagreeing.bookmark = other.encode();
    EXPECT_EQ(statuses(CardTaskStatuses::applyStatuses({disagreeing}, tasks())),
              QList<CardStatus>{CardStatus::notStarted});

    BookmarkData without = *data;
    // With no stored birth time there is nothing to compare: datesAgree is empty, not false, and
    // the row's status still applies.
    without.birthTime.reset();
    TaskStatusRecord undated = stored;
    undated.bookmark = without.encode();
    const QList<Claim> claims = CardTaskStatuses::claims({undated}, tasks());
    ASSERT_EQ(claims.size(), 1);
    EXPECT_EQ(claims[0].datesAgree, std::nullopt);
    EXPECT_EQ(statuses(CardTaskStatuses::applyStatuses({undated}, tasks())), QList<CardStatus>{CardStatus::complete});
}

TEST_F(CardTaskStatusesTest, ShownStatusesAreKeptByFolderPath) {
    makeTask(QStringLiteral("01-a"));
    makeTask(QStringLiteral("02-b"));
    // These statuses live in the list alone; no row is stored for them.
    QList<CardTask> shown = tasks();
    shown[0].status = CardStatus::complete;
    shown[1].status = CardStatus::waiting;
    makeTask(QStringLiteral("03-c"));
    move(QStringLiteral("Card/02-b"), QStringLiteral("Card/04-b"));
    // The new list is 01-a, 03-c, 04-b. Only the path of 01-a was shown before, so it keeps
    // complete, while the renamed 02-b loses waiting. Statuses from rows behave differently, as
    // their bookmarks follow a rename.
    const QList<CardTask> kept = CardTaskStatuses::keepingShownStatuses(shown, tasks());
    using S = CardStatus;
    EXPECT_EQ(statuses(kept), (QList<S>{S::complete, S::notStarted, S::notStarted}));
    EXPECT_EQ(kept[2].name, QStringLiteral("04-b"));
}

TEST_F(CardTaskStatusesTest, ATaskOfThisCardMayBeWrittenAndNamesTheRowThatSpeaksForIt) {
    makeTask(QStringLiteral("01-a"));
    const CardTask listed = task(QStringLiteral("01-a"));

    const Facts fresh = CardTaskStatuses::gatherFacts(listed, m_cardBookmark, {});
    EXPECT_TRUE(fresh.readsBack);
    EXPECT_EQ(fresh.containment, Containment::inside);
    const Verdict first = CardTaskStatuses::verdict(fresh);
    ASSERT_TRUE(first.isGoAhead());
    EXPECT_EQ(first.speakingRow, std::nullopt);
    EXPECT_EQ(SecurityScopedBookmark::resolve(first.bookmark).url, listed.url);

    // The bookmark from the first go-ahead is stored as a row, the way a first change would leave
    // it. Asked again, the verdict names that row, so the next change can update it and not add a
    // second one.
    const TaskStatusRecord stored{QStringLiteral("R"), QStringLiteral("CARD"), first.bookmark, CardStatus::waiting};
    const Verdict second = CardTaskStatuses::verdict(CardTaskStatuses::gatherFacts(listed, m_cardBookmark, {stored}));
    ASSERT_TRUE(second.isGoAhead());
    EXPECT_EQ(second.speakingRow, QStringLiteral("R"));
}

TEST_F(CardTaskStatusesTest, RequestsAreRefusedForWhatNoLongerHolds) {
    makeTask(QStringLiteral("01-gone"));
    makeTask(QStringLiteral("02-linked-briefing"));
    makeTask(QStringLiteral("03-was-a-folder"));
    makeFolder(QStringLiteral("Other card"));
    makeTask(QStringLiteral("04-foreign"), QStringLiteral("Other card"));
    // The tasks are read while they are still valid, as a list on screen would hold them. The disk
    // changes after that.
    const CardTask gone = task(QStringLiteral("01-gone"));
    const CardTask linkedBriefing = task(QStringLiteral("02-linked-briefing"));
    const CardTask wasAFolder = task(QStringLiteral("03-was-a-folder"));
    const CardTask foreign = tasks(QStringLiteral("Other card")).value(0);

    remove(QStringLiteral("Card/01-gone"));
    remove(QStringLiteral("Card/02-linked-briefing/BRIEFING.md"));
    writeFile(QStringLiteral("real-briefing.md"));
    // The link leads to an existing file, so a check that followed links would still see a
    // briefing here.
    makeLink(path(QStringLiteral("real-briefing.md")), QStringLiteral("Card/02-linked-briefing/BRIEFING.md"));
    move(QStringLiteral("Card/03-was-a-folder"), QStringLiteral("moved-away"));
    // Following this link would reach a real folder with its BRIEFING.md, yet the listed path
    // itself is no longer a task folder.
    makeLink(path(QStringLiteral("moved-away")), QStringLiteral("Card/03-was-a-folder"));

    struct Case {
        const char* label;
        CardTask task;
        QByteArray cardBookmark;
        Refusal refusal;
    };
    // The foreign task is still a valid task, so being outside the card is what refuses it. The
    // last case reuses a task that would be refused as missing and gets the card's refusal
    // instead, which shows that the card folder is checked first.
    const QList<Case> cases = {
        {"a deleted task folder", gone, m_cardBookmark, Refusal::taskMissing},
        {"a briefing that became a link", linkedBriefing, m_cardBookmark, Refusal::taskMissing},
        {"a task folder that became a link", wasAFolder, m_cardBookmark, Refusal::taskMissing},
        {"a task of another card's folder", foreign, m_cardBookmark, Refusal::notInCard},
        {"a card folder that cannot be reached", linkedBriefing, QByteArray("TLVB broken"),
         Refusal::cardFolderUnreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CardTaskStatuses::verdict(CardTaskStatuses::gatherFacts(c.task, c.cardBookmark, {})).refusal,
                  c.refusal);
    }
}

TEST_F(CardTaskStatusesTest, ACardOnADisconnectedDiskIsUnreachable) {
    makeTask(QStringLiteral("01-a"));
    const CardTask listed = task(QStringLiteral("01-a"));
    QByteArray card = m_cardBookmark;
    // Deleting the card stands in for a disk that went away: the bookmark bytes remain but lead
    // nowhere.
    ASSERT_TRUE(QDir(path(QStringLiteral("Card"))).removeRecursively());
    // When the card cannot be reached, the facts stay at their defaults, so the task, which is
    // gone too, is not reported as missing. The next line can therefore judge a plain Facts().
    EXPECT_EQ(CardTaskStatuses::gatherFacts(listed, card, {}), Facts());
    EXPECT_EQ(CardTaskStatuses::verdict(Facts()).refusal, Refusal::cardFolderUnreachable);
}

} // namespace
} // namespace tolvan
