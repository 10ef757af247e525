/*
 * Tests how a card's goal is edited, at three levels: the plain functions that trim and compare
 * the text, the editor sheet alone with callbacks that record into the fixture, and the row over a
 * real board. In the row tests the text goes from the face to the sheet, through its Save button
 * into the store, and comes back by a reload. A card held by a test is a snapshot, so the tests
 * look it up again in the board before reading its goal.
 */
#include "support/BoardModelFixture.h"

#include "card_detail_views/GoalEditing.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/ui/GoalRow.h"
#include "card_detail_views/ui/MarkdownEditorSheet.h"
#include "card_detail_views/ui/PaneButton.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tolvan::test {
namespace {

TEST(GoalEditingTest, saveIsAvailableOnceTheTrimmedDraftDiffersAndTheStoredGoalIsTrimmed) {
    struct Case {
        QString draft;
        QString originalTrimmed;
        bool enabled;
    };
    // The draft is trimmed before it is compared with the original: "Ship v2\n" trims to "Ship v2"
    // and leaves Save off, three blanks against no goal trim to nothing and do the same, while
    // clearing "Ship v2" is a real change and turns it on.
    const Case cases[] = {
        {u"Ship v2"_qs, u"Ship v2"_qs, false},   {u"Ship v2 "_qs, u"Ship v2"_qs, false},
        {u"Ship v2\n"_qs, u"Ship v2"_qs, false}, {QString(), u"Ship v2"_qs, true},
        {u"   "_qs, QString(), false},           {u"x"_qs, QString(), true},
        {u"Ship v3"_qs, u"Ship v2"_qs, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markdownSaveEnabled(c.draft, c.originalTrimmed), c.enabled) << c.draft.toStdString();
    // Storing strips blanks and line breaks at both ends; a text made of nothing else becomes
    // nullopt, so the store sees no goal instead of an empty one.
    EXPECT_EQ(goalToStore(u"\n  Ship v2\n\n"_qs), std::optional<QString>(u"Ship v2"_qs));
    EXPECT_EQ(goalToStore(u" \n\t\n "_qs), std::nullopt);
    EXPECT_EQ(goalToStore(QString()), std::nullopt);

    Card titled;
    titled.displayName = u"Acme"_qs;
    titled.title = u"Q3 plan"_qs;
    EXPECT_EQ(goalSheetTitle(titled), u"Goal \u2014 Q3 plan"_qs);
    titled.title = u" \t "_qs;
    EXPECT_EQ(goalSheetTitle(titled), u"Goal \u2014 Acme"_qs);
}

// The sheet alone, over a window of its own.
class MarkdownEditorSheetTest : public ::testing::Test {
protected:
    MarkdownEditorSheet& open(const QString& starting) {
        // Assigning a new sheet destroys the one before it, so a reference from an earlier call
        // must not be used after this. The recorders are members and keep their contents from
        // sheet to sheet.
        sheet = std::make_unique<MarkdownEditorSheet>(
            MarkdownEditorSheet::Texts{u"Goal \u2014 Acme"_qs, GoalTexts::subtitle, GoalTexts::placeholder}, starting,
            [this](const QString& text) { saved.append(text); }, [this] { ++dismissals; });
        sheet->show();
        EXPECT_TRUE(waitUntil([&] { return sheet->editor()->hasFocus() || QApplication::focusWidget(); }));
        return *sheet;
    }

    std::unique_ptr<MarkdownEditorSheet> sheet;
    QStringList saved;
    int dismissals = 0;
};

TEST_F(MarkdownEditorSheetTest, theEmptyDraftShowsThePlaceholderUntilItHoldsAnyCharacter) {
    MarkdownEditorSheet& view = open(QString());
    EXPECT_EQ(view.size(), QSize(scaledPixels(620), scaledPixels(460)));
    EXPECT_TRUE(view.placeholder()->isVisible());
    EXPECT_EQ(view.placeholder()->text(),
              u"What would finishing this mean?\n\nConstraints, decisions already made, what to avoid."_qs);
    EXPECT_FALSE(view.saveButton()->isEnabled());
    // Two blanks tell the two rules apart: the placeholder goes by the raw draft and hides, Save
    // goes by the trimmed one and stays off.
    QTest::keyClicks(view.editor(), u"  "_qs);
    EXPECT_FALSE(view.placeholder()->isVisible()) << "a draft of blanks is not empty";
    EXPECT_FALSE(view.saveButton()->isEnabled());
    QTest::keyClicks(view.editor(), u"x"_qs);
    EXPECT_TRUE(view.saveButton()->isEnabled());
    // In a Qt dialog Return can press a default or auto-default button, and Return has to stay a
    // line break here.
    EXPECT_FALSE(view.saveButton()->isDefault());
    EXPECT_FALSE(view.saveButton()->autoDefault());
    EXPECT_EQ(view.originalTrimmed(), QString());
}

TEST_F(MarkdownEditorSheetTest, returnBreaksTheLineCtrlReturnSavesTheDraftAsTypedAndEscapeOnlyDismisses) {
    MarkdownEditorSheet& view = open(u"Ship v2"_qs);
    EXPECT_EQ(view.originalTrimmed(), u"Ship v2"_qs);
    QTest::keyClick(view.editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view.editor(), Qt::Key_Return);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.draft(), u"Ship v2\n"_qs);
    EXPECT_FALSE(view.saveButton()->isEnabled()) << "a final line break changes nothing";
    QTest::keyClicks(view.editor(), u"  then v3  "_qs);
    QTest::keyClick(view.editor(), Qt::Key_Return, Qt::ControlModifier);
    // Save hands over the draft with its inner break and outer blanks untouched; trimming is left
    // to whoever stores it.
    EXPECT_EQ(saved, QStringList{u"Ship v2\n  then v3  "_qs});
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(view.isVisible());

    saved.clear();
    dismissals = 0;
    MarkdownEditorSheet& again = open(u"Ship v2"_qs);
    QTest::keyClicks(again.editor(), u"more"_qs);
    QTest::keyClick(again.editor(), Qt::Key_Escape);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(again.isVisible());

    // Emptying a text that was not empty hands "" to save.
    MarkdownEditorSheet& emptied = open(u"Ship v2"_qs);
    emptied.editor()->selectAll();
    QTest::keyClick(emptied.editor(), Qt::Key_Delete);
    ASSERT_TRUE(emptied.saveButton()->isEnabled());
    emptied.saveButton()->click();
    EXPECT_EQ(saved, QStringList{QString()});
}

TEST_F(MarkdownEditorSheetTest, theSyntaxHintIsRichTextBuiltByHandAndSelectable) {
    MarkdownEditorSheet& view = open(QString());
    auto* hint = view.findChild<QLabel*>(u"markdownSyntaxHint"_qs);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->textFormat(), Qt::RichText);
    EXPECT_TRUE(hint->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(hint->text().contains(u"<b>bold</b>"_qs));
    EXPECT_TRUE(hint->text().contains(u"<i>italic</i>"_qs));
    EXPECT_TRUE(hint->text().contains(u"<code>code</code>"_qs));
    EXPECT_TRUE(hint->text().contains(u"- list&nbsp;&nbsp;## heading"_qs));
}

class GoalRowTest : public BoardModelFixture {
protected:
    void TearDown() override {
        // The row is a child of the window and works on the model, so the window goes before the
        // base fixture takes the board down. The palette is application-wide and the screenshot
        // test changes it.
        window.reset();
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    Card current(const Card& card) const {
        for (const Card& shown : model->cards())
            if (shown.id == card.id)
                return shown;
        return card;
    }
    GoalRow& show(const Card& card) {
        // Replacing the window deletes the row of an earlier call with it, so references to that
        // row end here; the raw pointer is set anew on the next line.
        window = std::make_unique<QWidget>();
        row = new GoalRow(*model, window.get());
        row->setCard(current(card));
        row->resize(340, row->sizeHint().height());
        window->resize(360, 200);
        window->show();
        QApplication::processEvents();
        return *row;
    }
    void setGoal(const Card& card, std::optional<QString> goal) {
        // Writes past the row, then reloads so that current() finds the new goal. A failed
        // assertion returns from this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        awaitOrThrow(model->setGoal(std::move(goal), current(card)));
        ASSERT_TRUE(load());
    }
    MarkdownEditorSheet* openEditor() {
        row->face()->click();
        QApplication::processEvents();
        return row->editor();
    }
    void saveText(MarkdownEditorSheet* sheet, const QString& text) {
        // The text must differ from the stored goal once trimmed: otherwise Save is disabled and
        // click() does nothing.
        sheet->editor()->setPlainText(text);
        sheet->saveButton()->click();
        // The save finishes in the event loop after the click, so the loop runs for a moment
        // before the board is read again.
        QTest::qWait(30);
        ASSERT_TRUE(load());
    }

    std::unique_ptr<QWidget> window;
    GoalRow* row = nullptr;
};

TEST_F(GoalRowTest, withoutAGoalTheFaceShowsTheHintAndItsEditorOpensEmpty) {
    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    GoalRow& view = show(card);
    EXPECT_TRUE(view.face()->showsHint());
    EXPECT_EQ(view.face()->shownLines(), QStringList{u"What would finishing this mean?"_qs});
    EXPECT_EQ(view.face()->faceFont(), PaneFont::control());
    EXPECT_EQ(view.editButton()->variant(), PaneButton::Variant::quiet);
    EXPECT_EQ(view.editButton()->faces().first().text, u"Edit…"_qs);
    view.editButton()->click();
    MarkdownEditorSheet* sheet = view.editor();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(view.isEditingGoal());
    EXPECT_EQ(sheet->windowTitle(), u"Goal \u2014 Acme"_qs);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->draft(), QString());
    EXPECT_TRUE(sheet->placeholder()->isVisible());
    sheet->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(view.isEditingGoal());
    EXPECT_FALSE(view.editor());
}

TEST_F(GoalRowTest, aLongGoalShowsFourLinesAsTypedAndTheEditorHoldsItAll) {
    const Card card = addCard(u"Acme"_qs);
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines.append(u"line %1"_qs.arg(i));
    // A task box, Markdown and an HTML tag in one line: all of it must come out as typed, with
    // nothing rendered.
    lines[0] = u"- [ ] step **bold** <b>x</b>"_qs;
    ASSERT_NO_FATAL_FAILURE(setGoal(card, lines.join(u'\n')));
    GoalRow& view = show(card);
    EXPECT_EQ(view.face()->shownLines(), lines.mid(0, 4));
    EXPECT_EQ(view.face()->faceFont(), PaneFont::body());
    // Six line heights leave room for four lines and some padding, yet are too little for all ten.
    EXPECT_LT(view.face()->heightForWidth(340), 6 * QFontMetrics(view.face()->faceFont()).height());
    MarkdownEditorSheet* sheet = openEditor();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->draft(), lines.join(u'\n'));
}

