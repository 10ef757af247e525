/*
 * Checks the task list of a card's detail pane by writing real task folders to disk, loading the
 * model and reading back what labels, buttons, menus, accessible texts and announcements show. The
 * pane tests share one order: create cards and folders, call load(), build the pane with show(),
 * then act on it. An action leaves a task card or the new task sheet, passes through the model and
 * comes back later, so checks on its result mostly wait in settle() or awaitModel(). Effects
 * outside the pane land in recording objects, and a hand-driven clock stands in for real time.
 * Captions of the sheet are also tested on their own, without a pane.
 */
#include "support/BoardModelFixture.h"

#include "board/BoardModel.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "card_detail_views/ui/NewTaskSheet.h"
#include "card_detail_views/ui/PaneButton.h"
#include "card_detail_views/ui/TaskCardView.h"
#include "card_detail_views/ui/TasksSection.h"
#include "look/ui/ThemedLabel.h"
#include "support/FakeMotionPreference.h"
#include "support/RecordingAnnouncer.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"
#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tolvan::test {
namespace {

using namespace std::chrono_literals;

// The model and the pane are given the same pasteboard and workspace objects, so a copy, open or
// reveal is recorded in one place whichever of the two carries it out.
class TasksSectionTest : public BoardModelFixture {
protected:
    void SetUp() override {
        BoardModelFixture::SetUp();
        model->setPasteboard(&pasteboard);
        model->setWorkspace(&workspace);
    }
    // The pane is a child of the window, so it must go first: deleting the window would delete the
    // pane too, and the unique_ptr would then delete it again. Both go before the base class is
    // torn down because the pane was built on *model. The palette is application-wide and would
    // otherwise carry over into the next test.
    void TearDown() override {
        pane.reset();
        window.reset();
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }

    // A task folder with its briefing and, when given, a working file of steps (done of total ticked).
    void addTask(const QString& card, const QString& folder, std::optional<std::pair<int, int>> steps = {}) {
        const QString path = folderPath(card) + u'/' + folder;
        // A failed ASSERT returns from this helper only, not from the calling test, and it
        // compiles only in a function returning void.
        ASSERT_TRUE(QDir().mkpath(path));
        QFile briefing(path + u"/BRIEFING.md"_qs);
        ASSERT_TRUE(briefing.open(QIODevice::WriteOnly));
        briefing.write("# Task\n");
        // Without steps there is no tolvan.md at all, which is a different case from a file with
        // nothing ticked.
        if (!steps)
            return;
        QFile working(path + u"/tolvan.md"_qs);
        ASSERT_TRUE(working.open(QIODevice::WriteOnly));
        // The ticked steps come first: {3, 7} writes three "[x]" lines and then four "[ ]" lines.
        // Both files are flushed and closed when the QFile objects go out of scope.
        for (int i = 0; i < steps->second; ++i)
            working.write(i < steps->first ? "- [x] step\n" : "- [ ] step\n");
    }

    // Selects the card before building the pane and returns once the pane has caught up with it.
    // Expects pane to be empty, because window is replaced first and owns the pane as its child.
    // The width decides the layout: the tests get the regular one at 520 and the narrow one at
    // 300.
    CardDetailView& show(const Card& card, int width = 380) {
        model->setSelectedCardID(card.id);
        window = std::make_unique<QWidget>();
        window->resize(width, 900);
        pane.reset(new CardDetailView(*model,
                                      CardDetailServices{workspace, pasteboard, clock, &announcer, &motion,
                                                         Defaults(makeTempDirectory() + u"/d.json"_qs)},
                                      window.get()));
        // The window has no layout to size its child, so the pane is resized by hand here and
        // after later window resizes.
        pane->resize(window->size());
        window->show();
        settle();
        return *pane;
    }
    // The loading flags alone are not enough after a change of selection: pane and detail each
    // hold a card, and the two ids must agree before the widgets can be checked. Without a pane
    // the wait ends at once. A timeout marks the test as failed but lets it go on.
    void settle() {
        EXPECT_TRUE(waitUntil([&] {
            return !pane || (!pane->isLoading() && !pane->detail().isLoading() && pane->detail().card() &&
                             pane->card() && pane->detail().card()->id == pane->card()->id);
        }));
        QApplication::processEvents();
    }
    // Dereferences the pane unchecked, so show() has to come first.
    TasksSection& tasks() { return *pane->tasksSection(); }
    // Saves one picture per appearance, for example tasks-archived-light.png and
    // tasks-archived-dark.png. Only the saving is checked; no picture is compared with another.
    // Events are processed after each palette change so that the widgets have taken it up before
    // grab().
    void screenshot(QWidget* widget, const QString& name) {
        for (const Appearance look : {Appearance::light, Appearance::dark}) {
            QApplication::setPalette(boardPalette(look));
            QApplication::processEvents();
            const QString path = screenshotDirectory() + u"/tasks-"_qs + name +
                                 (look == Appearance::dark ? u"-dark.png"_qs : u"-light.png"_qs);
            EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
        }
        QApplication::setPalette(QPalette());
        QApplication::processEvents();
    }
    static QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }
    // Waits for the posted job of an action and the model's work after it.
    void awaitModel(const std::function<bool()>& done) {
        EXPECT_TRUE(waitUntil(done));
        QApplication::processEvents();
    }

