/*
 * Drives a WorkspaceSwitcherView with simulated keys and clicks and checks what it shows,
 * announces, exposes to assistive technologies and asks for. A test either changes the
 * SwitcherState and looks at the view, or acts on a widget and looks at the state and
 * recorder.calls. The recorder only notes requests, so stored values stay as they are until the
 * test changes them. Many widgets are found by object name. Where focus or geometry matters,
 * events are processed first, because layout and focus may settle later.
 */
#include "switcher/ui/WorkspaceSwitcherView.h"

#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "support/RecordingAnnouncer.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"
#include "switcher/SwitcherActionsRecorder.h"
#include "switcher/ui/SwitcherListModel.h"
#include "switcher/ui/SwitcherRowDelegate.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tolvan {
namespace {

// The card decides whether the row is bound, and gives it its label; without a card the label is
// "Desktop 3" or the like and the function returns early with the unbound menu. The colour stands
// for belonging to a project: only with one is there a project colour item and is P1 marked as
// current.
WorkspaceRow row(int number, std::optional<QString> card, std::optional<QString> color, bool current = false,
                 bool timing = false) {
    WorkspaceRow made;
    made.spaceUUID = u"S%1"_qs.arg(number);
    made.label = card.value_or(u"Desktop %1"_qs.arg(number));
    made.cardName = card;
    made.isCurrent = current;
    made.isTiming = timing;
    made.isBound = card.has_value();
    made.colorHex = color;
    if (!made.isBound) {
        made.menu = WorkspaceRowMenu::unbound();
        return made;
    }
    made.menu.timer = timing ? WorkspaceRowMenu::TimerItem::stop : WorkspaceRowMenu::TimerItem::start;
    made.menu.offersFolder = true;
    made.menu.offersRename = true;
    made.menu.offersUnassign = true;
    if (color)
        made.menu.projectColor = WorkspaceRowMenu::ProjectColorItem{u"Project Color \u2014 Clients"_qs,
                                                                    u"Recolors every card in Clients"_qs};
    made.menu.projects = {{u"P1"_qs, u"Clients"_qs, color.has_value()}, {u"P2"_qs, u"Home & Garden"_qs, false}};
    return made;
}

// Four desktops (the current one bound with Blue, one bound without project, one unbound, one timed) and three
// cards.
void fill(SwitcherState& state) {
    // Together with the cards this makes ten list entries: 0 to 3 are the desktops, 4 their hint,
    // 5 the divider, 6 the card hint and 7 to 9 the cards. The accessibility tests below use these
    // positions as fixed numbers, so adding a row here shifts them.
    state.setRows({row(1, u"Quarterly report"_qs, u"#2A78D6"_qs, true), row(2, u"Tax return"_qs, std::nullopt),
                   row(3, std::nullopt, std::nullopt), row(4, u"Website launch"_qs, u"#C2185B"_qs, false, true)});
    state.setCards({{u"C1"_qs, u"Invoices for March"_qs, false},
                    {u"C2"_qs, u"Reply to the landlord"_qs, false},
                    {u"C3"_qs, u"Slides for Monday"_qs, false}});
    // The two times differ in form: the focus block shows the long "0:42:17", the timed row the
    // short "42:17". A mix-up of the two fields would therefore show.
    state.setTimer(TimerBlock{u"Website launch"_qs, u"0:42:17"_qs, u"42:17"_qs});
    SwitcherFooter footer;
    footer.timing = {SwitcherFooter::Timing::Kind::offered, false, u"Recording time on this desktop."_qs};
    state.setFooter(footer);
    // Comes after setRows, because the current desktop can be found only once the rows are there.
    // It selects S1.
    state.selectCurrentDesktop();
}

using Recorder = test::SwitcherActionsRecorder;

// The views are local to the tests and are destroyed before these members, so the state and the
// announcer they were given outlive them.
struct SwitcherView : ::testing::Test {
    SwitcherState state;
    Recorder recorder;
    test::RecordingAnnouncer announcer;
    // The palette belongs to the whole application and not to the fixture. Without this reset, a
    // test that switches to the dark look would change the colours for the tests after it.
    void TearDown() override { QApplication::setPalette(boardPalette(Appearance::light)); }
};

TEST_F(SwitcherView, theListModelPassesTheTesterAndRepaintsOnlyTheTimedRowEachSecond) {
    fill(state);
    SwitcherListModel model(state);
    // Checks the model's consistency whenever it signals a change, and in this mode ends the
    // program at the first violation. It therefore guards all the state changes below without
    // further expectations.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Only the two time texts change, as they do each second. One signal whose first and last
    // index are both row S4 means that no other row is repainted.
    TimerBlock next = state.timer();
    next.elapsed = u"0:42:18"_qs;
    next.clock = u"42:18"_qs;
    state.setTimer(next);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), model.rowOf(u"desktop:S4"_qs));
    EXPECT_EQ(changed[0][1].toModelIndex().row(), model.rowOf(u"desktop:S4"_qs));

    // A spy keeps adding up, so it is cleared to make the next counts start at zero.
    changed.clear();
    const QList<WorkspaceRow> rows = state.rows();
    QList<WorkspaceRow> copy = rows;
    state.setRows(copy);           // a rebuild that changed nothing
    state.setCards(state.cards()); // likewise
    state.reconcileSelection(0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reset.count(), 0);

    // A query changes which rows exist, which the model reports as a reset. Only "Tax return" is
    // left, without any hint.
    state.setQuery(u"tax"_qs);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    state.setQuery(QString());
    state.moveSelection(+1); // two rows change their mark
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SwitcherView, theSearchFieldConsumesItsKeysAndTheRenameFieldItsEscape) {
    fill(state);
    WorkspaceSwitcherView view(state, recorder.actions(), &announcer);
    view.show();
    QApplication::processEvents();
    EXPECT_TRUE(view.searchField()->hasFocus());

    QTest::keyClick(view.searchField(), Qt::Key_Down);
    EXPECT_EQ(state.selectedSpaceUUID(), u"S2"_qs);
    // Up goes back from S2 to S1, which is why Return then records choose(S1). Moving the
    // selection alone records nothing.
    QTest::keyClick(view.searchField(), Qt::Key_Up);
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    // The letters arrive one by one and the selection is settled after each. "s" occurs neither in
    // "Quarterly report" nor in "Tax return", so the first match is "Desktop 3", and it is
    // announced. From "sl" on only the card matches, and it is announced once although four more
    // letters follow.
    QTest::keyClicks(view.searchField(), u"slides"_qs);
    EXPECT_EQ(state.query(), u"slides"_qs);
    EXPECT_EQ(state.selectedCardID(), u"C3"_qs);
    // Enter on the number pad has to work like Return.
    QTest::keyClick(view.searchField(), Qt::Key_Enter);
    QTest::keyClick(view.searchField(), Qt::Key_Escape);
    EXPECT_EQ(recorder.calls, (QStringList{u"choose(S1)"_qs, u"chooseCard(C3)"_qs, u"dismiss()"_qs}));
    // "s" still finds "Desktop 3"; "sl" finds only the card.
    EXPECT_EQ(announcer.announced,
              (QStringList{u"Tax return"_qs, u"Quarterly report"_qs, u"Desktop 3"_qs, u"Slides for Monday"_qs}));

    // QLineEdit reports clear() as a changed text but not as an edit by the user, so the query is
    // emptied separately. With "slides" still in it, row S2, which is to be renamed next, would be
    // hidden.
    view.searchField()->clear();
    state.setQuery(QString());
    recorder.calls.clear();
    state.setRenameDraft(CardRenameDraft{u"S2"_qs, u"K2"_qs, u"Tax return"_qs, u"Tax return"_qs});
    QApplication::processEvents();
    ASSERT_TRUE(view.renameField()->isVisible());
    EXPECT_TRUE(view.renameField()->hasFocus());
    EXPECT_EQ(view.renameField()->text(), u"Tax return"_qs);
    // The typed text ends up after the old name, so the field opens with the cursor at the end and
    // nothing selected; otherwise the first key would replace the name.
    QTest::keyClicks(view.renameField(), u" 2025"_qs);
    EXPECT_EQ(state.renameDraft()->text, u"Tax return 2025"_qs);
    // Return only asks for the commit. The recorder doesn't carry it out, so the draft stays open
    // and the Escape below still has something to cancel.
    QTest::keyClick(view.renameField(), Qt::Key_Return);
    EXPECT_EQ(recorder.calls, QStringList{u"commitRename()"_qs});
    // This Escape drops the draft and gives the keyboard back to the search field. It must not
    // travel on to the search field's own Escape, which would dismiss the whole panel.
    QTest::keyClick(view.renameField(), Qt::Key_Escape);
    EXPECT_EQ(state.renameDraft(), std::nullopt);
    EXPECT_FALSE(view.renameField()->isVisible());
    EXPECT_TRUE(view.searchField()->hasFocus());
    EXPECT_EQ(recorder.calls, QStringList{u"commitRename()"_qs}); // no dismiss
}

