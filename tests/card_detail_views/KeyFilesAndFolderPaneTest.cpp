/*
 * Tests the Key files and Folder sections of the detail pane as a user meets them: mouse and key
 * events go to the two lists, and the outcome is read from the pane's model, the section texts,
 * the database or the recorded opens and reveals. A test first puts files on disk and makes a
 * card, then show() loads the board, selects the card and builds the pane. Adds, removals and
 * reloads finish in the event loop, so the tests wait for the state they expect, and look a list
 * up again where a reload or another card may have replaced it.
 */
#include "support/BoardModelFixture.h"

#include "board/BoardModel.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/DetailPaneSettings.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "card_detail_views/ui/ChecklistSection.h"
#include "card_detail_views/ui/FolderBrowserSection.h"
#include "look/ui/ThemedLabel.h"
#include "store/KeyFileRepository.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

namespace tolvan::test {
namespace {

// Records the key presses that reach the widget it watches.
class KeyRecorder : public QObject {
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

class KeyFilesAndFolderPaneTest : public BoardModelFixture {
protected:
    void TearDown() override {
        // The window is the pane's Qt parent and would delete it too; resetting the pane first
        // takes it off the window and avoids a second delete.
        pane.reset();
        window.reset();
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }

    // A card whose folder holds the files and folders named (a name ending in "/" is a folder).
    Card addCardWithFolder(const QString& name, const QStringList& children) {
        const Card card = addCard(name);
        QDir folder(folderPath(name));
        for (const QString& child : children) {
            if (child.endsWith(u'/')) {
                EXPECT_TRUE(folder.mkpath(child.chopped(1)));
            } else {
                QFile file(folder.filePath(child));
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("x");
            }
        }
        return card;
    }

