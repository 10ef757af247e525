/*
 * Checks the values SwitcherState starts with and when its setters signal: rows and the rename
 * draft tell only of a real change, while every posted note tells, even a repeated one.
 */
#include "switcher/SwitcherState.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tolvan {
namespace {

TEST(SwitcherStateTest, startsEmptyWithTheNamesShownAndNoTiming) {
    SwitcherState state;
    EXPECT_TRUE(state.query().isEmpty());
    EXPECT_TRUE(state.rows().isEmpty());
    EXPECT_EQ(state.timer(), TimerBlock{});
    EXPECT_TRUE(state.footer().showsNames);
    EXPECT_EQ(state.footer().timing.kind, SwitcherFooter::Timing::Kind::absent);
    EXPECT_FALSE(state.showsOnDesktopNote());
    EXPECT_EQ(state.renameDraft(), std::nullopt);
    EXPECT_EQ(state.posted(), PostedNote{});
}

TEST(SwitcherStateTest, anEqualValueIsStoredSilentlyAndADifferentOneTells) {
    SwitcherState state;
    // The spies are connected before the first setter, so the change from the empty state is
    // counted too.
    QSignalSpy rows(&state, &SwitcherState::rowsChanged);
    QSignalSpy draft(&state, &SwitcherState::renameDraftChanged);
    WorkspaceRow row;
    row.spaceUUID = u"S1"_qs;
    row.label = u"Desktop 1"_qs;
    row.menu = WorkspaceRowMenu::unbound();
    state.setRows({row});
    state.setRows({row});
    EXPECT_EQ(rows.count(), 1);
    // The comparison has to reach into the nested menu, or this change would never be told.
    row.menu.offersCard = false; // one field deep inside the row
    state.setRows({row});
    EXPECT_EQ(rows.count(), 2);

    CardRenameDraft open{u"S1"_qs, u"C1"_qs, u"Report"_qs, u"Folder"_qs};
    state.setRenameDraft(open);
    state.setRenameDraft(open);
    open.text = u"Report 2"_qs;
    state.setRenameDraft(open);
    // Opening the draft and changing its text each count; setting the equal draft between them
    // does not.
    EXPECT_EQ(draft.count(), 2);
}

TEST(SwitcherStateTest, postingTheSameTextAgainIsANewNote) {
    SwitcherState state;
    QSignalSpy posted(&state, &SwitcherState::postedChanged);
    state.post(u"Switched."_qs);
    state.post(u"Switched."_qs);
    EXPECT_EQ(posted.count(), 2);
    // The number goes up with each post, which keeps two notes of the same text unequal. Posting
    // no text counts as well, hence 3 below.
    EXPECT_EQ(state.posted(), (PostedNote{u"Switched."_qs, 2}));
    state.post(std::nullopt);
    EXPECT_EQ(state.posted(), (PostedNote{std::nullopt, 3}));
}

} // namespace
} // namespace tolvan