    // The recorders are declared before window and pane, so they are destroyed after them and the
    // pane's references stay valid to the end.
    RecordingPasteboard pasteboard;
    RecordingWorkspace workspace;
    RecordingAnnouncer announcer;
    FakeMotionPreference motion;
    // Declared before pane so that destruction in reverse order also removes the child before its
    // parent.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<CardDetailView> pane;
};

TEST_F(TasksSectionTest, theHeaderAndBodyFollowTheListing) {
    const Card empty = addCard(u"Empty"_qs);
    const Card gone = addCard(u"Gone"_qs);
    // The folder goes before load(), which leaves a card the model knows but whose folder cannot
    // be listed.
    ASSERT_TRUE(QDir(folderPath(u"Gone"_qs)).removeRecursively());
    ASSERT_TRUE(load());
    show(empty);
    EXPECT_EQ(tasks().titleLabel()->text(), u"Tasks"_qs);
    EXPECT_FALSE(tasks().summaryLabel()->isVisible());
    EXPECT_TRUE(tasks().addTaskButton()->isVisible());
    EXPECT_EQ(tasks().bodyText()->text(), u"No tasks yet. Add one here, or give an agent the briefing and it adds them "
                                          u"as numbered folders."_qs);
    // The second argument says whether to show the card as archived. The section takes the
    // caller's word for it: the card itself is not archived here, yet the Add button and the hint
    // about adding tasks disappear.
    tasks().setCard(empty.id, true);
    EXPECT_EQ(tasks().bodyText()->text(), u"No tasks."_qs);
    EXPECT_FALSE(tasks().addTaskButton()->isVisible());

    // Before the model holds the card: the title alone.
    tasks().setCard(u"not-loaded-yet"_qs, false);
    EXPECT_TRUE(tasks().titleLabel()->isVisible());
    EXPECT_FALSE(tasks().summaryLabel()->isVisible());
    EXPECT_FALSE(tasks().addTaskButton()->isVisible());
    EXPECT_FALSE(tasks().bodyText()->isVisible());
    EXPECT_TRUE(tasks().cards().isEmpty());

    // The detail must hold the card with the missing folder before the section is pointed at it,
    // hence the wait.
    model->setSelectedCardID(gone.id);
    settle();
    // An unreadable folder must not pass for an empty one, so the same message replaces both the
    // "No tasks yet" and the "No tasks." text.
    for (const bool archived : {false, true}) {
        tasks().setCard(gone.id, archived);
        EXPECT_EQ(tasks().bodyText()->text(), u"This folder cannot be read right now."_qs);
        EXPECT_FALSE(tasks().addTaskButton()->isVisible());
        EXPECT_FALSE(tasks().summaryLabel()->isVisible());
    }
}

