/*
 * Tests the Links section inside a real card detail pane: its attach menu, its list of links, the
 * editor it opens and the confirmation before a link is deleted. Attaching ties a saved link to
 * the card, detaching undoes that and keeps the link, and deleting removes it from the cards that
 * use it. A test may write rows to the database first, then calls show(), which loads the model
 * and returns the section. Changes to links run asynchronously, so tests wait for the detail model
 * or the section to reach the expected state. Opened addresses land in a recording workspace.
 */
#include "support/BoardModelFixture.h"

#include "card_detail_views/DetailPaneSettings.h"
#include "card_detail_views/LinkDraft.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "card_detail_views/ui/LinkEditor.h"
#include "card_detail_views/ui/LinksSection.h"
#include "card_detail_views/ui/PaneButton.h"
#include "look/ui/ThemedLabel.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

namespace tolvan::test {
namespace {

TEST(LinksSectionRulesTest, theConfirmationNamesTheLinkAndCountsTheCardsFromTwo) {
    EXPECT_EQ(LinksSection::deletionTitle(Link{u"L"_qs, u"Spec"_qs, u"https://example.org"_qs, std::nullopt}),
              u"Delete “Spec”?"_qs);
    // Without a link there is no name to quote, so the title falls back to a general wording.
    EXPECT_EQ(LinksSection::deletionTitle(std::nullopt), u"Delete this link?"_qs);
    const QString everywhere = u"This removes the link everywhere, not just from this card."_qs;
    // Zero and one share a text, since a count says nothing useful there.
    EXPECT_EQ(LinksSection::deletionMessage(0), everywhere);
    EXPECT_EQ(LinksSection::deletionMessage(1), everywhere);
    EXPECT_EQ(LinksSection::deletionMessage(4), u"It is used on 4 cards and will be removed from all of them."_qs);
}

class LinksSectionTest : public BoardModelFixture {
protected:
    // Adds the cards but does not load the model. show() does that, so a test can first put link
    // rows straight into the database.
    void SetUp() override {
        BoardModelFixture::SetUp();
        model->setPasteboard(&pasteboard);
        model->setWorkspace(&workspace);
        card = addCard(u"Acme"_qs);
        other = addCard(u"Beta"_qs);
    }
    void TearDown() override {
        // The window is the pane's parent and would delete it as a child. Resetting the pane first
        // takes it out of the window, so it is not deleted a second time through its own pointer.
        pane.reset();
        window.reset();
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    // The card detail pane for the card, its Links pane open.
    LinksSection& show() {
        // The fatal ASSERT macros return without a value and so work only in void functions. Here
        // a failure is recorded and the helper goes on.
        EXPECT_TRUE(load());
        model->setSelectedCardID(card.id);
        window = std::make_unique<QWidget>();
        window->resize(380, 900);
        Defaults suite(makeTempDirectory() + u"/d.json"_qs);
        // False goes with an open section: the content check below fails if the section comes up
        // closed. It has to be stored before the pane is created with these settings.
        suite.set(DetailPaneSettings::defaultsKey(DetailPaneSettings::Section::links), false);
        pane.reset(new CardDetailView(*model, CardDetailServices{workspace, pasteboard, clock, nullptr, nullptr, suite},
                                      window.get()));
        pane->resize(window->size());
        window->show();
        // The pane and its detail model have separate loading flags, and the section is looked up
        // once both are down.
        EXPECT_TRUE(waitUntil([&] { return !pane->isLoading() && !pane->detail().isLoading(); }));
        QApplication::processEvents();
        auto* section = pane->slot(u"linksPane"_qs)->findChild<LinksSection*>();
        EXPECT_NE(section, nullptr);
        EXPECT_NE(section->disclosure()->content(), nullptr);
        return *section;
    }
    CardDetailModel& detail() { return pane->detail(); }
    // A link saved and attached to the card shown.
    Link attach(const QString& label, const QString& url, std::optional<QString> notes = std::nullopt) {
        EXPECT_TRUE(awaitOrThrow(detail().addLink(label, url, std::move(notes))));
        // Gives the section a chance to catch up with the model before a test reads its list.
        QApplication::processEvents();
        // Searched by address rather than by label, because adding an address that is already
        // saved attaches the saved link under its old label.
        for (const Link& link : detail().links())
            if (link.url == url)
                return link;
        // A function with a return value cannot stop the test with a fatal failure, so it records
        // one and returns an empty link.
        ADD_FAILURE() << "not attached: " << url.toStdString();
        return {};
    }
    // Whether the widget itself took the key (sent to it alone, not passed on to its parents).
    bool sendKey(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // QWidget::event is protected but QObject::event is public, hence the cast.
        // QApplication::sendEvent would offer an ignored key to the parents as well, and a
        // parent's answer could then pass for the widget's own.
        static_cast<QObject*>(target)->event(&press);
        return press.isAccepted();
    }
    void sendMouse(QWidget* target, QEvent::Type type, const QPoint& at) {
        // In a release event the released button is no longer among those held down, so the
        // buttons are empty there and hold the left one in a press or double click.
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    void hover(LinkList* list, const QPoint& at) {
        // A move with no button held, sent straight to the list so that the real pointer plays no
        // part.
        QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list, &move);
    }
    QStringList titles(QMenu* menu) {
        QStringList all;
        // Separators become a dash, so one comparison covers the order and the grouping. Texts are
        // taken as stored, with a doubled ampersand left doubled.
        for (QAction* a : menu->actions())
            all << (a->isSeparator() ? u"—"_qs : a->text());
        return all;
    }
    void screenshot(QWidget* target, const QString& name) {
        for (const Appearance look : {Appearance::light, Appearance::dark}) {
            QApplication::setPalette(boardPalette(look));
            // Lets the new palette reach the widgets before the grab.
            QApplication::processEvents();
            const QString path = screenshotDirectory() + u"/card-detail-links-"_qs + name +
                                 (look == Appearance::dark ? u"-dark.png"_qs : u"-light.png"_qs);
            EXPECT_TRUE(target->grab().save(path)) << path.toStdString();
        }
        QApplication::setPalette(QPalette());
    }

    RecordingPasteboard pasteboard;
    RecordingWorkspace workspace;
    Card card;
    Card other;
    // Declared before the pane, so the pane is destroyed first if the members go in their normal
    // order.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<CardDetailView> pane;
};

TEST_F(LinksSectionTest, aCardWithoutLinksOffersTheAttachMenuAndSaysNothingIsLinked) {
    // A link saved for another card, with "&" in its name.
    execute(u"INSERT INTO links (id, label, url) VALUES ('R', 'R&D', 'https://example.org/rd');"_qs);
    // The row above has to be in the database before show() loads the model.
    LinksSection& section = show();
    EXPECT_EQ(section.disclosure()->header()->title(), u"Links"_qs);
    EXPECT_EQ(section.disclosure()->header()->summary(), u"None"_qs);
    ASSERT_NE(section.attachButton(), nullptr);
    EXPECT_EQ(section.attachButton()->variant(), PaneButton::Variant::quiet);
    EXPECT_EQ(section.attachButton()->faces().first().symbol, u"plus"_qs);
    EXPECT_EQ(section.attachButton()->faces().first().text, u"Add Link"_qs);
    EXPECT_EQ(section.attachButton()->toolTip(), u"Attach a saved link, or add a new one"_qs);
    // The empty text and the list take turns: without links there is a text and no list, and
    // attaching the first link below swaps them.
    ASSERT_NE(section.emptyText(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(section.emptyText())->text(),
              u"Nothing linked yet. Links go into the briefing, so an agent picking this up can see them."_qs);
    EXPECT_EQ(section.list(), nullptr);
    screenshot(&section, u"empty"_qs);

    QTest::mouseClick(section.attachButton(), Qt::LeftButton);
    ASSERT_NE(section.attachMenu(), nullptr);
    // A single ampersand in a menu text marks a shortcut letter and is not drawn, so the name R&D
    // has to be passed as R&&D. The link's own label keeps one ampersand, as checked below.
    EXPECT_EQ(titles(section.attachMenu()), (QStringList{u"R&&D"_qs, u"—"_qs, u"New Link…"_qs}));
    screenshot(section.attachMenu(), u"attach-menu"_qs);
    section.attachMenu()->actions().first()->trigger();
    ASSERT_TRUE(waitUntil([&] { return detail().links().size() == 1; }));
    EXPECT_EQ(detail().links().first().label, u"R&D"_qs);
    EXPECT_EQ(section.disclosure()->header()->summary(), u"1 link"_qs);
    EXPECT_EQ(section.emptyText(), nullptr);
    ASSERT_NE(section.list(), nullptr);

    // Every saved link attached: only "New Link…".
    section.openAttachMenu();
    // R&D is attached now and no longer offered. With no saved link left above it, the separator
    // goes too.
    EXPECT_EQ(titles(section.attachMenu()), (QStringList{u"New Link…"_qs}));
    section.attachMenu()->close();
}

TEST_F(LinksSectionTest, theArrowsMoveTheSelectionAndKeysThatDoNothingArePassedOn) {
    LinksSection& section = show();
    const Link alpha = attach(u"Alpha"_qs, u"https://example.org/a"_qs);
    const Link beta = attach(u"Beta"_qs, u"https://example.org/b"_qs);
    const Link gamma = attach(u"Gamma"_qs, u"mailto:team@example.org"_qs);
    EXPECT_EQ(section.disclosure()->header()->summary(), u"3 links"_qs);
    LinkList* list = section.list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->links(), (QList<Link>{alpha, beta, gamma}));

    list->setFocus();
    // Nothing selected: Down selects the first, Up the last.
    EXPECT_TRUE(sendKey(list, Qt::Key_Down));
    EXPECT_EQ(detail().selectedLinkID(), alpha.id);
    // Clears the selection again, so that Up also starts from nothing.
    detail().setSelectedLinkID(std::nullopt);
    EXPECT_TRUE(sendKey(list, Qt::Key_Up));
    EXPECT_EQ(detail().selectedLinkID(), gamma.id);
    // On the last, Down is passed on and the selection stays.
    EXPECT_FALSE(sendKey(list, Qt::Key_Down));
    EXPECT_EQ(detail().selectedLinkID(), gamma.id);
    EXPECT_TRUE(sendKey(list, Qt::Key_Up));
    // From the last of three rows, Up goes to the middle one.
    EXPECT_EQ(detail().selectedLinkID(), beta.id);
    EXPECT_TRUE(sendKey(list, Qt::Key_Return));
    // Return opens the selected link, here Beta, through the workspace, which records the address
    // instead of starting a browser.
    EXPECT_EQ(workspace.opened, QList<QUrl>{QUrl(u"https://example.org/b"_qs)});

    // A selection that is no longer attached opens nothing.
    awaitOrThrow(detail().detachLink(beta));
    QApplication::processEvents();
    // Detaching leaves the selected id as it was. The selection can therefore name a link that is
    // not in the list, and the list has to look it up before opening it.
    EXPECT_EQ(detail().selectedLinkID(), beta.id);
    EXPECT_FALSE(sendKey(list, Qt::Key_Return));
    EXPECT_EQ(workspace.opened.size(), 1);
    // Left has no meaning in the list, so it is not accepted and a parent can use it.
    EXPECT_FALSE(sendKey(list, Qt::Key_Left));
}

TEST_F(LinksSectionTest, aClickSelectsFocusesAndOpensOnceAndADoubleClickOpensOnce) {
    LinksSection& section = show();
    const Link alpha = attach(u"Alpha"_qs, u"https://example.org/a"_qs);
    const Link beta = attach(u"Beta"_qs, u"https://example.org/b"_qs);
    LinkList* list = section.list();
    ASSERT_NE(list, nullptr);
    // A point near the left end of the second row, where a click opens the link instead of
    // pressing one of the row's buttons.
    const QPoint onBeta = list->rowRect(1).topLeft() + QPoint(20, 5);
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, onBeta);
    EXPECT_EQ(detail().selectedLinkID(), beta.id);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(workspace.opened, QList<QUrl>{QUrl(u"https://example.org/b"_qs)});

