/*
 * Drives a real WorkspaceSwitcherController through fakes and checks what it does to its panel,
 * its state and the models behind it. The fixture hands the controller a Platform of lambdas: the
 * panel factory records each panel it makes, and the event monitors store the controller's
 * handlers so that a test can call them as if a key or click had arrived. Desktops come from a
 * fake provider, while cards, bindings and focus sessions go through the real models, partly
 * changed by raw SQL. A typical test seeds cards, loads, binds them to desktops, opens the
 * switcher and calls one action. Work that the controller posts for later is let through with
 * drain() or settle() before the result is compared, so a check placed before that call tests what
 * happened at once.
 */
#include "switcher/WorkspaceSwitcherController.h"

#include "desktops/WorkCoordinator.h"
#include "desktops/WorkspaceBindings.h"
#include "desktops/WorkspaceModel.h"
#include "desktops/WorkspaceTimingSettings.h"

#include "support/BoardCommandsFixture.h"
#include "support/FakeSpaceProvider.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <vector>

namespace tolvan {
namespace {

using test::FakeSpaceProvider;

// Indexes count from zero, so space(0) is the desktop labelled "Desktop 1" and chosen by the digit
// 1.
QString space(int index) {
    return FakeSpaceProvider::spaceUUID(index);
}

// These texts are compared whole, so a change of wording in the controller must be repeated here.
// "This desktop" is the wording of chooseCard, which uses the current desktop; "that desktop" is
// the wording of bindCard, which is given one.
const QString couldNotSwitch = u"Could not switch to that desktop."_qs;
const QString couldNotAssignHere = u"Could not assign the card to this desktop."_qs;
const QString couldNotAssignThere = u"Could not assign the card to that desktop."_qs;
const QString assigned = u"Assigned to this desktop."_qs;
const QString couldNotStart = u"Could not start Focus."_qs;

// A panel that records what the controller asks of it.
class RecordingPanel final : public SwitcherPanelWindow {
public:
    // The raw pointer is taken before the shared one is moved away. Members are initialised in the
    // order of their declaration, so state has to stay declared above kept, or get() would run on
    // an emptied pointer.
    RecordingPanel(std::shared_ptr<SwitcherState> state, SwitcherActions actions)
        : state(state.get())
        , kept(std::move(state))
        , actions(std::move(actions)) {}
    bool isVisible() const override { return visible; }
    void orderOut() override {
        visible = false;
        calls.append(u"orderOut"_qs);
    }
    // Only showing and hiding are logged in calls. A panel that was hidden and brought back reads
    // front, orderOut, front, which tells it from one that never left the screen.
    void makeKeyAndOrderFront() override {
        visible = true;
        calls.append(u"front"_qs);
    }
    QSize frameSize() const override { return {440, 540}; }
    void setFrameOrigin(QPoint origin) override { placed = origin; }
    // Clearing the point is what lets isUnderButton() tell centring from placement, even if an
    // origin was set before.
    void center() override { placed = std::nullopt; }
    // One handler is held at a time. The returned function empties it, so an empty resignKey after
    // closing proves that the controller took its observer back.
    SwitcherRemoval observeResignKey(std::function<void()> handler) override {
        resignKey = std::move(handler);
        return [this] { resignKey = nullptr; };
    }
    // Opened under the status button (placed at a point) rather than centred.
    bool isUnderButton() const { return placed.has_value(); }

    SwitcherState* state;
    // Shares ownership of the state. As the fixture's panels list keeps closed panels too,
    // references to a state obtained from open() stay readable after the switcher has dropped it.
    std::shared_ptr<SwitcherState> kept;
    SwitcherActions actions;
    std::optional<QPoint> placed;
    std::function<void()> resignKey;
    bool visible = false;
    QStringList calls;
};

// Owns everything the controller refers to and rebuilds it for each test. The base fixture
// supplies the database, the card model, the timer and the clock.
class SwitcherControllerTest : public test::BoardCommandsFixture {
protected:
    // The order follows the references: bindings before the desktops model that reads them, timing
    // and desktops before the coordinator, and the controller last because it takes all of them.
    void SetUp() override {
        BoardCommandsFixture::SetUp();
        bindings.emplace(defaults);
        desktops = std::make_unique<WorkspaceModel>(provider, *bindings, clockPause(clock), clock);
        timing.emplace(defaults);
        coordinator = std::make_unique<WorkCoordinator>(*timer, *desktops, *timing, input, clockPause(clock),
                                                        [this](const QString& id) -> std::optional<Card> {
                                                            // Looks the card up at the time of the call, so the
                                                            // coordinator sees cards loaded after it was made.
                                                            // An unknown id gives no card.
                                                            for (const Card& card : model->cards())
                                                                if (card.id == id)
                                                                    return card;
                                                            return std::nullopt;
                                                        });
        makeController();
    }
    void TearDown() override {
        // Goes against the order of SetUp, so that nothing outlives what it refers to. Posted
        // events are then delivered while the base fixture is still up, which flushes leftovers
        // before the database goes.
        controller.reset();
        coordinator.reset();
        desktops.reset();
        QCoreApplication::sendPostedEvents();
        BoardCommandsFixture::TearDown();
    }
    void makeController() {
        WorkspaceSwitcherController::Platform platform;
        platform.makePanel = [this](std::shared_ptr<SwitcherState> state, const SwitcherActions& actions) {
            auto panel = std::make_shared<RecordingPanel>(std::move(state), actions);
            // The list shares each panel with the controller. Its size therefore counts openings,
            // and a panel dropped by the controller can still be inspected.
            panels.push_back(panel);
            return panel;
        };
        platform.isApplicationActive = [this] {
            // Moves the user to another desktop at the moment the controller asks whether the
            // application is active. This is how a test makes the desktop change in the middle of
            // a failed switch.
            if (changeDesktopWhenAsked)
                provider.userSwitchesTo(changeDesktopWhenAsked);
            return applicationActive;
        };
        platform.quit = [this] { ++quits; };
        platform.buttonPlace = [this](QObject* button) -> std::optional<StatusButtonPlace> {
            // Any object other than the fixture's button has no place, and buttonPlace itself may
            // be empty to stand for a tray that reports no geometry.
            return button == &statusButton ? buttonPlace : std::nullopt;
        };
        platform.pointer = [this] { return pointer; };
        // Stores the handler so that a test can deliver a click by calling outsideClick; the
        // removal empties it again.
        platform.monitorOutsideClicks = [this](std::function<void(QPoint)> handler) -> SwitcherRemoval {
            outsideClick = std::move(handler);
            return [this] { outsideClick = nullptr; };
        };
        platform.monitorLocalEvents = [this](SwitcherPanelWindow&, std::function<bool(const SwitcherKeyPress&)> keys,
                                             std::function<void(const SwitcherClick&)> clicks) -> SwitcherRemoval {
            keyMonitor = std::move(keys);
            clickMonitor = std::move(clicks);
            // A single removal takes back both handlers, so after closing both must be empty.
            return [this] {
                keyMonitor = nullptr;
                clickMonitor = nullptr;
            };
        };
        controller = std::make_unique<WorkspaceSwitcherController>(
            *desktops, *model, coordinator.get(), &*timing,
            [this] { boardShown.append(controller->panel() == nullptr); }, &statusButton, std::move(platform));
    }