    // The pane for the card with the Key files and Folder panes open, once its load is done.
    CardDetailView& show(const Card& card) {
        // The board is loaded and the card selected before the pane is built, because the pane is
        // given no card and works from the model's selection.
        EXPECT_TRUE(load());
        model->setSelectedCardID(card.id);
        // Both Defaults objects name the same file: the folds are written through the first and
        // reach the pane through the second.
        const QString settingsPath = makeTempDirectory() + u"/d.json"_qs;
        DetailPaneSettings settings{Defaults(settingsPath)};
        settings.setFolded(false, DetailPaneSettings::Section::keyFiles);
        settings.setFolded(false, DetailPaneSettings::Section::folder);
        window = std::make_unique<QWidget>();
        window->resize(380, 760);
        pane.reset(new CardDetailView(
            *model, CardDetailServices{workspace, pasteboard, clock, nullptr, nullptr, Defaults(settingsPath)},
            window.get()));
        pane->resize(window->size());
        window->show();
        settle();
        return *pane;
    }
    void settle() {
        // A card must be present besides the flags being down, so a model that has not started its
        // first load does not pass as settled.
        EXPECT_TRUE(
            waitUntil([&] { return !pane->isLoading() && !pane->detail().isLoading() && pane->detail().card(); }));
        QApplication::processEvents();
    }
    // Found by object name and dereferenced unchecked, so show() has to come first. The section is
    // looked up on every call, not kept.
    ChecklistSection& keyFiles() { return *pane->findChild<ChecklistSection*>(QStringLiteral("keyFilesSection")); }
    FolderBrowserSection& folder() { return *pane->findChild<FolderBrowserSection*>(QStringLiteral("folderSection")); }
    CardDetailModel& detail() { return pane->detail(); }
    FolderEntry entryNamed(const QString& name) {
        for (const FolderEntry& entry : detail().entries()) {
            if (entry.name == name)
                return entry;
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {};
    }
    // Adds a key file through the model and waits for it to show.
    void addKeyFile(const QString& name) {
        // The count has to grow by exactly one, so the name must be that of an entry that is not a
        // key file yet.
        const qsizetype before = detail().items().size();
        auto adding = detail().addKeyFile(entryNamed(name));
        await(std::move(adding));
        ASSERT_EQ(detail().items().size(), before + 1);
        QApplication::processEvents();
    }
    int rowNamed(FolderEntryList& list, const QString& name) {
        for (int row = 0; row < list.count(); ++row) {
            if (list.entry(row).name == name)
                return row;
        }
        return -1;
    }
    QPoint middleOf(PaneRowList& list, int row) { return list.rowRect(row).center(); }
    // Scrolls the pane so the top of the widget shows.
    void scrollTo(QWidget* widget) {
        QScrollArea* scroll = pane->scrollArea();
        // ensureVisible wants coordinates of the scrolled content, not of the window. The margin
        // of 200 pixels brings part of the widget below its top edge into view as well.
        const QPoint top = widget->mapTo(scroll->widget(), QPoint(0, 0));
        scroll->ensureVisible(top.x(), top.y(), 0, 200);
        QApplication::processEvents();
    }
    // A double click as the platform delivers it: press, release, the double click's press, release.
    void doubleClick(QWidget* widget, QPoint at) {
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
        QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }
    QStringList storedKeyFileNames(const Card& card) {
        QStringList names;
        // Read from the database and not from the model, so a check on these names covers what was
        // stored and not just what is shown.
        for (const ChecklistItem& item : awaitOrThrow(database->run(&KeyFileRepository::checklistItems, card.id)))
            names.append(item.displayName);
        return names;
    }
    void screenshot(const QString& name, QWidget* part) {
        // The part only decides where the pane is scrolled; the picture is of the whole window.
        // The palette is put back at the end because tests go on after a screenshot.
        scrollTo(part);
        for (const Appearance look : {Appearance::light, Appearance::dark}) {
            QApplication::setPalette(boardPalette(look));
            QApplication::processEvents();
            const QString path = screenshotDirectory() + u"/card-detail-"_qs + name +
                                 (look == Appearance::dark ? u"-dark.png"_qs : u"-light.png"_qs);
            EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
        }
        QApplication::setPalette(QPalette());
    }

    RecordingPasteboard pasteboard;
    RecordingWorkspace workspace;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<CardDetailView> pane;
};

TEST_F(KeyFilesAndFolderPaneTest, keyFilesShowTheirDoneMarkAndAMissingFileItsMarkAndTooltip) {
    const Card card = addCardWithFolder(
        u"Acme"_qs, {u"brief.md"_qs, u"gone.pdf"_qs, u"A very long name of a spreadsheet for the quarter.xlsx"_qs});
    show(card);
    // With no key files the section has a hint and no list; once files are added it is the other
    // way round, so the list pointer can be taken only after an add.
    EXPECT_EQ(keyFiles().header()->summary(), u"None"_qs);
    ASSERT_NE(keyFiles().hint(), nullptr);
    EXPECT_EQ(keyFiles().hint()->text(), ChecklistSection::hintText());
    EXPECT_EQ(keyFiles().list(), nullptr);

    addKeyFile(u"brief.md"_qs);
    EXPECT_EQ(keyFiles().header()->summary(), u"1 file"_qs);
    addKeyFile(u"gone.pdf"_qs);
    EXPECT_EQ(keyFiles().header()->summary(), u"2 files"_qs);
    addKeyFile(u"A very long name of a spreadsheet for the quarter.xlsx"_qs);
    ChecklistList* list = keyFiles().list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(keyFiles().hint(), nullptr);
    ASSERT_EQ(list->count(), 3);

    // The done mark toggles, and toggles back.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(0).topLeft() + list->doneMarkRect().center());
    ASSERT_TRUE(waitUntil([&] { return detail().items().at(0).isDone; }));
    EXPECT_FALSE(detail().selectedItemID()) << "the done mark leaves the selection alone";

    // A file gone from the folder is flagged at the next load.
    ASSERT_TRUE(QFile::remove(folderPath(u"Acme"_qs) + u"/gone.pdf"_qs));
    auto loading = detail().load(card);
    await(std::move(loading));
    QApplication::processEvents();
    list = keyFiles().list();
    ASSERT_TRUE(list->item(1).isMissing);
    EXPECT_FALSE(list->item(0).isMissing);
    bool found = false;
    // Where the mark sits depends on the layout, so the middle of the row is probed every two
    // pixels; a mark at least two pixels wide cannot slip between probes.
    for (int x = 0; x < list->width(); x += 2) {
        if (list->toolTipAt(1, QPoint(x, list->rowHeight() / 2)) == ChecklistSection::missingText())
            found = true;
    }
    EXPECT_TRUE(found) << "the orange mark carries the tooltip";
    EXPECT_EQ(list->toolTipAt(0, QPoint(list->width() / 2, list->rowHeight() / 2)), QString());
    QTest::mouseClick(list, Qt::LeftButton, {}, middleOf(*list, 2));
    EXPECT_EQ(detail().selectedItemID(), detail().items().at(2).id);
    screenshot(u"key-files"_qs, &keyFiles());

    // doneMarkRect is relative to the row, so the row's corner is added to get a point in the
    // list.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(0).topLeft() + list->doneMarkRect().center());
    ASSERT_TRUE(waitUntil([&] { return !detail().items().at(0).isDone; }));
}

TEST_F(KeyFilesAndFolderPaneTest, aClickSelectsAndFocusesAndSpacePreviewsTheSelectedFileOnly) {
    const Card card = addCardWithFolder(u"Acme"_qs, {u"a.md"_qs, u"b.md"_qs});
    show(card);
    addKeyFile(u"a.md"_qs);
    addKeyFile(u"b.md"_qs);
    ChecklistList* list = keyFiles().list();
    ASSERT_NE(list, nullptr);
    // A key press the list ignores travels on to its parents and so reaches the pane, where this
    // recorder sits; an empty record means the list accepted the key.
    KeyRecorder window_;
    pane->installEventFilter(&window_);

    // Focused with nothing selected, Space goes on to the window.
    list->setFocus();
    QApplication::processEvents();
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(window_.keys, QList<int>{Qt::Key_Space});
    EXPECT_FALSE(detail().previewURL());
    list->clearFocus();

    QTest::mouseClick(list, Qt::LeftButton, {}, middleOf(*list, 1));
    EXPECT_EQ(detail().selectedItemID(), detail().items().at(1).id);
    EXPECT_EQ(list->selectedRow(), 1);
    EXPECT_TRUE(keyFiles().isListFocused());
    window_.keys.clear();
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(window_.keys.isEmpty()) << "handled by the list";
    ASSERT_TRUE(detail().previewURL());
    EXPECT_EQ(detail().previewURL()->toLocalFile(), folderPath(u"Acme"_qs) + u"/b.md"_qs);
    // Cleared so that a preview found later can only come from the next Space.
    detail().setPreviewURL(std::nullopt);
    QApplication::processEvents();

    // Removing the selected file: no row is tinted and Space previews nothing, still handled.
    list->makeContextMenu(1)->findChild<QAction*>(QStringLiteral("removeKeyFileAction"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return detail().items().size() == 1; }));
    EXPECT_EQ(list->selectedRow(), -1);
    list->setFocus();
    QApplication::processEvents();
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(window_.keys.isEmpty());
    EXPECT_FALSE(detail().previewURL());
    pane->removeEventFilter(&window_);
}

TEST_F(KeyFilesAndFolderPaneTest, theRowMenuPreviewsOpensRevealsAndRemovesItsOwnFile) {
    const Card card = addCardWithFolder(u"Acme"_qs, {u"a.md"_qs, u"b.md"_qs});
    show(card);
    addKeyFile(u"a.md"_qs);
    addKeyFile(u"b.md"_qs);
    ChecklistList* list = keyFiles().list();
    // Row 0 is selected while the menu belongs to row 1, so an action that used the selection in
    // place of its own row would pick a.md and fail.
    QTest::mouseClick(list, Qt::LeftButton, {}, middleOf(*list, 0));
    const auto selected = detail().selectedItemID();
    ASSERT_TRUE(selected);
    const QString b = folderPath(u"Acme"_qs) + u"/b.md"_qs;

    QMenu* menu = list->makeContextMenu(1);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->isSeparator() ? u"-"_qs : action->text());
    EXPECT_EQ(titles, (QStringList{u"Open"_qs, u"Preview"_qs, u"Show in File Manager"_qs, u"-"_qs,
                                   u"Remove from Key Files"_qs}));
    // The indexes count the separator: 0 Open, 1 Preview, 2 Show in File Manager, 3 the separator,
    // 4 Remove.
    menu->actions().at(1)->trigger();
    ASSERT_TRUE(detail().previewURL());
    EXPECT_EQ(detail().previewURL()->toLocalFile(), b);
    EXPECT_EQ(detail().selectedItemID(), selected);
    detail().setPreviewURL(std::nullopt);
    menu->actions().at(0)->trigger();
    ASSERT_EQ(workspace.opened.size(), 1);
    EXPECT_EQ(workspace.opened.at(0).toLocalFile(), b);
    menu->actions().at(2)->trigger();
    ASSERT_TRUE(waitUntil([&] { return workspace.reveals.size() == 1; }));
    EXPECT_EQ(workspace.reveals.at(0).at(0).toLocalFile(), b);

