/*
 * These tests drive a real detail pane on top of a board model and a database, then check what it
 * shows and what reaches the store. A test adds cards, loads the board, and calls show(), which
 * selects the card, builds the pane in a window and waits for its load. Edits go in as key presses
 * and clicks; awaitBoard() then lets the write land and reloads the board before the row is read
 * back. The clock moves only when a test advances it, and a recording pasteboard and workspace
 * take what the pane sends out. The last test checks PaneButton alone, without a board.
 */
#include "support/BoardModelFixture.h"

#include "board/BoardModel.h"
#include "board_views/ui/PreviewSheet.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "card_detail_views/ui/CardTagsRow.h"
#include "card_detail_views/ui/PaneButton.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "store/CardRepository.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>

namespace tolvan::test {
namespace {

using namespace std::chrono_literals;

class CardDetailViewTest : public BoardModelFixture {
protected:
    void SetUp() override {
        BoardModelFixture::SetUp();
        model->setPasteboard(&pasteboard);
        model->setWorkspace(&workspace);
    }
    // The pane is a child of the window but is also owned by its own pointer, so it has to go
    // first: its destructor takes it out of the window's children, and the window then does not
    // delete it a second time. Both go before the base fixture, because the pane works on the
    // fixture's model. The palette is application-wide and would otherwise carry over into the
    // next test.
    void TearDown() override {
        pane.reset();
        window.reset();
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }

    // The pane for the card, in a window of the inspector's ideal width, once its load is done.
    CardDetailView& show(const Card& card, int width = 380) {
        // The pane is given no card of its own; it follows the model's selection, so the card is
        // selected before the pane is built.
        model->setSelectedCardID(card.id);
        window = std::make_unique<QWidget>();
        window->resize(width, 760);
        // The settings file lies in a fresh temporary directory, so no choice saved by another
        // test or by the user changes the layout under test.
        pane.reset(new CardDetailView(*model,
                                      CardDetailServices{workspace, pasteboard, clock, nullptr, nullptr,
                                                         Defaults(makeTempDirectory() + u"/d.json"_qs)},
                                      window.get()));
        pane->resize(window->size());
        window->show();
        settle();
        return *pane;
    }
    // Waits until neither the pane nor its detail model is loading and both hold a card with the
    // same id. The id comparison matters after a change of selection, when the two could be idle
    // but still on different cards. Without a pane it returns at once. The last processEvents()
    // delivers posted work such as layout requests.
    void settle() {
        EXPECT_TRUE(waitUntil([&] {
            return !pane || (!pane->isLoading() && !pane->detail().isLoading() && pane->detail().card() &&
                             pane->card() && pane->detail().card()->id == pane->card()->id);
        }));
        QApplication::processEvents();
    }
    // Reads the row from the database and not from the model, so a title held only in memory does
    // not pass. A missing row and a row without a title both give nullopt.
    std::optional<QString> storedTitle(const Card& card) {
        const auto row = awaitOrThrow(database->run(&CardRepository::card, card.id));
        return row ? row->title : std::nullopt;
    }
    // Replaces the draft but does not commit it: the caller still has to press Return, move the
    // focus or change the selection. Typing an empty string would send no key at all and leave the
    // old text selected, so that case presses Delete.
    void typeTitle(const QString& text) {
        QLineEdit* field = pane->titleField();
        field->setFocus();
        QApplication::processEvents();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
    }
    // Waits for the board's write and reload.
    void awaitBoard() {
        // The wait keeps the event loop running so that a write just started can reach the
        // database before the reload reads it. A failing ASSERT in here leaves only this helper,
        // not the test that called it.
        QTest::qWait(50);
        ASSERT_TRUE(load());
        QApplication::processEvents();
    }
    // Saves the window once in each appearance, as card-detail-<name>-light.png and -dark.png, and
    // puts the default palette back so that later checks in the same test do not run in the dark
    // one.
    void screenshot(const QString& name) {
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
    // Declared after the window so that it is also destroyed before it when members go in reverse
    // order.
    std::unique_ptr<CardDetailView> pane;
};

TEST_F(CardDetailViewTest, theTitleFieldWritesATrimmedChangedTitleWhenItIsLeft) {
    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    CardDetailView& view = show(card);
    // A card without a title leaves the field empty and shows its folder name as the placeholder,
    // so the name is never mistaken for a typed title.
    EXPECT_EQ(view.titleField()->text(), QString());
    EXPECT_EQ(view.titleField()->placeholderText(), u"Acme"_qs);
    // The tooltip shows the path as written, as rich text Qt will not read markup from.
    EXPECT_TRUE(Qt::mightBeRichText(view.folderLine()->toolTip()));
    // Turning the rich text back into plain text has to give exactly the display path; an
    // unescaped character in it would be lost or changed here.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(view.folderLine()->toolTip()).toPlainText(), card.displayPath);

    // Only blanks: nothing is written.
    typeTitle(u"   "_qs);
    QTest::keyClick(view.titleField(), Qt::Key_Return);
    // Return commits by giving up the focus, which is the same path as leaving the field in any
    // other way.
    EXPECT_FALSE(view.titleField()->hasFocus());
    awaitBoard();
    EXPECT_EQ(storedTitle(card), std::nullopt);

    typeTitle(u"  Q3 plan  "_qs);
    QTest::keyClick(view.titleField(), Qt::Key_Return);
    awaitBoard();
    EXPECT_EQ(storedTitle(card), u"Q3 plan"_qs);
    EXPECT_EQ(model->selectedCard()->name(), u"Q3 plan"_qs);
    screenshot(u"titled"_qs);

    // Clearing it writes no title: the card shows its folder name again.
    typeTitle(QString());
    view.titleField()->clearFocus();
    awaitBoard();
    EXPECT_EQ(storedTitle(card), std::nullopt);
    EXPECT_EQ(view.titleField()->placeholderText(), u"Acme"_qs);
}

TEST_F(CardDetailViewTest, aTitleChangedElsewhereReplacesTheDraftOfAFieldWithoutFocus) {
    Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    CardDetailView& view = show(card);
    // Writing with SQL goes round the model, as a change from elsewhere would; the pane learns of
    // it only through the reload in awaitBoard().
    execute(u"UPDATE cards SET title = 'Renamed elsewhere' WHERE id = '%1'"_qs.arg(card.id));
    awaitBoard();
    EXPECT_EQ(view.titleField()->text(), u"Renamed elsewhere"_qs);
    // Focusing and leaving the field writes nothing back.
    view.titleField()->setFocus();
    view.titleField()->clearFocus();
    awaitBoard();
    EXPECT_EQ(storedTitle(card), u"Renamed elsewhere"_qs);
}

TEST_F(CardDetailViewTest, anEditTypedForOneCardIsWrittenToThatCardWhenAnotherIsSelected) {
    const Card first = addCard(u"First"_qs);
    const Card second = addCard(u"Second"_qs);
    ASSERT_TRUE(load());
    CardDetailView& view = show(first);
    typeTitle(u"For the first"_qs);
    // The draft for the first card is still uncommitted when the selection moves. It has to be
    // written under the first card's id before the field is filled for the second, which has no
    // title and so shows an empty field.
    model->setSelectedCardID(second.id);
    settle();
    awaitBoard();
    EXPECT_EQ(storedTitle(first), u"For the first"_qs);
    EXPECT_EQ(storedTitle(second), std::nullopt);
    EXPECT_EQ(view.titleField()->text(), QString());
    EXPECT_EQ(view.card()->id, second.id);
}

TEST_F(CardDetailViewTest, thePaneGoingAwayWhileTheTitleHasTheFocusCommitsIt) {
    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    show(card);
    typeTitle(u"Typed then closed"_qs);
    // Nothing has left the field yet, so destroying the pane is what commits the draft. The write
    // has to finish without the pane, since awaitBoard() goes on with the model alone.
    pane.reset();
    awaitBoard();
    EXPECT_EQ(storedTitle(card), u"Typed then closed"_qs);
}

TEST_F(CardDetailViewTest, theBriefingButtonSaysCopiedForTwoAndAHalfSecondsAtOneWidth) {
    const Card card = addCard(u"Acme"_qs);
    const Card other = addCard(u"Other"_qs);
    ASSERT_TRUE(load());
    CardDetailView& view = show(card);
    PaneButton* button = view.briefingButton();
    // Taken before the first click: both faces have to fit this width, or the buttons beside it
    // would shift when the label changes.
    const int width = button->width();
    EXPECT_EQ(button->accessibleName(), u"Copy Briefing"_qs);

    button->click();
    ASSERT_TRUE(waitUntil([&] { return button->face() == 1; }));
    EXPECT_EQ(button->accessibleName(), u"Copied"_qs);
    EXPECT_EQ(pasteboard.written.size(), 1);
    EXPECT_EQ(button->width(), width);
    // The mark lasts 2500 ms of the test clock. After 2499 ms face 1, "Copied", is still up; one
    // millisecond more brings back face 0.
    clock.advance(2499ms);
    QApplication::processEvents();
    EXPECT_EQ(button->face(), 1);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return button->face() == 0; }));
    EXPECT_EQ(button->width(), width);

