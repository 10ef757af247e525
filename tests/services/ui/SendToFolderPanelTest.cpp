/*
 * Drives the send-to-folder panel through its controller with key presses, clicks and typing, and
 * checks the selection, phase and visible widgets that result. The fixture owns the controller and
 * counts its commit and cancel callbacks. Those callbacks do nothing else, so a test that needs
 * the reported phase sets it on the model itself. The screenshot test goes without a controller
 * and shows the view over a bare model in both looks. The last test stands apart and covers
 * reading a time from a startup id.
 */
#include "look/ui/ThemedLabel.h"
#include "services/RelocationReport.h"
#include "services/ui/DestinationPickerView.h"
#include "services/ui/RelocationReportView.h"
#include "services/ui/SendToFolderPanelController.h"
#include "services/ui/SendToFolderPanelView.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using Phase = SendToFolderModel::Phase;

// One list serves the different cases: A1 is first and starts out selected, B2 has no project, C3
// is unavailable and cannot be selected, and D4 has an accent that a plain search must still
// match.
QList<DestinationCandidate> board() {
    return {{u"A1"_qs, u"Quarterly taxes"_qs, u"Household"_qs, true},
            {u"B2"_qs, u"Reports"_qs, std::nullopt, true},
            {u"C3"_qs, u"Old archive"_qs, u"Household"_qs, false},
            {u"D4"_qs, u"Caf\u00E9 plans"_qs, u"Alpha"_qs, true}};
}

class SendToFolderPanel : public testing::Test {
public:
    int commits = 0;
    int cancels = 0;
    // Null until open() has run, so model() and find() may only be used after it.
    std::unique_ptr<SendToFolderPanelController> controller;

    // The payload is the number of items being sent. The default of 2 is what the title and the
    // commit button are expected to show.
    void open(QList<DestinationCandidate> candidates = board(), int payload = 2) {
        controller = std::make_unique<SendToFolderPanelController>(
            std::make_unique<SendToFolderModel>(std::move(candidates), payload),
            [this](SendToFolderModel&) { ++commits; }, [this] { ++cancels; });
        controller->show();
        // Keys are acted on only while the panel is the active window, so showing it is not enough
        // and activation has to be waited for.
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel()));
    }
    SendToFolderModel& model() { return controller->model(); }
    // Gives null when no child has both this object name and this type.
    template <typename T> T* find(const QString& name) { return controller->panel()->findChild<T*>(name); }
    // Sends a key press to the focused widget, through the application's filters as a person's key would go.
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // With no focus widget the key goes to the panel itself, so a key can still be sent after
        // the panel has been hidden.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : controller->panel();
        // Delivery is synchronous: any commit or cancel the key causes has been counted when this
        // returns.
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    // The palette belongs to the whole application and outlives the fixture, so the light one is
    // put back in case a test left another.
    void TearDown() override { QApplication::setPalette(boardPalette(Appearance::light)); }
};

TEST_F(SendToFolderPanel, showsTitledWithTheSearchFieldFocusedAndTheKeyMonitorInstalled) {
    open();
    EXPECT_EQ(controller->panel()->windowTitle(), u"Send 2 items to\u2026"_qs);
    EXPECT_TRUE(controller->panel()->windowFlags() & Qt::Tool);
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>(u"sendToFolder.search"_qs));
    EXPECT_EQ(find<QLineEdit>(u"sendToFolder.search"_qs)->placeholderText(), u"Search cards"_qs);
    EXPECT_TRUE(controller->hasKeyMonitor());
    // Kept from before the second show() to prove that the same widget is shown again and not a
    // new one.
    QWidget* first = controller->panel();
    controller->show(); // reused, one monitor
    EXPECT_EQ(controller->panel(), first);
}

TEST_F(SendToFolderPanel, returnCommitsOnceWithShiftTooAndPassesOnWithControlAltOrMeta) {
    open();
    // Asked directly, because the return value is the point: false means the controller leaves the
    // key to others, true means it has taken it.
    for (const Qt::KeyboardModifier held : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, held);
        EXPECT_FALSE(controller->handleKey(event)) << held;
    }
    EXPECT_EQ(commits, 0);
    // One step down from A1, the first row, lands on B2.
    press(Qt::Key_Down);
    EXPECT_EQ(model().selectedID(), u"B2"_qs);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(commits, 1);
    // The commit callback only counts, so the phase was changed on the controller's side. That
    // change is what keeps a second Return from committing again.
    EXPECT_EQ(model().phase(), Phase::running);
    EXPECT_FALSE(find<QPushButton>(u"sendToFolder.commit"_qs)->isEnabled());

    // While running and once reported, Return is taken and does nothing; the arrows still move.
    const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(controller->handleKey(enter));
    // Plays the part of a finished run, since nothing in this test would move the phase on.
    model().setPhase(Phase::reported);
    const QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(controller->handleKey(ret));
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(model().selectedID(), u"A1"_qs);
    // Other keys reach the search field.
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_qs);
    EXPECT_FALSE(controller->handleKey(letter));
}