TEST_F(SwitcherView, everyPostIsAnnouncedAndShownOnTheMessageLine) {
    WorkspaceSwitcherView view(state, recorder.actions(), &announcer);
    view.show();
    auto* message = view.findChild<QLabel*>(u"workspaceSwitcher.message"_qs);
    // isVisibleTo asks whether the label would be visible if the view is, so the answer doesn't
    // depend on the window being on the screen.
    EXPECT_FALSE(message->isVisibleTo(&view));
    state.post(u"Could not start Focus."_qs);
    // The same text a second time is a new event for the user, so it must be announced again;
    // comparing it with the text shown and skipping it would break this. Posting nothing hides the
    // line and announces nothing, which leaves the count at two.
    state.post(u"Could not start Focus."_qs);
    EXPECT_EQ(announcer.announced, (QStringList{u"Could not start Focus."_qs, u"Could not start Focus."_qs}));
    EXPECT_TRUE(message->isVisibleTo(&view));
    EXPECT_EQ(message->text(), u"Could not start Focus."_qs);
    state.post(std::nullopt);
    EXPECT_FALSE(message->isVisibleTo(&view));
    EXPECT_EQ(announcer.announced.size(), 2);
}

TEST_F(SwitcherView, theFocusBlockShowsTrackingOnlyWhenThereIsANameAndStopsFocus) {
    WorkspaceSwitcherView view(state, recorder.actions(), &announcer);
    view.show();
    auto* noFocus = view.findChild<QLabel*>(u"workspaceSwitcher.noFocus"_qs);
    auto* tracking = view.findChild<QLabel*>(u"workspaceSwitcher.tracking"_qs);
    auto* stop = view.findChild<QPushButton*>(u"workspaceSwitcher.stopFocus"_qs);
    EXPECT_TRUE(noFocus->isVisibleTo(&view));
    EXPECT_FALSE(stop->isVisibleTo(&view));
    // A session can run without a name. The time and the stop button then appear, but the tracking
    // line stays hidden, as it would have nothing to name.
    state.setTimer(TimerBlock{std::nullopt, u"0:00:01"_qs, u"0:01"_qs});
    EXPECT_FALSE(noFocus->isVisibleTo(&view));
    EXPECT_FALSE(tracking->isVisibleTo(&view));
    EXPECT_TRUE(stop->isVisibleTo(&view));
    EXPECT_EQ(view.findChild<QLabel*>(u"workspaceSwitcher.elapsed"_qs)->text(), u"0:00:01"_qs);
    state.setTimer(TimerBlock{u"Report"_qs, u"0:00:02"_qs, u"0:02"_qs});
    EXPECT_TRUE(tracking->isVisibleTo(&view));
    stop->click();
    EXPECT_EQ(recorder.calls, QStringList{u"stopTimer()"_qs});
}