    // A double click on a row opens it.
    doubleClick(list, middleOf(*list, 0));
    // Two in all: one from the menu, and exactly one from the whole double click though it holds
    // two presses.
    ASSERT_EQ(workspace.opened.size(), 2);
    EXPECT_EQ(workspace.opened.at(1).toLocalFile(), folderPath(u"Acme"_qs) + u"/a.md"_qs);

    list->makeContextMenu(1)->actions().at(4)->trigger();
    ASSERT_TRUE(waitUntil([&] { return list->count() == 1; }));
    EXPECT_TRUE(QFile::exists(b)) << "the file stays on disk";
    EXPECT_EQ(storedKeyFileNames(card), QStringList{u"a.md"_qs});
    EXPECT_EQ(keyFiles().header()->summary(), u"1 file"_qs);
}

TEST_F(KeyFilesAndFolderPaneTest, theFolderPaneSummarisesAndOrdersTheTopLevel) {
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.append(u"file %1.txt"_qs.arg(i));
    const Card many = addCardWithFolder(u"Many"_qs, twelve);
    // Six children with the two dot names left out give four items. Folders come first, and
    // numbers are compared by value: as plain text "report 10.txt" would come before "report
    // 2.txt".
    const Card mixed = addCardWithFolder(
        u"Mixed"_qs, {u"report 10.txt"_qs, u"report 2.txt"_qs, u".hidden"_qs, u"zeta/"_qs, u".git/"_qs, u"Alpha/"_qs});
    const Card empty = addCardWithFolder(u"Empty"_qs, {});
    // The folder exists while show() loads the board and is removed later, so the pane meets its
    // absence on selecting the card.
    const Card gone = addCardWithFolder(u"Gone"_qs, {});
    show(many);
    EXPECT_EQ(folder().header()->summary(), u"12 items"_qs);
    ASSERT_NE(folder().list(), nullptr);
    EXPECT_EQ(folder().list()->count(), 12);
    EXPECT_EQ(folder().message()->text(), FolderBrowserSection::noteText());

    // The same pane follows the board's selection, so no second show() is needed, but its list is
    // fetched anew for the new card.
    model->setSelectedCardID(mixed.id);
    settle();
    FolderEntryList* list = folder().list();
    ASSERT_NE(list, nullptr);
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->entry(row).name);
    EXPECT_EQ(names, (QStringList{u"Alpha"_qs, u"zeta"_qs, u"report 2.txt"_qs, u"report 10.txt"_qs}));
    EXPECT_EQ(folder().header()->summary(), u"4 items"_qs);
    // A folder shows no button and ignores clicks.
    QTest::mouseMove(list, middleOf(*list, 0));
    EXPECT_EQ(list->trailing(0), FolderEntryList::Trailing::nothing);
    QTest::mouseClick(list, Qt::LeftButton, {}, middleOf(*list, 0));
    // Nothing is expected to happen, so there is no state to wait for; the short pause gives a
    // wrongly started add time to show up.
    QTest::qWait(20);
    EXPECT_TRUE(detail().items().isEmpty());