    // Writes the binding to the store and then reloads the model, because the model is what the
    // controller reads and observes. It goes around the controller, like a change made elsewhere
    // in the application.
    void bind(const Card& card, const QString& spaceUUID) {
        bindings->bind(card.id, spaceUUID, clock.now());
        desktops->reloadBindings();
    }
    void unbindAll() {
        // Iterates over a copy of the bindings, so removing entries from the store cannot disturb
        // the loop. The model is reloaded once at the end.
        const QHash<QString, QString> bound = desktops->boundSpaceByCard();
        for (auto it = bound.cbegin(); it != bound.cend(); ++it)
            bindings->unbind(it.key());
        desktops->reloadBindings();
    }
    // Archives in the database directly and reloads the board. The card's binding is left in
    // place, which is how a desktop comes to be held by an archived card.
    void archive(const Card& card) {
        execute(QStringLiteral("UPDATE cards SET archived_at = 1, status = 'complete' WHERE id = '%1'").arg(card.id));
        ASSERT_TRUE(load());
    }
    void addProject(const QString& id, const QString& name, const QString& color) {
        execute(
            QStringLiteral("INSERT INTO projects (id, name, color) VALUES ('%1', '%2', '%3')").arg(id, name, color));
    }
    // Changes only the database; the board shows the project after the next load().
    void setProjectOf(const Card& card, const QString& projectID) {
        execute(QStringLiteral("UPDATE cards SET project_id = '%1' WHERE id = '%2'").arg(projectID, card.id));
    }
    // Makes the database reject one kind of write on one table, so that a save fails for real.
    // refuse("cards", "UPDATE") creates the trigger refuse_cards_UPDATE, and that exact name is
    // needed to drop it again.
    void refuse(const QString& table, const QString& operation) {
        execute(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, '%1 "
                               "refused'); END")
                    .arg(table, operation));
    }

    // One display "Main" with that many ordinary desktops, the first current.
    static SpaceDisplay display(int desktops) {
        SpaceDisplay main;
        main.displayID = u"Main"_qs;
        for (int i = 0; i < desktops; ++i) {
            main.spaceUUIDs.append(space(i));
            main.spaceTypes.insert(space(i), 0);
        }
        main.currentSpaceUUID = space(0);
        return main;
    }
    // Opens without a button, as the hot key does, so the panel is centred. Each call makes a new
    // state, and the reference from an earlier open() no longer describes what is on screen.
    SwitcherState& open() {
        controller->show(nullptr);
        return *controller->state();
    }
    RecordingPanel& lastPanel() { return *panels.back(); }
    // Gives nothing both when the switcher is closed and when it is open without a message; tests
    // that must tell these apart check the panel as well.
    std::optional<QString> message() const {
        return controller->state() ? controller->state()->posted().text : std::optional<QString>();
    }
    // Lets posted tasks and the database's answers run.
    static void drain() {
        // The condition never holds, so the wait runs its full length. This is the tool for
        // showing that something did not happen, where there is no event to wait for.
        test::waitUntil([] { return false; }, 60);
    }
    // Waits for a condition and fails if it does not come. A fatal failure here returns from this
    // helper only, so the calling test goes on with its next line.
    static void settle(const std::function<bool()>& done) { ASSERT_TRUE(test::waitUntil(done)); }

    FakeSpaceProvider provider{4};
    std::optional<WorkspaceBindings> bindings;
    std::unique_ptr<WorkspaceModel> desktops;
    std::optional<WorkspaceTimingSettings> timing;
    WorkCoordinator::ReadWhenAsked input{0.0, QDateTime()};
    std::unique_ptr<WorkCoordinator> coordinator;
    // Serves as an identity only: the controller passes its address back and buttonPlace compares
    // it.
    QObject statusButton;
    // The status strip at the top right of a 1280 by 800 screen.
    std::optional<StatusButtonPlace> buttonPlace = StatusButtonPlace{QRect(1100, 0, 120, 22), QRect(0, 0, 1280, 800)};
    PointerState pointer;
    std::function<void(QPoint)> outsideClick;
    std::function<bool(const SwitcherKeyPress&)> keyMonitor;
    std::function<void(const SwitcherClick&)> clickMonitor;
    std::vector<std::shared_ptr<RecordingPanel>> panels;
    bool applicationActive = true;
    // Empty means that the desktop stays put while the controller asks; see isApplicationActive in
    // makeController().
    std::optional<QString> changeDesktopWhenAsked;
    int quits = 0;
    // One entry for each time the board was brought forward, true if the switcher had closed by
    // then.
    QList<bool> boardShown;
    std::unique_ptr<WorkspaceSwitcherController> controller;
};

TEST_F(SwitcherControllerTest, theLookupsSkipArchivedCardsOnDesktopsButNameThem) {
    const Card a = addCard(u"Alpha"_qs);
    const Card b = addCard(u"Beta"_qs);
    ASSERT_TRUE(load());
    bind(a, space(0));
    bind(b, space(1));
    // Beta keeps its binding to space(1), yet boundCard() must treat that desktop as free, while
    // cardWithID() still finds the card. A caller that needs an archived card's title can thus get
    // it by id.
    archive(b);
    ASSERT_TRUE(controller->boundCard(space(0)));
    EXPECT_EQ(controller->boundCard(space(0))->id, a.id);
    EXPECT_FALSE(controller->boundCard(space(1)));
    EXPECT_FALSE(controller->boundCard(space(2)));
    ASSERT_TRUE(controller->cardWithID(b.id));
    EXPECT_TRUE(controller->cardWithID(b.id)->isArchived());
    EXPECT_FALSE(controller->cardWithID(u"GONE"_qs));
}

TEST_F(SwitcherControllerTest, eachOpeningMakesAFreshStateAndPanelAndClosingDropsThem) {
    const Card a = addCard(u"Alpha"_qs);
    ASSERT_TRUE(load());
    bind(a, space(1));
    provider.userSwitchesTo(space(1));

    SwitcherState& first = open();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(controller->panel(), panels[0].get());
    EXPECT_EQ(panels[0]->state, &first);
    // A single front shows that opening does not hide or raise the panel more than once.
    EXPECT_EQ(panels[0]->calls, QStringList{u"front"_qs});
    EXPECT_FALSE(panels[0]->isUnderButton());
    ASSERT_EQ(first.rows().size(), 4);
    EXPECT_EQ(first.rows()[1].label, u"Alpha"_qs);
    EXPECT_EQ(first.selectedSpaceUUID(), space(1));
    EXPECT_TRUE(first.showsOnDesktopNote());
    EXPECT_EQ(controller->lastShowsNames(), true);
    // Leaves a message behind in the first state, so that the empty note of the second opening
    // proves the state was not reused.
    first.post(u"old"_qs);

    // A second opening (the hot key during a switch, say) closes the first panel before it makes the next.
    controller->show(&statusButton);
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->calls, (QStringList{u"front"_qs, u"orderOut"_qs}));
    EXPECT_TRUE(panels[1]->isUnderButton());
    EXPECT_EQ(controller->state()->posted(), PostedNote{});
    const std::int64_t rowBuilds = controller->rowBuilds();

