/*
 * Checks the window that tells the user about desktop names kept from earlier versions, together
 * with the model behind it and the presenter that opens it. The tests store names and colors in a
 * settings file in a temporary folder, build a model over it, and then either drive the window
 * through its buttons and keys or let the presenter react to a root widget. Results are read from
 * child widgets found by object name, from the model's state and from the stored keys. The event
 * loop is run between an action and its checks where the outcome may arrive on a later turn.
 */
#include "desktops/ui/DesktopIdentityMigrationView.h"
#include "desktops/DesktopIdentityMigration.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "support/Screenshots.h"
#include "support/ScriptedSaveChooser.h"
#include "support/TestEnvironment.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace tolvan {
namespace {

using Migration = DesktopIdentityMigration;

class DesktopIdentityMigrationViewTest : public ::testing::Test {
protected:
    // The palette belongs to the whole application, not to one window. The export test switches it
    // between looks, so it is set back here or later tests would inherit the last one.
    void TearDown() override { QApplication::setPalette(QPalette()); }

    QString folder = test::makeTempDirectory(u"namesView"_qs);
    // Declared after folder because members are initialized in declaration order and this path is
    // built from it.
    Defaults defaults{folder + u"/suite.json"_qs};

    // Replaces the stored names, so storeNames(3) followed by storeNames(4) leaves four entries,
    // key1 to key4, and not seven. One color is stored whatever the count, and its key is also
    // listed as chosen. An ASSERT that fails in here ends this helper, not the test that called
    // it.
    void storeNames(int count) {
        QVariantMap labels;
        for (int i = 1; i <= count; ++i)
            labels.insert(u"key"_qs + QString::number(i), u"Desktop "_qs + QString::number(i));
        ASSERT_TRUE(defaults.set(Migration::labelsKey(), labels));
        QVariantMap colors;
        colors.insert(u"key1"_qs, u"#2A78D6"_qs);
        ASSERT_TRUE(defaults.set(Migration::colorsKey(), colors));
        ASSERT_TRUE(defaults.set(Migration::chosenColorsKey(), QVariantList{u"key1"_qs}));
    }
    // Searches the whole tree below view, not just its direct children. The result is null when no
    // widget has both that name and the type W.
    template <typename W = QWidget> static W* part(QWidget& view, const char* name) {
        return view.findChild<W*>(QLatin1String(name));
    }
    // isVisible needs the ancestors to be shown too, so a part of a closed window counts as not
    // shown, and so does one that does not exist.
    static bool shows(QWidget& view, const char* name) {
        QWidget* widget = part(view, name);
        return widget && widget->isVisible();
    }
    static void screenshots(QWidget& widget, const QString& name) {
        test::saveScreenshotsInBothLooks(widget, u"desktops-names-"_qs + name);
    }
    // Delivers the key straight to target, so the test does not depend on which window has the
    // keyboard focus. The event loop then handles whatever the key press posted.
    static void press(QWidget* target, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QApplication::processEvents();
    }
};

TEST_F(DesktopIdentityMigrationViewTest, theNoticeExplainsAndOffersTheNamesBeforeListingThem) {
    storeNames(3);
    Migration model(defaults);
    DesktopIdentityMigrationView view(&model);
    EXPECT_EQ(view.objectName(), u"desktopNames"_qs);
    EXPECT_EQ(view.windowTitle(), u"Desktop Names"_qs);
    // The keys change after the model was made: showing the window reads them again.
    storeNames(4);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.width(), scaledPixels(440));
    EXPECT_EQ(view.minimumSize(), view.maximumSize()); // fixed to its content
    EXPECT_EQ(part<QLabel>(view, "desktopNamesTitle")->text(), u"Desktop names from earlier versions"_qs);
    // The count is 4, not the 3 stored when the model was made, and the 1 is the single stored
    // color. Only the start of the sentence is compared.
    EXPECT_TRUE(part<QLabel>(view, "desktopNamesSummary")->text().startsWith(u"Tolvan has 4 desktop names and 1"_qs));
    EXPECT_TRUE(shows(view, "showNames"));
    EXPECT_FALSE(shows(view, "desktopNamesList"));
    EXPECT_FALSE(shows(view, "exportResult"));
    EXPECT_FALSE(shows(view, "exportFailure"));
    screenshots(view, u"notice"_qs);