TEST_F(SwitcherView, clicksOnRowsAndTheirButtonsCallTheirActions) {
    fill(state);
    WorkspaceSwitcherView view(state, recorder.actions(), &announcer);
    view.show();
    QApplication::processEvents();
    QListView* list = view.list();
    const QModelIndex unbound = view.listModel()->index(view.listModel()->rowOf(u"desktop:S3"_qs));
    const QModelIndex card = view.listModel()->index(view.listModel()->rowOf(u"card:C2"_qs));
    // A QListView gets its mouse events through its viewport, and visualRect is in viewport
    // coordinates, so the click has to be sent there and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(unbound).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(card).center());
    EXPECT_EQ(recorder.calls, (QStringList{u"choose(S3)"_qs, u"chooseCard(C2)"_qs}));

    // The unbound row's "Assign Card…" opens the whole shortlist even while the search hides every card.
    state.setQuery(u"desktop 3"_qs);
    QApplication::processEvents();
    const QModelIndex only = view.listModel()->index(view.listModel()->rowOf(u"desktop:S3"_qs));
    // The test owns the returned menu. The pointer is declared after the view, so the menu is
    // destroyed first.
    std::unique_ptr<QMenu> menu(view.delegate()->buttonMenu(only, &view));
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{u"In progress or Now"_qs, u"Invoices for March"_qs, u"Reply to the landlord"_qs,
                                   u"Slides for Monday"_qs}));
    // Index 0 is the hint line, so index 2 is C2. The desktop in the recorded call is the row's
    // own S3, although S1 is the current one.
    menu->actions()[2]->trigger();
    EXPECT_EQ(recorder.calls.last(), u"bindCard(S3,C2)"_qs);

    // The query leaves S3 as the only row, hence index 0. Its context menu puts the cards one
    // level down under a single entry, while the row's button opens them directly.
    std::unique_ptr<QMenu> context(view.delegate()->contextMenu(view.listModel()->index(0), &view));
    ASSERT_TRUE(context);
    ASSERT_EQ(context->actions().size(), 1);
    EXPECT_EQ(context->actions()[0]->text(), u"Assign Card\u2026"_qs);
}

