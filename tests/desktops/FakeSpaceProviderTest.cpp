/*
 * Checks the two fakes the other tests lean on: a desktop provider with a chosen number of
 * desktops and an idle-time source. Each test changes a fake through its setters or requests, then
 * reads the state back. A desktop request returns a task, so its answer is awaited before the
 * state is compared.
 */
#include "support/FakeSpaceProvider.h"
#include "support/FakeInputActivity.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::FakeSpaceProvider;

// The fake keeps the promises of SpaceProviding that model tests rely on.
TEST(FakeSpaceProvider, switchesRecordTheRequestAndTellTheObserverOnce) {
    FakeSpaceProvider spaces(3);
    QList<std::optional<QString>> heard;
    spaces.observeActiveSpace([&](const std::optional<QString>& uuid) { heard.append(uuid); });

    EXPECT_TRUE(test::await(spaces.switchToSpace(FakeSpaceProvider::spaceUUID(2))));
    // A request for the desktop already shown succeeds and counts as a request, but the observer
    // hears nothing: two requests, one entry in the list.
    EXPECT_TRUE(test::await(spaces.switchToSpace(FakeSpaceProvider::spaceUUID(2)))) << "already there";
    EXPECT_EQ(spaces.activeSpaceUUID(), FakeSpaceProvider::spaceUUID(2));
    EXPECT_EQ(spaces.displays().value(0).currentSpaceUUID, FakeSpaceProvider::spaceUUID(2));
    EXPECT_EQ(heard, (QList<std::optional<QString>>{FakeSpaceProvider::spaceUUID(2)}));
    EXPECT_EQ(spaces.switchRequests().size(), 2);

    // Losing the active desktop is reported too, as an empty value. The later move to desktop 0
    // falls after the observer was removed, so it adds nothing.
    spaces.userSwitchesTo(std::nullopt);
    spaces.stopObservingActiveSpace();
    spaces.userSwitchesTo(FakeSpaceProvider::spaceUUID(0));
    EXPECT_EQ(heard, (QList<std::optional<QString>>{FakeSpaceProvider::spaceUUID(2), std::nullopt}));
}

TEST(FakeSpaceProvider, refusalsAnswerAsAProviderWould) {
    FakeSpaceProvider spaces(2);
    EXPECT_FALSE(test::await(spaces.switchToSpace(FakeSpaceProvider::spaceUUID(5)))) << "no such desktop";
    spaces.setSwitchesArrive(false);
    // The desktop exists, so only the setting makes this fail, and desktop 0 stays active.
    EXPECT_FALSE(test::await(spaces.switchToSpace(FakeSpaceProvider::spaceUUID(1))));
    EXPECT_EQ(spaces.activeSpaceUUID(), FakeSpaceProvider::spaceUUID(0));

    EXPECT_TRUE(test::await(spaces.moveWindow(7, FakeSpaceProvider::spaceUUID(1))));
    EXPECT_EQ(spaces.spaceOfWindow(7), FakeSpaceProvider::spaceUUID(1));
    EXPECT_FALSE(test::await(spaces.moveWindow(0, FakeSpaceProvider::spaceUUID(1)))) << "no window yet";

    spaces.setAvailable(false);
    EXPECT_FALSE(spaces.canPlaceWindows());
    EXPECT_EQ(spaces.activeSpaceUUID(), std::nullopt);
    EXPECT_TRUE(spaces.displays().isEmpty());
    // The refused move leaves the earlier record alone: window 7 still counts as on desktop 1.
    EXPECT_FALSE(test::await(spaces.moveWindow(7, FakeSpaceProvider::spaceUUID(0))));
    EXPECT_EQ(spaces.spaceOfWindow(7), FakeSpaceProvider::spaceUUID(1));
}

TEST(FakeInputActivity, answersWhatTheTestSetsAndCountsReadings) {
    test::FakeInputActivity input;
    EXPECT_EQ(input.secondsSinceLastInput(), std::nullopt);
    input.setSecondsSinceLastInput(42.5);
    EXPECT_EQ(input.secondsSinceLastInput(), 42.5);
    EXPECT_EQ(input.readings(), 2);
}

} // namespace
} // namespace tolvan
