/*
 * Exercises WorkspaceModel against a fake desktop provider, a binding store in a temporary
 * directory and a virtual clock that the tests advance by hand. A test writes its bindings through
 * a separate WorkspaceBindings and then calls make(), which builds the model over what the store
 * holds by then. The model's two hooks record into the fixture, while Qt signals are counted with
 * spies. A second fixture gives two displays with desktops of their own, where mainScreen decides
 * the current desktop and a repeating task re-reads it. The last test stands apart and checks how
 * a workspace state and a focus relation become a StartFocus.
 */
#include "desktops/WorkspaceModel.h"
#include "base/VirtualClock.h"
#include "desktops/WorkspaceBindings.h"
#include "support/FakeSpaceProvider.h"
#include "support/TestEnvironment.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <memory>

namespace tolvan {
namespace {

using test::FakeSpaceProvider;
using namespace std::chrono_literals;

const QString A = QStringLiteral("AAAAAAAA-0000-4000-8000-00000000000A");
const QString B = QStringLiteral("BBBBBBBB-0000-4000-8000-00000000000B");
const QString C = QStringLiteral("CCCCCCCC-0000-4000-8000-00000000000C");
// No display of the fake provider lists this identifier, so a card bound to it reads as
// desktopMissing.
const QString Gone = QStringLiteral("DEAD0000-0000-4000-8000-000000000000");

QString space(int index) {
    return FakeSpaceProvider::spaceUUID(index);
}

class WorkspaceModelTest : public ::testing::Test {
protected:
    // Declared ahead of the bindings and the model: members are destroyed in reverse order, so
    // whatever is built on the store, the clock and the provider goes before them.
    Defaults defaults{test::makeTempDirectory(QStringLiteral("workspaces")) + QStringLiteral("/suite.json")};
    VirtualClock clock;
    FakeSpaceProvider provider{4};
    // Optional because it is filled only in make(), after the test has written its starting
    // bindings.
    std::optional<WorkspaceBindings> bindings;
    std::unique_ptr<WorkspaceModel> model;
    // The model gets a function that reads this member, not its value, so a test can move the
    // focus to another screen after make().
    std::optional<std::uint32_t> mainScreen;
    QList<std::optional<QString>> desktopChanges;
    int bindingChanges = 0;