TEST_F(SwitcherView, theCheckboxesShowTheStoredFooterAndAskForTheOpposite) {
    fill(state);
    state.setShowsOnDesktopNote(true);
    WorkspaceSwitcherView view(state, recorder.actions(), &announcer);
    view.show();
    auto* names = view.findChild<QCheckBox*>(u"workspaceSwitcher.showsNames"_qs);
    auto* pause = view.findChild<QCheckBox*>(u"workspaceSwitcher.pause"_qs);
    // A QCheckBox flips itself when clicked. The view has to set it back to the stored value,
    // because the request may not be granted: names stays checked and pause unchecked until the
    // state says otherwise.
    names->click();
    pause->click();
    EXPECT_EQ(recorder.calls, (QStringList{u"setShowsNames(0)"_qs, u"setPaused(1)"_qs}));
    EXPECT_TRUE(names->isChecked());
    EXPECT_FALSE(pause->isChecked());
    EXPECT_TRUE(view.findChild<QWidget*>(u"workspaceSwitcher.note"_qs)->isVisibleTo(&view));

    SwitcherFooter absent = state.footer();
    // Resetting timing takes away the pause box, the note and the status line together. The note
    // goes even though setShowsOnDesktopNote(true) is still in force.
    absent.timing = {};
    state.setFooter(absent);
    EXPECT_FALSE(pause->isVisibleTo(&view));
    EXPECT_FALSE(view.findChild<QWidget*>(u"workspaceSwitcher.note"_qs)->isVisibleTo(&view));
    EXPECT_FALSE(view.findChild<QLabel*>(u"workspaceSwitcher.status"_qs)->isVisibleTo(&view));
}

TEST_F(SwitcherView, theDesktopSquareDrawsTheDarkPartnerOfAPaletteColourOnly) {
    struct Case {
        QString hex;
        Appearance appearance;
        QString drawn;
    };
    // The first colour belongs to the palette and has a partner for the dark look, so it is drawn
    // as stored only in the light one. "#123456" has no partner and is drawn unchanged. The
    // expected values are in small letters because QColor::name() writes them so.
    const Case cases[] = {
        {u"#2A78D6"_qs, Appearance::light, u"#2a78d6"_qs},
        {u"#2A78D6"_qs, Appearance::dark, u"#3987e5"_qs},
        {u"#123456"_qs, Appearance::dark, u"#123456"_qs},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.hex.toStdString());
        QImage image(22, 22, QImage::Format_ARGB32);
        // A new QImage has undefined contents, so it is cleared before painting.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintDesktopSquare(painter, QRectF(0, 0, 22, 22), DesktopMark{DesktopMark::Kind::swatch, test.hex, u"Blue"_qs},
                           boardPalette(test.appearance));
        painter.end();
        // The middle pixel lies well inside the square, away from rounded or smoothed edges that
        // would mix in other colours.
        EXPECT_EQ(image.pixelColor(11, 11).name(), test.drawn);
    }
}

// ---- What assistive technologies see of the list.

struct SwitcherAccessibility : SwitcherView {
    // The list's accessibility events, as "event:child", and the element each one names.
    QStringList events;
    // These pointers are not owned here and are good only while the rows they belong to are
    // listed. Compare them right after the event.
    QList<QAccessibleInterface*> named;
    // Called after the view is shown and settled, so that the events of opening it aren't
    // recorded. A child of -1 means that the event is about the list itself and not about one of
    // its entries.
    void record(WorkspaceSwitcherView& view) {
        view.list()->setEventSink([this](QAccessibleEvent& event) {
            const char* name = event.type() == QAccessible::Selection ? "selection"
                               : event.type() == QAccessible::Focus   ? "focus"
                                                                      : "other";
            events.append(u"%1:%2"_qs.arg(QLatin1String(name)).arg(event.child()));
            named.append(event.accessibleInterface());
        });
    }

    // Searches the tree depth first and skips children that are null. Starting at the view shows
    // that assistive technologies can reach the list by walking down, which asking for the list's
    // own element would not.
    static QAccessibleInterface* findList(QAccessibleInterface* element) {
        if (element->role() == QAccessible::List)
            return element;
        for (int index = 0; index < element->childCount(); ++index)
            if (QAccessibleInterface* child = element->child(index))
                if (QAccessibleInterface* found = findList(child))
                    return found;
        return nullptr;
    }
    static QStringList names(QAccessibleInterface* list) {
        QStringList out;
        for (int index = 0; index < list->childCount(); ++index)
            out.append(list->child(index)->text(QAccessible::Name));
        return out;
    }
};