    // A copy of another card's briefing (from its card menu) marks this one too: the mark is the board's.
    auto copying = model->copyBriefing(other);
    await(std::move(copying));
    QApplication::processEvents();
    EXPECT_EQ(button->face(), 1);
    // Three seconds is past the 2.5 the mark lasts, so it does not stay up as the test ends.
    clock.advance(3s);
}

// The limit between narrow and regular is 360 points, scaled by the font size. Rounding goes away
// from the limit on both sides: at a scale of 1.25, 359 points are 448.75 and become 448 pixels,
// while 360 points are exactly 450. Rounding to the nearest pixel could put a width on the wrong
// side.
TEST_F(CardDetailViewTest, theLayoutClassFollowsThePaneWidth) {
    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    // Widths in points at the user's font size.
    CardDetailView& view = show(card, static_cast<int>(std::floor(359 * sizeScale())));
    EXPECT_EQ(view.paneLayout(), PaneLayout::narrow);
    screenshot(u"narrow"_qs);
    const int regular = static_cast<int>(std::ceil(360 * sizeScale()));
    window->resize(regular, 760);
    // No layout ties the pane to the window, so the pane is resized by hand as well, as in show().
    view.resize(regular, 760);
    EXPECT_EQ(view.paneLayout(), PaneLayout::regular);
}

TEST_F(CardDetailViewTest, aMissingCardOffersLocateLastAndShowsItsBanner) {
    const Card available = addCard(u"Available"_qs);
    Card missing = makeCard(u"Gone"_qs);
    ASSERT_TRUE(QDir(folderPath(u"Gone"_qs)).removeRecursively());
    // The flag is set on the value before it is stored, so the board already loads this card as
    // missing.
    missing.isMissing = true;
    storeCard(missing);
    ASSERT_TRUE(load());

    CardDetailView& view = show(available);
    EXPECT_FALSE(view.locateButton()->isVisibleTo(&view));
    EXPECT_EQ(view.errorBanner(), nullptr);

    model->setSelectedCardID(missing.id);
    settle();
    ASSERT_TRUE(waitUntil([&] { return view.locateButton()->isVisibleTo(&view); }));
    // findChildren() also returns hidden buttons, so the three are the whole row, and index 2 of
    // the layout is its last place.
    const auto buttons = view.buttonRow()->findChildren<PaneButton*>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(view.buttonRow()->layout()->itemAt(2)->widget(), view.locateButton());
    EXPECT_TRUE(view.errorBanner());
    screenshot(u"missing"_qs);
}

