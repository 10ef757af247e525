/*
 * Checks the confirmation dialogs on their own, without a board or a column. Each test builds a
 * parentless message box from its texts and callbacks, then sends it a key, clicks a button or
 * inspects its icon. The callbacks write to local variables, which show what the dialog reported.
 */
#include "look/ui/ConfirmationDialog.h"

#include "board_views/DialogTexts.h"
#include "board_views/ui/DroppedFilesConfirmation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

namespace tolvan {
namespace {

TEST(ConfirmationDialogTest, returnOnTheRemovalConfirmationCancels) {
    Card card;
    card.displayName = u"Reports"_qs;
    card.title = u"Quarterly"_qs;
    bool removed = false;
    int dismissals = 0;
    QPointer<QMessageBox> box = makeConfirmation(
        nullptr, removalConfirmation(card), true, [&] { removed = true; }, [&] { ++dismissals; });
    EXPECT_EQ(box->text(), u"Remove \u201CReports\u201D from the board?"_qs);
    EXPECT_EQ(box->defaultButton()->text(), u"Cancel"_qs);
    box->show();
    QApplication::processEvents();
    // Sent to the box itself, so the key reaches Cancel only through its role as the default
    // button. Counting dismissals also catches a callback that runs twice.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QApplication::processEvents();
    EXPECT_FALSE(removed);
    EXPECT_EQ(dismissals, 1);
}

TEST(ConfirmationDialogTest, chooseFolderKeepsTheDropsThatTheDismissalClears) {
    QList<PendingFileDrop> pending{PendingFileDrop{QUrl::fromLocalFile(u"/home/me/Acme"_qs), {u"a.txt"_qs}}};
    QList<PendingFileDrop> chosen;
    QPointer<QMessageBox> box = makeDroppedFilesConfirmation(
        nullptr, pending, [&](QList<PendingFileDrop> drops) { chosen = std::move(drops); },
        [&] { pending.clear(); }); // what the board does on any dismissal
    box->show();
    QApplication::processEvents();
    box->findChild<QPushButton*>(u"confirm"_qs)->click();
    QApplication::processEvents();
    // Confirming runs the dismissal callback too, which empties the pending list. The chosen drops
    // must survive that, so one entry is still expected below.
    EXPECT_TRUE(pending.isEmpty());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().folder, QUrl::fromLocalFile(u"/home/me/Acme"_qs));
}

// The removal confirmation is a question, not a warning: it shows the app's icon instead of a warning triangle.
TEST(ConfirmationDialogTest, theRemovalConfirmationShowsTheAppsIcon) {
    const QIcon saved = QApplication::windowIcon();
    QPixmap mark(64, 64);
    mark.fill(QColor(20, 140, 90));
    QApplication::setWindowIcon(QIcon(mark));
    Card card;
    card.displayName = u"Reports"_qs;
    QPointer<QMessageBox> box = makeConfirmation(nullptr, removalConfirmation(card), true, {}, {});
    // The icon is shared by the whole application, so it is put back at once; the box took its
    // picture while it was being made.
    QApplication::setWindowIcon(saved);
    EXPECT_NE(box->icon(), QMessageBox::Warning);
    const QImage shown = box->iconPixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    // The mark is one flat colour, so its centre keeps that colour at whatever size the box shows
    // it.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2).rgb(), QColor(20, 140, 90).rgb());
    // This box is never shown or answered and has no parent, so the test deletes it.
    delete box;
}

} // namespace
} // namespace tolvan