// These names serve both as expected entries in the action lists and as arguments to doAction.
const QString press = QAccessibleActionInterface::pressAction();
const QString showMenu = QAccessibleActionInterface::showMenuAction();

TEST_F(SwitcherAccessibility, everyEntryIsAnElementWithTheRowsTextsStateAndActions) {
    fill(state);
    QList<ShortlistRow> cards = state.cards();
    cards[0].isTiming = true; // the card of the running Focus session
    state.setCards(cards);
    WorkspaceSwitcherView view(state, recorder.actions(), &announcer);
    view.show();
    QApplication::processEvents();
    ASSERT_TRUE(view.searchField()->hasFocus());

    QAccessibleInterface* list = findList(QAccessible::queryAccessibleInterface(&view));
    ASSERT_TRUE(list);
    EXPECT_EQ(list, QAccessible::queryAccessibleInterface(view.list()));
    struct Expected {
        QAccessible::Role role;
        QString name;
        bool selected;
        QStringList actions;
    };
    // A name is joined from the square's label, the title and the row's marks, in that order, and
    // parts that don't apply are left out. S4's colour is not in the palette, so its square reads
    // "Custom desktop". "Start Focus" appears only on cards that aren't being timed.
    const Expected expected[] = {
        {QAccessible::ListItem, u"Blue desktop, Quarterly report, Current desktop"_qs, true, {press, showMenu}},
        {QAccessible::ListItem, u"Tax return, No project"_qs, false, {press, showMenu}},
        {QAccessible::ListItem, u"Unbound desktop, Desktop 3"_qs, false, {press, showMenu}},
        {QAccessible::ListItem, u"Custom desktop, Website launch, Focus, 42:17"_qs, false, {press, showMenu}},
        {QAccessible::StaticText, SwitcherViewRules::desktopHint, false, {}},
        {QAccessible::Separator, QString(), false, {}},
        {QAccessible::StaticText, SwitcherViewRules::cardHintWithDesktops, false, {}},
        {QAccessible::ListItem, u"Invoices for March, Focus, 42:17"_qs, false, {press, showMenu}},
        {QAccessible::ListItem, u"Reply to the landlord"_qs, false, {press, u"Start Focus"_qs, showMenu}},
        {QAccessible::ListItem, u"Slides for Monday"_qs, false, {press, u"Start Focus"_qs, showMenu}},
    };
    ASSERT_EQ(list->childCount(), int(std::size(expected)));
    for (int index = 0; index < list->childCount(); ++index) {
        SCOPED_TRACE(index);
        QAccessibleInterface* entry = list->child(index);
        ASSERT_TRUE(entry && entry->isValid());
        EXPECT_EQ(entry->role(), expected[index].role);
        EXPECT_EQ(entry->text(QAccessible::Name), expected[index].name);
        EXPECT_EQ(entry->state().selected, expected[index].selected);
        EXPECT_EQ(entry->state().focused, expected[index].selected); // the search field holds the keyboard
        EXPECT_EQ(entry->state().selectable, expected[index].role == QAccessible::ListItem);
        // Hints and the divider have an action interface as well; it just lists no actions.
        ASSERT_TRUE(entry->actionInterface());
        EXPECT_EQ(entry->actionInterface()->actionNames(), expected[index].actions);
        EXPECT_EQ(entry->parent(), list);
        EXPECT_EQ(list->indexOfChild(entry), index);
        EXPECT_EQ(list->child(index), entry); // one element per entry, kept
        const QRect local = view.list()->visualRect(view.listModel()->index(index));
        // Accessibility rectangles are in screen coordinates while visualRect is relative to the
        // viewport, so the corner is mapped and the size kept.
        EXPECT_EQ(entry->rect(), QRect(view.list()->viewport()->mapToGlobal(local.topLeft()), local.size()));
        // An entry scrolled out of view can't be hit by a point on the screen, so the lookup by
        // position is checked only for entries in sight.
        if (!entry->state().offscreen) {
            EXPECT_EQ(list->childAt(entry->rect().center().x(), entry->rect().center().y()), entry);
        }
    }
    // The search field has the real keyboard focus, yet the list names the selected entry as its
    // focused child, so that a screen reader follows the arrow keys.
    EXPECT_EQ(list->focusChild(), list->child(0));

    // Each action runs what the row's click or menu runs; the timed card offers no "Start Focus".
    list->child(2)->actionInterface()->doAction(press);
    list->child(8)->actionInterface()->doAction(press);
    list->child(8)->actionInterface()->doAction(u"Start Focus"_qs);
    // Entry 7 is the timed card and entry 4 a hint. Neither offers the action asked for, so both
    // calls must do nothing: five calls leave only three records.
    list->child(7)->actionInterface()->doAction(u"Start Focus"_qs);
    list->child(4)->actionInterface()->doAction(press);
    EXPECT_EQ(recorder.calls, (QStringList{u"choose(S3)"_qs, u"chooseCard(C2)"_qs, u"startCard(C2)"_qs}));

    // "Show Menu" opens the row's context menu at the row.
    list->child(2)->actionInterface()->doAction(showMenu);
    // The popup is still open when doAction returns, so showing the menu must not wait for a
    // choice. A blocking menu would hang the test here.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), u"Assign Card\u2026"_qs);
    menu->close();
    // Lets the events of the closing run while the view still exists.
    QApplication::processEvents();
}

