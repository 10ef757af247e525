/*
 * Checks which banner strips the board shows and what their buttons do. The rule is tested first
 * by itself: bannerStack turns a set of inputs into the strips to show. The fixture tests then use
 * a real BoardView, where setting an error, a notice or a filter on the model brings strips up,
 * and clicks either change the model, which takes the strip down, or emit a request.
 */
#include "support/BoardModelFixture.h"

#include "board_views/BannerRules.h"
#include "board_views/ui/BoardView.h"
#include "look/ui/Banners.h"
#include "look/ui/ThemedLabel.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace tolvan::test {
namespace {

TEST(BannerRulesTest, theBoardsErrorWinsAndTheFilteredEmptyBannerIsForTheBoardModeOnly) {
    BannerInputs inputs{.boardError = u"board"_qs, .timerError = u"timer"_qs};
    // With both errors set, the board's is the one shown. The timer's error comes through once the
    // board's is reset.
    EXPECT_EQ(bannerStack(inputs).error, u"board"_qs);
    inputs.boardError.reset();
    EXPECT_EQ(bannerStack(inputs).error, u"timer"_qs);

    // Undo is offered by count: none for 0 undoable cards, offered for 2.
    inputs = BannerInputs{.noticeMessage = u"Archived."_qs, .undoableCardCount = 0};
    EXPECT_FALSE(bannerStack(inputs).noticeOffersUndo);
    inputs.undoableCardCount = 2;
    EXPECT_TRUE(bannerStack(inputs).noticeOffersUndo);

    for (BoardMode mode : allBoardModes()) {
        // The filter hides everything in each round, so the mode alone decides the outcome.
        inputs = BannerInputs{.mode = mode, .filterHidesEverything = true};
        EXPECT_EQ(bannerStack(inputs).filteredEmpty, mode == BoardMode::board);
    }
}

class BannersTest : public BoardModelFixture {
protected:
    // Puts back the default palette, which the whole test process shares.
    void TearDown() override {
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    // Returns the button texts in the order findChildren yields them, so a comparison checks the
    // order as well as the set.
    static QStringList links(QWidget* banner) {
        QStringList titles;
        for (auto* button : banner->findChildren<QPushButton*>())
            titles.append(button->text());
        return titles;
    }
};

TEST_F(BannersTest, theThreeBannersStackInOrderAndTheirButtonsAct) {
    const Card card = addCard(u"Reports"_qs, CardStatus::inProgress, 1);
    ASSERT_TRUE(load());
    BoardView view(model.get());
    view.resize(1180, 600);
    view.show();
    EXPECT_TRUE(view.bannerNames().isEmpty());

    model->setErrorMessage(u"The board could not be read: the disk is full."_qs);
    model->setNotice(BoardModel::Notice{u"Archived \u201cReports\u201d."_qs, {card.id}});
    BoardFilter filter = model->filter();
    // Hides the one card there is, which is what brings up the filtered-empty strip.
    filter.searchText = u"nothing matches this"_qs;
    model->setFilter(filter);
    ASSERT_EQ(view.bannerNames(), (QStringList{u"errorBanner"_qs, u"noticeBanner"_qs, u"filteredEmptyBanner"_qs}));
    auto* notice = view.banner(u"noticeBanner"_qs);
    EXPECT_EQ(links(notice), (QStringList{u"Undo"_qs, u"Dismiss"_qs}));
    EXPECT_EQ(notice->accessibleName(), u"board.notice"_qs);
    auto* filtered = view.banner(u"filteredEmptyBanner"_qs);
    EXPECT_EQ(filtered->accessibleName(), u"board.filteredEmpty"_qs);
    EXPECT_EQ(filtered->findChild<QLabel*>(u"bannerMessage"_qs)->text(), model->filteredEmptyMessage());
    EXPECT_TRUE(view.banner(u"errorBanner"_qs)->accessibleName().isEmpty());

    inBothLooks([&](Appearance appearance) {
        // The notice strip's fill and its rule in this look.
        const QImage image = view.grab().toImage();
        // Used directly as image coordinates, which fits a direct child of the view at a device
        // pixel ratio of 1.
        const QRect strip = notice->geometry();
        const QString fill = image.pixelColor(strip.left() + 4, strip.top() + 3).name().toUpper();
        // QRect::bottom() is top + height - 1, the strip's last row of pixels, which is where the
        // rule is drawn. The fill is sampled near the top left corner, away from the text.
        const QString rule = image.pixelColor(strip.left() + 4, strip.bottom()).name().toUpper();
        EXPECT_EQ(fill, appearance == Appearance::dark ? u"#201F1C"_qs : u"#EEEDE9"_qs);
        EXPECT_EQ(rule, appearance == Appearance::dark ? u"#2D2B27"_qs : u"#E1DED7"_qs);
        saveScreenshot(view, u"board-banners-"_qs + lookName(appearance));
    });

    bool undone = false;
    // Undo only asks: the view emits the request and the notice stays up, so its Dismiss button
    // can still be clicked below.
    QObject::connect(&view, &BoardView::undoArchiveRequested, [&] { undone = true; });
    notice->findChild<QPushButton*>(u"undo"_qs)->click();
    EXPECT_TRUE(undone);

    view.banner(u"errorBanner"_qs)->findChild<QPushButton*>()->click();
    EXPECT_FALSE(model->errorMessage());
    notice->findChild<QPushButton*>(u"dismiss"_qs)->click();
    EXPECT_FALSE(model->notice());
    filtered->findChild<QPushButton*>()->click();
    // The button resets the whole filter to its default, not just the search text.
    EXPECT_EQ(model->filter(), BoardFilter{});
    EXPECT_TRUE(view.bannerNames().isEmpty());
}

TEST_F(BannersTest, aNoticeWithoutUndoableCardsOffersDismissAlone) {
    ASSERT_TRUE(load());
    BoardView view(model.get());
    // A notice set this way carries no cards, so there is nothing to undo.
    model->showNotice(u"Moved to Complete."_qs);
    auto* notice = view.banner(u"noticeBanner"_qs);
    ASSERT_TRUE(notice);
    EXPECT_EQ(links(notice), QStringList{u"Dismiss"_qs});
}

} // namespace
} // namespace tolvan::test
