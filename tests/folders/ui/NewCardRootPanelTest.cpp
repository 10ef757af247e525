/*
 * Opens the picker for the folder that new cards go into, works its embedded file panel and awaits
 * the answer. The answer is the chosen folder's URL, or nullopt when the panel is rejected. Each
 * test ends the dialog itself before awaiting, because the pending result depends on it.
 */
#include "folders/ui/NewCardRootPanel.h"
#include "folders/FolderFixture.h"
#include "folders/ui/OpenPanelLookup.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace tolvan {
namespace {

class NewCardRootPanelTest : public test::FolderFixture {
protected:
    static QDialog* openPanel() { return test::shownDialogNamed(NewCardRootPanel::dialogName); }
    static QFileDialog* foldersOf(QDialog* dialog) { return test::filePanelIn(dialog, NewCardRootPanel::panelName); }
};

TEST_F(NewCardRootPanelTest, ShowsItsTextsAndStartsInTheGivenFolder) {
    const QString start = makeFolder(QStringLiteral("Work"));
    // picker() only returns a callable; calling that opens the dialog and hands back the pending
    // result.
    auto chosen = NewCardRootPanel::picker()(QUrl::fromLocalFile(start));
    QDialog* dialog = openPanel();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isModal());
    const auto* message = dialog->findChild<QLabel*>(QLatin1String(NewCardRootPanel::messageName));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QStringLiteral("Choose where new cards go. Each new card gets its own empty folder "
                                              "here. You can change this in Settings."));
    QFileDialog* folders = foldersOf(dialog);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->fileMode(), QFileDialog::Directory);
    EXPECT_FALSE(folders->testOption(QFileDialog::ReadOnly)); // new folders can be made here
    EXPECT_EQ(folders->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
    EXPECT_EQ(folders->directory().absolutePath(), start);

    // Rejects the embedded panel, not the dialog around it, so the answer has to travel from the
    // inner one outwards.
    folders->reject();
    EXPECT_EQ(test::await(std::move(chosen)), std::nullopt);
}

TEST_F(NewCardRootPanelTest, GivesTheChosenFolder) {
    const QString cards = makeFolder(QStringLiteral("Cards"));
    // With no start folder the panel opens wherever it likes, so the test sets the directory
    // itself.
    auto chosen = NewCardRootPanel::picker()(std::nullopt);
    QDialog* dialog = openPanel();
    ASSERT_TRUE(dialog);
    QFileDialog* folders = foldersOf(dialog);
    ASSERT_TRUE(folders);
    // The directory comes first, so that the folder is selected within the listing that shows it.
    folders->setDirectory(m_root);
    folders->selectFile(cards);
    // accept() is protected in QFileDialog, so it is invoked by name as a slot.
    QMetaObject::invokeMethod(folders, "accept");
    EXPECT_EQ(test::await(std::move(chosen)), QUrl::fromLocalFile(cards));
}

} // namespace
} // namespace tolvan
