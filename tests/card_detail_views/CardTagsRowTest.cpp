/*
 * These tests cover the tags of a card, from the rule that turns typed text into a tag to the row
 * of chips with its add field and colour menus. The row reads its chips from the board's tag
 * lists, so a change shows only after awaitBoard() has let the write land, reloaded the board and
 * fitted the row's height again. Tags are put in place through the repository or with SQL where a
 * test needs a given state, or a store that differs from what the board shows.
 */
#include "support/BoardModelFixture.h"

#include "card_detail_views/TagCommit.h"
#include "card_detail_views/ui/CardTagsRow.h"
#include "card_detail_views/ui/PaneButton.h"
#include "look/ui/ThemedLabel.h"
#include "store/TaxonomyRepository.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace tolvan::test {
namespace {

// A commit holds the name to add, if there is one, and whether the field stays open. "  urgent  "
// gives "urgent" and an open field, ready for the next tag; blanks give no name and close it.
TEST(TagCommitTest, aTrimmedNameIsAddedAndTheFieldStaysOpenWhileBlanksCloseIt) {
    EXPECT_EQ(commitNewTag(u"  urgent  "_qs), (TagCommit{u"urgent"_qs, true}));
    EXPECT_EQ(commitNewTag(u"   "_qs), (TagCommit{std::nullopt, false}));
    EXPECT_EQ(commitNewTag(u"\n\n"_qs), (TagCommit{std::nullopt, false}));
    EXPECT_EQ(commitNewTag(QString()), (TagCommit{std::nullopt, false}));
    EXPECT_FALSE(canAddTag(u" \t "_qs));
    // The two rules differ on purpose of the check: a lone line break enables the button, yet
    // committing it adds nothing and closes the field, as the "\n\n" case above shows.
    EXPECT_TRUE(canAddTag(u"\n"_qs)) << "line breaks are not trimmed for the button";
    EXPECT_TRUE(canAddTag(u" a "_qs));
}

class CardTagsRowTest : public BoardModelFixture {
protected:
    void TearDown() override {
        row.reset();
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    Card current(const Card& card) const {
        for (const Card& shown : model->cards())
            if (shown.id == card.id)
                return shown;
        return card;
    }
    CardTagsRow& show(const Card& card, int width = 340) {
        row = std::make_unique<CardTagsRow>(*model);
        row->setCard(current(card));
        // No layout manages the row here, so it gets its height from its width by hand; chips that
        // wrap need more of it in a narrow row.
        row->resize(width, row->heightForWidth(width));
        row->show();
        QApplication::processEvents();
        return *row;
    }
    void awaitBoard(const Card&) {
        // Gives the event loop time to carry out the write before the reload reads the tags.
        QTest::qWait(30);
        ASSERT_TRUE(load());
        // The card's own value is unchanged by a tag write: the row follows the board's tag lists.
        row->resize(row->width(), row->heightForWidth(row->width()));
        QApplication::processEvents();
    }
    QStringList chipNames() const {
        QStringList names;
        for (TagChip* chip : row->chips())
            names.append(chip->tag().name);
        return names;
    }

    std::unique_ptr<CardTagsRow> row;
};

TEST_F(CardTagsRowTest, typedTagsAreAddedTrimmedTheFieldStaysOpenAndEscapeClosesIt) {
    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    CardTagsRow& view = show(card);
    EXPECT_TRUE(view.chips().isEmpty());
    EXPECT_TRUE(view.addTagButton()->isVisibleTo(&view));
    EXPECT_EQ(view.layout()->indexOf(view.addTagButton()), 0) << "a card without tags shows only the button";
    EXPECT_GT(view.height(), 0);
    EXPECT_FALSE(view.tagField()->isVisibleTo(&view));

    view.addTagButton()->click();
    EXPECT_TRUE(view.isAddingTag());
    // The button follows the text: it is off while the field is empty and comes on once something
    // other than blanks is typed.
    EXPECT_FALSE(view.addButton()->isEnabled());
    QTest::keyClicks(view.tagField(), u"  urgent  "_qs);
    EXPECT_TRUE(view.addButton()->isEnabled());
    QTest::keyClick(view.tagField(), Qt::Key_Return);
    EXPECT_TRUE(view.isAddingTag());
    EXPECT_TRUE(view.tagField()->text().isEmpty());
    awaitBoard(card);
    EXPECT_EQ(chipNames(), QStringList{u"urgent"_qs});

    // Another spelling of the same name links the same tag.
    QTest::keyClicks(view.tagField(), u"URGENT"_qs);
    view.addButton()->click();
    awaitBoard(card);
    EXPECT_EQ(chipNames(), QStringList{u"urgent"_qs});

    // The field is still open and empty after the last add, so Return has nothing to commit and
    // means "done".
    QTest::keyClick(view.tagField(), Qt::Key_Return);
    EXPECT_FALSE(view.isAddingTag()) << "Return on nothing closes the field";
    view.addTagButton()->click();
    QTest::keyClicks(view.tagField(), u"draft"_qs);
    QTest::keyClick(view.tagField(), Qt::Key_Escape);
    EXPECT_FALSE(view.isAddingTag());
    EXPECT_TRUE(view.tagField()->text().isEmpty());
    awaitBoard(card);
    EXPECT_EQ(chipNames(), QStringList{u"urgent"_qs}) << "Escape writes nothing";
}

TEST_F(CardTagsRowTest, chipsAreRemovedFromThisCardOnlyAndTheirMenuMarksTheTagsColour) {
    const Card card = addCard(u"Acme"_qs);
    const Card other = addCard(u"Other"_qs);
    for (const Card& holder : {card, other}) {
        // The first turn creates the tag and the second finds it by name, so both cards hold one
        // and the same tag. That is what lets the test tell removing it from a card apart from
        // deleting it. The id is captured by value because the work is handed to the database.
        awaitOrThrow(database->run([id = holder.id](SQLiteConnection& connection) {
            const Tag tag = TaxonomyRepository::findOrCreateTag(connection, u"Q&A"_qs).tag;
            TaxonomyRepository::attachTag(connection, tag.id, id);
        }));
    }
    ASSERT_TRUE(load());
    CardTagsRow& view = show(card);
    ASSERT_EQ(view.chips().size(), 1);
    TagChip* chip = view.chips().first();
    EXPECT_EQ(chip->tag().name, u"Q&A"_qs);
    EXPECT_EQ(chip->removeButton()->accessibleName(), u"Remove tag Q&A"_qs);
    EXPECT_EQ(chip->height(), chip->sizeHint().height());

    // Made without a parent, the menu belongs to the caller, hence the unique_ptr. Its actions can
    // be triggered without ever showing it.
    const std::unique_ptr<QMenu> menu(chip->makeMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(1)->text(), u"Remove from Card"_qs);
    QMenu* colours = menu->actions().at(0)->menu();
    ASSERT_TRUE(colours);
    EXPECT_EQ(menu->actions().at(0)->text(), u"Color"_qs);
    QAction* orange = nullptr;
    for (QAction* action : colours->actions())
        if (action->text() == u"Orange"_qs)
            orange = action;
    ASSERT_TRUE(orange);
    orange->trigger();
    awaitBoard(card);
    ASSERT_EQ(view.chips().size(), 1);
    // The chip is fetched from the row again after the reload; the pointer from before may belong
    // to a chip that has been replaced.
    const std::unique_ptr<QMenu> again(view.chips().first()->makeMenu(nullptr));
    QStringList marked;
    // The chosen colour is told by the symbol name kept in the action's data, not by a check mark,
    // so the test collects the entries with the filled circle and expects exactly one.
    for (QAction* action : again->actions().at(0)->menu()->actions())
        if (action->data().toString() == u"largecircle.fill.circle"_qs)
            marked.append(action->text());
    EXPECT_EQ(marked, QStringList{u"Orange"_qs});

    view.chips().first()->removeButton()->click();
    awaitBoard(card);
    EXPECT_TRUE(view.chips().isEmpty());
    EXPECT_EQ(model->cardTags(current(other)).size(), 1) << "the other card keeps the tag";
}

TEST_F(CardTagsRowTest, theTagsOwnPaletteColourIsMarkedAndChoosingItStillWrites) {
    const Card card = addCard(u"Acme"_qs);
    QString tagID;
    // The id is written through a reference to a local variable, which holds because
    // awaitOrThrow() does not return before the work is done.
    awaitOrThrow(database->run([id = card.id, &tagID](SQLiteConnection& connection) {
        const Tag tag = TaxonomyRepository::findOrCreateTag(connection, u"client"_qs).tag;
        TaxonomyRepository::attachTag(connection, tag.id, id);
        tagID = tag.id;
    }));
    execute(u"UPDATE tags SET color = '#EB6834' WHERE id = '%1'"_qs.arg(tagID));
    ASSERT_TRUE(load());
    CardTagsRow& view = show(card);
    ASSERT_EQ(view.chips().size(), 1);
    const std::unique_ptr<QMenu> menu(view.chips().first()->makeMenu(nullptr));
    QAction* marked = nullptr;
    for (QAction* action : menu->actions().at(0)->menu()->actions())
        if (action->data().toString() == u"largecircle.fill.circle"_qs)
            marked = action;
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->text(), u"Orange"_qs);

