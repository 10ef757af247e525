/*
 * Drives the folder chooser through its real dialog. chooseFolders returns a pending result at
 * once; the test then finds the shown dialog and the file panel inside it, acts on them and awaits
 * that result. Adding yields the selected folders as URLs, while cancelling or losing the parent
 * window yields an empty list.
 */
#include "folders/ui/FileDialogFolderChooser.h"
#include "folders/FolderFixture.h"
#include "folders/ui/OpenPanelLookup.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringList>

namespace tolvan {
namespace {

class FileDialogFolderChooserTest : public test::FolderFixture {
protected:
    static QDialog* openDialog() { return test::shownDialogNamed(FileDialogFolderChooser::dialogName); }
    static QFileDialog* panelOf(QDialog* dialog) {
        return test::filePanelIn(dialog, FileDialogFolderChooser::panelName);
    }
    // Matches the exact text, a mnemonic's ampersand included, and passes over hidden buttons.
    // Null when no visible button fits, so callers assert on the result before clicking.
    static QPushButton* buttonTitled(QWidget* within, const QString& title) {
        for (QPushButton* button : within->findChildren<QPushButton*>()) {
            if (button->text() == title && button->isVisible())
                return button;
        }
        return nullptr;
    }

    // One chooser for the whole test, so that a second choice can start from where the first one
    // ended. It has no parent window.
    FileDialogFolderChooser m_chooser;
};

TEST_F(FileDialogFolderChooserTest, showsTheMessageAndPromptAndGivesNothingWhenCancelled) {
    auto chosen = m_chooser.chooseFolders(FolderChooser::addPrompt(), FolderChooser::addMessage());
    QDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isModal());
    const auto* message = dialog->findChild<QLabel*>(QLatin1String(FileDialogFolderChooser::messageName));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QStringLiteral("Choose folders to track on the Tolvan board."));
    QFileDialog* panel = panelOf(dialog);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(panel->testOption(QFileDialog::ReadOnly)); // no New Folder
    ASSERT_TRUE(buttonTitled(panel, QStringLiteral("Add")));

    QPushButton* cancel = buttonTitled(panel, QStringLiteral("&Cancel"));
    // The label may or may not carry a mnemonic, so both spellings are tried.
    if (!cancel)
        cancel = buttonTitled(panel, QStringLiteral("Cancel"));
    ASSERT_TRUE(cancel);
    cancel->click();
    EXPECT_TRUE(test::await(std::move(chosen)).isEmpty());
}

TEST_F(FileDialogFolderChooserTest, givesSeveralFoldersChosenInOnePass) {
    // The folders must exist before the panel is pointed at their parent, as the wait below
    // expects exactly these three names.
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        makeFolder(QStringLiteral("root/") + QString::fromUtf8(name));
    auto chosen = m_chooser.chooseFolders(FolderChooser::addPrompt(), FolderChooser::addMessage());
    QDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    QFileDialog* panel = panelOf(dialog);
    panel->setDirectory(path(QStringLiteral("root")));
    auto* list = panel->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_TRUE(list);
    // The panel's model fills and sorts in the background; choose once it shows the folders in order.
    const auto shownNames = [&] {
        // The model is a tree, so rows are counted and read under the view's root index; without
        // it they would be those of the model's top level.
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            names.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
        return names;
    };
    ASSERT_TRUE(test::waitUntil([&] {
        return shownNames() == QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    }));
    // Selects rows 0 and 2 and leaves out Beta. The Select flag adds to the selection instead of
    // replacing it, so Alpha stays selected when Gamma joins it, and the result shows that the gap
    // is not filled in.
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
        if (index.data().toString() != QLatin1String("Beta"))
            list->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The picture is for people to look at; the test does not depend on it being saved.
    dialog->grab().save(test::screenshotDirectory() + QStringLiteral("/folder-chooser.png"));
    QPushButton* add = buttonTitled(panel, QStringLiteral("Add"));
    ASSERT_TRUE(add);
    // Clicking a disabled button does nothing, and the await below would then have no answer to
    // receive.
    ASSERT_TRUE(add->isEnabled());
    add->click();
    QStringList chosenPaths;
    for (const QUrl& folder : test::await(std::move(chosen)))
        chosenPaths.append(folder.toLocalFile());
    // Compares the order too: the folders come back as the panel lists them.
    EXPECT_EQ(chosenPaths, (QStringList{path(QStringLiteral("root/Alpha")), path(QStringLiteral("root/Gamma"))}));

    // The next choice opens where these folders were, not at the home folder.
    auto again = m_chooser.chooseFolders(FolderChooser::addPrompt(), FolderChooser::addMessage());
    QDialog* next = openDialog();
    ASSERT_TRUE(next);
    EXPECT_EQ(QDir(panelOf(next)->directory()).absolutePath(), QDir(path(QStringLiteral("root"))).absolutePath());
    // Answers the second choice as well, so no dialog is left open when the fixture goes away.
    panelOf(next)->reject();
    EXPECT_TRUE(test::await(std::move(again)).isEmpty());
}

TEST_F(FileDialogFolderChooserTest, aDialogClosedWithItsWindowAnswersAsCancelled) {
    auto window = std::make_unique<QWidget>();
    window->show();
    // Needs a chooser of its own, as the fixture's has no window that could be destroyed under it.
    FileDialogFolderChooser chooser(window.get());
    auto chosen = chooser.chooseFolders(FolderChooser::addPrompt(), FolderChooser::addMessage());
    ASSERT_TRUE(openDialog());
    // Destroys the dialog's parent while the choice is still pending. Nobody accepts or rejects
    // the dialog, yet the result must still complete, or its caller would wait for good.
    window.reset();
    EXPECT_TRUE(test::await(std::move(chosen)).isEmpty());
}

} // namespace
} // namespace tolvan