TEST_F(TasksSectionTest, threeTasksShowTheirSummaryNumbersAndAccessibleTexts) {
    const Card card = addCard(u"Report"_qs);
    addTask(u"Report"_qs, u"01-outline"_qs);
    addTask(u"Report"_qs, u"02-gather-figures"_qs, std::pair{0, 4});
    addTask(u"Report"_qs, u"03-write-summary"_qs, std::pair{3, 7});
    ASSERT_TRUE(load());
    CardDetailView& view = show(card, 520);
    ASSERT_EQ(tasks().cards().size(), 3);
    EXPECT_EQ(tasks().summaryLabel()->text(), u"3"_qs);
    EXPECT_TRUE(tasks().summaryLabel()->isVisible());

    // The folder name 03-write-summary splits into the number "03", which keeps its zero, and a
    // title whose hyphens become spaces.
    TaskCardView* third = tasks().cards().at(2);
    EXPECT_EQ(third->numberText(), u"03"_qs);
    EXPECT_EQ(third->titleLabel()->text(), u"write summary"_qs);
    EXPECT_EQ(third->stepLabel()->text(), u"3/7"_qs);
    EXPECT_EQ(third->stepLabel()->toolTip(), u"3 of 7 steps"_qs);
    // The first task has no working file and shows no step count, while the second, with none of
    // four ticked, still shows 0/4.
    EXPECT_FALSE(tasks().cards().at(0)->stepLabel()->isVisible());
    EXPECT_EQ(tasks().cards().at(1)->stepLabel()->text(), u"0/4"_qs);
    // Every card's number column is as wide as the widest number.
    EXPECT_EQ(tasks().cards().at(0)->numberColumnWidth(), third->numberColumnWidth());

    QAccessibleInterface* element = accessible(third);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), u"Task 03, write summary"_qs);
    // The card is a single accessible element: its labels and buttons are not exposed as children,
    // so what they offer has to be in the card's own action list.
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_EQ(element->actionInterface()->actionNames(),
              (QStringList{u"Mark as Not Started"_qs, u"Mark as In Progress"_qs, u"Mark as Waiting on Others"_qs,
                           u"Mark as Complete"_qs, u"Copy Briefing"_qs, u"Open Folder"_qs, u"Open Briefing"_qs,
                           u"Show in File Manager"_qs}));
    screenshot(window.get(), u"three-regular"_qs);

    // A status set through the accessible action, in progress: the description follows the model.
    element->actionInterface()->doAction(u"Mark as In Progress"_qs);
    awaitModel(
        [&] { return tasks().cards().size() == 3 && tasks().cards().at(2)->task().status == CardStatus::inProgress; });
    // The card is looked up again through tasks() rather than through the earlier pointer, as the
    // model's update comes in between.
    EXPECT_EQ(accessible(tasks().cards().at(2))->text(QAccessible::Description), u"In Progress, 3 of 7 steps"_qs);
    // A status change that succeeds is silent; in these tests speech comes from a copy or a
    // refusal.
    EXPECT_TRUE(announcer.announced.isEmpty());

    // Two complete of three.
    for (int index : {0, 1}) {
        tasks().cards().at(index)->run(TaskCardText::Action::setStatus(CardStatus::complete));
        awaitModel([&] { return tasks().cards().at(index)->task().status == CardStatus::complete; });
    }
    // The complete part appears only now: with no task complete the summary was the bare "3". The
    // third task, in progress, counts towards the 3 but not the 2.
    EXPECT_EQ(tasks().summaryLabel()->text(), u"3 \u00B7 2 complete"_qs);
    TaskCardView* done = tasks().cards().at(0);
    // A complete task steps back visually, with a muted copy button and an unfilled folder button.
    EXPECT_EQ(done->copyButton()->variant(), PaneButton::Variant::muted);
    EXPECT_FALSE(done->folderButton()->isFilled());
    EXPECT_EQ(done->pill()->status(), CardStatus::complete);

    window->resize(300, 900);
    view.resize(window->size());
    QApplication::processEvents();
    EXPECT_EQ(tasks().cards().at(2)->paneLayout(), PaneLayout::narrow);
    // The narrow layout keeps the step count, unlike a regular card that runs out of room.
    EXPECT_TRUE(tasks().cards().at(2)->stepLabel()->isVisible());
    screenshot(window.get(), u"three-narrow"_qs);
}