    // A double click as the window system delivers it: press, release, press, double click, release.
    workspace.opened.clear();
    const QPoint onAlpha = list->rowRect(0).topLeft() + QPoint(20, 5);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        sendMouse(list, type, onAlpha);
    EXPECT_EQ(detail().selectedLinkID(), alpha.id);
    // The sequence holds two presses and two releases. A list that opened the link on each of them
    // would have recorded the address twice.
    EXPECT_EQ(workspace.opened, QList<QUrl>{QUrl(u"https://example.org/a"_qs)});
}

TEST_F(LinksSectionTest, aHoveredOrSelectedRowOffersEditAndRemoveAndItsTooltipIsThePlainNotes) {
    LinksSection& section = show();
    // Tags and an ampersand, which would vanish or change if the notes went into a rich text
    // tooltip unescaped.
    const QString notes = u"use <b>bold</b> & keep <i>this</i>"_qs;
    const Link spec = attach(u"Spec"_qs, u"https://example.org/spec"_qs, notes);
    const Link wiki = attach(u"Wiki with a very long name that has to be shortened in the middle"_qs,
                             u"https://example.org/a/very/long/address/that/is/shortened/in/the/middle/too"_qs);
    LinkList* list = section.list();
    ASSERT_NE(list, nullptr);
    // The checks below address the rows by index, so the order is settled first: 0 is Spec and 1
    // is the long name.
    ASSERT_EQ(list->links(), (QList<Link>{spec, wiki}));
    EXPECT_FALSE(list->showsButtons(0));
    EXPECT_FALSE(list->showsButtons(1));

    // The tooltip shows the notes exactly as written, the address when there are none.
    const auto shown = [](const QString& toolTip) {
        // The tooltip has to be recognised as rich text, or Qt would show its escapes literally.
        // Reading it as HTML then gives the text a person sees: unescaped, the tags in the notes
        // would be taken as formatting and be missing from the result.
        EXPECT_TRUE(Qt::mightBeRichText(toolTip));
        QTextDocument document;
        document.setHtml(toolTip);
        return document.toPlainText();
    };
    EXPECT_EQ(shown(list->toolTipAt(list->rowRect(0).center())), notes);
    EXPECT_EQ(shown(list->toolTipAt(list->rowRect(1).center())), wiki.url);

    // One row is selected and the other hovered, so both reasons for showing the buttons are
    // tested side by side.
    detail().setSelectedLinkID(wiki.id);
    hover(list, list->rowRect(0).center());
    EXPECT_EQ(list->hoveredID(), spec.id);
    EXPECT_TRUE(list->showsButtons(0));
    EXPECT_TRUE(list->showsButtons(1));
    // Over a button the tooltip describes the button, not the notes of its row.
    EXPECT_EQ(shown(list->toolTipAt(list->removeRect(0).center())),
              u"Remove from this card. The link itself is kept."_qs);
    screenshot(&section, u"hovered-and-selected"_qs);
    // Leaving an unselected row hides them; the selected row keeps them.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list, &leave);
    EXPECT_FALSE(list->showsButtons(0));
    EXPECT_TRUE(list->showsButtons(1));

    // Edit opens the editor for the link; Remove detaches it and keeps it saved.
    hover(list, list->rowRect(0).center());
    // The row is hovered first because it is not selected and would otherwise show no buttons to
    // click.
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->editRect(0).center());
    ASSERT_NE(section.editorSheet(), nullptr);
    auto* editor = qobject_cast<LinkEditor*>(section.editorSheet());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleLabel()->text(), u"Edit Link"_qs);
    EXPECT_EQ(editor->notesEditor()->toPlainText(), notes);
    EXPECT_EQ(section.editing(), LinkDraft::of(spec));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Closing the editor has to clear both the sheet and the draft being edited.
    EXPECT_EQ(section.editorSheet(), nullptr);
    EXPECT_EQ(section.editing(), std::nullopt);
    // A click on a row opens its link, but one on a button inside the row must not. The same is
    // checked after Remove.
    EXPECT_TRUE(workspace.opened.isEmpty());

    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->removeRect(0).center());
    ASSERT_TRUE(waitUntil([&] { return detail().links() == QList<Link>{wiki}; }));
    // Both links are still saved: Remove took away the tie to this card, not the link.
    EXPECT_EQ(detail().allLinks().size(), 2);
    EXPECT_TRUE(workspace.opened.isEmpty());
}