TEST_F(SwitcherAccessibility, aMovedSelectionIsToldAndARebuildKeepsTheElementsOfListedEntries) {
    fill(state);
    WorkspaceSwitcherView view(state, recorder.actions(), &announcer);
    view.show();
    QApplication::processEvents();
    record(view);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.list());
    // Identifiers are kept instead of pointers, because an element may be deleted later. An
    // identifier can still be looked up then and simply gives null, while a stale pointer could
    // not be used.
    const QAccessible::Id first = QAccessible::uniqueId(list->child(0));
    const QAccessible::Id slides = QAccessible::uniqueId(list->child(9));

    // One key press tells two things in this order, the new selection and then the new focus, both
    // naming entry 1.
    QTest::keyClick(view.searchField(), Qt::Key_Down);
    EXPECT_EQ(events, (QStringList{u"selection:1"_qs, u"focus:1"_qs}));
    EXPECT_EQ(named, (QList<QAccessibleInterface*>{list->child(1), list->child(1)}));
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_EQ(list->focusChild(), list->child(1));

    // A search leaves only the card: the elements of the hidden rows go, the card's stays the same element.
    events.clear();
    QTest::keyClicks(view.searchField(), u"slides"_qs);
    // The two entries left are the card hint at 0 and the card at 1. The card was at 9 before, so
    // the same identifier at a new position shows that elements belong to entries and not to
    // positions.
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr);
    EXPECT_EQ(QAccessible::uniqueId(list->child(1)), slides);
    EXPECT_TRUE(list->child(1)->state().selected);
    // last() must not be called on an empty list, so the test stops here if nothing was recorded.
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last(), u"focus:1"_qs);
    EXPECT_TRUE(events.contains(u"other:-1"_qs)); // the list was rebuilt

    // While the keyboard is in the rename field, the selection is no focus; the renamed row is no choosable
    // element and holds the field.
    view.searchField()->clear();
    state.setQuery(QString());
    state.setSelectedSpaceUUID(u"S1"_qs);
    state.setRenameDraft(CardRenameDraft{u"S2"_qs, u"K2"_qs, u"Tax return"_qs, u"Tax return"_qs});
    QApplication::processEvents();
    ASSERT_TRUE(view.renameField()->hasFocus());
    // Cleared only after the field has the keyboard, so that what follows is the result of moving
    // the selection from S1 to S3 and nothing else.
    events.clear();
    state.setSelectedSpaceUUID(u"S3"_qs);
    EXPECT_EQ(events, QStringList{u"selection:2"_qs});
    EXPECT_FALSE(list->child(2)->state().focused);
    EXPECT_EQ(list->focusChild(), nullptr);
    // The card's name is missing from the row's text because the field, now the row's only child,
    // holds it. Only "No project" remains. The press action is gone from the list, and asking for
    // it anyway does nothing.
    QAccessibleInterface* renamed = list->child(1);
    EXPECT_EQ(renamed->text(QAccessible::Name), u"No project"_qs);
    EXPECT_EQ(renamed->actionInterface()->actionNames(), QStringList{showMenu});
    ASSERT_EQ(renamed->childCount(), 1);
    EXPECT_EQ(renamed->child(0)->object(), view.renameField());
    EXPECT_EQ(renamed->child(0)->text(QAccessible::Name), u"Card name"_qs);
    renamed->actionInterface()->doAction(press);
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST_F(SwitcherAccessibility, aSearchWithoutMatchSaysSoAndWithNamesHiddenWhatItMatches) {
    fill(state);
    WorkspaceSwitcherView view(state, recorder.actions(), &announcer);
    view.show();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.list());
    state.setQuery(u"zebra"_qs);
    EXPECT_EQ(names(list), QStringList{SwitcherViewRules::noMatchLine});
    EXPECT_EQ(list->child(0)->role(), QAccessible::StaticText);
    SwitcherFooter footer = state.footer();
    // With names hidden a search may fail for a reason the user can't see, so a second line is
    // added. Both lines are read as one name, joined with a comma.
    footer.showsNames = false;
    state.setFooter(footer);
    EXPECT_EQ(names(list), QStringList{SwitcherViewRules::noMatchLine + u", "_qs + SwitcherViewRules::namesHiddenLine});
    state.setQuery(QString());
    state.setRows({});
    state.setCards({});
    EXPECT_EQ(list->childCount(), 0); // no desktops, no cards, no search: neither hint nor no-match block
}