TEST_F(TasksSectionTest, aRegularCardDropsTheStepCountFirstWhenTheRowIsTooNarrow) {
    const Card card = addCard(u"Report"_qs);
    addTask(u"Report"_qs, u"01-outline"_qs, std::pair{1, 2});
    ASSERT_TRUE(load());
    show(card, 520);
    TaskCardView* only = tasks().cards().at(0);
    ASSERT_EQ(only->paneLayout(), PaneLayout::regular);
    EXPECT_TRUE(only->stepLabel()->isVisible());
    // Kept to widen the card again at the end, which shows that dropping the step count is undone
    // once there is room.
    const int roomy = only->width();
    // Room for the pill, the buttons and the gaps between them, not for the step count as well.
    only->resize(only->pill()->sizeHint().width() + only->copyButton()->width() + only->folderButton()->width() + 24 +
                     24 + 4,
                 only->height());
    // No events are processed between the resize and these checks, so the card has to rearrange
    // itself within resize().
    EXPECT_FALSE(only->stepLabel()->isVisible());
    EXPECT_TRUE(only->pill()->isVisible());
    EXPECT_TRUE(only->copyButton()->isVisible());
    only->resize(roomy, only->height());
    EXPECT_TRUE(only->stepLabel()->isVisible());
}

TEST_F(TasksSectionTest, waitingArchivedAndDoubleClickedCards) {
    const Card card = addCard(u"Report"_qs);
    addTask(u"Report"_qs, u"01-ask-legal"_qs);
    addTask(u"Report"_qs, u"02-final-check"_qs);
    ASSERT_TRUE(load());
    show(card, 520);
    tasks().cards().at(0)->run(TaskCardText::Action::setStatus(CardStatus::waiting));
    awaitModel([&] { return tasks().cards().at(0)->task().status == CardStatus::waiting; });
    tasks().cards().at(1)->run(TaskCardText::Action::setStatus(CardStatus::complete));
    awaitModel([&] { return tasks().cards().at(1)->task().status == CardStatus::complete; });
    TaskCardView* waiting = tasks().cards().at(0);
    // The pill has room for a short name only, so the full status name is kept in its tooltip.
    EXPECT_EQ(TaskStatusPill::shortName(waiting->pill()->status()), u"Waiting"_qs);
    EXPECT_EQ(waiting->pill()->toolTip(), u"Waiting on Others"_qs);
    // Made without a parent, so the unique_ptr is the menu's sole owner.
    std::unique_ptr<QMenu> menu(waiting->makeMenu(nullptr));
    // Separators become "-" so that the comparison also fixes where the divider stands between the
    // statuses and the other actions.
    QStringList entries;
    for (QAction* action : menu->actions())
        entries.append(action->isSeparator() ? u"-"_qs : action->text());
    EXPECT_EQ(entries,
              (QStringList{u"Not Started"_qs, u"In Progress"_qs, u"Waiting on Others"_qs, u"Complete"_qs, u"-"_qs,
                           u"Copy Briefing"_qs, u"Open Folder"_qs, u"Open Briefing"_qs, u"Show in File Manager"_qs}));
    // Index 2 is "Waiting on Others", the task's current status.
    EXPECT_TRUE(menu->actions().at(2)->isChecked());
    screenshot(window.get(), u"waiting-and-complete"_qs);

    // A single click does nothing, a double click opens the folder.
    QTest::mouseClick(waiting, Qt::LeftButton, {}, QPoint(40, 12));
    QApplication::processEvents();
    EXPECT_TRUE(workspace.opened.isEmpty());
    // Uses the same point as the single click, so the kind of click is the only difference. The
    // folder is expected to be opened before the call returns, whereas the reveal below is waited
    // for.
    QTest::mouseDClick(waiting, Qt::LeftButton, {}, QPoint(40, 12));
    ASSERT_EQ(workspace.opened.size(), 1);
    EXPECT_EQ(workspace.opened.first(), waiting->task().url);
    waiting->run(TaskCardText::Action::revealInFinder());
    awaitModel([&] { return workspace.reveals.size() == 1; });
    EXPECT_EQ(workspace.reveals.first(), QList<QUrl>{waiting->task().url});
}

