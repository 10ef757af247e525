// The menu bar's actions: what the menus show, the shortcuts from any window, and a disabled item's key.
#include "shell/ui/MenuBarActions.h"

#include "shell/MenuCommands.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

namespace tolvan {
namespace {

using C = MenuCommand;

// The texts a menu shows, "-" for a divider, a submenu's items in brackets.
QStringList shownTexts(const QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            texts.append(u"-"_qs);
            continue;
        }
        QString text = action->text().replace(u"&&"_qs, u"\x01"_qs).remove(u'&').replace(u'\x01', u'&');
        if (QMenu* submenu = action->menu())
            text += u" ["_qs + shownTexts(submenu).join(u", "_qs) + u']';
        texts.append(text);
    }
    return texts;
}

class MenuBarActionsTest : public testing::Test {
protected:
    void SetUp() override {
        commands = std::make_unique<MenuCommands>([] { return MenuModels{}; });
        commands->setOpenWindow([this](const QString& id) { opened.append(id); });
        commands->setQuit([this] { ++quits; });
        actions = std::make_unique<MenuBarActions>(*commands);
    }
    void TearDown() override {
        actions.reset();
        commands.reset();
    }

    // A shown, active window with a line edit holding the focus.
    std::unique_ptr<QMainWindow> activeWindow(bool withMenuBar) {
        auto window = std::make_unique<QMainWindow>();
        if (withMenuBar)
            window->setMenuBar(actions->makeMenuBar(window.get()));
        auto* edit = new QLineEdit(window.get());
        edit->setObjectName(u"edit"_qs);
        window->setCentralWidget(edit);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit->setFocus();
        return window;
    }

    std::unique_ptr<MenuCommands> commands;
    std::unique_ptr<MenuBarActions> actions;
    QStringList opened;
    int quits = 0;
};

TEST_F(MenuBarActionsTest, theMenuBarShowsTheMenusWithTheTextsAsWritten) {
    QMainWindow window;
    QMenuBar* bar = actions->makeMenuBar(&window);
    QStringList titles;
    QList<QStringList> menus;
    for (QAction* top : bar->actions()) {
        titles.append(top->text());
        menus.append(shownTexts(top->menu()));
    }
    // Each with its first letter as its mnemonic.
    EXPECT_EQ(titles, (QStringList{u"&File"_qs, u"&View"_qs, u"&Card"_qs, u"&Timer"_qs}));
    EXPECT_EQ(menus[0], (QStringList{u"New Card…"_qs, u"Add Folder…"_qs, u"-"_qs, u"Open in File Manager"_qs, u"-"_qs,
                                     u"Settings…"_qs, u"-"_qs, u"Quit"_qs}));
    EXPECT_EQ(menus[1].at(9), u"Projects & Tags…"_qs);
    EXPECT_EQ(menus[2].at(8), u"Status [Not Started, In Progress, Waiting on Others, Complete]"_qs);
    EXPECT_EQ(menus[3], (QStringList{u"Start Timer on Selected Card"_qs, u"Stop Timer"_qs}));
    // "&" is shown, not taken as a mnemonic.
    EXPECT_EQ(actions->action(C::projectsAndTags)->text(), u"&Projects && Tags…"_qs);
}

