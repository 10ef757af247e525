/*
 * Tests the Desktop section twice over: first its rules with plain values, then the pane itself
 * inside a real card detail view. For the pane, the fixture builds bindings, then the desktops
 * model, then the board model on top, with fakes at the edges for desktops, pasteboard and
 * workspace. A test stores its card, sessions and binding, calls show, and reads back labels,
 * buttons and menu entries. Clicks and desktop switches then run through the models, and the same
 * pane has to follow them without being built again.
 */
#include "support/BoardModelFixture.h"

#include "card_detail_views/DesktopSectionAction.h"
#include "card_detail_views/SessionList.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "card_detail_views/ui/DesktopSection.h"
#include "card_detail_views/ui/PaneButton.h"
#include "desktops/Pause.h"
#include "desktops/WorkspaceBindings.h"
#include "desktops/WorkspaceModel.h"
#include "look/ui/Swatch.h"
#include "look/ui/ThemedLabel.h"
#include "support/FakeSpaceProvider.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace tolvan::test {
namespace {

using namespace std::chrono_literals;
using Action = DesktopSectionAction;
using Arrival = StartFocus::Arrival;

// ---- The pane's rules.

TEST(DesktopSectionRulesTest, choicesFollowTheStateAndOnlyAFocusingStartGivesStartFocus) {
    // Both values focus without leaving the current desktop and differ in their flag alone, which
    // the inequality check after the loop relies on.
    const StartFocus here = StartFocus::focus(Arrival::stayHere(false));
    const StartFocus gone = StartFocus::focus(Arrival::stayHere(true));
    struct Case {
        WorkspaceState state;
        std::optional<StartFocus> start;
        QList<Action> expected;
    };
    // List equality covers the order too: Start Focus comes first where it is offered and Unassign
    // last. The rows with nullopt and StartFocus::start() show that a start that does not focus
    // adds no action.
    const QList<Case> cases{
        {WorkspaceState::unavailable, StartFocus::start(), {}},
        {WorkspaceState::unbound, here, {Action::startFocus(here), Action::bindHere()}},
        {WorkspaceState::unbound, std::nullopt, {Action::bindHere()}},
        {WorkspaceState::unbound, StartFocus::start(), {Action::bindHere()}},
        {WorkspaceState::onThisDesktop, StartFocus::focus(Arrival::alreadyThere()), {Action::unbind()}},
        {WorkspaceState::onAnotherDesktop,
         StartFocus::focus(Arrival::goToBoundDesktop()),
         {Action::goTo(), Action::unbind()}},
        {WorkspaceState::desktopMissing, gone, {Action::startFocus(gone), Action::bindHereInstead(), Action::unbind()}},
        {WorkspaceState::desktopMissing, std::nullopt, {Action::bindHereInstead(), Action::unbind()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Action::choices(c.state, c.start), c.expected) << static_cast<int>(c.state);
    // The start value is part of the action.
    EXPECT_NE(Action::startFocus(here), Action::startFocus(gone));

    QStringList titles;
    for (const Action& a :
         {Action::startFocus(gone), Action::goTo(), Action::bindHere(), Action::bindHereInstead(), Action::unbind()})
        titles << a.title();
    // These titles are also what the pane tests below click and compare, so a new wording has to
    // be changed in both places.
    EXPECT_EQ(titles, (QStringList{u"Start Focus"_qs, u"Go to It"_qs, u"Assign to This Desktop"_qs,
                                   u"Assign to This Desktop Instead"_qs, u"Unassign"_qs}));
}

TEST(DesktopSectionRulesTest, theSummaryAndTheDesktopNameCountEveryDesktopFromOne) {
    // Names come from the position in this list plus one: C at index 2 is Desktop 3. The second B
    // must not turn the answer for B into Desktop 4.
    const QStringList all{u"A"_qs, u"B"_qs, u"C"_qs, u"B"_qs};
    EXPECT_EQ(DesktopSectionTexts::desktopName(u"C"_qs, all), u"Desktop 3"_qs);
    EXPECT_EQ(DesktopSectionTexts::desktopName(u"B"_qs, all), u"Desktop 2"_qs);
    // An identifier that is not in the list gives no name, the same result as having no
    // identifier.
    EXPECT_EQ(DesktopSectionTexts::desktopName(u"Z"_qs, all), std::nullopt);
    EXPECT_EQ(DesktopSectionTexts::desktopName(std::nullopt, all), std::nullopt);

    using DesktopSectionTexts::summary;
    EXPECT_EQ(summary(WorkspaceState::unavailable, u"Desktop 1"_qs), u"Unavailable"_qs);
    EXPECT_EQ(summary(WorkspaceState::unbound, std::nullopt), u"None"_qs);
    EXPECT_EQ(summary(WorkspaceState::onThisDesktop, u"Desktop 3"_qs), u"Desktop 3"_qs);
    // Here the card is bound but its desktop has no name to show, so the summary states just the
    // fact of the binding.
    EXPECT_EQ(summary(WorkspaceState::onAnotherDesktop, std::nullopt), u"Assigned"_qs);
    EXPECT_EQ(summary(WorkspaceState::desktopMissing, std::nullopt), u"Unavailable"_qs);
}

TEST(DesktopSectionRulesTest, theNoteNeedsACoordinatorALiveDesktopAndACardThatCollectsTime) {
    Card open;
    open.id = u"C"_qs;
    // The copy differs from the open card in its status alone, so the last check below can fail
    // for no other reason.
    Card complete = open;
    complete.status = CardStatus::complete;
    const QString recording = u"Tolvan records time on this card while you work on its desktop."_qs;
    using DesktopSectionTexts::onDesktopNote;
    EXPECT_EQ(onDesktopNote(WorkspaceState::onThisDesktop, open, false), recording);
    EXPECT_EQ(onDesktopNote(WorkspaceState::onAnotherDesktop, open, true), u"On-desktop time is paused."_qs);
    // Each of the last three checks takes away one condition of the recording note: the
    // coordinator, the live desktop, then a card that still collects time.
    EXPECT_EQ(onDesktopNote(WorkspaceState::onThisDesktop, open, std::nullopt), std::nullopt);
    EXPECT_EQ(onDesktopNote(WorkspaceState::desktopMissing, open, false), std::nullopt);
    EXPECT_EQ(onDesktopNote(WorkspaceState::onThisDesktop, complete, false), std::nullopt);
}

TEST(DesktopSectionRulesTest, theMissingTextNamesTheRecordedTimeOnlyWhenThereIsSome) {
    const QString first = u"It may have been closed, or be on a display that is not connected."_qs;
    EXPECT_EQ(DesktopSectionTexts::missingText(false, 0), first);
    // The time is added as a second sentence after an unchanged first one: 5400 s is 90 minutes,
    // written 1h 30m.
    EXPECT_EQ(DesktopSectionTexts::missingText(true, 5400),
              first + u" Its 1h 30m is still recorded against this card."_qs);
    // Only running or sub-second sessions: no "Its —".
    EXPECT_EQ(DesktopSectionTexts::missingText(true, 0), first);
    // The amount can be a fraction of a second, and 0.4 s has to count as none, or the sentence
    // would name a time with nothing in it.
    EXPECT_EQ(DesktopSectionTexts::missingText(true, 0.4), first);
}

TEST(DesktopSectionRulesTest, theSessionSummarySplitsFocusAndOnDesktopTime) {
    const QDateTime at = QDateTime::fromString(u"2026-06-10T09:00:00Z"_qs, Qt::ISODate);
    // Manual sessions stand for focus time and automatic ones for on-desktop time. Both start at
    // the same instant, which does no harm because the summary adds up lengths.
    const auto sessions = [&](qint64 focus, qint64 onDesktop) {
        QList<TimeSession> list;
        if (focus)
            list << TimeSession(u"f"_qs, u"C"_qs, at, at.addSecs(focus), TimeSession::Source::manual);
        if (onDesktop)
            list << TimeSession(u"d"_qs, u"C"_qs, at, at.addSecs(onDesktop), TimeSession::Source::automatic);
        return list;
    };
    const auto sessionSummary = [](const QList<TimeSession>& list) { return SessionList::summary(list); };
    EXPECT_EQ(sessionSummary({}), u"No time recorded on this card yet."_qs);
    EXPECT_EQ(sessionSummary(sessions(90, 45)), u"2m recorded on this card · Focus 1m · On desktop 1m"_qs);
    // Focus of 30 s is less than a minute but not nothing, so it reads <1m. The total of 70 s
    // gives 1m, and all of that goes to on-desktop time.
    EXPECT_EQ(sessionSummary(sessions(30, 40)), u"1m recorded on this card · Focus <1m · On desktop 1m"_qs);
    EXPECT_EQ(sessionSummary(sessions(20, 25)), u"45s recorded on this card · Focus 20s · On desktop 25s"_qs);
    // A dash marks focus time that is truly absent, unlike the <1m above. 3900 s is 3600 s plus
    // 300 s, so 1h 5m.
    EXPECT_EQ(sessionSummary(sessions(0, 3900)), u"1h 5m recorded on this card · Focus — · On desktop 1h 5m"_qs);
    EXPECT_EQ(sessionSummary(sessions(1500, 0)), u"25m recorded on this card"_qs);
    // A running session and an automatic one with a target (focus time).
    QList<TimeSession> mixed{
        TimeSession(u"r"_qs, u"C"_qs, at, std::nullopt, TimeSession::Source::manual),
        TimeSession(u"t"_qs, u"C"_qs, at, at.addSecs(600), TimeSession::Source::automatic, 1.0, std::nullopt, 600)};
    // An automatic session is not on-desktop time by its source alone: with a target it counts as
    // focus, and the 600 s appear as a plain total.
    EXPECT_EQ(sessionSummary(mixed), u"10m recorded on this card"_qs);
    EXPECT_EQ(sessionSummary({mixed.first()}), u"— recorded on this card"_qs);
}

// ---- The pane, over the real desktops model.

class DesktopSectionTest : public BoardModelFixture {
protected:
    // The order matters: the base fixture is set up before its defaults are used for the bindings,
    // and makeBoard dereferences the bindings, so they must exist by then.
    void SetUp() override {
        BoardModelFixture::SetUp();
        bindings.emplace(defaults);
        makeBoard();
    }
    // The board over a desktops model made now.
    void makeBoard() {
        // The board model was built on the old desktops model, so it has to go before that one is
        // replaced. This also lets a test change the provider and call makeBoard again.
        model.reset();
        desktops = std::make_unique<WorkspaceModel>(provider, *bindings, clockPause(clock), clock);
        TolvanServices services{AppGroupContainer{}, database, notifier, MigrationOutcome{}};
        // Makes no folder and ignores its arguments; it finishes with an empty result.
        BoardModel::NewCardCreator creator = [](QString, QByteArray,
                                                QSet<QString>) -> QCoro::Task<NewCardFolder::Created> {
            co_return NewCardFolder::Created{};
        };
        model = std::make_unique<BoardModel>(std::move(services), *timer, *viewSettings, *desktops, *newCardLocation,
                                             std::move(creator), mirror);
        model->setPasteboard(&pasteboard);
        model->setWorkspace(&workspace);
    }
    // Takes things down from the top: pane, window, board model, desktops model, then the base
    // fixture.
    void TearDown() override {
        // The pane is a child of the window but is also held by its own pointer. Deleted first, it
        // leaves the window's list of children; the other way round, the window would delete it
        // and the pointer would do so again.
        pane.reset();
        window.reset();
        // The palette belongs to the whole application, so a look set by one test would otherwise
        // reach the next.
        QApplication::setPalette(QPalette());
        // A coordinator is a local variable of the test body and is already gone here, so the
        // model must not keep its address. The check for null covers a SetUp that stopped before
        // the model was made.
        if (model)
            model->setWorkCoordinator(nullptr);
        model.reset();
        desktops.reset();
        BoardModelFixture::TearDown();
    }

    // The card detail pane for the card with its Desktop pane open.
    DesktopSection& show(const Card& card) {
        // Loading comes before the selection, so the card must already be stored when a test calls
        // show.
        EXPECT_TRUE(load());
        model->setSelectedCardID(card.id);
        // Replacing the window deletes the old one together with its child pane. A test that calls
        // show a second time must therefore reset pane first, or the pane would be deleted twice.
        window = std::make_unique<QWidget>();
        window->resize(380, 760);
        // Each call gets a settings file in a new temporary directory, so no saved section state
        // carries over. The value false is what opens the section, and without an open section
        // there is no box to read.
        Defaults suite(makeTempDirectory() + u"/d.json"_qs);
        suite.set(DetailPaneSettings::defaultsKey(DetailPaneSettings::Section::desktop), false);
        pane.reset(new CardDetailView(*model, CardDetailServices{workspace, pasteboard, clock, nullptr, nullptr, suite},
                                      window.get()));
        pane->resize(window->size());
        window->show();
        // The card and its detail load separately, and the labels are complete once both are done.
        EXPECT_TRUE(waitUntil([&] { return !pane->isLoading() && !pane->detail().isLoading(); }));
        QApplication::processEvents();
        EXPECT_NE(pane->desktopSection(), nullptr);
        EXPECT_NE(pane->desktopSection()->box(), nullptr);
        return *pane->desktopSection();
    }
    // Gives the titles in the order of the row's child widgets, so tests can check order as well
    // as content. If the row does not exist the list is empty, which is a valid answer for a state
    // without actions.
    QStringList buttons() const {
        QStringList titles;
        if (QWidget* row = pane->desktopSection()->box()->findChild<QWidget*>(u"desktopActions"_qs))
            for (PaneButton* b : row->findChildren<PaneButton*>())
                titles << b->text();
        return titles;
    }
    QStringList menu() {
        // The menu is made without a parent, so nothing else would delete it.
        std::unique_ptr<QMenu> m(pane->desktopSection()->makeContextMenu(nullptr));
        QStringList titles;
        for (QAction* a : m->actions())
            titles << a->text();
        return titles;
    }
    // Collects labels whether or not they are visible. A check that a text is missing therefore
    // means that no label holds it, not just that it is hidden.
    QStringList texts() const {
        QStringList all;
        for (QLabel* l : pane->desktopSection()->box()->findChildren<QLabel*>())
            all << l->text();
        return all;
    }
    // Looks the button up by object name, which has to equal its title. The assertions leave this
    // helper, not the calling test, and they need it to return void.
    void click(const QString& title) {
        auto* button = pane->desktopSection()->box()->findChild<PaneButton*>(title);
        ASSERT_NE(button, nullptr) << title.toStdString();
        ASSERT_TRUE(button->isVisible()) << title.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Writes to the store directly and then reloads, because the desktops model would otherwise go
    // on with the bindings it had. Going past the model lets a test bind a card to a desktop that
    // the provider does not have.
    void bindInStore(const Card& card, const QString& space) {
        bindings->bind(card.id, space, clock.now());
        desktops->reloadBindings();
    }
    // Adds a session that starts from seconds after a point two hours before the clock's time.
    // With from 2000 and length 300 it starts 5200 s ago and ends 4900 s ago. The offset is also
    // part of the row's id, so two sessions of one card need different offsets. No length writes
    // NULL as the end, which makes it a running session.
    void addSession(const Card& card, qint64 from, std::optional<qint64> length, bool automatic) {
        const qint64 start = clock.now().toSecsSinceEpoch() - 7200 + from;
        execute(u"INSERT INTO time_sessions (id, card_id, started_at, ended_at, source) VALUES ('%2-%1', '%2', %3, %4, "
                u"'%5')"_qs.arg(QString::number(from), card.id, QString::number(start),
                                length ? QString::number(start + *length) : u"NULL"_qs,
                                automatic ? u"auto"_qs : u"manual"_qs));
    }
    // Saves the pane in both looks for a person to view. The test checks that the files can be
    // written, not what they show. The plain palette is put back so that the rest of the test is
    // not left in the dark look.
    void screenshot(const QString& name) {
        for (const Appearance look : {Appearance::light, Appearance::dark}) {
            QApplication::setPalette(boardPalette(look));
            QApplication::processEvents();
            const QString path = screenshotDirectory() + u"/card-detail-desktop-"_qs + name +
                                 (look == Appearance::dark ? u"-dark.png"_qs : u"-light.png"_qs);
            EXPECT_TRUE(pane->desktopSection()->grab().save(path)) << path.toStdString();
        }
        QApplication::setPalette(QPalette());
    }

    // Desktops are counted from 0 here and from 1 in the pane: spaceUUID(0) is shown as Desktop 1
    // and spaceUUID(2) as Desktop 3.
    FakeSpaceProvider provider{4};
    // Optional because it needs the defaults, which are ready only during SetUp.
    std::optional<WorkspaceBindings> bindings;
    // The board model uses this one but is a member of the base class, so it would outlive it if
    // destruction were left to member order. TearDown resets both by hand for that reason.
    std::unique_ptr<WorkspaceModel> desktops;
    RecordingPasteboard pasteboard;
    RecordingWorkspace workspace;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<CardDetailView> pane;
};

TEST_F(DesktopSectionTest, anUnboundCardOffersFocusThenAssignmentAndOnlyAssignmentWhileItsFocusRuns) {
    const Card card = addCard(u"Acme"_qs);
    DesktopSection& section = show(card);
    EXPECT_EQ(section.disclosure()->header()->summary(), u"None"_qs);
    EXPECT_EQ(section.state(), WorkspaceState::unbound);
    EXPECT_EQ(buttons(), (QStringList{u"Start Focus"_qs, u"Assign to This Desktop"_qs}));
    // The context menu must offer the same actions in the same order as the buttons.
    EXPECT_EQ(menu(), buttons());
    EXPECT_TRUE(texts().contains(
        u"Not on a desktop. Make a desktop in your desktop's settings, go to it, then assign this card to it."_qs));
    screenshot(u"unbound"_qs);

    // With a focus session of this card running, a second start would not focus, so Start Focus
    // has to vanish from the pane that is already open.
    awaitOrThrow(timer->start(card, 1500));
    QApplication::processEvents();
    EXPECT_EQ(buttons(), (QStringList{u"Assign to This Desktop"_qs}));

    // Assigning binds the card to the desktop shown, and the pane follows.
    click(u"Assign to This Desktop"_qs);
    // No test step has switched desktops, so the one shown is still the first.
    EXPECT_EQ(desktops->boundSpaceByCard().value(card.id), FakeSpaceProvider::spaceUUID(0));
    EXPECT_EQ(section.disclosure()->header()->summary(), u"Desktop 1"_qs);
    EXPECT_EQ(buttons(), (QStringList{u"Unassign"_qs}));
}

TEST_F(DesktopSectionTest, aCardOnTheThirdDesktopNamesItAndOffersGoToItFromAnother) {
    // The project has to exist before the card that refers to it is stored.
    execute(u"INSERT INTO projects (id, name, color) VALUES ('P', 'Pilot', '#3478F6');"_qs);
    Card card = makeCard(u"Acme"_qs);
    card.projectID = u"P"_qs;
    storeCard(card);
    // 1500 s by hand and 300 s automatic make 1800 s, which the pane has to show as 30m, split
    // into 25m and 5m.
    addSession(card, 0, 1500, false);
    addSession(card, 2000, 300, true);
    bindInStore(card, FakeSpaceProvider::spaceUUID(2));
    provider.userSwitchesTo(FakeSpaceProvider::spaceUUID(2));
    // The recording note needs a coordinator, so one is set before the pane is built.
    FakeWorkCoordinator coordinator(*timer, *desktops);
    model->setWorkCoordinator(&coordinator);
    DesktopSection& section = show(card);

    EXPECT_EQ(section.state(), WorkspaceState::onThisDesktop);
    EXPECT_EQ(section.disclosure()->header()->summary(), u"Desktop 3"_qs);
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains(u"Desktop 3"_qs));
    EXPECT_TRUE(shown.contains(u"Pilot"_qs));
    EXPECT_TRUE(shown.contains(u"· you are on it"_qs));
    EXPECT_TRUE(shown.contains(u"30m recorded on this card · Focus 25m · On desktop 5m"_qs));
    EXPECT_TRUE(shown.contains(u"Tolvan records time on this card while you work on its desktop."_qs));
    auto* swatch = section.box()->findChild<Swatch*>(u"projectSwatch"_qs);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->hex(), u"#3478F6"_qs);
    EXPECT_EQ(buttons(), (QStringList{u"Unassign"_qs}));
    screenshot(u"on-this-desktop"_qs);

    // Paused: the pane hears the coordinator.
    coordinator.paused = true;
    emit coordinator.changeSignal.changed();
    EXPECT_TRUE(texts().contains(u"On-desktop time is paused."_qs));

    provider.userSwitchesTo(FakeSpaceProvider::spaceUUID(0));
    QApplication::processEvents();
    EXPECT_EQ(section.state(), WorkspaceState::onAnotherDesktop);
    EXPECT_FALSE(texts().contains(u"· you are on it"_qs));
    EXPECT_EQ(buttons(), (QStringList{u"Go to It"_qs, u"Unassign"_qs}));
    EXPECT_EQ(menu(), buttons());
    screenshot(u"on-another-desktop"_qs);

    // The pane does not switch by itself; it asks the provider, and the answer takes time. The
    // list must hold exactly this one request, so the switches made by userSwitchesTo above do not
    // count as requests.
    click(u"Go to It"_qs);
    EXPECT_TRUE(waitUntil([&] { return provider.switchRequests() == QStringList{FakeSpaceProvider::spaceUUID(2)}; }));
    EXPECT_TRUE(waitUntil([&] { return section.state() == WorkspaceState::onThisDesktop; }));
}

TEST_F(DesktopSectionTest, aCompleteCardOnItsDesktopShowsNoNoteAndABadProjectColourIsGrey) {
    // The word blue is not a hex colour, so the swatch has to fall back to a fixed grey instead of
    // staying without a colour.
    execute(u"INSERT INTO projects (id, name, color) VALUES ('P', 'Pilot', 'blue');"_qs);
    Card card = makeCard(u"Acme"_qs, CardStatus::complete);
    card.projectID = u"P"_qs;
    storeCard(card);
    bindInStore(card, FakeSpaceProvider::spaceUUID(0));
    // With a coordinator set and the card on the current desktop, the complete status is the one
    // reason left for the missing note.
    FakeWorkCoordinator coordinator(*timer, *desktops);
    model->setWorkCoordinator(&coordinator);
    DesktopSection& section = show(card);
    EXPECT_EQ(section.box()->findChild<Swatch*>(u"projectSwatch"_qs)->hex(), u"#8E8E93"_qs);
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains(u"No time recorded on this card yet."_qs));
    EXPECT_FALSE(shown.contains(u"Tolvan records time on this card while you work on its desktop."_qs));
}

TEST_F(DesktopSectionTest, aVanishedDesktopOffersFocusReassignmentAndUnassign) {
    const Card card = addCard(u"Acme"_qs);
    // The provider has no desktop with this identifier, so the binding exists but leads nowhere.
    bindInStore(card, u"DEAD0000-0000-4000-8000-000000000000"_qs);
    DesktopSection& section = show(card);
    EXPECT_EQ(section.state(), WorkspaceState::desktopMissing);
    EXPECT_EQ(section.disclosure()->header()->summary(), u"Unavailable"_qs);
    EXPECT_NE(section.box()->findChild<QWidget*>(u"missingDesktopMark"_qs), nullptr);
    EXPECT_TRUE(texts().contains(u"Desktop unavailable"_qs));
    EXPECT_TRUE(texts().contains(u"It may have been closed, or be on a display that is not connected."_qs));
    EXPECT_EQ(buttons(), (QStringList{u"Start Focus"_qs, u"Assign to This Desktop Instead"_qs, u"Unassign"_qs}));
    EXPECT_EQ(menu(), buttons());
    screenshot(u"missing"_qs);

    // The new binding replaces the dead one in a single step; the card does not have to be
    // unassigned first.
    click(u"Assign to This Desktop Instead"_qs);
    EXPECT_EQ(desktops->boundSpaceByCard().value(card.id), FakeSpaceProvider::spaceUUID(0));
    EXPECT_EQ(section.state(), WorkspaceState::onThisDesktop);
}

TEST_F(DesktopSectionTest, theMissingTextNamesTheEndedTimeButNotARunningSession) {
    const Card card = addCard(u"Acme"_qs);
    addSession(card, 0, 5400, false);
    bindInStore(card, u"DEAD0000-0000-4000-8000-000000000000"_qs);
    show(card);
    EXPECT_TRUE(texts().contains(u"It may have been closed, or be on a display that is not connected. Its 1h 30m is "
                                 u"still recorded against this card."_qs));

    const Card running = addCard(u"Busy"_qs);
    // A session without an end has no length to report, so the text must stop after its first
    // sentence.
    addSession(running, 0, std::nullopt, false);
    bindInStore(running, u"DEAD0000-0000-4000-8000-000000000000"_qs);
    // Needed before the second show, which replaces the window that owns this pane.
    pane.reset();
    show(running);
    EXPECT_TRUE(texts().contains(u"It may have been closed, or be on a display that is not connected."_qs))
        << texts().join(u'|').toStdString();
}

TEST_F(DesktopSectionTest, withoutDesktopsThePaneSaysTimingByHandWorksAndOffersNothing) {
    // SetUp already built the models with desktops available, so they are built again after the
    // provider changes.
    provider.setAvailable(false);
    makeBoard();
    const Card card = addCard(u"Acme"_qs);
    DesktopSection& section = show(card);
    EXPECT_EQ(section.state(), WorkspaceState::unavailable);
    EXPECT_EQ(section.disclosure()->header()->summary(), u"Unavailable"_qs);
    EXPECT_TRUE(texts().contains(u"Desktops unavailable with this window manager. Timing by hand still works."_qs));
    // The row of buttons is left out altogether, not shown empty.
    EXPECT_EQ(section.box()->findChild<QWidget*>(u"desktopActions"_qs), nullptr);
    EXPECT_TRUE(menu().isEmpty());
    screenshot(u"unavailable"_qs);
}

TEST_F(DesktopSectionTest, unassignReloadsTheBindingsAlsoWhenTheBindingIsGoneAndAnOccupiedDesktopLeavesANotice) {
    const Card card = addCard(u"Acme"_qs);
    const Card other = addCard(u"Other"_qs);
    bindInStore(card, FakeSpaceProvider::spaceUUID(0));
    DesktopSection& section = show(card);
    EXPECT_EQ(buttons(), (QStringList{u"Unassign"_qs}));

    // The binding went from the store behind the model's back: Unassign still reloads, and the pane follows.
    ASSERT_TRUE(bindings->unbind(card.id));
    click(u"Unassign"_qs);
    EXPECT_TRUE(desktops->boundSpaceByCard().isEmpty());
    EXPECT_EQ(section.disclosure()->header()->summary(), u"None"_qs);

    // The other card now holds the first desktop, which is also the one shown, so the click below
    // asks for a desktop that is taken. The card has to stay unbound and the reason goes to the
    // model's notice.
    bindInStore(other, FakeSpaceProvider::spaceUUID(0));
    click(u"Assign to This Desktop"_qs);
    ASSERT_TRUE(model->notice());
    EXPECT_EQ(model->notice()->message, u"This desktop already has a card. Unassign it first."_qs);
    EXPECT_EQ(section.state(), WorkspaceState::unbound);
}

TEST_F(DesktopSectionTest, anArchivedCardHasNoDesktopPane) {
    Card card = makeCard(u"Acme"_qs, CardStatus::complete);
    card.archivedAt = clock.now();
    storeCard(card);
    ASSERT_TRUE(load());
    // Builds the view by hand because show expects a desktop section with an open box, and an
    // archived card has none to show.
    model->setSelectedCardID(card.id);
    window = std::make_unique<QWidget>();
    pane.reset(new CardDetailView(*model, CardDetailServices{workspace, pasteboard, clock}, window.get()));
    // The window is never shown, so isVisible would be false for every widget in it. isVisibleTo
    // asks whether the slot would appear if the pane did, which tells a hidden slot from an
    // unshown window.
    EXPECT_FALSE(pane->slot(u"desktopPane"_qs)->isVisibleTo(pane.get()));
}

} // namespace
} // namespace tolvan::test
