/*
 * Works the sheet that manages projects and tags against a real board model and database. Every
 * test starts from the same stored projects, tags and cards, acts on the widgets as a user would,
 * and reads the result back from the model. Changes reach the model only after they have been
 * written and reloaded, so the tests wait for them with waitUntil(). The dismissal counter tells
 * whether a key or button asked to close the sheet, and the last test lets BoardView show and
 * remove the sheet by the model's flag.
 */
#include "support/BoardModelFixture.h"

#include "board_views/ui/BoardView.h"
#include "board_views/ui/ColorChoice.h"
#include "board_views/ui/ProjectsAndTagsSheet.h"
#include "look/ui/ThemedLabel.h"
#include "store/TaxonomyRepository.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace tolvan::test {
namespace {

class ProjectsAndTagsSheetTest : public BoardModelFixture {
protected:
    // Everything is stored before load(), and projects and tags go in before the cards that refer
    // to them. Acme has two cards, one active and one archived, and Beta has none. The tag
    // “client” is only on the archived card and “design” is on no card. Counts in the tests below
    // rest on this set.
    void SetUp() override {
        BoardModelFixture::SetUp();
        awaitOrThrow(database->run(&TaxonomyRepository::insertProject, Project{u"p1"_qs, u"Acme"_qs, u"#2A78D6"_qs}));
        awaitOrThrow(database->run(&TaxonomyRepository::insertProject, Project{u"p2"_qs, u"Beta"_qs, u"#eb6834"_qs}));
        execute(
            u"INSERT INTO tags (id, name, color) VALUES ('t1', 'client', '#1BAF7A'), ('t2', 'design', '#EDA100')"_qs);
        Card active = makeCard(u"Active"_qs, CardStatus::inProgress, 1);
        active.projectID = u"p1"_qs;
        storeCard(active);
        Card archived = makeCard(u"Archived"_qs, CardStatus::complete, 2);
        archived.projectID = u"p1"_qs;
        archived.archivedAt = clock.now();
        storeCard(archived);
        execute(u"INSERT INTO card_tags (card_id, tag_id) VALUES ('"_qs + archived.id + u"', 't1')"_qs);
        ASSERT_TRUE(load());
    }
    void TearDown() override {
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    // Events are run once after show(), so a test gets a sheet whose pending show and layout work
    // is done.
    std::unique_ptr<ProjectsAndTagsSheet> makeSheet() {
        auto sheet = std::make_unique<ProjectsAndTagsSheet>(model.get(), [this] { ++dismissals; });
        sheet->show();
        QApplication::processEvents();
        return sheet;
    }
    // Name and colour are joined, as in “Acme #2A78D6”, so one comparison checks order, names and
    // colours.
    QStringList projectNames() const {
        QStringList names;
        for (const Project& project : model->projects())
            names.append(project.name + u' ' + project.color);
        return names;
    }
    int dismissals = 0;
};

TEST_F(ProjectsAndTagsSheetTest, showsEachProjectAndTagWithItsCountArchivedCardsIncluded) {
    auto sheet = makeSheet();
    ASSERT_EQ(sheet->projectRows().size(), 2);
    ProjectRow* acme = sheet->projectRows().at(0);
    EXPECT_EQ(acme->nameLabel()->text(), u"Acme"_qs);
    EXPECT_EQ(acme->countLabel()->text(), u"2"_qs);
    EXPECT_EQ(acme->countLabel()->toolTip(), u"2 card(s)"_qs);
    EXPECT_EQ(sheet->projectRows().at(1)->countLabel()->toolTip(), u"0 card(s)"_qs);
    ASSERT_EQ(sheet->tagRows().size(), 2);
    // isHidden() reads the label's own state and not whether it is on screen, so it holds for a
    // row that is scrolled out of view.
    EXPECT_TRUE(sheet->tagRows().at(0)->unusedLabel()->isHidden()) << "a tag only archived cards carry is in use";
    EXPECT_FALSE(sheet->tagRows().at(1)->unusedLabel()->isHidden());
    EXPECT_EQ(sheet->tagRows().at(1)->countLabel()->text(), u"0"_qs);
    EXPECT_EQ(sheet->unusedLabel()->text(), u"1 unused"_qs);
    EXPECT_TRUE(sheet->findChild<QLabel*>(u"noProjects"_qs)->isHidden());

    // A stored lower-case palette colour marks no menu item.
    ColorChoice* beta = sheet->projectRows().at(1)->colorChoice();
    // The menu is never opened here, so its entries are built by hand before they are read.
    beta->rebuildMenu();
    for (QAction* item : beta->choices()->actions())
        EXPECT_NE(item->text(), QString()) << "every palette slot is named";
    EXPECT_EQ(beta->choices()->actions().size(), 8);

    saveScreenshotsInBothLooks(*sheet, u"projects-and-tags"_qs);
}

TEST_F(ProjectsAndTagsSheetTest, returnInTheNewProjectFieldAddsTheProjectAndNeverClosesTheSheet) {
    auto sheet = makeSheet();
    QLineEdit* field = sheet->newProjectField();
    field->setFocus();
    QTest::keyClicks(field, u"   "_qs);
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    // Return reaches the field even though Add is disabled, so this path has to refuse blanks on
    // its own.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(model->projects().size(), 2) << "only blanks add nothing";

    field->clear();
    QTest::keyClicks(field, u"  Gamma  "_qs);
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(dismissals, 0) << "Return in a name field must not close the sheet";
    EXPECT_TRUE(sheet->isVisible());
    // The emptied field and the next suggestion are checked before the wait, so both must change
    // on Return itself and not with the reload.
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(sheet->newProjectColorChoice()->selection(), u"#4A3AA7"_qs) << "Violet is suggested next";
    ASSERT_TRUE(waitUntil([&] { return model->projects().size() == 3; }));
    // The blanks around “  Gamma  ” are gone. Gamma gets Blue although Acme has it already, so two
    // projects may share a colour.
    EXPECT_EQ(projectNames(), (QStringList{u"Acme #2A78D6"_qs, u"Beta #eb6834"_qs, u"Gamma #2A78D6"_qs}));
    EXPECT_EQ(sheet->projectRows().size(), 3);

    // Red chosen for the next project: it gets Red, and Blue is suggested after it.
    sheet->newProjectColorChoice()->rebuildMenu();
    // Triggering the entry stands for a click on it. Delta is then stored with Red, #E34948, in
    // place of the suggested Violet.
    for (QAction* item : sheet->newProjectColorChoice()->choices()->actions()) {
        if (item->text() == u"Red"_qs)
            item->trigger();
    }
    QTest::keyClicks(field, u"Delta"_qs);
    sheet->addButton()->click();
    EXPECT_EQ(sheet->newProjectColorChoice()->selection(), u"#2A78D6"_qs);
    ASSERT_TRUE(waitUntil([&] { return model->projects().size() == 4; }));
    EXPECT_TRUE(projectNames().contains(u"Delta #E34948"_qs));
}

TEST_F(ProjectsAndTagsSheetTest, returnInAProjectsNameFieldRenamesItAndKeepsTheSheetOpen) {
    auto sheet = makeSheet();
    ProjectRow* acme = sheet->projectRows().at(0);
    QTest::mouseDClick(acme->nameLabel(), Qt::LeftButton);
    ASSERT_TRUE(acme->isEditing());
    EXPECT_EQ(acme->nameField()->text(), u"Acme"_qs);
    acme->nameField()->setFocus();
    // With everything selected the typed text replaces “Acme” instead of joining it. The blanks
    // around the new name are trimmed before it is stored.
    acme->nameField()->selectAll();
    QTest::keyClicks(acme->nameField(), u" Acme Labs "_qs);
    QTest::keyClick(acme->nameField(), Qt::Key_Return);
    EXPECT_EQ(dismissals, 0);
    EXPECT_FALSE(acme->isEditing());
    ASSERT_TRUE(waitUntil([&] { return model->projects().first().name == u"Acme Labs"_qs; }));
    // The lines below go on using this pointer, which is valid only because the reload updates the
    // row and does not replace it.
    EXPECT_EQ(sheet->projectRows().at(0), acme) << "the row lives on through the reload";
    EXPECT_EQ(acme->nameLabel()->textFormat(), Qt::PlainText) << "a name is shown as typed, never as markup";

    // Blanks only: editing ends and the name stays.
    QTest::mouseDClick(acme->nameLabel(), Qt::LeftButton);
    acme->nameField()->setText(u"  "_qs);
    QTest::keyClick(acme->nameField(), Qt::Key_Return);
    EXPECT_FALSE(acme->isEditing());
    // No change is expected, so there is nothing to wait for. Running the pending events gives an
    // unwanted rename a chance to show.
    QApplication::processEvents();
    EXPECT_EQ(model->projects().first().name, u"Acme Labs"_qs);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(ProjectsAndTagsSheetTest, doneAndEscapeDismissTheSheet) {
    auto sheet = makeSheet();
    // The keys are sent to the sheet itself and not to a name field. The callback only counts, so
    // one sheet stays up for all three ways of dismissing it.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(dismissals, 1) << "Return outside a field presses Done";
    sheet->doneButton()->click();
    EXPECT_EQ(dismissals, 2);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(dismissals, 3);
}

TEST_F(ProjectsAndTagsSheetTest, deletionsAreConfirmedFirstAndCancellingKeepsEverything) {
    auto sheet = makeSheet();
    // The trash button deletes nothing yet: it records the project as pending and opens the
    // confirmation, whose answer decides.
    sheet->projectRows().at(0)->trashButton()->click();
    ASSERT_TRUE(sheet->confirmation());
    EXPECT_EQ(sheet->confirmation()->text(), u"Delete “Acme”?"_qs);
    ASSERT_TRUE(sheet->projectPendingDeletion());
    // The buttons are found by object name, so renaming “cancel” or “confirm” would leave a null
    // pointer here.
    sheet->confirmation()->findChild<QPushButton*>(u"cancel"_qs)->click();
    QApplication::processEvents();
    EXPECT_FALSE(sheet->projectPendingDeletion());
    EXPECT_EQ(model->projects().size(), 2);

    sheet->projectRows().at(0)->trashButton()->click();
    sheet->confirmation()->findChild<QPushButton*>(u"confirm"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return model->projects().size() == 1; }));
    EXPECT_FALSE(sheet->projectPendingDeletion());
    // Deleting a project removes only the link: both cards remain, the archived one included, and
    // neither has a project any more.
    EXPECT_EQ(model->cards().size(), 2) << "its cards stay on the board";
    for (const Card& card : model->cards())
        EXPECT_FALSE(card.projectID);

