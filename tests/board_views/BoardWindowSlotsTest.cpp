/*
 * Checks how the board window's body fills its two optional slots, and how its frame widens. The
 * fixture builds a real BoardWindowBody on the test model, and the tests drive it through the
 * model's selection, then look at the widgets that result. Cards are added and loaded before the
 * body is shown. The widening rule is a plain calculation on rectangles, so it is tested without a
 * window.
 */
#include "support/BoardModelFixture.h"

#include "board_views/ui/BoardView.h"
#include "board_views/ui/BoardWindowBody.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvan::test {
namespace {

class BoardWindowSlotsTest : public BoardModelFixture {
protected:
    // The body was given a bare pointer to the model, so it is destroyed before the base fixture
    // cleans up.
    void TearDown() override {
        body.reset();
        BoardModelFixture::TearDown();
    }
    // Events are processed after showing so that layout and visibility are settled when a test
    // reads them; isVisible() is true only once the parents are shown too.
    void show(BoardWindowSlots windowSlots) {
        body = std::make_unique<BoardWindowBody>(model.get(), std::move(windowSlots));
        body->resize(1500, 700);
        body->show();
        QApplication::processEvents();
    }
    // The selection is changed on the model, not on the body, so the tests cover the path from the
    // model's change to the pane. Pending events run before returning.
    void select(std::optional<QString> id) {
        model->setSelectedCardID(std::move(id));
        QApplication::processEvents();
    }

    std::unique_ptr<BoardWindowBody> body;
};

TEST_F(BoardWindowSlotsTest, theDetailPaneIsMadeForASelectedCardKeptAcrossCardsAndGoesWithTheSelection) {
    const Card first = addCard(u"First"_qs);
    const Card second = addCard(u"Second"_qs);
    ASSERT_TRUE(load());
    int made = 0;
    BoardModel* given = nullptr;
    // The factory counts its calls and writes the number into the label, so a pane that was kept
    // can be told from one made anew.
    show({.detailPane = [&](BoardModel& board, QWidget* parent) -> QWidget* {
        ++made;
        given = &board;
        auto* pane = new QLabel(u"pane %1"_qs.arg(made), parent);
        pane->setObjectName(u"testPane"_qs);
        return pane;
    }});
    EXPECT_EQ(made, 0) << "no card is selected";
    EXPECT_EQ(body->detailPane(), nullptr);

    // The column counts as presented as soon as an id is selected, but the factory is called only
    // when the id names a card.
    select(u"no such card"_qs);
    EXPECT_EQ(made, 0) << "an id that names no card leaves the column empty";
    EXPECT_TRUE(body->inspectorPresented());

    select(first.id);
    ASSERT_EQ(made, 1);
    EXPECT_EQ(given, model.get());
    // A QPointer turns null when its widget is destroyed, which lets the test see below that the
    // pane is really gone and not just hidden.
    const QPointer<QWidget> pane = body->detailPane();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->objectName(), u"testPane"_qs);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(body->inspector()->isAncestorOf(pane));

    select(second.id);
    EXPECT_EQ(made, 1) << "the same pane shows the next card";
    EXPECT_EQ(body->detailPane(), pane.data());

    select(std::nullopt);
    EXPECT_TRUE(pane.isNull()) << "the pane goes when no card is selected";
    select(first.id);
    EXPECT_EQ(made, 2) << "and a new one starts afresh";
    // The text is read as a Qt property, so no cast to QLabel is needed. "pane 2" shows that the
    // second factory call made this pane.
    EXPECT_EQ(body->detailPane()->property("text").toString(), u"pane 2"_qs);
}

TEST_F(BoardWindowSlotsTest, withoutAFactoryThePlaceholderShowsTheSelectedCardsNameAndFolder) {
    const Card first = addCard(u"First"_qs);
    const Card second = addCard(u"Second"_qs);
    ASSERT_TRUE(load());
    show({});
    select(first.id);
    QWidget* pane = body->detailPane();
    ASSERT_TRUE(pane);
    auto* name = pane->findChild<QLabel*>(u"cardDetailName"_qs);
    auto* folder = pane->findChild<QLabel*>(u"cardDetailFolder"_qs);
    ASSERT_TRUE(name && folder);
    EXPECT_EQ(name->text(), u"First"_qs);
    EXPECT_EQ(folder->text(), first.displayPath);
    // The labels found earlier are read again without a new search, which is valid because the
    // pane is kept and only its texts change.
    select(second.id);
    EXPECT_EQ(body->detailPane(), pane);
    EXPECT_EQ(name->text(), u"Second"_qs);
}

TEST_F(BoardWindowSlotsTest, theTopSlotIsFirstInTheMainColumnAboveTheBar) {
    show({.top = [](QWidget* parent) -> QWidget* {
        auto* top = new QLabel(u"An update is ready"_qs, parent);
        top->setObjectName(u"testTop"_qs);
        return top;
    }});
    BoardView* view = body->boardView();
    auto* layout = qobject_cast<QVBoxLayout*>(view->layout());
    ASSERT_TRUE(layout);
    // Both of the first two places are read below, and itemAt() returns null past the end.
    ASSERT_GE(layout->count(), 2);
    ASSERT_TRUE(layout->itemAt(0)->widget());
    EXPECT_EQ(layout->itemAt(0)->widget()->objectName(), u"testTop"_qs);
    ASSERT_TRUE(view->bar());
    EXPECT_EQ(layout->itemAt(1)->widget(), view->bar());
    EXPECT_TRUE(layout->itemAt(0)->widget()->isVisible());
}

TEST_F(BoardWindowSlotsTest, aTopSlotThatMakesNothingLeavesTheBarFirst) {
    // A factory may return null. The layout must then hold no empty entry for the slot, so the bar
    // moves up to index 0.
    show({.top = [](QWidget*) -> QWidget* { return nullptr; }});
    BoardView* view = body->boardView();
    ASSERT_TRUE(view->bar());
    EXPECT_EQ(view->layout()->itemAt(0)->widget(), view->bar());
}

// The window widened for the opening column stays inside the screen's free area: it moves left rather than pass
// the right edge, and never grows wider than the area.
TEST(BoardWindowWideningTest, theWidenedFrameStaysInsideTheFreeArea) {
    const QRect available(0, 0, 1280, 770);
    struct Case {
        QRect frame;
        int width;
        QRect expected;
    };
    // In the second case 200 + 1200 = 1400 passes the right edge at 1280 by 120, so x goes from
    // 200 to 80. In the third the width is first cut to 1280, which leaves x = 0. The top and the
    // height stay as they were.
    const Case cases[] = {
        {QRect(10, 20, 900, 600), 1100, QRect(10, 20, 1100, 600)},   // room on the right
        {QRect(200, 20, 900, 600), 1200, QRect(80, 20, 1200, 600)},  // moves left by what passes the edge
        {QRect(200, 20, 900, 600), 1500, QRect(0, 20, 1280, 600)},   // no wider than the free area
        {QRect(100, 20, 1100, 600), 900, QRect(100, 20, 1100, 600)}, // never narrower
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoardWindowBody::widenedWindowFrame(c.frame, c.width, available), c.expected)
            << c.frame.x() << "," << c.width;
    // A free area that does not start at the screen's origin (a panel on the left).
    EXPECT_EQ(BoardWindowBody::widenedWindowFrame(QRect(300, 0, 900, 600), 1250, QRect(40, 0, 1240, 770)),
              QRect(40, 0, 1240, 600));
}

} // namespace
} // namespace tolvan::test