TEST_F(SendToFolderPanel, escapeAndTheCloseButtonEachCancelOnceAfterRemovingTheMonitor) {
    open();
    press(Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(controller->hasKeyMonitor());
    EXPECT_FALSE(controller->panel()->isVisible());
    press(Qt::Key_Escape); // no monitor, nothing happens
    EXPECT_EQ(cancels, 1);

    // The same controller is shown again after each cancel, so the count runs on: 1 for Escape, 2
    // for closing the window, 3 for the report's button.
    controller->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel()));
    EXPECT_TRUE(controller->panel()->close());
    EXPECT_EQ(cancels, 2);
    EXPECT_FALSE(controller->hasKeyMonitor());

    // The report's own Close button does the same.
    controller->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel()));
    model().setPhase(Phase::reported);
    // Gives the view a turn of the event loop to take in the new phase before its button is
    // checked.
    QApplication::processEvents();
    auto* close = find<QPushButton>(u"sendToFolder.reportClose"_qs);
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isVisible());
    close->click();
    EXPECT_EQ(cancels, 3);
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_FALSE(controller->hasKeyMonitor());
}

TEST_F(SendToFolderPanel, aKeyIsLeftAloneWhileAnotherWindowIsActive) {
    open();
    QWidget other;
    other.show();
    other.activateWindow();
    // Until the other window has really become active, a refused key would prove nothing, so the
    // test stops here if that fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    const QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(controller->handleKey(escape));
    EXPECT_EQ(cancels, 0);
}

TEST_F(SendToFolderPanel, aClickSelectsAnAvailableRowAndNeverCommits) {
    open();
    QListView* list = find<QListView>(u"sendToFolder.list"_qs);
    ASSERT_NE(list, nullptr);
    // visualRect() is in viewport coordinates, so the click must be sent to the viewport and not
    // to the list around it.
    const auto click = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
    };
    click(1);
    EXPECT_EQ(model().selectedID(), u"B2"_qs);
    click(2); // unavailable
    EXPECT_EQ(model().selectedID(), u"B2"_qs);
    EXPECT_EQ(commits, 0);
    // Index 2 is the unavailable card: it stays listed, with its id in the accessible text,
    // although a click cannot select it.
    EXPECT_EQ(list->model()->index(2, 0).data(Qt::AccessibleTextRole).toString(), u"sendToFolder.row.C3"_qs);
}

TEST_F(SendToFolderPanel, typingSearchesAndTheClearButtonShowsForAnyUntrimmedText) {
    open();
    QLineEdit* search = find<QLineEdit>(u"sendToFolder.search"_qs);
    QAbstractButton* clear = find<QAbstractButton>(u"sendToFolder.clearSearch"_qs);
    EXPECT_FALSE(clear->isVisible());
    // A lone space counts as text for the model and the clear button but not as a search, so all
    // four rows stay.
    QTest::keyClicks(search, u" "_qs);
    EXPECT_EQ(model().searchText(), u" "_qs);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(find<QListView>(u"sendToFolder.list"_qs)->model()->rowCount(), 4);
    // The field now holds a space followed by cafe. It still finds D4, so the match ignores the
    // outer space, the capital letter and the accent, and the selection moves to the only row
    // left.
    QTest::keyClicks(search, u"cafe"_qs);
    EXPECT_EQ(find<QListView>(u"sendToFolder.list"_qs)->model()->rowCount(), 1);
    EXPECT_EQ(model().selectedID(), u"D4"_qs);
    clear->click();
    EXPECT_EQ(search->text(), QString());
    EXPECT_FALSE(clear->isVisible());
    QTest::keyClicks(search, u"zzz"_qs);
    QLabel* empty = find<QLabel>(u"sendToFolder.emptyState"_qs);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), u"No card matches \u201Czzz\u201D."_qs);
    // The message quotes what was typed. As plain text, typed markup is shown letter by letter and
    // not rendered.
    EXPECT_EQ(empty->textFormat(), Qt::PlainText);
}

TEST_F(SendToFolderPanel, copyAndMoveAreOneExclusiveChoiceThatRetitlesTheCommitButton) {
    open();
    auto* commit = find<QPushButton>(u"sendToFolder.commit"_qs);
    EXPECT_EQ(commit->text(), u"Copy 2 items"_qs);
    QList<QPushButton*> segments;
    // The two segments are recognised by being checkable, unlike the other push buttons. The size
    // check below guards the indexes used after it.
    for (QPushButton* button : controller->panel()->findChildren<QPushButton*>()) {
        if (button->isCheckable())
            segments.append(button);
    }
    ASSERT_EQ(segments.size(), 2);
    segments[1]->click();
    EXPECT_EQ(model().mode(), SendToFolderModel::Mode::move);
    EXPECT_FALSE(segments[0]->isChecked());
    EXPECT_EQ(commit->text(), u"Move 2 items to the Trash"_qs);
    commit->click();
    EXPECT_EQ(commits, 1);
}