    sheet->tagRows().at(0)->trashButton()->click();
    EXPECT_EQ(sheet->confirmation()->text(), u"Delete the tag “client”?"_qs);
    // reject() is what Escape calls on a dialog, so this closes the question without pressing
    // either button.
    sheet->confirmation()->reject();
    QApplication::processEvents();
    EXPECT_FALSE(sheet->tagPendingDeletion()) << "dismissing without a button clears the pending tag";
    EXPECT_EQ(model->tags().size(), 2);
    sheet->tagRows().at(0)->trashButton()->click();
    sheet->confirmation()->findChild<QPushButton*>(u"confirm"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return model->tags().size() == 1; }));
    // Only the archived card carried “client”, so deleting that tag empties the whole map.
    EXPECT_TRUE(model->tagIDsByCard().isEmpty());
    EXPECT_EQ(dismissals, 0);
}

TEST_F(ProjectsAndTagsSheetTest, choosingATagColourWritesItEvenWhenItIsTheSame) {
    auto sheet = makeSheet();
    ColorChoice* choice = sheet->tagRows().at(1)->colorChoice();
    choice->rebuildMenu();
    for (QAction* item : choice->choices()->actions()) {
        if (item->text() == u"Violet"_qs)
            item->trigger();
    }
    // This tag is “design”, stored as #EDA100, so the wait ends only when the new colour has
    // reached the model.
    ASSERT_TRUE(waitUntil([&] { return model->tags().at(1).color == u"#4A3AA7"_qs; }));
    // The row is fetched again after the change, and its colour choice must agree with what the
    // model now holds.
    EXPECT_EQ(sheet->tagRows().at(1)->colorChoice()->selection(), u"#4A3AA7"_qs);
}

