/*
 * Drops cards, folders and loose files on the board through handleDrop() and checks what reaches
 * the store and what the model keeps. Dropped cards are moved to a status and slot, and may then
 * have their project written as a second step. Folders become new cards, while loose files wait in
 * pendingFileDrops(), grouped by their folder. Locations pass a strict check first, and the tests
 * count loading signals and error writes to show when nothing was done.
 */
#include "BoardOperationsFixture.h"

#include "store/CardRepository.h"
#include "store/Database.h"

#include <QDir>
#include <QSignalSpy>

namespace tolvan {
namespace {

using test::BoardOperationsFixture;

class BoardDropsTest : public BoardOperationsFixture {
protected:
    // Uses the ID as the name too, since arg() fills both places marked %1. The row must exist
    // before a card can be given the project.
    void addProject(const QString& id) {
        execute(QStringLiteral("INSERT INTO projects (id, name, color) VALUES ('%1', '%1', '#112233')").arg(id));
    }
};

// Slots count the gaps between the cards as shown, with the dragged card still in place. In A, B,
// C, dropping A at slot 3 means after C; once A is lifted out that is position 2 of B, C, giving
// B, C, A.
TEST_F(BoardDropsTest, aCardDroppedAtASlotLandsBetweenTheCardsTheUserSaw) {
    struct Case {
        const char* name;
        const char* card;
        qint64 slot;
        QStringList order;
    };
    const Case cases[] = {
        {"A on the upper half of C", "A", 2, {"B", "A", "C"}},
        {"A on the lower half of C", "A", 3, {"B", "C", "A"}},
        {"C on the upper half of A", "C", 0, {"C", "A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new store, so the order left by one move is not the starting order of
        // the next.
        makeStore(false);
        // The names are given in lower case, but the cards go by upper-case IDs, both in the drop
        // and in the stored order.
        addColumn({"a", "b", "c"});
        ASSERT_TRUE(load());
        test::await(model->handleDrop(dropped({QString::fromLatin1(c.card)}), CardStatus::notStarted, c.slot,
                                      ProjectFilter::any()));
        EXPECT_EQ(storedColumn(CardStatus::notStarted), c.order);
        EXPECT_FALSE(model->errorMessage().has_value());
        EXPECT_FALSE(model->notice().has_value());
    }
}

TEST_F(BoardDropsTest, aCardDroppedOnTopOfAnotherColumnTakesItsStatusAndOnTheGroupedBoardTheRowsProject) {
    addColumn({"a"});
    addColumn({"w"}, CardStatus::waiting);
    addProject(QStringLiteral("P"));
    ASSERT_TRUE(load());
    // ProjectFilter::any() names no project, so the drop changes status and position and leaves
    // the project alone.
    test::await(model->handleDrop(dropped({"A"}), CardStatus::waiting, 0, ProjectFilter::any()));
    EXPECT_EQ(storedColumn(CardStatus::waiting), (QStringList{"A", "W"}));
    EXPECT_FALSE(storedCard(QStringLiteral("A"))->projectID.has_value());

    model->setGroupByProject(true);
    // The signal comes once when loading starts and once when it ends, so four signals make the
    // two reloads expected below.
    QSignalSpy loads(model.get(), &BoardModel::isLoadingChanged);
    test::await(model->handleDrop(dropped({"A"}), CardStatus::complete, 0, ProjectFilter::project("P")));
    EXPECT_EQ(storedCard(QStringLiteral("A"))->status, CardStatus::complete);
    EXPECT_EQ(storedCard(QStringLiteral("A"))->projectID, QStringLiteral("P"));
    EXPECT_EQ(loads.count() / 2, 2); // the move and the project write each reload once

    // Unlike any(), unassigned() is a statement about the project: a drop there takes the card out
    // of P.
    test::await(model->handleDrop(dropped({"A"}), CardStatus::complete, 0, ProjectFilter::unassigned()));
    EXPECT_FALSE(storedCard(QStringLiteral("A"))->projectID.has_value());
}

TEST_F(BoardDropsTest, aFailedMoveOnTheGroupedBoardKeepsItsErrorAndWritesNoProject) {
    addColumn({"a"});
    model->setGroupByProject(true);
    ASSERT_TRUE(load());
    QSignalSpy loads(model.get(), &BoardModel::isLoadingChanged);
    // No card has this ID, so the move fails. No signal means that neither the move nor a project
    // write led to a reload.
    test::await(model->handleDrop(dropped({"GONE"}), CardStatus::waiting, 0, ProjectFilter::unassigned()));
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_EQ(loads.count(), 0);

    // A later card of the same drop reloads; the first card's failure is still shown after it.
    model->dismissError();
    // The failed first card does not end the drop: A is still moved, and its reload must not wipe
    // the error of the card before it.
    test::await(model->handleDrop(dropped({"GONE", "A"}), CardStatus::waiting, 0, ProjectFilter::unassigned()));
    EXPECT_EQ(storedCard(QStringLiteral("A"))->status, CardStatus::waiting);
    ASSERT_TRUE(model->errorMessage().has_value());

    // A card whose move is refused keeps its project too.
    addProject(QStringLiteral("P"));
    // The trigger fires only for updates of the status, so a project write on its own would
    // succeed. That the card still has no project shows that the drop did not attempt one after
    // the refused move.
    execute(QStringLiteral("CREATE TRIGGER refuse_moves BEFORE UPDATE OF status ON cards "
                           "BEGIN SELECT RAISE(ABORT, 'moves refused'); END"));
    test::await(model->handleDrop(dropped({"A"}), CardStatus::complete, 0, ProjectFilter::project("P")));
    EXPECT_FALSE(storedCard(QStringLiteral("A"))->projectID.has_value());
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(model->errorMessage()->contains(QStringLiteral("moves refused")));
}

TEST_F(BoardDropsTest, aDropOfNothingWritesNothing) {
    addColumn({"a"});
    ASSERT_TRUE(load());
    // The counter would also catch a write that merely clears an error that is already empty.
    const qint64 writes = model->errorMessageWrites();
    QSignalSpy loads(model.get(), &BoardModel::isLoadingChanged);
    test::await(model->handleDrop(dropped({}), CardStatus::waiting, 0, ProjectFilter::any()));
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(model->errorMessageWrites(), writes);
}

TEST_F(BoardDropsTest, droppedFoldersBecomeNotStartedCardsAndLooseFilesWaitGroupedByFolder) {
    addProject(QStringLiteral("P"));
    ASSERT_TRUE(load());
    model->setGroupByProject(true);
    const QUrl folder = makeFolder(QStringLiteral("Plans"));
    // Dropped out of order on purpose, Y before X and b.txt before a.txt, so the sorted result
    // below cannot come from the order of the drop.
    const QUrl y1 = makeFile(QStringLiteral("Y"), QStringLiteral("one.txt"));
    const QUrl x2 = makeFile(QStringLiteral("X"), QStringLiteral("b.txt"));
    const QUrl x1 = makeFile(QStringLiteral("X"), QStringLiteral("a.txt"));
    // This path is never created. It yields neither a card nor a pending file, and the other items
    // are still handled.
    const QUrl gone = QUrl::fromLocalFile(folderPath(QStringLiteral("gone")));
    test::await(model->handleDrop(dropped({}, {y1, x2, folder, gone, x1}), CardStatus::complete, 0,
                                  ProjectFilter::project("P")));

    const QList<Card> cards = storedCards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.front().displayName, QStringLiteral("Plans"));
    // The folder was dropped on the complete column in the row of project P, yet the new card
    // takes neither: it is not started, has priority later and belongs to no project.
    EXPECT_EQ(cards.front().status, CardStatus::notStarted);
    EXPECT_EQ(cards.front().priority, Priority::later);
    EXPECT_FALSE(cards.front().projectID.has_value());
    EXPECT_EQ(model->pendingFileDrops(), (QList<PendingFileDrop>{
                                             {QUrl::fromLocalFile(folderPath(QStringLiteral("X"))), {"a.txt", "b.txt"}},
                                             {QUrl::fromLocalFile(folderPath(QStringLiteral("Y"))), {"one.txt"}},
                                         }));

    // Folders alone leave the pending files as they are; loose files replace them.
    test::await(model->acceptDroppedURLs({makeFolder(QStringLiteral("More"))}));
    // Still the entries for X and Y from the first drop.
    EXPECT_EQ(model->pendingFileDrops().size(), 2);
    test::await(model->acceptDroppedURLs({y1}));
    EXPECT_EQ(model->pendingFileDrops(),
              (QList<PendingFileDrop>{{QUrl::fromLocalFile(folderPath(QStringLiteral("Y"))), {"one.txt"}}}));
}

// checkedLocation() returns a cleaned URL or nothing. It refuses doubtful paths instead of
// resolving them: /home/u/x/.. is turned down, not shortened to /home/u. A trailing slash is
// dropped, except for the root, which would otherwise have no path left.
TEST_F(BoardDropsTest, onlyCleanAbsoluteLocalLocationsAreAccepted) {
    struct Case {
        const char* name;
        QUrl given;
        std::optional<QString> accepted;
    };
    const Case cases[] = {
        {"a plain folder", QUrl(QStringLiteral("file:///home/u/Plans")), QStringLiteral("/home/u/Plans")},
        {"a trailing slash", QUrl(QStringLiteral("file:///home/u/Plans/")), QStringLiteral("/home/u/Plans")},
        {"percent-encoded blank", QUrl(QStringLiteral("file:///home/u/My%20Plans")),
         QStringLiteral("/home/u/My Plans")},
        {"the root", QUrl(QStringLiteral("file:///")), QStringLiteral("/")},
        {"a parent step", QUrl(QStringLiteral("file:///home/u/x/..")), std::nullopt},
        {"a parent step inside", QUrl(QStringLiteral("file:///home/u/../etc")), std::nullopt},
        {"a current-folder step", QUrl(QStringLiteral("file:///home/./u")), std::nullopt},
        {"a doubled slash", QUrl(QStringLiteral("file:///home//u")), std::nullopt},
        {"a host", QUrl(QStringLiteral("file://server/share/Plans")), std::nullopt},
        {"another scheme", QUrl(QStringLiteral("https://example.com/Plans")), std::nullopt},
        {"a relative path", QUrl(QStringLiteral("Plans")), std::nullopt},
        {"a NUL", QUrl(QStringLiteral("file:///home/u/a%00b")), std::nullopt},
        {"a query", QUrl(QStringLiteral("file:///home/u/Plans?x=1")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QUrl> checked = BoardModel::checkedLocation(c.given);
        // Stops here if only one side has a value, so the comparison below can read the expected
        // path.
        ASSERT_EQ(checked.has_value(), c.accepted.has_value());
        if (checked) {
            EXPECT_EQ(checked->toLocalFile(), *c.accepted);
        }
    }
}

TEST_F(BoardDropsTest, aDroppedParentStepIsNeverACardNamedDotDot) {
    // The folder exists, so the path with the parent step leads to a real place. The refusal
    // therefore rests on the form of the path and not on a missing folder.
    makeFolder(QStringLiteral("x"));
    ASSERT_TRUE(load());
    QUrl parentStep;
    parentStep.setScheme(QStringLiteral("file"));
    parentStep.setPath(folderPath(QStringLiteral("x")) + QStringLiteral("/.."));
    test::await(model->acceptDroppedURLs({parentStep}));
    EXPECT_TRUE(storedCards().isEmpty());
    EXPECT_TRUE(model->pendingFileDrops().isEmpty());

    // Handed in directly (a file manager's service menu), it is refused with a line of its own.
    test::await(model->addFolders({parentStep}));
    EXPECT_TRUE(storedCards().isEmpty());
    ASSERT_TRUE(model->errorMessage().has_value());
    // Only the end is compared, as the part before the colon is not what this test is about.
    EXPECT_TRUE(model->errorMessage()->endsWith(QStringLiteral(": This is not the full path of a folder on this "
                                                               "computer.")))
        << model->errorMessage()->toStdString();
}

TEST_F(BoardDropsTest, setProjectWritesAndReloadsOrShowsTheError) {
    addColumn({"a"});
    addProject(QStringLiteral("P"));
    ASSERT_TRUE(load());
    EXPECT_TRUE(test::await(model->setProject(QStringLiteral("P"), QStringLiteral("A"))));
    // activeCard() reads the model's loaded copy, so this shows that the reload took place and not
    // just the write.
    EXPECT_EQ(model->activeCard(QStringLiteral("A"))->projectID, QStringLiteral("P"));
    EXPECT_FALSE(test::await(model->setProject(QStringLiteral("NO SUCH PROJECT"), QStringLiteral("A"))));
    EXPECT_TRUE(model->errorMessage().has_value());
    // The refused write leaves the earlier project in the store.
    EXPECT_EQ(storedCard(QStringLiteral("A"))->projectID, QStringLiteral("P"));
}

} // namespace
} // namespace tolvan