TEST_F(TasksSectionTest, theCardsOfAnArchivedCardOfferOnlyTheFourOtherActions) {
    const Card card = addCard(u"Old"_qs, CardStatus::complete);
    addTask(u"Old"_qs, u"01-ask-legal"_qs);
    addTask(u"Old"_qs, u"02-final-check"_qs, std::pair{2, 2});
    // Writes the archive time straight into the database, so it must run before load() reads the
    // card.
    execute(u"UPDATE cards SET archived_at = 100 WHERE id = '%1'"_qs.arg(card.id));
    ASSERT_TRUE(load());
    model->setMode(BoardMode::archived);
    show(card, 520);
    ASSERT_TRUE(pane->card()->isArchived());
    ASSERT_EQ(tasks().cards().size(), 2);
    for (TaskCardView* archived : tasks().cards()) {
        EXPECT_FALSE(archived->isEditable());
        EXPECT_FALSE(archived->pill()->opens());
        // A null menu, not an empty one, is what a card that cannot be edited returns.
        EXPECT_EQ(archived->makeStatusMenu(nullptr), nullptr);
        std::unique_ptr<QMenu> four(archived->makeMenu(nullptr));
        // Separators are actions too, so a count of four also means that no divider is left at the
        // top once the statuses are gone.
        EXPECT_EQ(four->actions().size(), 4);
        EXPECT_EQ(
            accessible(archived)->actionInterface()->actionNames(),
            (QStringList{u"Copy Briefing"_qs, u"Open Folder"_qs, u"Open Briefing"_qs, u"Show in File Manager"_qs}));
    }
    EXPECT_FALSE(tasks().addTaskButton()->isVisible());
    // The card is complete and the second task has 2 of 2 steps ticked, yet neither makes the
    // summary count a complete task.
    EXPECT_EQ(tasks().summaryLabel()->text(), u"2"_qs);
    screenshot(window.get(), u"archived"_qs);
}

TEST_F(TasksSectionTest, theCopiedFaceFollowsTheModelsMark) {
    const Card card = addCard(u"Report"_qs);
    addTask(u"Report"_qs, u"01-outline"_qs);
    addTask(u"Report"_qs, u"02-draft"_qs);
    ASSERT_TRUE(load());
    show(card, 520);
    TaskCardView* a = tasks().cards().at(0);
    TaskCardView* b = tasks().cards().at(1);
    // The button holds a list of faces and the index of the current one; this reads the text of
    // the face now showing.
    const auto face = [](TaskCardView* task) {
        return task->copyButton()->faces().at(task->copyButton()->face()).text;
    };
    a->copyButton()->click();
    awaitModel([&] { return pasteboard.written.size() == 1; });
    EXPECT_EQ(face(a), u"Copied"_qs);
    EXPECT_EQ(announcer.announced, QStringList{u"Copied"_qs});
    // Only one second has passed, so the first card loses its "Copied" because the second copy
    // takes the mark over, not because its time ran out.
    clock.advance(1s);
    b->copyButton()->click();
    awaitModel([&] { return pasteboard.written.size() == 2; });
    EXPECT_EQ(face(a), u"Copy Briefing"_qs);
    EXPECT_EQ(face(b), u"Copied"_qs);
    // The mark lasts 2500 ms from the latest copy: at 2400 ms it still stands, and the next 100 ms
    // end it. The first copy was made a second earlier, so its own 2500 ms run out during this
    // step and must not clear the second card's mark.
    clock.advance(2400ms);
    QApplication::processEvents();
    EXPECT_EQ(face(b), u"Copied"_qs);
    clock.advance(100ms);
    awaitModel([&] { return face(b) == u"Copy Briefing"_qs; });
}

