/*
 * Tests the link editor in two steps: first its rules as plain functions on strings and drafts,
 * then the real widget, driven by keys and clicks against a loaded card. The fixture adds and
 * selects one card and waits for its pane, so the editor saves into a settled detail model. The
 * editor reports back through two callbacks, which the fixture turns into a list of deleted links
 * and a count of dismissals. Saving is asynchronous: a test clicks Save, waits until the editor is
 * no longer saving, and then reads the outcome from the detail model.
 */
#include "support/BoardModelFixture.h"

#include "card_detail_views/LinkDraft.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "card_detail_views/ui/LinkEditor.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tolvan::test {
namespace {

TEST(LinkEditorRulesTest, theCounterCountsScalarValuesAndMarksNotesOverTheLimit) {
    EXPECT_EQ(LinkEditorRules::counterText(QString()), u"0 / 2000"_qs);
    // One emoji outside the basic plane is two UTF-16 units but one scalar value; a flag is two scalar values.
    EXPECT_EQ(LinkEditorRules::notesLength(u"\U0001F600"_qs), 1);
    EXPECT_EQ(LinkEditorRules::notesLength(u"\U0001F1F8\U0001F1EA"_qs), 2);
    // 2000 characters but 3000 bytes in UTF-8, where é takes two, so a counter that measured bytes
    // would call this text too long.
    const QString atLimit = QString(1000, QChar(u'a')) + QString(1000, QChar(u'é'));
    EXPECT_EQ(LinkEditorRules::counterText(atLimit), u"2000 / 2000"_qs);
    EXPECT_FALSE(LinkEditorRules::isOverLimit(atLimit));
    // 1999 emoji: 3998 UTF-16 units, still within the limit.
    QString emoji;
    for (int i = 0; i < 1999; ++i)
        emoji += u"\U0001F600"_qs;
    EXPECT_FALSE(LinkEditorRules::isOverLimit(emoji));
    // The limit is inclusive: 2000 passed above, and one more character brings the suffix.
    EXPECT_EQ(LinkEditorRules::counterText(atLimit + u"x"_qs), u"2001 / 2000 — too long to save"_qs);

    LinkDraft fresh = LinkDraft::fresh();
    // Comparing the id with its own upper-case form checks the letter case without knowing the id.
    EXPECT_EQ(fresh.id, fresh.id.toUpper());
    EXPECT_EQ(fresh.id.size(), 36);
    EXPECT_EQ(LinkEditorRules::title(fresh), u"New Link"_qs);
    EXPECT_EQ(fresh.savedNotes(), std::nullopt);
    const LinkDraft existing = LinkDraft::of(Link{u"L"_qs, u"Spec"_qs, u"https://example.org"_qs, std::nullopt});
    EXPECT_EQ(LinkEditorRules::title(existing), u"Edit Link"_qs);
    EXPECT_EQ(existing.notes, QString());
    // Empty notes are saved as no value, as checked above, but white space counts as text and
    // comes back untrimmed.
    fresh.notes = u"  \n"_qs;
    EXPECT_EQ(fresh.savedNotes(), u"  \n"_qs);
}

class LinkEditorTest : public BoardModelFixture {
protected:
    void SetUp() override {
        BoardModelFixture::SetUp();
        model->setPasteboard(&pasteboard);
        model->setWorkspace(&workspace);
        card = addCard(u"Acme"_qs);
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown,
        // where resetting an empty pointer does nothing.
        ASSERT_TRUE(load());
        model->setSelectedCardID(card.id);
        pane =
            std::make_unique<CardDetailView>(*model, CardDetailServices{workspace, pasteboard, clock, nullptr, nullptr,
                                                                        Defaults(makeTempDirectory() + u"/d.json"_qs)});
        ASSERT_TRUE(waitUntil([&] { return !pane->isLoading() && !pane->detail().isLoading(); }));
    }
    void TearDown() override {
        // Members are destroyed after TearDown, too late for widgets that use the model, so they
        // go by hand before the base fixture. The editor goes first because it works on the pane's
        // detail model.
        editor.reset();
        pane.reset();
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    // Replaces the editor of an earlier call, so a reference returned by that call must not be
    // used again. The dismissal count restarts at zero, while deleted keeps what it has.
    LinkEditor& open(LinkDraft draft) {
        dismissed = 0;
        editor = std::make_unique<LinkEditor>(
            std::move(draft), pane->detail(), [this](Link link) { deleted.append(link); }, [this] { ++dismissed; });
        editor->show();
        QApplication::processEvents();
        return *editor;
    }
    // Uses key events because they make a QLineEdit emit textEdited, which setText does not.
    void type(const QString& name, const QString& address) {
        editor->nameField()->setFocus();
        QTest::keyClicks(editor->nameField(), name);
        editor->addressField()->setFocus();
        QTest::keyClicks(editor->addressField(), address);
    }
    // Tells that the save has ended, not that it succeeded: a refused save gets here too, and
    // dismissed shows the difference.
    bool saved() {
        return waitUntil([&] { return !editor->isSaving(); });
    }
    void screenshot(const QString& name) {
        for (const Appearance look : {Appearance::light, Appearance::dark}) {
            QApplication::setPalette(boardPalette(look));
            // Lets the palette change reach the editor before it is grabbed.
            QApplication::processEvents();
            const QString path = screenshotDirectory() + u"/link-editor-"_qs + name +
                                 (look == Appearance::dark ? u"-dark.png"_qs : u"-light.png"_qs);
            EXPECT_TRUE(editor->grab().save(path)) << path.toStdString();
        }
        // The palette belongs to the whole application and would otherwise stay dark for what
        // follows.
        QApplication::setPalette(QPalette());
    }

    // Declared ahead of the pane and the editor so that they are destroyed after them.
    RecordingPasteboard pasteboard;
    RecordingWorkspace workspace;
    Card card;
    std::unique_ptr<CardDetailView> pane;
    std::unique_ptr<LinkEditor> editor;
    QList<Link> deleted;
    int dismissed = 0;
};

TEST_F(LinkEditorTest, aNewDraftSavesANewLinkWithItsNotesAndCloses) {
    LinkEditor& sheet = open(LinkDraft::fresh());
    EXPECT_EQ(sheet.titleLabel()->text(), u"New Link"_qs);
    EXPECT_EQ(sheet.nameField()->placeholderText(), u"Name"_qs);
    EXPECT_EQ(sheet.addressField()->placeholderText(), u"https://…"_qs);
    EXPECT_EQ(sheet.counter()->text(), u"0 / 2000"_qs);
    // A fresh draft has no stored link to delete, so the button does not exist at all rather than
    // being hidden.
    EXPECT_EQ(sheet.deleteButton(), nullptr);
    EXPECT_FALSE(sheet.errorLine()->isVisible());
    EXPECT_TRUE(sheet.saveButton()->isDefault());
    EXPECT_EQ(sheet.width(), scaledPixels(LinkEditor::widthPoints));
    EXPECT_EQ(sheet.notesEditor()->height(), scaledPixels(LinkEditor::notesHeightPoints));
    screenshot(u"new"_qs);

    type(u"Spec"_qs, u"https://example.org/spec"_qs);
    sheet.notesEditor()->setFocus();
    QTest::keyClicks(sheet.notesEditor(), u"Read first"_qs);
    // Return in the notes is a line break, not Save.
    QTest::keyClick(sheet.notesEditor(), Qt::Key_Return);
    QTest::keyClicks(sheet.notesEditor(), u"then build"_qs);
    EXPECT_EQ(sheet.draft().notes, u"Read first\nthen build"_qs);
    // 10 characters, the line break and 10 more make 21.
    EXPECT_EQ(sheet.counter()->text(), u"21 / 2000"_qs);
    // Save is the default button, so this also shows that Return in the notes did not press it.
    EXPECT_EQ(dismissed, 0);

    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    ASSERT_TRUE(saved());
    EXPECT_EQ(dismissed, 1);
    ASSERT_EQ(pane->detail().links().size(), 1);
    EXPECT_EQ(pane->detail().links().first().label, u"Spec"_qs);
    EXPECT_EQ(pane->detail().links().first().notes, u"Read first\nthen build"_qs);
}

TEST_F(LinkEditorTest, aRefusedSaveStaysOpenWithTheModelsTextAndCancelKeepsIt) {
    struct Case {
        QString address;
        QString message;
    };
    // White space alone, a scheme that is not opened, and a file path. The upper-case scheme
    // appears in lower case in the message.
    const QList<Case> cases{
        {u" \n"_qs, u"Paste a link first."_qs},
        {u"FTP://example.org"_qs, u"Tolvan opens web and email links. It will not open a ftp: link."_qs},
        {u"/srv/notes/plan.txt"_qs, u"That looks like a file, not a link. Files are attached with Add File, which "
                                    u"keeps working if you move or rename them."_qs},
    };
    for (const Case& c : cases) {
        LinkEditor& sheet = open(LinkDraft::fresh());
        sheet.nameField()->setText(u"Plan"_qs);
        // setText does not emit textEdited, so the test emits it to tell the editor of the change.
        emit sheet.nameField()->textEdited(u"Plan"_qs);
        sheet.addressField()->setText(c.address);
        emit sheet.addressField()->textEdited(c.address);
        QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
        ASSERT_TRUE(saved());
        EXPECT_EQ(dismissed, 0);
        EXPECT_TRUE(sheet.errorLine()->isVisible());
        EXPECT_EQ(sheet.errorLine()->text(), c.message);
        EXPECT_EQ(sheet.addressField()->text(), c.address);
    }
    screenshot(u"error"_qs);
    // The editor of the last case is still open. Its open() set the count to zero, so the one
    // dismissal below comes from Escape.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(pane->detail().links().isEmpty());
    // Cancelling does not clear the error that the refused save left in the detail model.
    EXPECT_TRUE(pane->detail().errorMessage().has_value());
}

TEST_F(LinkEditorTest, notesOverTheLimitDisableSaveAndAnUnchangedLinkKeepsNoNotes) {
    ASSERT_TRUE(awaitOrThrow(pane->detail().addLink(u"Spec"_qs, u"https://example.org/spec"_qs, std::nullopt)));
    const Link link = pane->detail().links().first();
    LinkEditor& sheet = open(LinkDraft::of(link));
    EXPECT_EQ(sheet.titleLabel()->text(), u"Edit Link"_qs);
    ASSERT_NE(sheet.deleteButton(), nullptr);
    QTest::mouseClick(sheet.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(deleted, QList<Link>{link});
    // Delete hands the link to the callback and leaves closing to the owner, so the same editor
    // can be used further down.
    EXPECT_EQ(dismissed, 0);

    sheet.notesEditor()->setPlainText(QString(2001, QChar(u'n')));
    EXPECT_EQ(sheet.counter()->text(), u"2001 / 2000 — too long to save"_qs);
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    screenshot(u"over-limit"_qs);
    sheet.notesEditor()->setPlainText(QString());
    EXPECT_TRUE(sheet.saveButton()->isEnabled());

    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    ASSERT_TRUE(saved());
    EXPECT_EQ(dismissed, 1);
    // Saving with emptied notes gives back an equal link: its notes are still absent, not an empty
    // string.
    EXPECT_EQ(pane->detail().links(), QList<Link>{link});
    EXPECT_EQ(pane->detail().links().first().notes, std::nullopt);
}

} // namespace
} // namespace tolvan::test