    controller->close();
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_EQ(controller->state(), nullptr);
    EXPECT_FALSE(panels[1]->visible);
    // Closing twice must not hide the panel twice: the calls stay at one front and one orderOut.
    controller->close();
    EXPECT_EQ(panels[1]->calls, (QStringList{u"front"_qs, u"orderOut"_qs}));
    EXPECT_EQ(controller->rowBuilds(), rowBuilds);
    // With no state to fill, a rebuild is skipped and not counted, so callers need not check for
    // an open panel first.
    controller->rebuildRows();
    EXPECT_EQ(controller->rowBuilds(), rowBuilds);
}

TEST_F(SwitcherControllerTest, theActionsHoldTheControllerWeaklyExceptQuit) {
    open();
    // Copied out of the panel, so the actions outlive the controller as they could in a view that
    // is torn down late.
    const SwitcherActions actions = lastPanel().actions;
    actions.quit();
    EXPECT_EQ(quits, 1);
    actions.dismiss();
    EXPECT_EQ(controller->panel(), nullptr);

    // From here on the actions have no controller. They must do nothing rather than reach a
    // destroyed object: no switch is requested, names stay shown and the board is not raised.
    // Quitting does not depend on the controller and still counts a second time.
    controller.reset();
    actions.choose(space(1));
    actions.commitRename();
    actions.setShowsNames(false);
    actions.showTolvan();
    drain();
    EXPECT_TRUE(provider.switchRequests().isEmpty());
    EXPECT_TRUE(focus->showsCardNames());
    EXPECT_TRUE(boardShown.isEmpty());
    actions.quit();
    EXPECT_EQ(quits, 2);
}

TEST_F(SwitcherControllerTest, choosingADesktopClosesThePanelUnlessAFailedSwitchChangedNothing) {
    struct Case {
        const char* name;
        int target;
        bool arrives;
        bool active;
        // Whether the desktop moves to space(3) although the requested switch to space(2) failed.
        bool changesAnyway;
        bool reopens;
    };
    const Case cases[] = {
        {"the current desktop", 0, true, true, false, false},
        {"a switch that arrives", 2, true, true, false, false},
        {"a failed switch, nothing changed", 2, false, true, false, true},
        {"a failed switch while the app lost focus", 2, false, false, false, false},
        {"a failed switch while the desktop changed anyway", 2, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the user back on the first desktop, since an earlier round may have ended on
        // another one.
        provider.userSwitchesTo(space(0));
        provider.setSwitchesArrive(c.arrives);
        applicationActive = c.active;
        changeDesktopWhenAsked = c.changesAnyway ? std::optional<QString>(space(3)) : std::nullopt;

        SwitcherState& state = open();
        RecordingPanel& panel = lastPanel();
        controller->choose(space(c.target));
        // Checked before any event runs: the panel is hidden at once but the controller keeps it,
        // because a failure may have to show it again. This holds even when the chosen desktop is
        // already the current one.
        EXPECT_TRUE(controller->isSwitching());
        EXPECT_FALSE(panel.visible);
        EXPECT_EQ(controller->panel(), &panel);
        settle([&] { return !controller->isSwitching(); });
        // Coming back needs all three: the switch failed, the application is still active and the
        // desktop is the one the user started from. The same panel and state return, with the
        // reason posted. In the last case the application is active but the desktop has become
        // space(3), so the panel is dropped.
        if (c.reopens) {
            EXPECT_EQ(controller->panel(), &panel);
            EXPECT_TRUE(panel.visible);
            EXPECT_EQ(state.posted().text, couldNotSwitch);
            EXPECT_EQ(panel.calls, (QStringList{u"front"_qs, u"orderOut"_qs, u"front"_qs}));
        } else {
            EXPECT_EQ(controller->panel(), nullptr);
            EXPECT_FALSE(panel.visible);
        }
        controller->close();
    }
}

TEST_F(SwitcherControllerTest, aSwitchThatEndsAfterANewOpeningLeavesTheNewPanelAlone) {
    provider.setSwitchesArrive(false);
    open();
    controller->choose(space(2));
    // Replaces the panel that the pending switch belongs to. When that switch fails it must
    // recognise that its panel is gone, and neither hide nor raise the new one nor post its
    // failure there.
    controller->show(nullptr); // the hot key again, before the switch ends
    RecordingPanel& second = lastPanel();
    drain();
    EXPECT_EQ(controller->panel(), &second);
    EXPECT_TRUE(second.visible);
    EXPECT_EQ(second.calls, QStringList{u"front"_qs});
    EXPECT_EQ(message(), std::nullopt);
    // Opening again neither repeats nor replaces the request already made.
    EXPECT_EQ(provider.switchRequests(), QStringList{space(2)});

    // Without a panel the switch still happens.
    controller->close();
    provider.setSwitchesArrive(true);
    controller->choose(space(3));
    settle([&] { return desktops->currentSpaceUUID() == space(3); });
}

TEST_F(SwitcherControllerTest, choosingACardPutsItOnTheCurrentDesktopAndSaysHowItWent) {
    struct Case {
        const char* name;
        bool available;
        int boundElsewhere;    // -1: the card sits on no desktop
        bool otherHere;        // another active card holds the current desktop
        bool archivedHere;     // an archived card holds the current desktop
        bool chosenIsArchived; // the chosen card is archived
        QString text;
        bool bound;
    };
    const Case cases[] = {
        {"a free desktop", true, -1, false, false, false, assigned, true},
        {"a desktop whose card was archived", true, -1, false, true, false, assigned, true},
        {"a desktop with another card", true, -1, true, false, false,
         u"This desktop already has a card. Unassign it first."_qs, false},
        {"a card on another desktop", true, 2, false, false, false, couldNotAssignHere, false},
        {"an archived card", true, -1, false, false, true, couldNotAssignHere, false},
        {"desktops unavailable", false, -1, false, false, false, couldNotAssignHere, false},
    };
    // Cards pile up over the rounds, so the number keeps their titles apart.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString suffix = QString::number(round++);
        const Card card = addCard(u"Card"_qs + suffix);
        const Card other = addCard(u"Other"_qs + suffix);
        ASSERT_TRUE(load());
        // Clears what the previous round bound, and then makes the desktops available again after
        // a round that turned them off. Every round so starts on space(1) with no card on any
        // desktop.
        unbindAll();
        provider.setAvailable(true);
        provider.userSwitchesTo(space(1));
        if (c.boundElsewhere >= 0)
            bind(card, space(c.boundElsewhere));
        // The other card is bound first and archived afterwards, so its binding is still stored
        // when the chosen card asks for the desktop.
        if (c.otherHere || c.archivedHere)
            bind(other, space(1));
        if (c.archivedHere)
            archive(other);
        if (c.chosenIsArchived)
            archive(card);
        SwitcherState& state = open();
        state.setSelectedCardID(card.id);
        // Turned off only after opening, so the panel is up and the refusal comes from the
        // assignment itself.
        provider.setAvailable(c.available);
        const QHash<QString, QString> before = desktops->boundSpaceByCard();

        controller->chooseCard(card.id);
        EXPECT_EQ(state.posted().text, c.text);
        EXPECT_EQ(controller->panel(), &lastPanel());
        // Success moves the selection from the card to the desktop that now holds it. A refusal
        // leaves both the bindings and the selected card as they were, so the user can pick again.
        if (c.bound) {
            EXPECT_EQ(desktops->boundSpaceByCard().value(card.id), space(1));
            EXPECT_EQ(state.selectedSpaceUUID(), space(1));
            EXPECT_EQ(state.selectedCardID(), std::nullopt);
        } else {
            EXPECT_EQ(desktops->boundSpaceByCard(), before);
            EXPECT_EQ(state.selectedCardID(), card.id);
        }
        controller->close();
    }

    // Without a panel the binding is still made.
    provider.setAvailable(true);
    unbindAll();
    const Card late = addCard(u"Late"_qs);
    ASSERT_TRUE(load());
    // There is no state to post to here, and the current desktop is still space(1) from the last
    // round.
    controller->chooseCard(late.id);
    EXPECT_EQ(desktops->boundSpaceByCard().value(late.id), space(1));
}