TEST_F(TasksSectionTest, aRefusedStatusChangeIsAnnouncedOnlyWhileThePaneShowsTheCard) {
    const Card card = addCard(u"Report"_qs);
    const Card other = addCard(u"Other"_qs);
    addTask(u"Report"_qs, u"01-outline"_qs);
    ASSERT_TRUE(load());
    CardDetailView& view = show(card, 520);
    TaskCardView* outline = tasks().cards().at(0);
    // A copy of the value, so it can still be used after the pane has moved on and the card view
    // it came from may be gone.
    const CardTask task = outline->task();
    // Removing the folder after it was listed leaves the card on screen but makes the status
    // change fail.
    ASSERT_TRUE(QDir(task.url.toLocalFile()).removeRecursively());
    outline->run(TaskCardText::Action::setStatus(CardStatus::complete));
    awaitModel([&] { return !announcer.announced.isEmpty(); });
    ASSERT_EQ(announcer.announced.size(), 1);
    EXPECT_EQ(view.detail().errorMessage(), announcer.announced.first());
    EXPECT_NE(view.errorBanner(), nullptr);
    EXPECT_EQ(task.status, CardStatus::notStarted);

    // A card left over from the card the pane showed before: the model refuses, nothing is announced.
    model->setSelectedCardID(other.id);
    settle();
    announcer.announced.clear();
    // Built by hand on the detail that now shows the other card, but given the first card's id,
    // which is the mismatch the model has to refuse.
    TaskCardView leftOver(view.detail(), TaskCardPlatform{workspace, pasteboard, &announcer, &motion});
    leftOver.setTask(task, card.id, true, PaneLayout::regular, u"00"_qs);
    leftOver.run(TaskCardText::Action::setStatus(CardStatus::inProgress));
    awaitModel([&] { return view.detail().errorMessage().has_value(); });
    // An announcement that must not come cannot be waited for, so this allows a late one some time
    // to arrive after the refusal is known.
    QTest::qWait(20);
    EXPECT_TRUE(announcer.announced.isEmpty());
}

TEST_F(TasksSectionTest, aStatusChangeAnimatesUnlessMotionIsReduced) {
    const Card card = addCard(u"Report"_qs);
    ASSERT_TRUE(load());
    CardDetailView& view = show(card);
    // This folder is never created: the view is handed its task directly and no action is run, so
    // nothing has to exist on disk.
    CardTask task{QUrl::fromLocalFile(folderPath(u"Report"_qs) + u"/01-a"_qs), u"01-a"_qs, 1, std::nullopt,
                  CardStatus::notStarted};
    TaskCardView face(view.detail(), TaskCardPlatform{workspace, pasteboard, &announcer, &motion});
    face.setTask(task, card.id, true, PaneLayout::regular, u"00"_qs);
    // The first task given to a view has no earlier status to change from, so it appears without
    // animation.
    EXPECT_FALSE(face.isAnimating());
    task.status = CardStatus::inProgress;
    face.setTask(task, card.id, true, PaneLayout::regular, u"00"_qs);
    EXPECT_TRUE(face.isAnimating());
    EXPECT_EQ(face.pill()->status(), CardStatus::inProgress); // the symbol swaps at once
    // Set while the previous animation may still be running, so the next change must both start
    // none and leave none behind.
    motion.setReduceMotion(true);
    task.status = CardStatus::waiting;
    face.setTask(task, card.id, true, PaneLayout::regular, u"00"_qs);
    EXPECT_FALSE(face.isAnimating());
}

// ---- The new task sheet.

