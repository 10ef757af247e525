/*
 * Drives the sheet that names and creates a new card, from typing through creating to failure or
 * cancelling. The first two tests build the sheet around a draft of their own, with callbacks that
 * count or do nothing, and move the fixture's clock by hand, so the delay of the progress line is
 * tested to the millisecond. The last test leaves the sheet to BoardView, which shows it while the
 * model holds a draft and removes it once the draft is gone.
 */
#include "support/BoardModelFixture.h"

#include "board_views/ui/BoardView.h"
#include "board_views/ui/NewCardSheet.h"
#include "folders/NewCardModel.h"
#include "folders/SecurityScopedBookmark.h"
#include "look/ui/ThemedLabel.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tolvan::test {
namespace {

class NewCardSheetTest : public BoardModelFixture {
protected:
    // The location is pointed at a fresh temporary folder before load(), so each test starts with
    // a loaded board and a root that exists.
    void SetUp() override {
        BoardModelFixture::SetUp();
        root = makeTempDirectory(u"Clients"_qs);
        newCardLocation->setRootBookmark(SecurityScopedBookmark::create(QUrl::fromLocalFile(root)));
        newCardLocation->setRootDisplayPath(root);
        ASSERT_TRUE(load());
    }
    void TearDown() override {
        // The palette belongs to the whole application, so a look left set here would carry over
        // into the next test.
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    QString root;
    int creates = 0;
    int cancels = 0;
};

TEST_F(NewCardSheetTest, theProgressLineAppearsOnlyAfter400MsOfCreatingAndTurnsCancelIntoClose) {
    NewCardModel draft(newCardLocation.get());
    // The callbacks only count, so pressing Create starts nothing, and the test plays the owner's
    // part itself through setCreating().
    NewCardSheet sheet(
        &draft, [this] { ++creates; }, [this] { ++cancels; }, clock);
    sheet.show();
    QApplication::processEvents();
    EXPECT_FALSE(sheet.createButton()->isEnabled()) << "nothing typed";
    // A widget has the focus only in an active window, and some test platforms have none, so the
    // check is waived there.
    EXPECT_TRUE(sheet.nameField()->hasFocus() || !QApplication::activeWindow());

    QTest::keyClicks(sheet.nameField(), u"Acme rebrand"_qs);
    EXPECT_EQ(draft.typedName(), u"Acme rebrand"_qs);
    EXPECT_TRUE(sheet.createButton()->isEnabled());
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    EXPECT_EQ(creates, 1) << "Return presses Create";

    sheet.setCreating(true);
    EXPECT_FALSE(sheet.nameField()->isEnabled());
    EXPECT_FALSE(sheet.createButton()->isEnabled());
    EXPECT_FALSE(sheet.progressLine()->isVisibleTo(&sheet));
    // 399 ms and then 1 ms more pin the threshold to exactly 400 ms.
    clock.advance(std::chrono::milliseconds(399));
    EXPECT_FALSE(sheet.progressLine()->isVisibleTo(&sheet));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(sheet.progressLine()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.cancelButton()->text(), u"Close"_qs);
    EXPECT_EQ(sheet.state().progressTitle, u"Creating “Acme rebrand”…"_qs);
    saveScreenshotsInBothLooks(sheet, u"new-card-creating"_qs);
    sheet.cancelButton()->click();
    EXPECT_EQ(cancels, 1) << "Close works while creating";
    sheet.setCreating(false);
    EXPECT_FALSE(sheet.progressLine()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.cancelButton()->text(), u"Cancel"_qs);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(cancels, 2) << "Escape is Cancel";
}

TEST_F(NewCardSheetTest, aQuickCreationNeverShowsTheLineAndAFailedOneGivesTheFieldTheFocusBack) {
    NewCardModel draft(newCardLocation.get());
    draft.setTypedName(u"Report"_qs);
    NewCardSheet sheet(
        &draft, [] {}, [] {}, clock);
    sheet.show();
    // The focus check near the end needs an active window.
    QApplication::setActiveWindow(&sheet);
    // Waiting first gives that check time to finish before a problem is set by hand.
    QTest::qWait(100); // the root check that runs as the sheet shows
    draft.setProblem(NewCardFolder::Failure::rootMissing());
    EXPECT_TRUE(sheet.problem()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.chooseAnotherLocationButton()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.state().problemText->contains(u"is no longer there"_qs));
    saveScreenshotsInBothLooks(sheet, u"new-card-problem"_qs);

    sheet.setCreating(true);
    EXPECT_FALSE(sheet.chooseAnotherLocationButton()->isEnabled());
    // 200 ms of creating and 400 ms after it add up to 600, past the threshold, so the line stays
    // hidden only if the end of the creation also ends the pending delay.
    clock.advance(std::chrono::milliseconds(200));
    // The focus is moved away first, so finding it in the name field later shows that
    // setCreating(false) put it there.
    sheet.cancelButton()->setFocus();
    sheet.setCreating(false);
    clock.advance(std::chrono::milliseconds(400));
    EXPECT_FALSE(sheet.progressLine()->isVisibleTo(&sheet)) << "a creation under 400 ms never shows the line";
    EXPECT_TRUE(sheet.nameField()->hasFocus()) << "after a failed creation the name field has the focus again";

    // Another location is offered for a missing root but not for this failure, although both show
    // a problem text.
    draft.setProblem(NewCardFolder::Failure::namesExhausted());
    EXPECT_TRUE(sheet.problem()->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.chooseAnotherLocationButton()->isVisibleTo(&sheet));
}

TEST_F(NewCardSheetTest, theBoardShowsTheSheetWhileItHoldsADraftAndCreateMakesTheFolder) {
    QWidget window;
    window.resize(800, 500);
    BoardView view(model.get(), BoardBodyFactories::standard(clock), &window);
    window.show();
    // Looked up on each call, because the sheet comes and goes with the draft and a kept pointer
    // would outlive it.
    const auto sheet = [&] { return qobject_cast<NewCardSheet*>(view.newCardSheet()); };
    EXPECT_FALSE(sheet());
    awaitOrThrow(model->startNewCard());
    ASSERT_TRUE(model->newCard());
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_EQ(sheet()->draft(), model->newCard());
    EXPECT_TRUE(waitUntil([&] { return model->newCard()->rootName() == QDir(root).dirName(); }));

    sheet()->cancelButton()->click();
    EXPECT_FALSE(model->newCard()) << "Cancel lets the draft go";
    // The draft is gone as soon as the click returns, but the view may remove its sheet later,
    // hence the wait.
    EXPECT_TRUE(waitUntil([&] { return sheet() == nullptr; }));

    awaitOrThrow(model->startNewCard());
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    QTest::keyClicks(sheet()->nameField(), u"Fresh"_qs);
    sheet()->createButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !model->newCard() && !model->isCreatingNewCard(); }));
    EXPECT_TRUE(waitUntil([&] { return sheet() == nullptr; })) << "the board let the draft go once the folder was made";
}

} // namespace
} // namespace tolvan::test