TEST_F(GoalRowTest, aSaveStoresTheTrimmedGoalAndBlanksClearIt) {
    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    GoalRow& view = show(card);
    ASSERT_NO_FATAL_FAILURE(saveText(openEditor(), u"\n  Ship v2\n\n"_qs));
    EXPECT_EQ(current(card).goal, std::optional<QString>(u"Ship v2"_qs));
    EXPECT_FALSE(view.isEditingGoal());
    view.setCard(current(card));
    EXPECT_EQ(view.face()->shownLines(), QStringList{u"Ship v2"_qs});

    // Blanks differ from "Ship v2" once trimmed, so Save is enabled, and they are stored as no
    // goal.
    ASSERT_NO_FATAL_FAILURE(saveText(openEditor(), u" \n \n"_qs));
    EXPECT_EQ(current(card).goal, std::nullopt);
    view.setCard(current(card));
    EXPECT_TRUE(view.face()->showsHint());
}

TEST_F(GoalRowTest, theEditedGoalLandsOnTheCardTheSheetWasOpenedFor) {
    const Card first = addCard(u"Alpha"_qs);
    const Card second = addCard(u"Beta"_qs, CardStatus::notStarted, 1);
    ASSERT_TRUE(load());
    // Beta gets a goal of its own so that a save landing on the wrong card would show.
    ASSERT_NO_FATAL_FAILURE(setGoal(second, u"Beta's own"_qs));
    GoalRow& view = show(first);
    MarkdownEditorSheet* sheet = openEditor();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), u"Goal \u2014 Alpha"_qs);
    // Another card is selected elsewhere while the sheet is open.
    view.setCard(current(second));
    ASSERT_EQ(view.editor(), sheet);
    ASSERT_NO_FATAL_FAILURE(saveText(sheet, u"Alpha's goal"_qs));
    EXPECT_EQ(current(first).goal, std::optional<QString>(u"Alpha's goal"_qs));
    EXPECT_EQ(current(second).goal, std::optional<QString>(u"Beta's own"_qs));
}