TEST_F(SwitcherAccessibility, theRowsElementsGoWithTheList) {
    fill(state);
    auto view = std::make_unique<WorkspaceSwitcherView>(state, recorder.actions(), &announcer);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->list());
    const QAccessible::Id desktop = QAccessible::uniqueId(list->child(0));
    const QAccessible::Id card = QAccessible::uniqueId(list->child(9));
    // Destroying the view must also remove the entries' elements from Qt's registry; otherwise a
    // screen reader could still reach rows of a deleted list.
    view.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(desktop), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(card), nullptr);
    // A connection from the state to the destroyed view or its model would run on this change, so
    // the line checks that none is left.
    state.setQuery(u"tax"_qs); // the state outlives the panel's view
}

// The rows of the list from top to bottom: each starts where the one before ends, as high as the delegate makes
// it at the list's present width.
void expectRowsFollowAtTheListsWidth(WorkspaceSwitcherView& view) {
    QListView* list = view.list();
    QStyleOptionViewItem option;
    // Takes font and size from the viewport, so that the delegate is asked for a height under the
    // same conditions as in the list. Hints wrap their text, so their height depends on the width.
    option.initFrom(list->viewport());
    option.widget = list;
    // The first row's top needn't be 0: it is negative when the list is scrolled down.
    int top = list->visualRect(list->model()->index(0, 0)).top();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        SCOPED_TRACE(row);
        const QModelIndex index = list->model()->index(row, 0);
        const QRect rect = list->visualRect(index);
        EXPECT_EQ(rect.top(), top);
        EXPECT_EQ(rect.height(), view.delegate()->sizeHint(option, index).height());
        // QRect::bottom() is the last row of pixels inside the rectangle. A row with top 0 and
        // height 30 has bottom 29, so the next one starts at 30.
        top = rect.bottom() + 1;
    }
}

TEST_F(SwitcherView, rowsFollowEachOtherAtTheListsWidthAndTheSelectionStaysInViewWhenTheNoteComes) {
    fill(state);
    for (const bool largeFont : {false, true}) {
        SCOPED_TRACE(largeFont ? "1.5x font" : "1x font");
        QFont font = QApplication::font();
        const QFont saved = font;
        if (largeFont) {
            // For example, 13 pixels become 19.5, which is rounded to 20. The font is set before
            // the view is built, so the view is laid out with it from the start.
            font.setPixelSize(qRound(QFontInfo(font).pixelSize() * 1.5));
            QApplication::setFont(font);
        }
        // Both passes use the same state, and the first one ends with the note shown and S4
        // selected, so both are set back.
        state.selectCurrentDesktop();
        state.setShowsOnDesktopNote(false);
        WorkspaceSwitcherView view(state, recorder.actions(), &announcer);
        view.show();
        QApplication::processEvents();
        expectRowsFollowAtTheListsWidth(view);
        // The hint above the cards takes the lines its text needs at this width, no more.
        const int hint = view.listModel()->rowOf(u"card:C1"_qs) - 1;
        ASSERT_EQ(view.listModel()->item(hint).kind, SwitcherViewRules::ListItem::Kind::cardHint);
        // Three lines of the small font are the limit. A height computed for a narrower list would
        // wrap the hint into more lines and leave a gap above the cards.
        EXPECT_LE(view.list()->visualRect(view.listModel()->index(hint)).height(),
                  3 * QFontMetrics(scaledFont(QApplication::font(), 11)).lineSpacing());

        // A row low in the list selected (as after an assignment), then the note takes room from the list: the
        // selected row stays in view.
        for (const QString& identity : {u"card:C3"_qs, u"desktop:S4"_qs}) {
            SCOPED_TRACE(identity.toStdString());
            state.setShowsOnDesktopNote(false);
            QApplication::processEvents();
            view.list()->scrollToBottom();
            // Desktop and card selection are separate values, so the one not meant is cleared
            // first. The numbers are the lengths of the prefixes: mid(5) cuts "card:" and mid(8)
            // cuts "desktop:".
            if (identity.startsWith(u"card:"_qs)) {
                state.setSelectedSpaceUUID(std::nullopt);
                state.setSelectedCardID(identity.mid(5));
            } else {
                state.setSelectedCardID(std::nullopt);
                state.setSelectedSpaceUUID(identity.mid(8));
            }
            QApplication::processEvents();
            state.setShowsOnDesktopNote(true);
            QApplication::processEvents();
            const QRect selected = view.list()->visualRect(view.listModel()->index(view.listModel()->rowOf(identity)));
            // The whole row has to be inside the shrunken viewport; a row that is cut off at the
            // edge doesn't count as in view.
            EXPECT_TRUE(view.list()->viewport()->rect().contains(selected))
                << selected.y() << "+" << selected.height() << " of " << view.list()->viewport()->height();
            expectRowsFollowAtTheListsWidth(view);
        }
        // The font is set for the whole application, so it is put back for the tests that follow.
        QApplication::setFont(saved);
    }
}