TEST_F(SwitcherControllerTest, bindingACardClearsOnlyItsOwnFailure) {
    const Card a = addCard(u"Alpha"_qs);
    const Card b = addCard(u"Beta"_qs);
    const Card c = addCard(u"Gamma"_qs);
    ASSERT_TRUE(load());
    bind(a, space(2));
    SwitcherState& state = open();

    // Alpha already holds space(2), so Beta is refused and does not replace it.
    controller->bindCard(space(2), b.id); // the desktop holds Alpha
    EXPECT_EQ(state.posted().text, couldNotAssignThere);
    const std::int64_t revision = state.posted().revision;
    controller->bindCard(space(3), u"GONE"_qs);
    // An unknown card gets the same text again, but the revision still rises by one. Comparing
    // texts alone would miss the second failure.
    EXPECT_EQ(state.posted(), (PostedNote{couldNotAssignThere, revision + 1}));

    // A success removes the message that an earlier bindCard posted, since it no longer applies.
    // The text set next belongs to another action and has to survive a successful binding.
    controller->bindCard(space(3), b.id);
    EXPECT_EQ(desktops->boundSpaceByCard().value(b.id), space(3));
    EXPECT_EQ(state.posted().text, std::nullopt);

    state.post(assigned);
    controller->bindCard(space(1), c.id);
    EXPECT_EQ(desktops->boundSpaceByCard().value(c.id), space(1));
    EXPECT_EQ(state.posted().text, assigned);
    // Binding to a given desktop does not move the selection, unlike chooseCard, which selects the
    // current one.
    EXPECT_EQ(state.selectedSpaceUUID(), space(0));
}

TEST_F(SwitcherControllerTest, beginningARenameOpensADraftOrSaysWhyNot) {
    Card a = makeCard(u"Alpha"_qs);
    // The spaces show that the draft starts from the title exactly as stored. Trimming belongs to
    // saving.
    a.title = u"  Launch  "_qs;
    storeCard(a);
    ASSERT_TRUE(load());
    bind(a, space(0));
    SwitcherState& state = open();
    state.post(u"old"_qs);

    controller->beginRename(space(0));
    EXPECT_EQ(state.renameDraft(), (CardRenameDraft{space(0), a.id, u"  Launch  "_qs, u"Alpha"_qs}));
    // A draft that opens also removes the old message.
    EXPECT_EQ(state.posted().text, std::nullopt);

    // A desktop without a card ends the rename open elsewhere.
    controller->beginRename(space(1));
    // Asking to rename a desktop without a card still ends the draft on space(0), so two renames
    // are never open and none is left behind the message.
    EXPECT_EQ(state.renameDraft(), std::nullopt);
    EXPECT_EQ(state.posted().text, u"This desktop has no card to rename."_qs);

    focus->persistShowsCardNames(false);
    controller->beginRename(space(0));
    EXPECT_EQ(state.renameDraft(), std::nullopt);
    EXPECT_EQ(state.posted().text, u"Card names are hidden, so there is nothing to rename."_qs);

    controller->close();
    controller->beginRename(space(0)); // no state: nothing
    EXPECT_EQ(controller->state(), nullptr);
}

TEST_F(SwitcherControllerTest, savingARenameTakesTheDraftOutFirstAndPostsTheOutcome) {
    struct Case {
        const char* name;
        QString text;
        // Runs between opening the draft and saving it, to pull away something that the save
        // depends on. Empty when nothing changes.
        std::function<void(const Card&)> meanwhile;
        std::optional<QString> message;
        // Empty means that the stored title was removed, which is how saving a draft of spaces
        // only clears it.
        std::optional<QString> title; // stored afterwards
    };
    const Case cases[] = {
        {"a new name", u"  Launch "_qs, {}, std::nullopt, u"Launch"_qs},
        {"spaces only", u"   "_qs, {}, std::nullopt, std::nullopt},
        {"names hidden meanwhile", u"New"_qs, [this](const Card&) { focus->persistShowsCardNames(false); },
         u"Rename cancelled: card names were hidden."_qs, u"Old"_qs},
        {"the desktop went", u"New"_qs,
         [this](const Card&) {
             // The display shrinks to space(0), while the draft belongs to space(1).
             provider.setDisplays({display(1)});
             desktops->refresh();
         },
         u"Rename cancelled: this desktop is no longer listed."_qs, u"Old"_qs},
        {"the card was unbound", u"New"_qs,
         [this](const Card& card) {
             bindings->unbind(card.id);
             desktops->reloadBindings();
         },
         u"Rename cancelled: this desktop's card changed."_qs, u"Old"_qs},
        {"the save fails", u"New"_qs, [this](const Card&) { refuse(u"cards"_qs, u"UPDATE"_qs); },
         u"Could not rename the card."_qs, u"Old"_qs},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what a round may leave behind: the blocking trigger, hidden names and a display
        // cut to one desktop. It has to come before the new card is stored and bound to space(1).
        execute(u"DROP TRIGGER IF EXISTS refuse_cards_UPDATE"_qs);
        focus->persistShowsCardNames(true);
        provider.setDisplays({display(2)});
        desktops->refresh();
        Card card = makeCard(u"Card"_qs + QString::number(round++));
        card.title = u"Old"_qs;
        storeCard(card);
        ASSERT_TRUE(load());
        unbindAll();
        bind(card, space(1));

        SwitcherState& state = open();
        controller->beginRename(space(1));
        CardRenameDraft draft = *state.renameDraft();
        draft.text = c.text;
        state.setRenameDraft(draft);
        // A stale message that a successful save has to remove, so the success cases expect no
        // text at all.
        state.post(u"old"_qs);
        if (c.meanwhile)
            c.meanwhile(card);
        // Read after the change made meanwhile and just before saving, so that only a post made by
        // the save can end the wait below. Success is posted too, as a note without text.
        const std::int64_t revision = state.posted().revision;
        controller->commitRename();
        // The draft is gone before the outcome is known, so a second commit could not save it
        // twice.
        EXPECT_EQ(state.renameDraft(), std::nullopt);
        settle([&] { return state.posted().revision > revision; });
        EXPECT_EQ(state.posted().text, c.message);
        // Reloads from the database, so the title compared is the stored one and not a value the
        // model merely assumed.
        ASSERT_TRUE(load());
        ASSERT_TRUE(controller->cardWithID(card.id));
        EXPECT_EQ(controller->cardWithID(card.id)->title, c.title);
        controller->close();
    }
}