    // The store holds another colour than the board shows: choosing the marked one writes it again.
    execute(u"UPDATE tags SET color = '#000000' WHERE id = '%1'"_qs.arg(tagID));
    // The menu was made while the board held #EB6834, and the store now has #000000. Choosing the
    // marked entry has to write all the same, or the reload would bring back the black.
    marked->trigger();
    awaitBoard(card);
    ASSERT_EQ(view.chips().size(), 1);
    EXPECT_EQ(view.chips().first()->tag().color, u"#EB6834"_qs);
}

TEST_F(CardTagsRowTest, manyTagsWrapOntoLines24PointsHigh) {
    const Card card = addCard(u"Acme"_qs);
    awaitOrThrow(database->run([id = card.id](SQLiteConnection& connection) {
        for (int i = 0; i < 14; ++i) {
            const Tag tag = TaxonomyRepository::findOrCreateTag(connection, u"tag number %1"_qs.arg(i)).tag;
            TaxonomyRepository::attachTag(connection, tag.id, id);
        }
    }));
    ASSERT_TRUE(load());
    CardTagsRow& view = show(card);
    EXPECT_EQ(view.chips().size(), 14);
    // Takes a gap of one pixel between lines, so n lines of height h fill n × (h + 1) − 1. Three
    // lines of 24 are 74 high, and (74 + 1) / (24 + 1) gives 3.
    const int lines = (view.height() + 1) / (view.chips().first()->height() + 1);
    EXPECT_GE(lines, 3);
    // Opens the add field so that the pictures show it together with the wrapped chips.
    view.addTagButton()->click();
    for (const Appearance look : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(boardPalette(look));
        QApplication::processEvents();
        EXPECT_TRUE(view.grab().save(screenshotDirectory() + u"/card-detail-tags-"_qs +
                                     (look == Appearance::dark ? u"dark.png"_qs : u"light.png"_qs)));
    }
}

} // namespace
} // namespace tolvan::test