TEST_F(LinksSectionTest, theContextMenuOpensEditsAndRemovesFromThisCard) {
    LinksSection& section = show();
    const Link spec = attach(u"Spec"_qs, u"https://example.org/spec"_qs);
    LinkList* list = section.list();
    ASSERT_NE(list, nullptr);
    // The menu is built without being shown and without a parent, so the pointer here is its
    // owner.
    std::unique_ptr<QMenu> menu(list->makeContextMenu(spec, nullptr));
    EXPECT_EQ(titles(menu.get()), (QStringList{u"Open Link"_qs, u"Edit…"_qs, u"—"_qs, u"Remove from This Card"_qs}));
    // The positions count the separator: 0 opens, 1 edits, 2 is the separator and 3 removes.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(workspace.opened, QList<QUrl>{QUrl(u"https://example.org/spec"_qs)});
    menu->actions().at(1)->trigger();
    ASSERT_NE(section.editorSheet(), nullptr);
    // Closes the editor so that Remove is triggered with no sheet open.
    section.editorSheet()->reject();
    menu->actions().at(3)->trigger();
    ASSERT_TRUE(waitUntil([&] { return detail().links().isEmpty(); }));
    EXPECT_EQ(detail().allLinks(), QList<Link>{spec});
    EXPECT_EQ(section.disclosure()->header()->summary(), u"None"_qs);
}