    model->setSelectedCardID(empty.id);
    settle();
    EXPECT_EQ(folder().header()->summary(), u"Empty"_qs);
    EXPECT_EQ(folder().list(), nullptr);
    EXPECT_EQ(folder().message()->text(), u"This folder is empty."_qs);
    screenshot(u"folder-empty"_qs, &folder());

    ASSERT_TRUE(QDir(folderPath(u"Gone"_qs)).removeRecursively());
    model->setSelectedCardID(gone.id);
    settle();
    EXPECT_EQ(folder().header()->summary(), u"Unreadable"_qs);
    EXPECT_EQ(folder().list(), nullptr);
    EXPECT_EQ(folder().message()->text(), u"This folder cannot be read right now."_qs);
    screenshot(u"folder-unreadable"_qs, &folder());
}

TEST_F(KeyFilesAndFolderPaneTest, aFileNamedLikeAKeyFileShowsTheMarkAndAnotherOffersToBeAddedWhileHovered) {
    const Card card = addCardWithFolder(u"Acme"_qs, {u"notes.md"_qs, u"plan.md"_qs, u"sub/"_qs});
    show(card);
    addKeyFile(u"notes.md"_qs);
    FolderEntryList* list = folder().list();
    ASSERT_NE(list, nullptr);
    scrollTo(list);
    // Rows are looked up by name since the order is the list's own: the folder sub sorts first and
    // puts notes.md at row 1.
    const int notes = rowNamed(*list, u"notes.md"_qs);
    const int plan = rowNamed(*list, u"plan.md"_qs);
    EXPECT_EQ(list->trailing(notes), FolderEntryList::Trailing::keyFileMark);
    EXPECT_EQ(list->toolTipAt(notes, list->trailingRect(notes).center()), u"Already a key file"_qs);
    QTest::mouseClick(list, Qt::LeftButton, {}, middleOf(*list, notes));
    QTest::qWait(20);
    EXPECT_EQ(storedKeyFileNames(card), QStringList{u"notes.md"_qs});

    EXPECT_EQ(list->trailing(plan), FolderEntryList::Trailing::nothing);
    QTest::mouseMove(list, middleOf(*list, plan));
    EXPECT_EQ(list->hoveredRow(), plan);
    EXPECT_EQ(list->trailing(plan), FolderEntryList::Trailing::addButton);
    EXPECT_EQ(list->trailing(notes), FolderEntryList::Trailing::keyFileMark);
    screenshot(u"folder-hovered"_qs, list);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list, &leave);
    EXPECT_EQ(list->hoveredRow(), -1);
    EXPECT_EQ(list->trailing(plan), FolderEntryList::Trailing::nothing);