    part<QPushButton>(view, "showNames")->click();
    QApplication::processEvents();
    EXPECT_FALSE(shows(view, "showNames"));
    ASSERT_TRUE(shows(view, "desktopNamesList"));
    QStringList listed;
    // The labels share one object name and are collected in tree order, so the comparison below
    // checks the order of the list as well as its contents.
    for (auto* label : part(view, "desktopNamesList")->findChildren<QLabel*>(u"desktopName"_qs))
        listed.append(label->text());
    EXPECT_EQ(listed, (QStringList{u"Desktop 1"_qs, u"Desktop 2"_qs, u"Desktop 3"_qs, u"Desktop 4"_qs}));

    // Closing forgets it: opened again, the button is back and the list gone.
    view.close();
    // Whether the names are revealed is kept in the model, so closing the window has to reset it
    // there for the next opening to start with the button.
    EXPECT_FALSE(model.isRevealed());
    view.show();
    QApplication::processEvents();
    EXPECT_TRUE(shows(view, "showNames"));
    EXPECT_FALSE(shows(view, "desktopNamesList"));
}

TEST_F(DesktopIdentityMigrationViewTest, manyNamesScrollInsideTheListAndTheButtonsStayInTheWindow) {
    storeNames(30);
    Migration model(defaults);
    // Set before the view exists, so the list has to be visible from the first show without a
    // click on the button.
    model.setRevealed(true);
    DesktopIdentityMigrationView view(&model);
    view.show();
    QApplication::processEvents();
    auto* list = part<QScrollArea>(view, "desktopNamesList");
    ASSERT_TRUE(list && list->isVisible());
    EXPECT_EQ(list->height(), scaledPixels(160));
    // A scroll bar maximum above zero means the 30 rows are taller than the list's fixed height.
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    auto* dismiss = part<QPushButton>(view, "dismissNames");
    // Maps the button's bottom edge into window coordinates. A list that grew with its rows would
    // push this value past the window's height.
    EXPECT_LE(dismiss->mapTo(&view, QPoint(0, dismiss->height())).y(), view.height());
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    screenshots(view, u"list-scrolling"_qs);
}