TEST_F(LinksSectionTest, deleteFromTheEditorClosesItCountsTheCardsAndReturnCancels) {
    LinksSection& section = show();
    const Link spec = attach(u"Spec"_qs, u"https://example.org/spec"_qs);
    section.edit(LinkDraft::of(spec));
    auto* editor = qobject_cast<LinkEditor*>(section.editorSheet());
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
    // The editor is gone as soon as Delete is clicked, while the confirmation has to be waited
    // for.
    EXPECT_EQ(section.editing(), std::nullopt);
    EXPECT_EQ(section.editorSheet(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return section.confirmation() != nullptr; }));
    QMessageBox* box = section.confirmation();
    EXPECT_EQ(box->text(), u"Delete “Spec”?"_qs);
    EXPECT_EQ(box->informativeText(), u"This removes the link everywhere, not just from this card."_qs);
    EXPECT_EQ(section.pendingDeletion(), spec);
    // Just the card shown uses the link, so the text above has no count.
    EXPECT_EQ(section.pendingUsage(), 1);
    // Return presses Cancel: the link stays everywhere.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return section.confirmation() == nullptr; }));
    EXPECT_EQ(section.pendingDeletion(), std::nullopt);
    // A deletion that must not happen gives no event to wait for. The pause leaves time for one
    // started by mistake to show up before the link is checked.
    QTest::qWait(50);
    EXPECT_EQ(detail().links(), QList<Link>{spec});

    // Used on four cards: the count, and Delete takes it from all of them.
    for (const QString& name : {u"C"_qs, u"D"_qs, u"E"_qs}) {
        // The rows go straight into the database. With the card shown, the three new ones make 4.
        const Card more = addCard(name);
        execute(u"INSERT INTO card_links (card_id, link_id) VALUES ('%1', '%2');"_qs.arg(more.id, spec.id));
    }
    // Asks for the deletion without an editor. The count has to be taken anew, since it was 1 the
    // first time.
    section.requestDeletion(spec);
    ASSERT_TRUE(waitUntil([&] { return section.confirmation() != nullptr; }));
    EXPECT_EQ(section.confirmation()->informativeText(),
              u"It is used on 4 cards and will be removed from all of them."_qs);
    // Found by its object name, so that its label can be checked separately.
    auto* confirm = section.confirmation()->findChild<QPushButton*>(u"confirm"_qs);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), u"Delete"_qs);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Both lists have to be empty: one holds the links of this card, the other the saved links.
    ASSERT_TRUE(waitUntil([&] { return detail().links().isEmpty() && detail().allLinks().isEmpty(); }));
    // No card is counted as using the link any more, including the three added by hand.
    EXPECT_EQ(awaitOrThrow(detail().linkUsageCount(spec)), 0);
}