    // The button adds the file once; the row then shows the mark.
    QTest::mouseMove(list, middleOf(*list, plan));
    // The add button shows while the row is hovered, so the mouse is moved there first;
    // trailingRect is relative to the row, like doneMarkRect.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(plan).topLeft() + list->trailingRect(plan).center());
    ASSERT_TRUE(waitUntil([&] { return detail().items().size() == 2; }));
    QApplication::processEvents();
    EXPECT_EQ(list->trailing(plan), FolderEntryList::Trailing::keyFileMark);
    EXPECT_EQ(storedKeyFileNames(card), (QStringList{u"notes.md"_qs, u"plan.md"_qs}));
    EXPECT_EQ(keyFiles().header()->summary(), u"2 files"_qs);
}

TEST_F(KeyFilesAndFolderPaneTest, aDoubleClickOnAFileRowMakesOneKeyFile) {
    const Card card = addCardWithFolder(u"Acme"_qs, {u"plan.md"_qs});
    show(card);
    FolderEntryList* list = folder().list();
    ASSERT_NE(list, nullptr);
    scrollTo(list);
    // Two clicks, the second while the first add is still under way.
    doubleClick(list, middleOf(*list, 0));
    // Not adding is also true before the add begins, so an item has to be there as well.
    ASSERT_TRUE(waitUntil([&] { return !detail().isAddingKeyFile(list->entry(0)) && !detail().items().isEmpty(); }));
    // A second add would land after the first; the pause gives it time before the counts are
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(storedKeyFileNames(card), QStringList{u"plan.md"_qs});
    EXPECT_EQ(detail().items().size(), 1);
    // Once it is a key file, further clicks add nothing either.
    QTest::mouseClick(list, Qt::LeftButton, {}, middleOf(*list, 0));
    QTest::qWait(50);
    EXPECT_EQ(storedKeyFileNames(card), QStringList{u"plan.md"_qs});
}

TEST_F(KeyFilesAndFolderPaneTest, thousandsOfEntriesPaintOnlyTheRowsThatShowAndHoverRepaintsTwoRows) {
    QStringList names;
    for (int i = 0; i < 2000; ++i)
        names.append(u"entry %1.txt"_qs.arg(i));
    const Card card = addCardWithFolder(u"Big"_qs, names);
    show(card);
    FolderEntryList* list = folder().list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(folder().header()->summary(), u"2000 items"_qs);
    // 2000 rows have 1999 gaps between them: the list is laid out at full height and the pane
    // scrolls it.
    EXPECT_EQ(list->height(), 2000 * list->rowHeight() + 1999 * list->spacing());
    list->repaint();
    EXPECT_GT(list->rowsPaintedLast(), 0);
    // The window is 760 pixels tall, so about 760 / rowHeight rows fit, and two more allow for
    // rows cut off at top and bottom. With rows of 20 pixels the limit would be 40, far below
    // 2000.
    EXPECT_LT(list->rowsPaintedLast(), 760 / list->rowHeight() + 2);

    scrollTo(list);
    QTest::mouseMove(list, middleOf(*list, 1));
    // The paints of the first hover are flushed here; otherwise they could merge with those of the
    // next move and spoil the count.
    QApplication::processEvents();
    QApplication::processEvents();
    QTest::mouseMove(list, middleOf(*list, 5));
    QApplication::processEvents();
    EXPECT_EQ(list->hoveredRow(), 5);
    // The row the pointer left and the row it entered: 1 and 5.
    EXPECT_EQ(list->rowsPaintedLast(), 2);

    // A refresh keeps the hover on its entry.
    QFile extra(folderPath(u"Big"_qs) + u"/entry 0a.txt"_qs);
    ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
    extra.close();
    // The new file sorts near the front and pushes the rows down: entry 5.txt moves from row 5 to
    // row 6. The key names the entry and not the row, so it is what must stay.
    const QString hovered = list->hoveredKey();
    auto refreshing = detail().refresh();
    await(std::move(refreshing));
    QApplication::processEvents();
    EXPECT_EQ(list->count(), 2001);
    EXPECT_EQ(list->hoveredKey(), hovered);
}

} // namespace
} // namespace tolvan::test