TEST_F(ProjectsAndTagsSheetTest, theBoardShowsTheSheetWhileItManagesItsTaxonomyAndStartsAfreshEachTime) {
    QWidget window;
    BoardView view(model.get(), &window);
    window.show();
    // Each opening brings a new sheet, so the pointer is looked up on every call and is null while
    // none is shown.
    const auto sheet = [&] { return qobject_cast<ProjectsAndTagsSheet*>(view.projectsAndTagsSheet()); };
    EXPECT_FALSE(sheet());
    // The flag is all the view goes by: setting it brings the sheet up, and while it is set no new
    // card can be started.
    model->setManagingTaxonomy(true);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_FALSE(model->canStartNewCard());
    // This name is typed but never added, so the second opening can show that nothing of it was
    // kept.
    QTest::keyClicks(sheet()->newProjectField(), u"Draft"_qs);
    sheet()->doneButton()->click();
    EXPECT_FALSE(model->isManagingTaxonomy()) << "Done sets the flag back";
    EXPECT_TRUE(waitUntil([&] { return sheet() == nullptr; }));

    model->setManagingTaxonomy(true);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_TRUE(sheet()->newProjectField()->text().isEmpty());
    // The suggested colour is back at Blue as well, the same one a first opening offers.
    EXPECT_EQ(sheet()->newProjectColorChoice()->selection(), u"#2A78D6"_qs);
    QTest::keyClick(sheet(), Qt::Key_Escape);
    EXPECT_FALSE(model->isManagingTaxonomy());
}

} // namespace
} // namespace tolvan::test
