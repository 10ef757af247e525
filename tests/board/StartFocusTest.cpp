/*
 * Checks the mapping from a card's desktop state and its focus relation to the StartFocus offered.
 * The relation decides only when it is thisCard, which gives no value at all; otherwise the
 * desktop state alone picks the result.
 */
#include "board/StartFocus.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using Relation = FocusRelation;
using Arrival = StartFocus::Arrival;

TEST(StartFocusTest, followsTheDesktopStateUnlessFocusRunsOnTheCard) {
    for (Relation relation : {Relation::none, Relation::otherCard}) {
        EXPECT_EQ(StartFocus::from(WorkspaceState::unavailable, relation), StartFocus::start());
        EXPECT_EQ(StartFocus::from(WorkspaceState::unbound, relation), StartFocus::focus(Arrival::stayHere(false)));
        EXPECT_EQ(StartFocus::from(WorkspaceState::onThisDesktop, relation),
                  StartFocus::focus(Arrival::alreadyThere()));
        EXPECT_EQ(StartFocus::from(WorkspaceState::onAnotherDesktop, relation),
                  StartFocus::focus(Arrival::goToBoundDesktop()));
        // Unbound and desktopMissing both stay here; the flag tells them apart, false for the
        // first and true for the second.
        EXPECT_EQ(StartFocus::from(WorkspaceState::desktopMissing, relation),
                  StartFocus::focus(Arrival::stayHere(true)));
    }
    for (WorkspaceState state : {WorkspaceState::unavailable, WorkspaceState::unbound, WorkspaceState::onThisDesktop,
                                 WorkspaceState::onAnotherDesktop, WorkspaceState::desktopMissing})
        EXPECT_EQ(StartFocus::from(state, Relation::thisCard), std::nullopt);
    EXPECT_TRUE(StartFocus::start().isStart());
    EXPECT_FALSE(StartFocus::focus(Arrival::alreadyThere()).isStart());
}

} // namespace
} // namespace tolvan
