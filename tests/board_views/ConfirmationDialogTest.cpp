#include "board_views/ui/ConfirmationDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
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
    EXPECT_TRUE(pending.isEmpty());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().folder, QUrl::fromLocalFile(u"/home/me/Acme"_qs));
}

} // namespace
} // namespace tolvan