TEST_F(MenuBarActionsTest, everyActionCarriesItsShortcutAsAnApplicationShortcut) {
    for (const MenuItemDefinition& item : menuItemDefinitions()) {
        QAction* action = actions->action(item.command);
        ASSERT_TRUE(action) << item.text.toStdString();
        EXPECT_EQ(action->shortcut(), QKeySequence::fromString(item.shortcut, QKeySequence::PortableText))
            << item.text.toStdString();
        EXPECT_EQ(action->shortcuts().size(), item.shortcut.isEmpty() ? 0 : item.secondShortcut.isEmpty() ? 1 : 2);
        EXPECT_EQ(action->isCheckable(), item.checkable);
        if (!item.shortcut.isEmpty()) {
            EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut);
            ASSERT_TRUE(actions->swallower(item.command));
            EXPECT_EQ(actions->swallower(item.command)->shortcuts(), action->shortcuts());
        } else {
            EXPECT_FALSE(actions->swallower(item.command));
        }
    }
    // The keys of the shortcut table, as Qt reads them.
    EXPECT_EQ(actions->action(C::stopTimer)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Period));
    EXPECT_EQ(actions->action(C::archiveCard)->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_A));
    // The card moves show Ctrl+Shift+arrows (desktops take Ctrl+Alt+arrows) and keep Ctrl+Alt+arrows.
    EXPECT_EQ(actions->action(C::moveToColumnRight)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right),
                                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right)}));
    EXPECT_EQ(actions->action(C::moveUp)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    EXPECT_EQ(actions->action(C::openInFinder)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
}

TEST_F(MenuBarActionsTest, beforeStartUpOnlySettingsAnalyticsDiagnosticsAndQuitAreEnabled) {
    QStringList enabled;
    for (const MenuItemDefinition& item : menuItemDefinitions()) {
        QAction* action = actions->action(item.command);
        if (action->isEnabled())
            enabled.append(item.text);
        EXPECT_FALSE(action->isChecked()) << item.text.toStdString();
        if (QAction* swallower = actions->swallower(item.command)) {
            EXPECT_NE(swallower->isEnabled(), action->isEnabled()) << item.text.toStdString();
        }
    }
    EXPECT_EQ(enabled, (QStringList{u"Settings…"_qs, u"Quit"_qs, u"Analytics"_qs, u"Diagnostics"_qs}));
    EXPECT_EQ(actions->action(C::archiveCard)->text(), u"&Archive Card"_qs);
}

TEST_F(MenuBarActionsTest, anEnabledShortcutRunsItsItem) {
    auto window = activeWindow(true);
    QWidget* edit = window->findChild<QLineEdit*>(u"edit"_qs);
    QTest::keyClick(edit, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(opened, (QStringList{u"analytics"_qs, u"diagnostics"_qs}));
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuBarActionsTest, aDisabledItemSwallowsItsKeyInsteadOfPassingItToTheFocusedWidget) {
    auto window = activeWindow(true);
    auto* edit = window->findChild<QLineEdit*>(u"edit"_qs);
    QSignalSpy returns(edit, &QLineEdit::returnPressed);
    ASSERT_FALSE(actions->action(C::openInFinder)->isEnabled());

    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier); // "Open in File Manager", disabled
    EXPECT_EQ(returns.count(), 0);
    QTest::keyClick(edit, Qt::Key_Return); // a plain Return is the edit's own
    EXPECT_EQ(returns.count(), 1);

    QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier); // "New Card…", disabled: no letter typed either
    EXPECT_EQ(edit->text(), QString());
}

// A text field with the focus keeps Ctrl+Shift+arrows for its own word selection, move items or not.
// Alt and a menu's first letter open it from the keyboard.
TEST_F(MenuBarActionsTest, altAndTheFirstLetterOpenTheMenu) {
    auto window = activeWindow(true);
    auto* edit = window->findChild<QLineEdit*>(u"edit"_qs);
    QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
    QApplication::processEvents();
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->title(), u"&File"_qs);
    popup->close();
}

// Inside an open menu a letter chooses an item: every item of a menu and of a submenu has a letter of its own.
TEST_F(MenuBarActionsTest, everyItemOfAMenuHasALetterNoOtherItemBesideItHas) {
    QMainWindow window;
    QMenuBar* bar = actions->makeMenuBar(&window);
    QList<const QMenu*> menus;
    for (QAction* top : bar->actions()) {
        menus.append(top->menu());
        for (QAction* item : top->menu()->actions()) {
            if (item->menu())
                menus.append(item->menu());
        }
    }
    for (const QMenu* menu : menus) {
        QString letters;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                continue;
            SCOPED_TRACE(item->text().toStdString());
            const QString text = QString(item->text()).replace(u"&&"_qs, QString());
            ASSERT_EQ(text.count(u'&'), 1);
            const QChar letter = text.at(text.indexOf(u'&') + 1).toLower();
            EXPECT_FALSE(letters.contains(letter));
            letters.append(letter);
        }
    }
    EXPECT_EQ(actions->action(C::moveUp)->text(), u"Move &Up"_qs);
    EXPECT_EQ(actions->action(C::statusWaiting)->text(), u"&Waiting on Others"_qs);
}

TEST_F(MenuBarActionsTest, aTextFieldKeepsCtrlShiftArrowsForSelectingWords) {
    auto window = activeWindow(true);
    auto* edit = window->findChild<QLineEdit*>(u"edit"_qs);
    edit->setText(u"plans for spring"_qs);
    edit->setCursorPosition(edit->text().size());
    QTest::keyClick(edit, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit->selectedText(), u"spring"_qs);
    QTest::keyClick(edit, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit->selectedText(), u"for spring"_qs);
}

TEST_F(MenuBarActionsTest, theShortcutsReachEveryOrdinaryWindowOnceAttached) {
    actions->attachToEveryWindow();
    // A window without the menu bar, as the Analytics window will be.
    auto other = activeWindow(false);
    QTest::keyClick(other->findChild<QLineEdit*>(u"edit"_qs), Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(opened, QStringList{u"analytics"_qs});
}

TEST_F(MenuBarActionsTest, aCheckMarkIsSetAgainFromTheModelAfterTheMenuToggledIt) {
    // Without a board the mode items are disabled; a triggered one must not stay checked.
    QAction* board = actions->action(C::boardMode);
    board->setEnabled(true); // as if the menu had been built a moment before start-up was undone
    board->trigger();        // Qt toggles the check mark first
    EXPECT_FALSE(board->isChecked());
    EXPECT_FALSE(board->isEnabled());
}

} // namespace
} // namespace tolvan