TEST_F(DesktopIdentityMigrationViewTest, anExportThatFailedAfterOneThatWorkedShowsBothLines) {
    storeNames(2);
    Migration model(defaults);
    test::ScriptedSaveChooser chooser;
    model.setSaveChooser(&chooser);
    DesktopIdentityMigrationView view(&model);
    view.show();
    const QUrl file = QUrl::fromLocalFile(folder + u"/Tolvan desktop names.json"_qs);
    // One answer for each click on the export button. Both name the same file; the first export is
    // expected to succeed and the second to end in an error.
    chooser.answers = {file, file};
    part<QPushButton>(view, "exportNames")->click();
    // The export finishes on a later turn. Waiting here makes sure the second click comes after a
    // success has been recorded, which is the order this test is about.
    ASSERT_TRUE(test::waitUntil([&] { return model.exportedFileName().has_value(); }));
    part<QPushButton>(view, "exportNames")->click();
    ASSERT_TRUE(test::waitUntil([&] { return model.errorMessage().has_value(); }));
    QApplication::processEvents();
    EXPECT_TRUE(shows(view, "exportResult"));
    EXPECT_TRUE(shows(view, "exportFailure"));
    const QList<QLabel*> resultLabels = part(view, "exportResult")->findChildren<QLabel*>();
    QStringList resultTexts;
    for (QLabel* label : resultLabels)
        resultTexts.append(label->text());
    EXPECT_TRUE(resultTexts.contains(u"Exported to \u201CTolvan desktop names.json\u201D."_qs));
    EXPECT_FALSE(part<QLabel>(view, "failureSymbol")->pixmap().isNull());
    EXPECT_FALSE(part<QLabel>(view, "exportedSymbol")->pixmap().isNull());
    // The failure line is red in either look.
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(boardPalette(appearance));
        QApplication::processEvents();
        QLabel* failureText = nullptr;
        // The failure line also holds a symbol label that carries a picture. Taking the label with
        // text picks the one whose color matters.
        for (QLabel* label : part(view, "exportFailure")->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                failureText = label;
        ASSERT_TRUE(failureText);
        const QColor red = failureText->palette().color(QPalette::WindowText);
        // The bounds leave room for a different shade in each look while still ruling out the
        // ordinary black, white or grey text colors.
        EXPECT_GT(red.red(), 150);
        EXPECT_LT(red.green(), 120);
    }
    screenshots(view, u"export-result-and-failure"_qs);
    // Both outcomes live in the model, so closing must clear them there or they would show again
    // at the next opening.
    view.close();
    EXPECT_EQ(model.exportedFileName(), std::nullopt);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST_F(DesktopIdentityMigrationViewTest, theConfirmationCancelsOnReturnAndEscapeAndDeletesOnlyOnDelete) {
    storeNames(2);
    Migration model(defaults);
    DesktopIdentityMigrationView view(&model);
    view.show();
    QApplication::processEvents();
    // Return triggers the default button, which is Cancel, and Escape dismisses the box. Both have
    // to leave the stored names and the window as they were.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        part<QPushButton>(view, "deleteNames")->click();
        QApplication::processEvents();
        ASSERT_TRUE(view.confirmation());
        EXPECT_TRUE(model.isConfirmingDelete());
        QMessageBox* box = view.confirmation();
        EXPECT_EQ(box->text(), u"Delete the desktop names from earlier versions?"_qs);
        EXPECT_EQ(
            box->informativeText(),
            u"The names and colors are removed from this computer and cannot be restored. Your cards, projects and "
            u"desktops are not changed. Export them first if you might want them."_qs);
        EXPECT_EQ(box->defaultButton()->text(), u"Cancel"_qs);
        if (key == Qt::Key_Return)
            screenshots(*box, u"confirmation"_qs);
        press(box, key);
        // The answer may reach the model on a later turn, so this waits for it. The key is printed
        // on failure to tell the two rounds apart.
        EXPECT_TRUE(test::waitUntil([&] { return !model.isConfirmingDelete(); })) << key;
        EXPECT_TRUE(defaults.contains(Migration::labelsKey()));
        EXPECT_TRUE(view.isVisible());
    }

    part<QPushButton>(view, "deleteNames")->click();
    QApplication::processEvents();
    ASSERT_TRUE(view.confirmation());
    view.confirmation()->findChild<QPushButton*>(u"confirm"_qs)->click();
    QApplication::processEvents();
    EXPECT_FALSE(defaults.contains(Migration::labelsKey()));
    // Deleting also stores the fingerprint of three empty collections as acknowledged, so the
    // emptied data already counts as seen.
    EXPECT_EQ(defaults.stringValue(Migration::acknowledgedKey()), Migration::fingerprint({}, {}, {}));
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(model.isConfirmingDelete());

    // Opened again, it explains the empty data and lists nothing.
    view.show();
    QApplication::processEvents();
    EXPECT_FALSE(shows(view, "showNames"));
    EXPECT_TRUE(part<QLabel>(view, "desktopNamesSummary")->text().contains(u"desktop colors it assigned"_qs));
}

TEST_F(DesktopIdentityMigrationViewTest, dismissAcknowledgesAndCloses) {
    storeNames(2);
    Migration model(defaults);
    DesktopIdentityMigrationView view(&model);
    view.show();
    part<QPushButton>(view, "dismissNames")->click();
    QApplication::processEvents();
    EXPECT_FALSE(view.isVisible());
    // A second model over the same settings has none of the first one's state. It can find no
    // request only if the dismissal was written to the stored keys.
    Migration next(defaults);
    next.reload();
    EXPECT_FALSE(next.isPresentationRequested());
}

TEST_F(DesktopIdentityMigrationViewTest, thePresenterOpensOnceTheRootViewIsShownAndClearsTheRequest) {
    storeNames(2);
    Migration model(defaults);
    model.reload();
    // Stored names that nobody has acknowledged make reload ask for the window. The rest of the
    // test depends on this request.
    ASSERT_TRUE(model.isPresentationRequested());
    QWidget root;
    int opened = 0;
    new DesktopIdentityMigrationPresenter(&model, &root, [&opened] { ++opened; });
    QApplication::processEvents();
    EXPECT_EQ(opened, 0); // the board window is not shown yet
    root.show();
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(model.isPresentationRequested());
    // Showing the root again must not open the window a second time, because the first opening
    // used up the request.
    root.hide();
    root.show();
    EXPECT_EQ(opened, 1);
    // With the root already shown, the presenter reacts within this call; no event loop run is
    // needed before the count reaches 2.
    model.setPresentationRequested(true);
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(model.isPresentationRequested());
}

} // namespace
} // namespace tolvan