TEST_F(CardDetailViewTest, theNewFilesLineAndTheArchivedCardsPanes) {
    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    CardDetailView& view = show(card);
    EXPECT_FALSE(view.newFilesLine()->isVisibleTo(&view));
    EXPECT_TRUE(view.slot(u"desktopPane"_qs)->isVisibleTo(&view));

    // Twelve distinct names give twelve new files; each QFile closes at the end of its turn. The
    // pane shows them only after the refresh that follows.
    for (int i = 0; i < 12; ++i) {
        QFile file(folderPath(u"Acme"_qs) + u"/new-%1.txt"_qs.arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    await(view.detail().refresh());
    QApplication::processEvents();
    EXPECT_TRUE(view.newFilesLine()->isVisibleTo(&view));
    EXPECT_EQ(view.newFilesLabel()->text(), u"12 new files since you last opened this"_qs);
    screenshot(u"regular"_qs);

    execute(
        u"UPDATE cards SET status = 'complete', archived_at = %1 WHERE id = '%2'"_qs.arg(clock.now().toSecsSinceEpoch())
            .arg(card.id));
    awaitBoard();
    // An archived card loses the desktop pane but keeps its key files. isVisibleTo() asks about
    // the slot relative to the pane, so being scrolled out of view does not count as hidden.
    EXPECT_FALSE(view.slot(u"desktopPane"_qs)->isVisibleTo(&view));
    EXPECT_TRUE(view.slot(u"keyFilesPane"_qs)->isVisibleTo(&view));
}

TEST_F(CardDetailViewTest, anotherCardKeepsTheModelAndSettingsAndAReloadOfTheSameCardLoadsNothing) {
    const Card first = addCard(u"First"_qs);
    const Card second = addCard(u"Second"_qs);
    ASSERT_TRUE(load());
    CardDetailView& view = show(first);
    // The addresses are kept to show later that the same objects serve the second card, rather
    // than new ones being made for each selection.
    CardDetailModel* detail = &view.detail();
    DetailPaneSettings* settings = &view.paneSettings();
    int loads = 0;
    // Adding the flag as a number counts only the changes to true, so a load that starts and ends
    // counts once and not twice.
    QObject::connect(detail, &CardDetailModel::isLoadingChanged, detail, [&] { loads += detail->isLoading(); });

    ASSERT_TRUE(load());
    settle();
    EXPECT_EQ(loads, 0) << "a reload's new value of the shown card starts no load";

    model->setSelectedCardID(second.id);
    settle();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(&view.detail(), detail);
    EXPECT_EQ(&view.paneSettings(), settings);
    EXPECT_EQ(detail->card()->id, second.id);
    EXPECT_EQ(QTextDocumentFragment::fromHtml(view.folderLine()->toolTip()).toPlainText(), second.displayPath);
}

TEST_F(CardDetailViewTest, anotherCardsPaneStartsAtItsTopWhileAReloadOfTheSameCardKeepsItsPlace) {
    const Card first = addCard(u"First"_qs);
    const Card second = addCard(u"Second"_qs);
    ASSERT_TRUE(load());
    // Short enough that the pane scrolls.
    CardDetailView& view = show(first);
    window->resize(380, 200);
    pane->resize(window->size());
    QApplication::processEvents();
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    // Without a range to scroll, value and maximum would both be 0 and the checks below would pass
    // without proving anything.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());

    ASSERT_TRUE(load());
    settle();
    EXPECT_EQ(bar->value(), bar->maximum()) << "the same card keeps its place";

    model->setSelectedCardID(second.id);
    settle();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(CardDetailViewTest, aFolderFoundUnreadableAfterTheLoadReloadsTheBoardWhichThenOffersLocate) {
    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    model->setSelectedCardID(card.id);
    ASSERT_TRUE(model->folderURL(*model->selectedCard()));
    // The folder goes after the board resolved it: the pane's load finds it gone while the board still holds it.
    ASSERT_TRUE(QDir(folderPath(u"Acme"_qs)).removeRecursively());
    CardDetailView& view = show(card);
    EXPECT_TRUE(view.detail().didFindFolderUnreadable());
    // The button depends on the board's own view of the card, which changes only after the reload
    // the pane sets off, so it can appear later than the end of the pane's load.
    ASSERT_TRUE(waitUntil([&] { return view.locateButton()->isVisibleTo(&view); }));
}

TEST_F(CardDetailViewTest, theQuickLookSheetFollowsThePreviewAndClosingItClearsIt) {
    const Card card = addCard(u"Acme"_qs);
    QFile file(folderPath(u"Acme"_qs) + u"/notes.txt"_qs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Notes");
    file.close();
    ASSERT_TRUE(load());
    CardDetailView& view = show(card);
    EXPECT_EQ(view.previewSheet(), nullptr);
    // The preview URL in the detail model is the one state both sides share: setting it opens the
    // sheet, Done clears it, and clearing it closes the sheet. Each step runs the event loop
    // before looking.
    view.detail().setPreviewURL(QUrl::fromLocalFile(file.fileName()));
    QApplication::processEvents();
    auto* sheet = qobject_cast<PreviewSheet*>(view.previewSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->url(), QUrl::fromLocalFile(file.fileName()));
    sheet->doneButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(view.detail().previewURL(), std::nullopt);
    EXPECT_EQ(view.previewSheet(), nullptr);

    // The model clearing it closes the sheet too.
    view.detail().setPreviewURL(QUrl::fromLocalFile(file.fileName()));
    QApplication::processEvents();
    ASSERT_TRUE(view.previewSheet());
    view.detail().setPreviewURL(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(view.previewSheet(), nullptr);
}

TEST_F(CardDetailViewTest, theErrorBannerShowsTheModelsMessageAsTextAndDismissClearsIt) {
    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    CardDetailView& view = show(card);
    // A file URL is refused, and that refusal produces the message. The link's title carries
    // markup, so a label showing that title instead would not match the expected sentence.
    view.detail().openLink(Link{u"x"_qs, u"<b>x</b>"_qs, u"file:///etc/passwd"_qs, std::nullopt});
    QApplication::processEvents();
    ASSERT_TRUE(view.errorBanner());
    QStringList texts;
    for (QLabel* label : view.errorBanner()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(u"That link cannot be opened."_qs)) << texts.join(u'|').toStdString();
    QAbstractButton* dismiss = nullptr;
    for (QAbstractButton* button : view.errorBanner()->findChildren<QAbstractButton*>())
        if (button->text() == u"Dismiss"_qs)
            dismiss = button;
    ASSERT_TRUE(dismiss);
    dismiss->click();
    QApplication::processEvents();
    EXPECT_EQ(view.detail().errorMessage(), std::nullopt);
    EXPECT_EQ(view.errorBanner(), nullptr);
}

TEST_F(CardDetailViewTest, movingTheFocusFromTheTitleStraightIntoTheTagFieldCommitsTheTitle) {
    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    CardDetailView& view = show(card);
    typeTitle(u"Straight on"_qs);
    view.tagsRow()->addTagButton()->click();
    QApplication::processEvents();
    // Passes when the tag field has the focus or when the title has merely lost it; the commit
    // checked below needs only the second.
    EXPECT_TRUE(view.tagsRow()->tagField()->hasFocus() || !view.titleField()->hasFocus());
    awaitBoard();
    EXPECT_EQ(storedTitle(card), u"Straight on"_qs);
    EXPECT_TRUE(view.tagsRow()->isAddingTag());

    // The typed tag and the open field stay when another card is shown.
    const Card other = addCard(u"Other"_qs);
    ASSERT_TRUE(load());
    QTest::keyClicks(view.tagsRow()->tagField(), u"later"_qs);
    model->setSelectedCardID(other.id);
    settle();
    EXPECT_TRUE(view.tagsRow()->isAddingTag());
    EXPECT_EQ(view.tagsRow()->tagField()->text(), u"later"_qs);
}

// Heights and paddings are in points. The size hint is compared after scaling to pixels, while
// paddingPoints() stays unscaled. The label is far wider than the 80 pixels given, so the button
// has to shorten it and not grow a second line.
TEST(PaneButtonTest, variantsKeepTheirHeightOnOneLineAndDrawTheirOpacities) {
    struct Case {
        PaneButton::Variant variant;
        qreal height;
        qreal padding;
    };
    for (const Case& c : {Case{PaneButton::Variant::regular, 26, 10}, Case{PaneButton::Variant::small, 24, 8},
                          Case{PaneButton::Variant::muted, 24, 8}, Case{PaneButton::Variant::quiet, 24, 6}}) {
        PaneButton button(c.variant, {{QString(), u"A label long enough to be cut short in a narrow pane"_qs}});
        EXPECT_EQ(button.sizeHint().height(), scaledPixels(c.height));
        EXPECT_EQ(PaneButton::paddingPoints(c.variant), c.padding);
        button.resize(80, button.sizeHint().height());
        EXPECT_EQ(button.height(), scaledPixels(c.height));
        // The whole rectangle is hit, also the corners a quiet button draws nothing in.
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_EQ(clicks.size(), 1);
    }
    PaneButton button(PaneButton::Variant::regular, {{u"folder"_qs, u"Open in File Manager"_qs}});
    EXPECT_EQ(button.faceOpacity(), 1.0);
    button.setDown(true);
    EXPECT_EQ(button.faceOpacity(), 0.6);
    button.setEnabled(false);
    // Disabling wins over holding down: the result is 0.5, neither the 0.6 of a held button nor
    // the two multiplied to 0.3.
    EXPECT_EQ(button.faceOpacity(), 0.5) << "disabled, also while held down";
}

} // namespace
} // namespace tolvan::test