TEST(NewTaskSheetCaption, namesTheFolderOrWhyThereIsNone) {
    // The number is padded to two digits, so 7 gives "07-" and 12 stays "12-". With no known
    // number the caption names only the ending, and a name that is blank, too long or made of dots
    // and slashes gets a hint or a reason instead of a folder name.
    const struct {
        QString name;
        std::optional<std::int64_t> next;
        QString caption;
    } cases[] = {
        {u"   "_qs, 3, u"Creates a numbered folder in this card's folder, with a BRIEFING.md in it."_qs},
        {u"Draft the report"_qs, 12,
         u"Creates the folder \u201C12-draft-the-report\u201D, or the next free number, with a BRIEFING.md in it."_qs},
        {u"Draft the report"_qs, 7,
         u"Creates the folder \u201C07-draft-the-report\u201D, or the next free number, with a BRIEFING.md in it."_qs},
        {u"Draft the report"_qs, std::nullopt,
         u"Creates a numbered folder ending \u201C-draft-the-report\u201D, with a BRIEFING.md in it."_qs},
        {QString(300, u'a'), 1, u"That name is too long for a folder. Shorten it."_qs},
        {u"../.."_qs, 1, u"A folder cannot be named only dots, spaces, \u201C/\u201D or \u201C:\u201D."_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewTaskSheet::nameCaption(c.name, c.next), c.caption) << c.name.toStdString();
    // Kept out of the table because only part of this caption is compared.
    EXPECT_TRUE(
        NewTaskSheet::nameCaption(u"Photos.app"_qs, 1).contains(u"makes the folder a package, shown as a file"_qs));
}

TEST_F(TasksSectionTest, theSheetAddsOneTaskAndClosesOrShowsTheRefusal) {
    const Card card = addCard(u"Report"_qs);
    const Card other = addCard(u"Other"_qs);
    ASSERT_TRUE(load());
    show(card, 520);
    tasks().addTaskButton()->click();
    QApplication::processEvents();
    NewTaskSheet* sheet = tasks().addTaskSheet();
    ASSERT_NE(sheet, nullptr);
    // The name field is still empty, so there is nothing to add yet.
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    QTest::keyClicks(sheet->nameField(), QString(300, u'a'));
    EXPECT_EQ(sheet->captionLabel()->text(), u"That name is too long for a folder. Shorten it."_qs);
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    sheet->nameField()->setText(u"Ship it"_qs);
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    EXPECT_EQ(sheet->captionLabel()->text(),
              u"Creates the folder \u201C01-ship-it\u201D, or the next free number, with a BRIEFING.md in it."_qs);
    // Return in the briefing is a line break, not Add.
    sheet->briefingEditor()->setFocus();
    QTest::keyClicks(sheet->briefingEditor(), u"one"_qs);
    QTest::keyClick(sheet->briefingEditor(), Qt::Key_Return);
    QTest::keyClicks(sheet->briefingEditor(), u"two"_qs);
    EXPECT_EQ(sheet->briefingEditor()->toPlainText(), u"one\ntwo"_qs);
    // Had Return triggered the Add button, the sheet would be on its way to closing.
    EXPECT_TRUE(sheet->isVisible());
    screenshot(sheet, u"sheet-caption"_qs);

    // Pressed twice at once: one folder.
    sheet->addButton()->click();
    // No events run between the two clicks, so the second one reaches the sheet while the first is
    // still being handled and has to be ignored.
    sheet->addButton()->click();
    awaitModel([&] { return !tasks().isShowingAddTask(); });
    awaitModel([&] { return tasks().cards().size() == 1; });
    // The filter matches any folder numbered with a leading zero, so a second one such as
    // 02-ship-it would show up and fail the comparison.
    EXPECT_EQ(QDir(folderPath(u"Report"_qs)).entryList({u"0*"_qs}, QDir::Dirs), QStringList{u"01-ship-it"_qs});
    QFile briefing(folderPath(u"Report"_qs) + u"/01-ship-it/BRIEFING.md"_qs);
    ASSERT_TRUE(briefing.open(QIODevice::ReadOnly));
    EXPECT_TRUE(briefing.readAll().contains("one\ntwo"));

    // The pane moves while the sheet is open: Add refuses and makes nothing; the problem stays while typing.
    tasks().addTaskButton()->click();
    QApplication::processEvents();
    // The earlier sheet has closed, so the pointer has to be fetched again for the new one.
    sheet = tasks().addTaskSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->nameField()->setText(u"Second"_qs);
    model->setSelectedCardID(other.id);
    settle();
    // Moving to another card leaves the sheet open with what was typed; the refusal comes only
    // when Add is pressed.
    ASSERT_NE(tasks().addTaskSheet(), nullptr);
    sheet->addButton()->click();
    awaitModel([&] { return sheet->problemLabel()->isVisible(); });
    const QString moved = u"The pane moved to another card while this sheet was open. Cancel, then add the task from "
                          u"the card you mean."_qs;
    EXPECT_EQ(sheet->problemLabel()->text(), moved);
    // The refusal does not lock the sheet: Add stays enabled, and editing the name does not take
    // the message away, since a new name does not cure the mismatch.
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    sheet->nameField()->setText(u"Second one"_qs);
    EXPECT_EQ(sheet->problemLabel()->text(), moved);
    // Both folders are checked, as a task could have landed in either: Other stays empty and
    // Report keeps just the one added before.
    EXPECT_TRUE(QDir(folderPath(u"Other"_qs)).entryList({u"0*"_qs}, QDir::Dirs).isEmpty());
    EXPECT_EQ(QDir(folderPath(u"Report"_qs)).entryList({u"0*"_qs}, QDir::Dirs).size(), 1);
    screenshot(sheet, u"sheet-problem"_qs);
    QTest::keyClick(sheet, Qt::Key_Escape);
    awaitModel([&] { return !tasks().isShowingAddTask(); });
}

} // namespace
} // namespace tolvan::test
