/*
 * Tests two controls of the detail pane: a section that folds open and shut under a header, and a
 * capsule that opens a menu. The folding pane gets a getter and a setter for a flag owned by the
 * test, and a function that builds its content when it opens. A click on the header writes the
 * flag once and turns the chevron, either with an animation or at once under reduced motion.
 * Closing deletes the content, after the fade if there is one.
 */
#include "card_detail_views/ui/PaneDisclosure.h"
#include "base/Text.h"
#include "card_detail_views/ui/PanePick.h"
#include "platform/SizeScale.h"
#include "support/FakeMotionPreference.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

namespace tolvan {
namespace {

class PaneDisclosureTest : public testing::Test {
protected:
    // The window is the pane's parent and would delete it too, so the pane goes first.
    void TearDown() override { pane.reset(); }

    // A pane over a flag of the test's own, in a window 380 wide.
    PaneDisclosure& make(bool open) {
        expanded = open;
        window = std::make_unique<QWidget>();
        window->resize(380, 400);
        // The two counters show how often the pane calls back: writes for the setter, built for
        // the content function.
        pane.reset(new PaneDisclosure(
            u"Links"_qs,
            {[this] { return expanded; },
             [this](bool value) {
                 expanded = value;
                 ++writes;
             }},
            [this](QWidget* parent) -> QWidget* {
                ++built;
                auto* label = new QLabel(u"Content"_qs, parent);
                label->setFixedHeight(120);
                return label;
            },
            &motion, window.get()));
        pane->setSummary(u"3 links"_qs);
        pane->resize(380, pane->sizeHint().height());
        window->show();
        QApplication::processEvents();
        return *pane;
    }

    bool expanded = false;
    int writes = 0;
    int built = 0;
    test::FakeMotionPreference motion;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<PaneDisclosure> pane;
};

TEST_F(PaneDisclosureTest, aClosedPaneBuildsNothingAndAClickOnTheBlankMiddleOpensItOnce) {
    PaneDisclosure& view = make(false);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(view.content(), nullptr);
    EXPECT_EQ(view.header()->height(), scaledPixels(36));

    // Set after the pane was made and before the click, so the pane has to ask for the preference
    // when it toggles.
    motion.setReduceMotion(true);
    QTest::mouseClick(view.header(), Qt::LeftButton, {}, QPoint(view.header()->width() / 2, 18));
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(expanded);
    EXPECT_EQ(built, 1);
    ASSERT_TRUE(view.content());
    EXPECT_EQ(view.animation(), nullptr) << "reduce motion: at once";
    EXPECT_EQ(view.header()->turn(), 90);

    // Two pixels in from the top right corner: the header takes clicks out to its edges, not just
    // on its text.
    QTest::mouseClick(view.header(), Qt::LeftButton, {}, QPoint(view.header()->width() - 2, 2));
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(expanded);
    EXPECT_EQ(view.content(), nullptr) << "closing deletes the content";
}

TEST_F(PaneDisclosureTest, openingAnimatesFor200AndClosingFor160Milliseconds) {
    PaneDisclosure& view = make(false);
    view.header()->click();
    ASSERT_TRUE(view.animation());
    EXPECT_EQ(view.animation()->duration(), PaneDisclosure::openingMilliseconds);
    EXPECT_EQ(view.animation()->easingCurve().type(), QEasingCurve::OutCubic);
    EXPECT_EQ(built, 1);
    // The pane drops its animation when it ends, so a null pointer means the movement is over.
    ASSERT_TRUE(test::waitUntil([&] { return !view.animation(); }));
    EXPECT_EQ(view.header()->turn(), 90);
    ASSERT_TRUE(view.content());

    view.header()->click();
    ASSERT_TRUE(view.animation());
    EXPECT_EQ(view.animation()->duration(), PaneDisclosure::closingMilliseconds);
    EXPECT_TRUE(view.content()) << "the content stays while it fades out";
    ASSERT_TRUE(test::waitUntil([&] { return !view.animation(); }));
    // With an animation the content is deleted at the end, not on the click.
    EXPECT_EQ(view.content(), nullptr);
    EXPECT_EQ(view.header()->turn(), 0);
}

TEST_F(PaneDisclosureTest, theHeaderIsOneButtonNamedByTitleAndSummaryThatTellsItsState) {
    PaneDisclosure& view = make(true);
    EXPECT_EQ(built, 1) << "an open pane builds its content at once";
    PaneDisclosureHeader* header = view.header();
    EXPECT_EQ(header->accessibleName(), u"Links, 3 links"_qs);
    EXPECT_EQ(header->accessibleDescription(), u"Expanded"_qs);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(header);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_TRUE(accessible->state().expandable);
    EXPECT_TRUE(accessible->state().expanded);
    EXPECT_EQ(accessible->childCount(), 0) << "the chevron is painted, not a widget of its own";

    // The caller changes the flag (another card's pane, the same setting): the pane follows without animating.
    expanded = false;
    // The flag is a plain bool and cannot announce a change, so follow() has to be called to bring
    // the pane in line.
    view.follow();
    EXPECT_EQ(header->accessibleDescription(), u"Collapsed"_qs);
    EXPECT_FALSE(accessible->state().expanded);
    EXPECT_TRUE(accessible->state().collapsed);
    // Read straight after the call: with an animation the content would still be there, as it is
    // after a click.
    EXPECT_EQ(view.content(), nullptr);

    // An empty summary takes the comma with it: "Links, 3 links" becomes "Links".
    view.setSummary(QString());
    EXPECT_EQ(header->accessibleName(), u"Links"_qs);
    EXPECT_EQ(header->height(), scaledPixels(36));
}

TEST(PaneMenuTest, aClickAnywhereOnTheCapsuleOpensTheCallersMenuAndItsNamesAreItsLabelAndValue) {
    int builds = 0;
    // The menu is filled by the caller's function, and the counter shows how often that runs.
    PaneMenu menu(u"Project"_qs, [&](QMenu& items) {
        ++builds;
        items.addAction(text::menuItemText(u"Q&A"_qs));
    });
    // The pick text and the value are set separately, and the accessible description below follows
    // the value.
    menu.setPickText(u"A project name long enough to be cut short"_qs);
    menu.setValue(u"Q&A"_qs);
    menu.resize(120, menu.sizeHint().height());
    menu.show();
    EXPECT_EQ(menu.height(), scaledPixels(24));
    EXPECT_EQ(menu.accessibleName(), u"Project"_qs);
    EXPECT_EQ(menu.accessibleDescription(), u"Q&A"_qs);

    QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(menu.menu());
    EXPECT_EQ(builds, 1);
    ASSERT_EQ(menu.menu()->actions().size(), 1);
    // The doubled ampersand keeps Qt from reading it as a shortcut mark.
    EXPECT_EQ(menu.menu()->actions().first()->text(), u"Q&&A"_qs);
    // Hidden first, so that the next click opens the menu again.
    menu.menu()->hide();
    QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(menu.width() - 2, menu.height() / 2));
    EXPECT_EQ(builds, 2) << "built afresh each time";
    menu.menu()->hide();
}

} // namespace
} // namespace tolvan