TEST_F(SwitcherControllerTest, recolouringAndProjectChangesReachTheBoardOrSayTheyFailed) {
    addProject(u"P"_qs, u"Pilot"_qs, u"#112233"_qs);
    addProject(u"Q"_qs, u"Quay"_qs, u"#445566"_qs);
    const Card a = addCard(u"Alpha"_qs);
    const Card b = addCard(u"Beta"_qs);
    setProjectOf(a, u"P"_qs);
    ASSERT_TRUE(load());
    bind(a, space(0));
    bind(b, space(1));
    SwitcherState& state = open();
    // Reads the colour from the board's model, so waiting on it covers both the write and the
    // reload. An unknown project gives an empty string.
    const auto colorOf = [this](const QString& id) {
        for (const Project& project : model->projects())
            if (project.id == id)
                return project.color;
        return QString();
    };

    // Nothing happens and nothing is said for a bad colour, a card without a project, a desktop without a card.
    for (const auto& [desktop, color] : {std::pair{space(0), u"#12345G"_qs}, std::pair{space(0), u"blue"_qs},
                                         std::pair{space(1), u"#2A78D6"_qs}, std::pair{space(2), u"#2A78D6"_qs}})
        controller->recolor(desktop, color);
    // A project that does not exist is ignored, and so is a desktop without a card; Alpha must
    // keep project P.
    controller->assign(space(0), u"NONE"_qs);
    controller->assign(space(2), u"Q"_qs);
    // Gives a wrongly accepted request the time to reach the database before the colours are
    // compared.
    drain();
    ASSERT_TRUE(load());
    EXPECT_EQ(colorOf(u"P"_qs), u"#112233"_qs);
    EXPECT_EQ(controller->cardWithID(a.id)->projectID, u"P"_qs);
    EXPECT_EQ(state.posted(), PostedNote{});

    // The leading # is optional, and the text is neither completed nor changed to capitals:
    // "2a78d6" goes in and comes out.
    controller->recolor(space(0), u"2a78d6"_qs); // stored exactly as received
    settle([&] { return colorOf(u"P"_qs) == u"2a78d6"_qs; });
    controller->assign(space(1), u"Q"_qs);
    settle([&] { return controller->cardWithID(b.id)->projectID == u"Q"_qs; });
    EXPECT_EQ(state.posted(), PostedNote{});

    refuse(u"projects"_qs, u"UPDATE"_qs);
    refuse(u"cards"_qs, u"UPDATE"_qs);
    controller->recolor(space(0), u"#EB6834"_qs);
    settle([&] { return state.posted().text.has_value(); });
    EXPECT_EQ(state.posted().text, u"Could not change the project color."_qs);
    controller->assign(space(0), u"Q"_qs);
    // The note already has a text from the failed recolouring, so waiting for any text would end
    // at once. The first failure is revision 1 and the second is revision 2.
    settle([&] { return state.posted().revision == 2; });
    EXPECT_EQ(state.posted().text, u"Could not add the card to that project."_qs);
    EXPECT_EQ(colorOf(u"P"_qs), u"2a78d6"_qs);
}

TEST_F(SwitcherControllerTest, startingFocusClosesOnSuccessAndReportsAFailureWhereTheUserIs) {
    struct Case {
        const char* name;
        bool prompt;
        // What the prompt returns in seconds; empty stands for a cancelled prompt when there is
        // one.
        std::optional<qint64> answer;
        bool archived;    // the chosen card was archived before the start
        bool closedAfter; // no panel afterwards
        bool reopened;    // a new panel under the status button
        bool message;     // "Could not start Focus." in the state that shows
    };
    const Case cases[] = {
        {"without a prompt", false, std::nullopt, false, true, false, false},
        {"without a prompt, a failed start", false, std::nullopt, true, false, false, true},
        {"with the prompt", true, 600, false, true, false, false},
        {"with the prompt, cancelled", true, std::nullopt, false, true, false, false},
        {"with the prompt, a failed start", true, 600, true, false, true, true},
    };
    test::FakeBudgetPrompt prompt;
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A session started by the previous round would still be running, so it is stopped before
        // the next start.
        if (timer->focusSession())
            test::awaitOrThrow(timer->stop());
        const Card card = addCard(u"Card"_qs + QString::number(round++));
        ASSERT_TRUE(load());
        if (c.archived)
            archive(card);
        model->setBudgetPrompt(c.prompt ? &prompt : nullptr);
        prompt.answer = c.answer;
        const int asks = prompt.asks;

        // The first state goes with its panel when the switcher closes.
        const QPointer<SwitcherState> state(&open());
        RecordingPanel& first = lastPanel();
        const std::size_t made = panels.size();
        controller->startCard(card.id);
        EXPECT_EQ(controller->panel(), &first); // the task has not begun
        // The start is posted, so the timer is not busy yet and waiting for it to become idle
        // would end at once. Draining first lets the start begin, and the second drain lets the
        // controller react to its end.
        drain();
        settle([&] { return !timer->isBusy(); });
        drain();
        // The prompt is asked exactly once, also for the archived card: the failure shows only
        // when the start is tried after the answer.
        EXPECT_EQ(prompt.asks, asks + (c.prompt ? 1 : 0));
        // For the cancelled prompt this is true && (false || false), so nothing runs. The archived
        // card never runs, whatever the answer.
        EXPECT_EQ(timer->isRunning(card.id), !c.archived && (!c.prompt || c.answer));
        if (c.answer && !c.archived) {
            EXPECT_EQ(timer->focusSession()->targetSeconds, c.answer);
        }
        // Cancelling closes the switcher just like a success, without a message and without a new
        // panel.
        if (c.closedAfter) {
            EXPECT_EQ(controller->panel(), nullptr);
            // With the prompt the first panel has already closed when the start fails, so the
            // report needs a new panel, opened under the status button. Without a prompt the first
            // panel is still up and shows the report itself.
            EXPECT_EQ(panels.size(), made);
        } else if (c.reopened) {
            ASSERT_EQ(panels.size(), made + 1);
            EXPECT_EQ(controller->panel(), &lastPanel());
            EXPECT_TRUE(lastPanel().isUnderButton());
            EXPECT_FALSE(first.visible);
        } else {
            EXPECT_EQ(controller->panel(), &first);
            EXPECT_TRUE(first.visible);
        }
        if (c.message) {
            ASSERT_TRUE(controller->state());
            EXPECT_EQ(controller->state()->posted().text, couldNotStart);
        } else if (state) {
            EXPECT_EQ(state->posted().text, std::nullopt);
        }
        controller->close();
    }
    // The prompt is local to this test and the model holds its address, so it is taken out before
    // the prompt is destroyed.
    model->setBudgetPrompt(nullptr);
}