TEST_F(SwitcherView, screenshotsOfTheMainStatesInBothLooks) {
    test::inBothLooks([&](Appearance appearance) {
        {
            // Each look starts with a state of its own, as the steps below leave the query,
            // selection and footer changed.
            SwitcherState shown;
            fill(shown);
            shown.setShowsOnDesktopNote(true);
            WorkspaceSwitcherView view(shown, recorder.actions(), &announcer);
            view.show();
            QApplication::processEvents();
            test::saveScreenshot(view, u"switcher-desktops-and-cards-"_qs + test::lookName(appearance));

            // Without the note the list has room for the cards; the last card selected and scrolled to.
            shown.setShowsOnDesktopNote(false);
            shown.setSelectedSpaceUUID(std::nullopt);
            shown.setSelectedCardID(u"C3"_qs);
            test::saveScreenshot(view, u"switcher-cards-selected-"_qs + test::lookName(appearance));
            shown.setShowsOnDesktopNote(true);
            shown.selectCurrentDesktop();

            shown.post(u"Could not start Focus."_qs);
            shown.setRenameDraft(CardRenameDraft{u"S2"_qs, u"K2"_qs, u"Tax return"_qs, u"Tax return"_qs});
            QApplication::processEvents();
            test::saveScreenshot(view, u"switcher-rename-and-message-"_qs + test::lookName(appearance));

            shown.setRenameDraft(std::nullopt);
            shown.setTimer({});
            SwitcherFooter footer = shown.footer();
            footer.showsNames = false;
            footer.timing = {};
            shown.setFooter(footer);
            shown.setQuery(u"zebra"_qs);
            QApplication::processEvents();
            test::saveScreenshot(view, u"switcher-no-match-names-off-"_qs + test::lookName(appearance));

            // A row menu with its colour submenu open, drawn side by side.
            std::unique_ptr<QMenu> menu(view.delegate()->contextMenu(view.listModel()->index(0), &view));
            // With "zebra" still in the query, entry 0 would be the no-match block. Once the query
            // is emptied it is S1 again, whose menu has the colour submenu, so the menu is made
            // anew.
            shown.setQuery(QString());
            QApplication::processEvents();
            menu.reset(view.delegate()->contextMenu(view.listModel()->index(0), &view));
            ASSERT_TRUE(menu);
            QMenu* colors = nullptr;
            for (QAction* action : menu->actions())
                if (action->menu() && action->text().startsWith(u"Project Color"_qs))
                    colors = action->menu();
            ASSERT_TRUE(colors);
            // The menus are never shown, so their style has to be applied by hand before they are
            // drawn into pictures.
            menu->ensurePolished();
            colors->ensurePolished();
            const QPixmap left = menu->grab();
            const QPixmap right = colors->grab();
            // The widths add up and the greater height counts: 200 by 180 and 160 by 240 would
            // give 360 by 240.
            QPixmap both(left.width() + right.width(), std::max(left.height(), right.height()));
            // A new pixmap has undefined contents, and the shorter menu leaves a strip uncovered,
            // so the background is filled first.
            both.fill(boardPalette(appearance).color(QPalette::Window));
            QPainter painter(&both);
            painter.drawPixmap(0, 0, left);
            painter.drawPixmap(left.width(), 0, right);
            painter.end();
            test::saveScreenshot(both, u"switcher-row-menu-"_qs + test::lookName(appearance));
        }
        {
            // A state that nothing was put into has no entries at all, not even a hint, and shows
            // the line saying that no focus session is running.
            SwitcherState empty;
            WorkspaceSwitcherView view(empty, recorder.actions(), &announcer);
            view.show();
            QApplication::processEvents();
            EXPECT_EQ(view.listModel()->rowCount(), 0);
            EXPECT_TRUE(view.findChild<QLabel*>(u"workspaceSwitcher.noFocus"_qs)->isVisibleTo(&view));
            test::saveScreenshot(view, u"switcher-empty-no-focus-"_qs + test::lookName(appearance));
        }
    });
}

} // namespace
} // namespace tolvan