    // Builds the model over what the store holds now and installs recording hooks.
    WorkspaceModel& make() {
        bindings.emplace(defaults);
        model = std::make_unique<WorkspaceModel>(provider, *bindings, clockPause(clock), clock,
                                                 [this] { return mainScreen; });
        // The hooks go in after the constructor has done its first read, so that read leaves
        // nothing in the records and the tests count from zero.
        model->setOnDesktopChanged([this](const std::optional<QString>& current) { desktopChanges.append(current); });
        model->setOnBindingsChanged([this] { ++bindingChanges; });
        return *model;
    }
    void bindInStore(const QString& card, const QString& spaceUUID) {
        // A temporary object over the same store writes the entry, so a model that already exists
        // is not told. The entry carries the present time of the virtual clock.
        WorkspaceBindings(defaults).bind(card, spaceUUID, clock.now());
    }
    void TearDown() override {
        // The model has to go before the clock moves, because its release is what cancels the
        // task. The 2 s below are longer than the one-second pause the task may be in.
        model.reset();
        // Lets a cancelled re-read task end.
        clock.advance(2s);
    }
};

TEST_F(WorkspaceModelTest, readsBindingsAndDesktopsWhenBuiltAndRegistersForNotices) {
    bindInStore(A, space(1));
    WorkspaceModel& m = make();
    EXPECT_EQ(m.currentSpaceUUID(), space(0));
    EXPECT_EQ(m.boundSpaceByCard(), (QHash<QString, QString>{{A, space(1)}}));
    EXPECT_EQ(m.allSpaceUUIDs(), (QStringList{space(0), space(1), space(2), space(3)}));
    EXPECT_EQ(m.cardBoundToSpace(space(1)), A);
    EXPECT_EQ(m.cardBoundToSpace(space(2)), std::nullopt);
    EXPECT_TRUE(provider.isObserved());
    EXPECT_FALSE(m.isReReading());
    model.reset();
    EXPECT_FALSE(provider.isObserved());
}

TEST_F(WorkspaceModelTest, assignmentTakesADesktopFromAnArchivedCardAndMovesABoundCard) {
    bindInStore(B, space(0)); // B is archived: not among the active cards
    bindInStore(A, space(2));
    WorkspaceModel& m = make();
    // Moves time away from the moment of the stored bindings, so the check of boundAt below can
    // tell a new date from the old one.
    clock.advance(60s);
    // The second argument lists the active cards. B holds the current desktop but is not in it, so
    // B loses its binding and is named in the result: {B: 0, A: 2} becomes {A: 0}.
    const DesktopAssignment taken = m.assignToCurrentDesktop(A, {A});
    EXPECT_EQ(taken, (DesktopAssignment{DesktopAssignment::Kind::assigned, {B}}));
    EXPECT_EQ(m.boundSpaceByCard(), (QHash<QString, QString>{{A, space(0)}}));
    EXPECT_EQ(bindings->all().last().boundAt, clock.now());
    EXPECT_EQ(bindingChanges, 1);

    // Desktop 3 is free, so this time A moves from 0 to 3 and the list of displaced cards is
    // empty.
    provider.userSwitchesTo(space(3));
    EXPECT_EQ(m.assignToCurrentDesktop(A, {A}), (DesktopAssignment{DesktopAssignment::Kind::assigned, {}}));
    EXPECT_EQ(m.workspaceState(A), WorkspaceState::onThisDesktop);
    // Read through a fresh object to show that the change reached the store and not just the
    // model.
    EXPECT_EQ(WorkspaceBindings(defaults).cardBoundToSpace(space(3)), A);
}

TEST_F(WorkspaceModelTest, assignmentRefusals) {
    bindInStore(B, space(0));
    WorkspaceModel& m = make();
    // The same desktop and holder as in the test above, but B now counts as active, and an active
    // card keeps its desktop.
    EXPECT_EQ(m.assignToCurrentDesktop(A, {A, B}).kind, DesktopAssignment::Kind::occupied);
    // The holder itself may be assigned again.
    EXPECT_EQ(m.assignToCurrentDesktop(B, {A, B}).kind, DesktopAssignment::Kind::assigned);
    // Both places that name a current desktop are emptied, the provider's active one and the
    // display's own.
    provider.userSwitchesTo(std::nullopt);
    SpaceDisplay noCurrent = provider.displays().first();
    noCurrent.currentSpaceUUID.reset();
    provider.setDisplays({noCurrent});
    EXPECT_EQ(m.assignToCurrentDesktop(A, {A}).kind, DesktopAssignment::Kind::noCurrentDesktop);
    // There is still no current desktop at this point, yet the answer changes: unavailable takes
    // precedence over noCurrentDesktop.
    provider.setAvailable(false);
    EXPECT_EQ(m.assignToCurrentDesktop(A, {A}).kind, DesktopAssignment::Kind::unavailable);
    EXPECT_EQ(m.bind(A, space(1), {A}), BindOutcome::refused);
}

// bind() only serves a card that has no live desktop. Here A lives on 1 and C on 2, while B points
// at a desktop that is gone, so B alone can be bound.
TEST_F(WorkspaceModelTest, bindNeverMovesACardOffALiveDesktop) {
    bindInStore(A, space(1));
    bindInStore(B, Gone);
    bindInStore(C, space(2));
    WorkspaceModel& m = make();
    EXPECT_EQ(m.workspaceState(B), WorkspaceState::desktopMissing);
    EXPECT_EQ(m.bind(A, space(3), {A, B, C}), BindOutcome::refused);
    EXPECT_EQ(m.bind(A, space(1), {A, B, C}), BindOutcome::refused); // its own desktop too
    // B itself may be bound, but C is active and holds desktop 2, hence occupied and not refused.
    EXPECT_EQ(m.bind(B, space(2), {A, B, C}), BindOutcome::occupied);
    EXPECT_EQ(m.bind(B, Gone, {A, B, C}), BindOutcome::refused); // no display lists it
    EXPECT_EQ(bindingChanges, 0);
    // Desktop 3 is listed and free. The hook fires for this call alone; the four attempts before
    // it left the count at 0.
    EXPECT_EQ(m.bind(B, space(3), {A, B, C}), BindOutcome::bound);
    EXPECT_EQ(m.workspaceState(B), WorkspaceState::onAnotherDesktop);
    EXPECT_EQ(bindingChanges, 1);
    // The numeric values are pinned as well, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(BindOutcome::bound), 0);
    EXPECT_EQ(static_cast<int>(BindOutcome::occupied), 1);
    EXPECT_EQ(static_cast<int>(BindOutcome::refused), 2);
}

TEST_F(WorkspaceModelTest, goingToTheCurrentDesktopAsksForNoSwitch) {
    bindInStore(A, space(0));
    bindInStore(B, space(2));
    WorkspaceModel& m = make();
    EXPECT_TRUE(QCoro::waitFor(m.goToDesktop(A)));
    EXPECT_TRUE(provider.switchRequests().isEmpty());
    // C has no binding, so there is nowhere to go. No request is sent either: the list checked
    // below holds just the one for B.
    EXPECT_FALSE(QCoro::waitFor(m.goToDesktop(C))); // no desktop
    EXPECT_TRUE(QCoro::waitFor(m.goToDesktop(B)));
    EXPECT_EQ(provider.switchRequests(), QStringList{space(2)});
    EXPECT_EQ(m.currentSpaceUUID(), space(2));
    EXPECT_TRUE(QCoro::waitFor(m.goToSpace(space(2))));
    EXPECT_EQ(provider.switchRequests().size(), 1);
    // From here a switch is asked for but does not take place. The false shows that true means the
    // desktop was reached, not merely requested.
    provider.setSwitchesArrive(false);
    EXPECT_FALSE(QCoro::waitFor(m.goToSpace(space(3))));
    provider.setAvailable(false);
    EXPECT_FALSE(QCoro::waitFor(m.goToDesktop(A)));
    EXPECT_FALSE(QCoro::waitFor(m.goToSpace(space(0))));
}

TEST_F(WorkspaceModelTest, everyNoticeCallsTheHookButOnlyRealChangesSignal) {
    WorkspaceModel& m = make();
    QSignalSpy current(&m, &WorkspaceModel::currentSpaceUUIDChanged);
    QSignalSpy shown(&m, &WorkspaceModel::displaysChanged);
    QSignalSpy changes(&m.changes(), &ChangeSignal::changed);
    QSignalSpy noticed(&m, &WorkspaceModel::activeSpaceNoticed);
    // The hook is told the current desktop even when it is the old one, while the property signals
    // stay silent.
    m.activeSpaceDidChange(); // a notice that leaves the desktop as it was
    EXPECT_EQ(desktopChanges, (QList<std::optional<QString>>{space(0)}));
    EXPECT_EQ(noticed.count(), 1);
    EXPECT_EQ(current.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    provider.userSwitchesTo(space(1));
    EXPECT_EQ(desktopChanges.last(), space(1));
    EXPECT_EQ(noticed.count(), 2);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(shown.count(), 1); // the display's current desktop is part of it
    // Two properties changed, the current desktop and the displays, but the combined signal comes
    // once for both.
    EXPECT_EQ(changes.count(), 1);
    m.refresh();
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(WorkspaceModelTest, reloadsThatChangeNothingCallNoHook) {
    bindInStore(A, space(1));
    WorkspaceModel& m = make();
    QSignalSpy bound(&m, &WorkspaceModel::boundSpaceByCardChanged);
    QSignalSpy changes(&m.changes(), &ChangeSignal::changed);
    m.unbind(B); // removes nothing
    m.reloadBindings();
    // Bound again to its own desktop: only the date changes.
    clock.advance(10s);
    // Written straight to the bindings, behind the model. The reload finds a later date but the
    // same desktop for A, and that does not count as a change.
    bindings->bind(A, space(1), clock.now());
    m.reloadBindings();
    EXPECT_EQ(bindingChanges, 0);
    EXPECT_EQ(bound.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    m.unbind(A);
    // unbind() has already reported the change, so this reload must not report it a second time.
    m.reloadBindings();
    EXPECT_EQ(bindingChanges, 1);
    EXPECT_EQ(bound.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(m.workspaceState(A), WorkspaceState::unbound);
}

TEST_F(WorkspaceModelTest, aHandEditedListKeepsTheFirstBindingOfEachCardAndDesktop) {
    QJsonArray list;
    const auto entry = [](const QString& card, const QString& spaceUUID) {
        return QJsonObject{{"cardID", card}, {"spaceUUID", spaceUUID}, {"boundAt", 1000.0}};
    };
    list.append(entry(A, space(1)));
    list.append(entry(A, space(2)));
    list.append(entry(B, space(1)));
    list.append(entry(C, space(3)));
    // Stored as raw JSON under the store's own key, bypassing bind(), so the duplicates reach the
    // reader as they are.
    ASSERT_TRUE(defaults.setData(WorkspaceBindings::defaultsKey, QJsonDocument(list).toJson(QJsonDocument::Compact)));
    WorkspaceModel& m = make();
    // The second entry falls away because A already has desktop 1, the third because desktop 1 is
    // already taken. Desktop 2 therefore ends up free and B unbound.
    EXPECT_EQ(m.boundSpaceByCard(), (QHash<QString, QString>{{A, space(1)}, {C, space(3)}}));
    // The model and the store must pick the same winner among duplicates.
    EXPECT_EQ(m.cardBoundToSpace(space(1)), bindings->cardBoundToSpace(space(1)));
    EXPECT_EQ(m.cardBoundToSpace(space(2)), std::nullopt);
    EXPECT_EQ(m.workspaceState(B), WorkspaceState::unbound);
}

TEST_F(WorkspaceModelTest, unavailableDesktopsReadAsNoneAndKeepTheBindings) {
    bindInStore(A, space(1));
    provider.setAvailable(false);
    WorkspaceModel& m = make();
    EXPECT_EQ(m.currentSpaceUUID(), std::nullopt);
    EXPECT_TRUE(m.displays().isEmpty());
    EXPECT_TRUE(m.allSpaceUUIDs().isEmpty());
    EXPECT_EQ(m.workspaceState(A), WorkspaceState::unavailable);
    EXPECT_EQ(m.boundSpaceByCard().size(), 1);
    // The model is made to look again by refresh(). The binding was kept meanwhile, so A is at
    // once back on desktop 1 while 0 is current.
    provider.setAvailable(true);
    m.refresh();
    EXPECT_EQ(m.workspaceState(A), WorkspaceState::onAnotherDesktop);
}

// Two displays with desktops of their own: the display of the screen in front decides the current desktop, and the
// model re-reads once a second while that lasts.
class WorkspaceModelDisplaysTest : public WorkspaceModelTest {
protected:
    // The left display is screen 1 and shows desktop 0, the right one is screen 2 and shows
    // desktop 2. With mainScreen at 1 the current desktop is 0. Tests also call this again to
    // bring both displays back.
    void SetUp() override {
        SpaceDisplay left{QStringLiteral("LEFT"), {space(0), space(1)}, {{space(0), 0}, {space(1), 0}}, space(0), 1};
        SpaceDisplay right{QStringLiteral("RIGHT"), {space(2), space(3)}, {{space(2), 0}, {space(3), 0}}, space(2), 2};
        provider.setDisplays({left, right});
        mainScreen = 1;
    }
};

TEST_F(WorkspaceModelDisplaysTest, theFocusMovingToTheOtherScreenChangesTheDesktopWithinASecond) {
    bindInStore(A, space(2));
    WorkspaceModel& m = make();
    EXPECT_EQ(m.currentSpaceUUID(), space(0));
    EXPECT_TRUE(m.isReReading());
    // True just for a desktop the other display is showing: 2 is visible on the right, 0 is the
    // current one itself, and 3 is on the right but hidden.
    EXPECT_TRUE(m.isCurrentOnOtherDisplay(space(2)));
    EXPECT_FALSE(m.isCurrentOnOtherDisplay(space(0)));
    EXPECT_FALSE(m.isCurrentOnOtherDisplay(space(3)));
    EXPECT_EQ(m.workspaceState(A), WorkspaceState::onAnotherDesktop);
    // Re-reads that find the same desktop do not call the hook, unlike a notice through
    // activeSpaceDidChange(), which calls it regardless.
    clock.advance(3s);
    EXPECT_TRUE(desktopChanges.isEmpty());

    mainScreen = 2;
    clock.advance(1s);
    EXPECT_EQ(m.currentSpaceUUID(), space(2));
    EXPECT_EQ(desktopChanges, (QList<std::optional<QString>>{space(2)}));
    EXPECT_EQ(m.workspaceState(A), WorkspaceState::onThisDesktop);
    clock.advance(5s);
    EXPECT_EQ(desktopChanges.size(), 1);
    // A screen no display matches: the first display's desktop.
    mainScreen = 9;
    clock.advance(1s);
    EXPECT_EQ(m.currentSpaceUUID(), space(0));
    EXPECT_EQ(desktopChanges.size(), 2);
}

TEST_F(WorkspaceModelDisplaysTest, oneDisplayAgainOrTheReleaseEndsTheReReading) {
    WorkspaceModel& m = make();
    ASSERT_TRUE(m.isReReading());
    ASSERT_EQ(clock.sleepers(), 1u);
    provider.setDisplays({provider.displays().first()});
    // The flag drops as soon as the model sees a single display, but the task sleeps on until its
    // pause ends, so the sleepers are counted a second later.
    m.refresh();
    EXPECT_FALSE(m.isReReading());
    clock.advance(1s);
    EXPECT_EQ(clock.sleepers(), 0u); // the task saw its cancel and ended
    mainScreen = 2;
    clock.advance(5s);
    EXPECT_TRUE(desktopChanges.isEmpty());

    // "Main" among them: one set of desktops spans the monitors, so nothing is re-read.
    SetUp();
    SpaceDisplay main = provider.displays().first();
    main.displayID = QStringLiteral("Main");
    provider.setDisplays({main, provider.displays().last()});
    m.refresh();
    EXPECT_FALSE(m.isReReading());

    SetUp();
    m.refresh();
    ASSERT_TRUE(m.isReReading());
    // The task may still be in its pause when the model goes. It has to wake, see the cancel and
    // end without the model.
    model.reset();
    clock.advance(1s);
    EXPECT_EQ(clock.sleepers(), 0u);
}

// Focus already running on the card gives no start at all, in each of the five states. Otherwise
// the state decides: unavailable gives the plain start, unbound stayHere(false), and a missing
// desktop stayHere(true).
TEST(StartFocusInitTest, followsTheStateUnlessFocusRunsOnTheCard) {
    using Arrival = StartFocus::Arrival;
    EXPECT_EQ(StartFocus::from(WorkspaceState::unavailable, FocusRelation::none), StartFocus::start());
    EXPECT_EQ(StartFocus::from(WorkspaceState::unbound, FocusRelation::otherCard),
              StartFocus::focus(Arrival::stayHere(false)));
    EXPECT_EQ(StartFocus::from(WorkspaceState::desktopMissing, FocusRelation::none),
              StartFocus::focus(Arrival::stayHere(true)));
    for (WorkspaceState state : {WorkspaceState::unavailable, WorkspaceState::unbound, WorkspaceState::onThisDesktop,
                                 WorkspaceState::onAnotherDesktop, WorkspaceState::desktopMissing})
        EXPECT_EQ(StartFocus::from(state, FocusRelation::thisCard), std::nullopt);
}

} // namespace
} // namespace tolvan