TEST_F(LinksSectionTest, newLinkSavesAndAnAddressSavedUnderAnotherNameAttachesThatLink) {
    // Saved but attached to no card, so it can be met again through its address.
    execute(u"INSERT INTO links (id, label, url) VALUES ('S', 'Saved name', 'https://example.org/saved');"_qs);
    LinksSection& section = show();
    section.openAttachMenu();
    // New Link… comes last, after the saved link and the separator.
    section.attachMenu()->actions().last()->trigger();
    auto* editor = qobject_cast<LinkEditor*>(section.editorSheet());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleLabel()->text(), u"New Link"_qs);
    ASSERT_TRUE(section.editing().has_value());
    EXPECT_EQ(section.editing()->id.size(), 36);
    // No existing link marks the draft as new, which gives the title checked above.
    EXPECT_EQ(section.editing()->existing, std::nullopt);
    editor->nameField()->setText(u"Typed name"_qs);
    // setText does not emit textEdited, so the signal is sent by hand.
    emit editor->nameField()->textEdited(u"Typed name"_qs);
    editor->addressField()->setText(u"https://example.org/saved"_qs);
    emit editor->addressField()->textEdited(u"https://example.org/saved"_qs);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return section.editorSheet() == nullptr; }));
    EXPECT_EQ(section.editing(), std::nullopt);
    ASSERT_EQ(detail().links().size(), 1);
    // The address decides which link is meant. The saved link is attached with its own name, and
    // the typed name is dropped.
    EXPECT_EQ(detail().links().first().label, u"Saved name"_qs);
    EXPECT_EQ(section.list()->links(), detail().links());
}

} // namespace
} // namespace tolvan::test