TEST_F(GoalRowTest, theSheetGoesWithThePaneAndWritesNothing) {
    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    show(card);
    // A QPointer turns null when its object is deleted, which lets the test watch the sheet's end
    // without touching freed memory.
    QPointer<MarkdownEditorSheet> sheet = openEditor();
    ASSERT_TRUE(sheet);
    sheet->editor()->setPlainText(u"Never stored"_qs);
    // Deleting a child takes it off its parent's list, so the window will not delete the row again
    // in teardown.
    delete row;
    row = nullptr;
    QApplication::processEvents();
    QTest::qWait(30);
    // The sheet may be destroyed a little later than the row; until then it must at least be
    // hidden.
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !sheet; }));
    ASSERT_TRUE(load());
    EXPECT_EQ(current(card).goal, std::nullopt);
}

TEST_F(GoalRowTest, screenshotsOfTheRowAndTheSheet) {
    const Card card = addCard(u"Acme"_qs);
    const Card bare = addCard(u"Bare"_qs, CardStatus::notStarted, 1);
    ASSERT_TRUE(load());
    ASSERT_NO_FATAL_FAILURE(setGoal(card, u"Ship v2 to the **first** customers.\n- [ ] migrate the store\n- [ ] "
                                          u"write the notes\n- [ ] tell support\n- [ ] hidden fifth line"_qs));
    for (const Appearance look : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(boardPalette(look));
        const QString suffix = look == Appearance::dark ? u"dark.png"_qs : u"light.png"_qs;
        for (const auto& [shown, name] : {std::pair{card, u"goal"_qs}, std::pair{bare, u"hint"_qs}}) {
            GoalRow& view = show(shown);
            // heightForWidth gives -1 for a widget whose height does not depend on its width; the
            // size hint stands in then.
            view.resize(340, view.heightForWidth(340) > 0 ? view.heightForWidth(340) : view.sizeHint().height());
            window->setPalette(QApplication::palette());
            window->setAutoFillBackground(true);
            QApplication::processEvents();
            EXPECT_TRUE(window->grab(view.geometry())
                            .save(screenshotDirectory() + u"/card-detail-goal-row-"_qs + name + u'-' + suffix));
            MarkdownEditorSheet* sheet = openEditor();
            ASSERT_TRUE(sheet);
            QApplication::processEvents();
            EXPECT_TRUE(sheet->grab().save(screenshotDirectory() + u"/markdown-editor-"_qs +
                                           (name == u"goal"_qs ? u"filled-"_qs : u"empty-"_qs) + suffix));
            // Closed before the next round, since show() destroys the row that opened it.
            sheet->reject();
            QApplication::processEvents();
        }
    }
}

} // namespace
} // namespace tolvan::test