TEST_F(SwitcherControllerTest, startingFocusOnADesktopNeedsItsCardAndStoppingClosesFirst) {
    const Card a = addCard(u"Alpha"_qs);
    ASSERT_TRUE(load());
    bind(a, space(1));
    SwitcherState& state = open();
    controller->startTimer(space(2));
    // The message is there without waiting: a desktop without a card is refused before any task is
    // posted.
    EXPECT_EQ(state.posted().text, couldNotStart);
    EXPECT_EQ(controller->panel(), &lastPanel());

    controller->startTimer(space(1));
    settle([&] { return timer->isRunning(a.id) && controller->panel() == nullptr; });

    // Stop closes the switcher before stopping, also when the stop fails.
    execute(u"CREATE TRIGGER block_session_updates BEFORE UPDATE ON time_sessions "
            "BEGIN SELECT RAISE(ABORT, 'session updates blocked'); END"_qs);
    open();
    controller->stopTimer();
    // Checked before any event runs, so the closing cannot depend on how the stop ends. The
    // blocked update then leaves Alpha's session running.
    EXPECT_EQ(controller->panel(), nullptr);
    drain();
    settle([&] { return !timer->isBusy(); });
    EXPECT_TRUE(timer->isRunning(a.id));

    execute(u"DROP TRIGGER block_session_updates"_qs);
    open();
    controller->stopTimer();
    // Destroys the controller while the stop is still pending, so the task must not need it to
    // finish.
    controller.reset(); // the stop goes on without the switcher
    settle([&] { return !timer->focusSession(); });
}

TEST_F(SwitcherControllerTest, folderUnbindingAndTheFooterActionsChangeTheirModels) {
    const Card a = addCard(u"Alpha"_qs);
    ASSERT_TRUE(load());
    bind(a, space(0));
    SwitcherState& state = open();

    // Neither call has a card to work on at space(1), so no folder is shown and Alpha's binding is
    // untouched.
    controller->openFolder(space(1));
    controller->unbindCard(space(1));
    drain();
    EXPECT_TRUE(workspace.reveals.isEmpty());
    controller->openFolder(space(0));
    settle([&] { return workspace.reveals.size() == 1; });
    EXPECT_EQ(workspace.reveals[0], QList<QUrl>{QUrl::fromLocalFile(folderPath(u"Alpha"_qs))});

    EXPECT_TRUE(state.showsOnDesktopNote());
    controller->acknowledgeOnDesktopNote();
    EXPECT_FALSE(state.showsOnDesktopNote());
    // The acknowledgement is stored in the defaults under this key, so later openings know of it.
    EXPECT_EQ(defaults.boolValue(WorkspaceSwitcherController::noteAcknowledgedKey), true);

    controller->unbindCard(space(0));
    EXPECT_TRUE(desktops->boundSpaceByCard().isEmpty());
    // Unbinding leaves the switcher open, as does hiding names further down; only showing the
    // board closes it.
    EXPECT_EQ(controller->panel(), &lastPanel());

    controller->setPaused(true);
    settle([&] { return coordinator->isPaused(); });
    EXPECT_TRUE(timing->storedPaused());
    // Refreshes the footer by hand, so the check does not depend on when the status loop next
    // runs.
    controller->rebuildStatus();
    EXPECT_TRUE(state.footer().timing.isPaused);

    controller->setShowsNames(false);
    EXPECT_FALSE(focus->showsCardNames());
    EXPECT_EQ(defaults.boolValue(u"showsCardNameInFocusPanel"_qs), false);
    EXPECT_EQ(controller->panel(), &lastPanel());

    controller->showTolvan();
    EXPECT_EQ(boardShown, QList<bool>{true}); // closed before the board came forward
    controller->quit();
    EXPECT_EQ(quits, 1);
}