// Five outcomes, one of each kind: copied under a new name, moved, refused, failed with a long
// detail, and copied with the original left in place. Each becomes one row, which the screenshot
// test counts. The second file name looks like HTML, so the picture shows whether names are drawn
// as plain text.
QList<RelocationReport::Line> reportOfEveryTone() {
    using Result = RelocationOutcome::Result;
    const auto at = [](const QString& path) { return QUrl::fromLocalFile(path); };
    return RelocationReport::lines({
        {at(u"/home/u/Downloads/receipt.pdf"_qs), Result::copied(u"receipt 2.pdf"_qs)},
        {at(u"/home/u/Downloads/<img src=x>.txt"_qs), Result::moved(u"<img src=x>.txt"_qs, std::nullopt)},
        {at(u"/home/u/Downloads/Projects"_qs), Result::refused(RelocationRefusal::plainFolder)},
        {at(u"/home/u/Downloads/scan.tiff"_qs),
         Result::failed(RelocationOutcome::Stage::verifying,
                        u"copied 1024 bytes, expected 4096; a staged copy could not be removed and remains at "
                        u".tolvan-staging-6B1F2C3A-9D1E-4F7B-8A2C-3D4E5F6A7B8C"_qs)},
        {at(u"/home/u/Downloads/notes.txt"_qs),
         Result::copiedButNotTrashed(u"notes.txt"_qs, u"The Trash is not available."_qs)},
    });
}

// The name joins state and look, so the pictures of one state in two looks do not overwrite each
// other.
void save(QWidget* widget, const QString& name, Appearance appearance) {
    test::saveScreenshot(*widget, u"send-to-folder-"_qs + name + u'-' + test::lookName(appearance));
}

TEST_F(SendToFolderPanel, screenshotsOfThePickerTheEmptyStateTheRunAndTheReportInBothLooks) {
    test::inBothLooks([&](Appearance appearance) {
        {
            // The view goes on following this model as its phase changes, so the model is declared
            // first and destroyed last.
            SendToFolderModel model(board(), 2);
            model.select(u"D4"_qs);
            SendToFolderPanelView view(model, [] {});
            view.resize(420, 380);
            view.show();
            QApplication::processEvents();
            // The panel's background in this look.
            const QImage image = view.grab().toImage();
            // A point just inside the corner lies clear of the controls and shows bare background.
            // QColor::name() gives lower-case hex, hence toUpper().
            EXPECT_EQ(image.pixelColor(2, 2).name().toUpper(),
                      appearance == Appearance::dark ? u"#171613"_qs : u"#F4F3F0"_qs);
            save(&view, u"picker"_qs, appearance);
            model.setPhase(Phase::running);
            QApplication::processEvents();
            EXPECT_FALSE(view.findChild<QPushButton*>(u"sendToFolder.commit"_qs)->isEnabled());
            save(&view, u"running"_qs, appearance);
            // Lines and summary are filled in before the phase changes, so the report has its
            // content when it appears.
            model.setReportLines(reportOfEveryTone());
            model.setReportSummary(u"2 items sent to Quarterly taxes, 2 skipped, 1 failed."_qs);
            model.setPhase(Phase::reported);
            QApplication::processEvents();
            EXPECT_EQ(view.findChild<QLabel*>(u"sendToFolder.reportSummary"_qs)->text(),
                      u"2 items sent to Quarterly taxes, 2 skipped, 1 failed."_qs);
            EXPECT_EQ(view.findChild<QListView*>(u"sendToFolder.reportLines"_qs)->model()->rowCount(), 5);
            save(&view, u"report"_qs, appearance);
        }
        {
            // With no candidates at all the message differs from that of a search without a match,
            // and there is nothing to commit to.
            SendToFolderModel model({}, 1);
            SendToFolderPanelView view(model, [] {});
            view.resize(420, 380);
            view.show();
            QApplication::processEvents();
            EXPECT_EQ(view.findChild<QLabel*>(u"sendToFolder.emptyState"_qs)->text(),
                      u"No cards yet. Add a folder to Tolvan first, then try again."_qs);
            EXPECT_FALSE(view.findChild<QPushButton*>(u"sendToFolder.commit"_qs)->isEnabled());
            save(&view, u"empty"_qs, appearance);
        }
    });
}

// The digits after _TIME must run to the end of the id. 4294967295, the largest unsigned 32-bit
// value, is still read; 99999999999 is too large and gives no value, just like an id without the
// marker or with letters after it.
TEST(StartupIdTime, readsTheTimeAtTheEndOfTheId) {
    EXPECT_EQ(startupIdTime("nautilus-1234-host-tolvan-0_TIME98765"), 98765u);
    EXPECT_EQ(startupIdTime("xdg-launch_TIME4294967295"), 4294967295u);
    for (const QByteArray& none : {QByteArray(), QByteArray("-"), QByteArray("no-time-here"), QByteArray("x_TIMEabc"),
                                   QByteArray("x_TIME99999999999")})
        EXPECT_EQ(startupIdTime(none), std::nullopt) << none.constData();
}

} // namespace
} // namespace tolvan