TEST_F(SwitcherControllerTest, aRowsPassEndsARenameAndASearchThatLostTheirGround) {
    const Card a = addCard(u"Alpha"_qs);
    const Card b = addCard(u"Beta"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    bind(a, space(0));
    SwitcherState& state = open();
    ASSERT_EQ(state.cards().size(), 1);
    // Of the two cards only Beta, in progress and on no desktop, is offered in the list.
    EXPECT_EQ(state.cards()[0].cardID, b.id);

    controller->beginRename(space(0));
    // Unbinds behind the controller while its draft is open. The explicit rebuild finds that the
    // desktop no longer holds the renamed card and ends the rename, without waiting for the loop.
    bindings->unbind(a.id);
    desktops->reloadBindings();
    controller->rebuildRows();
    EXPECT_EQ(state.renameDraft(), std::nullopt);
    EXPECT_EQ(state.posted().text, u"Rename cancelled: this desktop's card changed."_qs);
    EXPECT_FALSE(state.rows()[0].isBound);

    bind(a, space(0));
    controller->beginRename(space(0));
    // Gives the next pass two things to end at once, as both the rename and the search rest on the
    // names being shown.
    state.setQuery(u"al"_qs);
    controller->setShowsNames(false);
    controller->rebuildRows();
    EXPECT_EQ(state.query(), QString());
    // Both reports are posted, the rename's last.
    EXPECT_EQ(state.posted().text, u"Rename cancelled: card names were hidden."_qs);
    // With names hidden the row falls back to the desktop's number, although Alpha is bound to it
    // again.
    EXPECT_EQ(state.rows()[0].label, u"Desktop 1"_qs);

    // Hiding names with an empty search says nothing; the first pass of a panel never clears a search.
    const std::int64_t revision = state.posted().revision;
    // Names are still hidden but did not change since the last pass, so nothing is posted a second
    // time.
    controller->rebuildRows();
    EXPECT_EQ(state.posted().revision, revision);
}

TEST_F(SwitcherControllerTest, thePanelOpensUnderTheButtonInsideTheScreenOrCentred) {
    struct Case {
        const char* name;
        QRect button;
        // The area the panel must stay inside; empty when the button lies on no screen, and then
        // nothing is clamped.
        std::optional<QRect> area;
        QPoint origin;
    };
    const QRect screen(0, 0, 1280, 800);
    // The panel is 440 by 540 and keeps 4 points of distance. Below a button ending at y 22 it
    // starts at 26. Near the right edge x becomes 1280 - 440 - 4 = 836. Below the tray icon it
    // would start at 804 and end past 776, so it moves up to 776 - 540 - 4 = 232. In an area 400
    // wide x becomes 400 - 440 - 4 = -44, since the right limit is applied after the left one.
    const Case cases[] = {
        {"under the button, at its left edge", QRect(300, 0, 120, 22), screen, {300, 26}},
        {"a strip 2 points from the left edge", QRect(2, 0, 120, 22), screen, {4, 26}},
        {"a strip near the right edge", QRect(1200, 0, 60, 22), screen, {836, 26}},
        {"a tray icon below an area 776 high", QRect(600, 780, 24, 20), QRect(0, 0, 1280, 776), {600, 232}},
        {"a button on no screen", QRect(600, 780, 24, 20), std::nullopt, {600, 804}},
        {"an area narrower than the panel: the right edge wins", QRect(0, 0, 20, 20), QRect(0, 0, 400, 800), {-44, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorkspaceSwitcherController::placement({440, 540}, {c.button, c.area}), c.origin);
    }

    // The status button's click places it; the hot key (no button) and a tray without geometry centre it.
    buttonPlace = StatusButtonPlace{QRect(600, 780, 24, 20), QRect(0, 0, 1280, 776)};
    controller->show(&statusButton);
    EXPECT_EQ(lastPanel().placed, QPoint(600, 232));
    controller->show(nullptr);
    EXPECT_FALSE(lastPanel().isUnderButton());
    buttonPlace.reset();
    controller->show(&statusButton);
    EXPECT_FALSE(lastPanel().isUnderButton());
    // Three openings made three panels, and each one had to hide the panel before it.
    EXPECT_EQ(std::count_if(panels.begin(), panels.end(), [](const auto& panel) { return panel->visible; }), 1);
}

TEST_F(SwitcherControllerTest, digitKeysChooseTheirDesktopOnlyWithAnEmptySearchAndNoModifier) {
    // One desktop more than there are digits, to reach the row that no digit can choose.
    SpaceDisplay main = display(11);
    provider.setDisplays({main});
    desktops->refresh();
    SwitcherState& state = open();
    ASSERT_EQ(state.rows().size(), 11);
    ASSERT_TRUE(keyMonitor);
    const auto press = [&](const QString& text, bool command = false) {
        // Calls whichever monitor is installed at that time, so the helper also works for panels
        // opened later. The result true means that the key was used up.
        return keyMonitor(SwitcherKeyPress{command, text});
    };

    // With a modifier, a non-digit, more than one character or a search, the key goes on to the view.
    EXPECT_FALSE(press(u"3"_qs, true)); // Ctrl+3, Alt+3 and Meta+3 alike
    EXPECT_FALSE(press(u"a"_qs));
    EXPECT_FALSE(press(u"33"_qs));
    EXPECT_FALSE(press(QString()));
    state.setQuery(u"Desk"_qs);
    EXPECT_FALSE(press(u"3"_qs));
    state.setQuery(QString());
    controller->beginRename(space(0)); // no card: no draft, so digits still choose
    EXPECT_FALSE(state.isRenaming());
    EXPECT_TRUE(provider.switchRequests().isEmpty());

    // The digit 3 means the third row, which is space(2) when counted from zero.
    EXPECT_TRUE(press(u"3"_qs));
    EXPECT_TRUE(controller->isSwitching());
    settle([&] { return controller->panel() == nullptr; });
    EXPECT_EQ(provider.switchRequests(), QStringList{space(2)});

    open();
    // The digit 0 stands for the tenth row, hence space(9).
    EXPECT_TRUE(press(u"0"_qs));
    settle([&] { return controller->panel() == nullptr; });
    EXPECT_EQ(provider.switchRequests().last(), space(9));

    // The eleventh desktop has no digit; without a visible panel nothing is chosen either.
    EXPECT_EQ(open().rowForDigit(11), std::nullopt);
    // Hides the panel without telling the controller, so the monitor is still installed and has to
    // look at the visibility itself. The request count stays at the two made above.
    lastPanel().visible = false;
    EXPECT_FALSE(keyMonitor(SwitcherKeyPress{false, u"1"_qs}));
    EXPECT_EQ(provider.switchRequests().size(), 2);
}

TEST_F(SwitcherControllerTest, clicksElsewhereAndLosingKeyStatusCloseThePanelButNotOnTheStatusButton) {
    // Lies inside the button's area, which covers x from 1100 and y from 0 with a size of 120 by
    // 22; the other point lies outside it.
    const QPoint onButton(1150, 10);
    const QPoint elsewhere(200, 400);
    struct Case {
        const char* name;
        std::function<void()> act;
        bool closes;
    };
    const Case cases[] = {
        {"a click in another application", [&] { outsideClick(elsewhere); }, true},
        {"a click elsewhere on the status button", [&] { outsideClick(onButton); }, false},
        {"a click in the board window",
         [&] {
             clickMonitor({false, elsewhere});
         },
         true},
        {"a click inside the panel",
         [&] {
             // The flag alone decides: the same point that closes the panel when the click falls
             // in another window is ignored when it falls inside the panel.
             clickMonitor({true, elsewhere});
         },
         false},
        {"a click on the status strip",
         [&] {
             clickMonitor({false, onButton});
         },
         false},
        {"key status moving elsewhere", [&] { lastPanel().resignKey(); }, true},
        {"key status lost to a press on the status button",
         [&] {
             // The pointer has to be both pressed and over the button for the panel to stay. The
             // next case has the same position with nothing pressed, and closes.
             pointer = {true, onButton};
             lastPanel().resignKey();
         },
         false},
        {"key status lost with the pointer up over the button",
         [&] {
             pointer = {false, onButton};
             lastPanel().resignKey();
         },
         true},
        {"key status lost during a switch",
         [&] {
             // Choosing hides the panel, which also costs it the key status. The controller must
             // not take that for the user leaving, or a failed switch could not bring the panel
             // back.
             provider.setSwitchesArrive(false);
             controller->choose(space(2));
             lastPanel().resignKey();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears a press left by an earlier case, which would otherwise keep the panel open.
        pointer = {};
        open();
        ASSERT_TRUE(outsideClick && clickMonitor && lastPanel().resignKey);
        c.act();
        EXPECT_EQ(controller->panel() == nullptr, c.closes);
        controller->close();
        // Closing takes back the observer and both monitors.
        EXPECT_FALSE(outsideClick || keyMonitor || clickMonitor || lastPanel().resignKey);
        // Lets the pending switch of the last case end before the test goes on.
        drain();
    }

    // Without a status button nothing counts as on i
    controller->setStatusButton(nullptr);
    open();
    // The point that kept the panel open above now closes it.
    outsideClick(onButton);
    EXPECT_EQ(controller->panel(), nullptr);
}

TEST_F(SwitcherControllerTest, theLoopsRebuildOnceForABurstOfWhatTheyReadAndDropStaleRebuilds) {
    const Card a = addCard(u"Alpha"_qs);
    const Card b = addCard(u"Beta"_qs);
    ASSERT_TRUE(load());
    SwitcherState& state = open();
    ASSERT_FALSE(state.rows()[1].isBound);
    // Counts are compared relative to here, as opening has already built both parts once.
    const std::int64_t rows = controller->rowBuilds();
    const std::int64_t status = controller->statusBuilds();

    // A burst of changes makes one rebuild of each loop, on a later turn.
    bind(a, space(1));
    bind(b, space(2));
    // The models have changed but the rows have not: a change only schedules the rebuild.
    EXPECT_FALSE(state.rows()[1].isBound);
    drain();
    EXPECT_EQ(controller->rowBuilds(), rows + 1);
    EXPECT_EQ(controller->statusBuilds(), status + 1);
    EXPECT_TRUE(state.rows()[1].isBound);
    EXPECT_TRUE(state.rows()[2].isBound);

    // A pass of its own (the note's acknowledgement) makes the handlers of the pass before stale.
    provider.userSwitchesTo(space(3));
    desktops->refresh();
    // The refresh has already scheduled a rebuild, and this direct pass does its work first. The
    // scheduled one must then find itself outdated, so the count ends at rows + 2 and not rows +
    // 3.
    controller->rebuildRows();
    drain();
    EXPECT_EQ(controller->rowBuilds(), rows + 2);
    EXPECT_EQ(controller->statusBuilds(), status + 1); // the current desktop is not read by the status loop

    // What neither loop reads rebuilds nothing.
    model->setSelectedCardID(b.id);
    drain();
    EXPECT_EQ(controller->rowBuilds(), rows + 2);

    // A change after the panel closed, or one left from a closed panel, never rebuilds the next panel.
    bindings->unbind(a.id);
    // The store changes while the panel is open but the model reports it only after closing, so
    // the notification arrives when there is nothing to rebuild.
    controller->close();
    desktops->reloadBindings();
    drain();
    EXPECT_EQ(controller->rowBuilds(), rows + 2);
    open();
    const std::int64_t reopened = controller->rowBuilds();
    // Gives anything still queued for the closed panel a chance to run; the count must not move.
    drain();
    EXPECT_EQ(controller->rowBuilds(), reopened);
}

TEST_F(SwitcherControllerTest, hidingNamesOrUnbindingTheRenamedCardReachesTheOpenPanelByItself) {
    const Card a = addCard(u"Alpha"_qs);
    ASSERT_TRUE(load());
    bind(a, space(0));
    SwitcherState& state = open();

    controller->beginRename(space(0));
    ASSERT_TRUE(state.isRenaming());
    bindings->unbind(a.id);
    desktops->reloadBindings(); // as the board's unbinding does
    // No rebuild is called for here, unlike in the test of the rows pass: the loop has to notice
    // the change itself.
    drain();
    EXPECT_FALSE(state.isRenaming());
    EXPECT_EQ(state.posted().text, u"Rename cancelled: this desktop's card changed."_qs);

    // Hiding names with an empty search posts nothing; with a search it empties it and says so.
    const std::int64_t revision = state.posted().revision;
    controller->setShowsNames(false);
    drain();
    EXPECT_EQ(state.posted().revision, revision);
    EXPECT_EQ(state.rows()[0].label, u"Desktop 1"_qs);
    controller->setShowsNames(true);
    drain();
    // Set only after names are shown again and that change has been worked off, so the search
    // starts with visible names.
    state.setQuery(u"al"_qs);
    controller->setShowsNames(false);
    drain();
    EXPECT_EQ(state.query(), QString());
    EXPECT_EQ(state.posted().text, u"Search cleared: card names were hidden."_qs);

    // The first pass of a new panel never clears a search, whatever the last panel saw.
    controller->setShowsNames(true);
    open();
    EXPECT_EQ(controller->state()->posted(), PostedNote{});
}

TEST_F(SwitcherControllerTest, whileFocusRunsTheBlockAdvancesEachSecondWithoutRebuildingRows) {
    const Card a = addCard(u"Alpha"_qs);
    ASSERT_TRUE(load());
    SwitcherState& state = open();
    // Without a session the block equals a default one, with no elapsed time.
    EXPECT_EQ(state.timer(), TimerBlock{});
    startSession(a);
    drain();
    ASSERT_TRUE(state.timer().elapsed);
    const QString first = *state.timer().elapsed;
    const std::int64_t rows = controller->rowBuilds();
    const std::int64_t status = controller->statusBuilds();

    // The clock is moved by hand, so one second is one tick however long the test really takes.
    clock.advance(std::chrono::seconds(1));
    drain();
    EXPECT_NE(state.timer().elapsed, first);
    clock.advance(std::chrono::seconds(1));
    drain();
    // Two ticks make two status builds and no row build; otherwise the desktop list would be
    // rebuilt every second of a session.
    EXPECT_EQ(controller->statusBuilds(), status + 2);
    EXPECT_EQ(controller->rowBuilds(), rows);

    test::awaitOrThrow(timer->stop());
    drain();
    EXPECT_EQ(state.timer(), TimerBlock{});
}

TEST_F(SwitcherControllerTest, theOnDesktopNoteShowsWhileACardIsBoundUntilItIsDismissedForGood) {
    const Card a = addCard(u"Alpha"_qs);
    ASSERT_TRUE(load());
    SwitcherState& state = open();
    EXPECT_FALSE(state.showsOnDesktopNote());
    // The note appears in the panel that is already open, through the status loop.
    bind(a, space(2));
    drain();
    EXPECT_TRUE(state.showsOnDesktopNote());
    lastPanel().actions.acknowledgeOnDesktopNote(); // "OK"
    EXPECT_FALSE(state.showsOnDesktopNote());
    // A new state has no memory of the click, so the note stays away because the acknowledgement
    // is stored.
    EXPECT_FALSE(open().showsOnDesktopNote());

    // Without a coordinator or timing settings there is no note at all.
    defaults.remove(WorkspaceSwitcherController::noteAcknowledgedKey);
    EXPECT_TRUE(open().showsOnDesktopNote());
    controller.reset();
    // Only the panel factory is filled in: the rest of the platform stays empty, and opening
    // without a button has to work all the same.
    WorkspaceSwitcherController::Platform platform;
    platform.makePanel = [this](std::shared_ptr<SwitcherState> made, const SwitcherActions& actions) {
        auto panel = std::make_shared<RecordingPanel>(std::move(made), actions);
        panels.push_back(panel);
        return panel;
    };
    WorkspaceSwitcherController bare(*desktops, *model, nullptr, nullptr, {}, nullptr, platform);
    bare.show(nullptr);
    EXPECT_FALSE(bare.state()->showsOnDesktopNote());
    EXPECT_EQ(bare.state()->footer().timing.kind, SwitcherFooter::Timing::Kind::absent);
}

} // namespace
} // namespace tolvan
