/*
 * Drives the settings view with real setting and board models over test doubles for hot keys,
 * desktops, process starts and the update feed, then checks the widgets by object name. Each test
 * gets its view from makeView, which hands over references to the fixture's models and a closure
 * that returns the shared started record. The build functions fill that record as start-up would,
 * and startup.changed() makes the view look at it again. Checks run both ways: a click has to
 * reach the model, and a change in the model has to reach the widget. Because the views hold
 * references, they have to go before the models do.
 */
#include "settings/ui/SettingsView.h"
#include "base/ChangeSignal.h"
#include "desktops/DesktopIdentityMigration.h"
#include "desktops/DesktopLabelController.h"
#include "desktops/DesktopLabelSettings.h"
#include "desktops/MissionControlWatcher.h"
#include "desktops/WorkspaceBindings.h"
#include "desktops/WorkspaceModel.h"
#include "folders/NewCardLocationSettings.h"
#include "look/ui/ThemedLabel.h"
#include "platform/BundleInfo.h"
#include "platform/RuntimeFolder.h"
#include "platform/SizeScale.h"
#include "services/FinderIntegration.h"
#include "services/FinderTagMirror.h"
#include "settings/AppearanceSetting.h"
#include "settings/ui/DesktopLabelSection.h"
#include "settings/ui/FinderSection.h"
#include "settings/ui/SettingsSectionWidgets.h"
#include "settings/ui/SettingsWindowBody.h"
#include "support/BoardModelFixture.h"
#include "support/FakeHotKeys.h"
#include "support/FakeSpaceProvider.h"
#include "support/LocalHttpsServer.h"
#include "support/RecordingLauncher.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"
#include "switcher/WorkspaceShortcuts.h"
#include "switcher/ui/WorkspaceShortcutsSection.h"
#include "timing/FocusSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

using Response = LocalHttpsServer::Response;

// Answers at once that no overview is open, so the watcher built on it has nothing to react to.
class ClosedOverview final : public OverviewProbe {
public:
    QCoro::Task<bool> isOverviewOpen() override { co_return false; }
};

// Owns the models, the record of what has started and the views. Several models hold references to
// others, so both the build order and the order in TearDown matter.
class SettingsViewTest : public BoardModelFixture {
protected:
    // The base goes first because the models made here are built on its defaults.
    void SetUp() override {
        BoardModelFixture::SetUp();
        // This and the certificate below are process-wide settings, so TearDown has to take both
        // back. The layout is a member of the fixture, and the pointer must not outlive it.
        KeyboardLayout::setCurrent(&layout);
        HttpsFetch::setExtraTrustedCertificateForTesting(LocalHttpsServer::certificate());
        // The feed offers version 1, which the tests rely on as being no newer than the running
        // app.
        server.answer(u"/appcast.xml"_qs,
                      Response{200, R"(<rss><channel><item><enclosure sparkle:version="1"/></item></channel></rss>)"});
        appearance = std::make_unique<AppearanceSetting>(defaults);
        newCards = std::make_unique<NewCardLocationSettings>(
            defaults, [this](std::optional<QUrl>) -> QCoro::Task<std::optional<QUrl>> {
                // Answers are used up from the front. An empty list gives the same answer as a
                // cancelled chooser, so a test that sets no picks never gets a folder.
                std::optional<QUrl> answer = picks.isEmpty() ? std::nullopt : picks.takeFirst();
                co_return answer;
            });
        migration = std::make_unique<DesktopIdentityMigration>(defaults);
    }
    void TearDown() override {
        // The views go first, since they were given references to the models that are reset below.
        views.clear();
        // Carries out pending deleteLater calls now, while the models that those objects may still
        // use exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The controller was given references to the watcher, the workspaces and the label
        // settings, so it goes before all three.
        labels.reset();
        watcher.reset();
        workspaces.reset();
        labelSettings.reset();
        tagMirror.reset();
        shortcuts.reset();
        KeyboardLayout::setCurrent(nullptr);
        HttpsFetch::setExtraTrustedCertificateForTesting(std::nullopt);
        // The palette belongs to the whole application. A look set by one test would otherwise
        // carry over into the colours of the next.
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }

    // The standard checker with two changes: it keeps its records in the test's defaults, and it
    // fetches from the local server.
    UpdateChecker checker() {
        UpdateChecker made = UpdateChecker::standard();
        made.defaults = defaults;
        // Only the port is replaced, so the scheme, host and path stay those of the requested
        // address. The port is captured by value when the checker is made.
        made.transport = [port = server.port()](QUrl url) {
            url.setPort(port);
            return UpdateChecker::fetchFeed(url);
        };
        return made;
    }
    // Builds and shows a view and keeps it in views. The returned reference stays good while more
    // views are added, because the vector moves only the pointers, but it ends when that entry is
    // popped or cleared.
    SettingsView& makeView(UpdateChecker updates) {
        auto view = std::make_unique<SettingsView>(SettingsView::Models{
            *appearance, focusSettings, *newCards, *migration, [this] { return started; }, &startup,
            [this] { return new FinderIntegration(launcher, clock, u"KDE"_qs, u"/opt/tolvan/tolvan-finder-sync"_qs); },
            [this] { ++reinstalls; }, [this](const QString& window) { openedWindows.append(window); },
            std::move(updates), [this](const QUrl& url) { opened.append(url); }});
        view->show();
        views.push_back(std::move(view));
        return *views.back();
    }
    SettingsView& makeView() { return makeView(checker()); }

    // Start-up's models, as start-up builds them.
    void buildFinder() {
        tagMirror = std::make_unique<FinderTagMirror>(TolvanServices{AppGroupContainer{}, database, notifier, {}});
        // The record holds plain pointers and owns nothing. Filling it does not tell the view, so
        // the caller has to emit startup.changed() afterwards.
        started.board = model.get();
        started.tagMirror = tagMirror.get();
    }
    void buildDesktopLabels() {
        // The bindings come first because the workspace model refers to them, and the controller
        // comes last because it refers to everything else built here.
        bindings.emplace(defaults);
        workspaces = std::make_unique<WorkspaceModel>(provider, *bindings, clockPause(clock), clock);
        labelSettings = std::make_unique<DesktopLabelSettings>(defaults);
        watcher = std::make_unique<MissionControlWatcher>(overview);
        labels =
            std::make_unique<DesktopLabelController>(*workspaces, *model, provider, *labelSettings, *watcher, nullptr);
        started.desktopLabels = labels.get();
    }
    void buildShortcuts() {
        shortcuts = std::make_unique<WorkspaceShortcuts>(defaults, SystemShortcuts::standard(), registry);
        // The installed action does nothing, since these tests look only at the settings section
        // and not at what a shortcut opens.
        shortcuts->install([] {});
        started.workspaceShortcuts = shortcuts.get();
    }
    // Emits a single signal after all three builds, so the view meets a complete record and not
    // the steps in between.
    void buildAll() {
        buildFinder();
        buildDesktopLabels();
        buildShortcuts();
        emit startup.changed();
    }

    // A missing label gives a marker text instead of a null access, so the comparison fails with a
    // readable message and the test goes on.
    static QString text(QWidget& view, const QString& name) {
        auto* label = view.findChild<QLabel*>(name);
        return label ? label->text() : u"(missing)"_qs;
    }
    // Reports a missing widget by name but still returns null, because a fatal gtest assertion
    // cannot be used in a function that returns a value.
    template <typename Widget = QWidget> static Widget* child(QWidget& view, const QString& name) {
        auto* found = view.findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // The sections on show, top to bottom.
    static QStringList shownSections(SettingsView& view) {
        QStringList seen;
        QLayout* column = view.layout();
        for (int i = 0; i < column->count(); ++i) {
            // Spacers and nested layouts have no widget and are skipped. isHidden() asks whether
            // the widget itself was hidden, so the answer does not depend on whether the window is
            // on screen.
            if (QWidget* widget = column->itemAt(i)->widget(); widget && !widget->isHidden())
                seen.append(widget->objectName());
        }
        return seen;
    }
    // Makes several passes, because handling one event, such as a layout request, can post the
    // next. It does not advance the test clock, so timers that run on that clock stay still.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void save(QWidget& view, const QString& state) {
        inBothLooks([&](Appearance look) {
            // The condition is never true, so this simply runs the event loop for the whole time
            // limit and lets the new look be painted before the picture is taken.
            waitUntil([] { return false; }, 50);
            saveScreenshot(view, u"settings-"_qs + state + u'-' + lookName(look));
        });
        // Goes back to the default palette, so that checks after a screenshot do not depend on the
        // look drawn last.
        QApplication::setPalette(QPalette());
    }

    // Has a file of its own, apart from the defaults used by the other models.
    FocusSettings focusSettings{Defaults(makeTempDirectory(u"focus"_qs) + u"/defaults.json"_qs)};
    std::unique_ptr<AppearanceSetting> appearance;
    QList<std::optional<QUrl>> picks; // what the folder chooser answers, in turn
    std::unique_ptr<NewCardLocationSettings> newCards;
    std::unique_ptr<DesktopIdentityMigration> migration;
    // Read by the views through a closure, so a changed pointer counts the next time a view asks.
    // Null means that the part is not there, either not yet or no longer.
    SettingsView::Started started;
    ChangeSignal startup;
    QList<QUrl> opened;
    QStringList openedWindows;
    int reinstalls = 0;
    LocalHttpsServer server;
    RecordingLauncher launcher;

    std::unique_ptr<FinderTagMirror> tagMirror;
    FakeSpaceProvider provider{3};
    // Not reset in TearDown. It is declared before workspaces, so it would outlive that member
    // even without the explicit reset.
    std::optional<WorkspaceBindings> bindings;
    std::unique_ptr<WorkspaceModel> workspaces;
    std::unique_ptr<DesktopLabelSettings> labelSettings;
    ClosedOverview overview;
    std::unique_ptr<MissionControlWatcher> watcher;
    std::unique_ptr<DesktopLabelController> labels;
    FakeKeyboardLayout layout;
    FakeHotKeyBackend backend;
    // Declared after the backend it refers to and before the shortcuts that refer to it, so
    // destruction in reverse order keeps both references valid.
    HotKeyRegistry registry{backend};
    std::unique_ptr<WorkspaceShortcuts> shortcuts;
    std::vector<std::unique_ptr<SettingsView>> views;
};

// Goes through start-up in steps and then back again, comparing the whole list of shown sections
// each time, so a section in the wrong place fails as well as a missing one.
TEST_F(SettingsViewTest, beforeStartUpThePlaceholderStandsWhereTheFinderSectionGoesAndTheSectionsComeInPlace) {
    SettingsView& view = makeView();
    const QStringList before{u"settings.appearance"_qs, u"settings.focus"_qs, u"settings.newCards"_qs,
                             u"settings.startingUp"_qs, u"settings.updates"_qs};
    EXPECT_EQ(shownSections(view), before);
    EXPECT_EQ(text(view, u"settings.startingUp"_qs), u"Tolvan is still starting up."_qs);
    EXPECT_EQ(view.width(), scaledPixels(480));
    // Waits for the update check to end, so the screenshot does not depend on how fast the server
    // answers.
    ASSERT_TRUE(waitUntil([&] { return view.updates()->verdict().has_value(); }));
    save(view, u"before-startup"_qs);

    // A failed start-up leaves the row.
    emit startup.changed();
    // Nothing in the record has been set, so the signal alone must not add or remove a section.
    EXPECT_EQ(shownSections(view), before);

    // Start-up builds the board first, then the desktop labels, then the shortcuts: each appears in its place.
    const int heightBefore = view.height();
    buildFinder();
    emit startup.changed();
    EXPECT_EQ(shownSections(view),
              (QStringList{u"settings.appearance"_qs, u"settings.focus"_qs, u"settings.newCards"_qs,
                           u"settings.finder"_qs, u"settings.updates"_qs}));
    buildDesktopLabels();
    buildShortcuts();
    emit startup.changed();
    EXPECT_EQ(shownSections(view), (QStringList{u"settings.appearance"_qs, u"settings.focus"_qs,
                                                u"settings.newCards"_qs, u"settings.finder"_qs, u"settings.desktops"_qs,
                                                u"workspaceShortcutsSection"_qs, u"settings.updates"_qs}));
    // The window's content grows with them.
    EXPECT_TRUE(waitUntil([&] { return view.height() > heightBefore; }));

    // While the graph goes, its sections go with it; the shortcuts stay while they exist.
    started.board = nullptr;
    started.tagMirror = nullptr;
    started.desktopLabels = nullptr;
    emit startup.changed();
    // Only the shortcuts pointer is still set. The placeholder is back in the Finder section's
    // place and the desktops section is gone.
    EXPECT_EQ(shownSections(view),
              (QStringList{u"settings.appearance"_qs, u"settings.focus"_qs, u"settings.newCards"_qs,
                           u"settings.startingUp"_qs, u"workspaceShortcutsSection"_qs, u"settings.updates"_qs}));
}

TEST_F(SettingsViewTest, theControlsCallTheirModels) {
    // 1530 seconds is 25 and a half minutes, which is none of the regular choices. It has to be
    // set before the view is made, to see that the list takes it in as an extra entry.
    focusSettings.setTargetSeconds(1530);
    SettingsView& view = makeView();
    child<QPushButton>(view, u"settings.theme.dark"_qs)->click();
    EXPECT_EQ(appearance->preference(), AppearancePreference::dark);
    EXPECT_EQ(defaults.stringValue(AppearanceSetting::key()), u"dark"_qs);
    // The other direction: the model changes without a click, and the buttons have to follow.
    appearance->setPreference(AppearancePreference::light);
    EXPECT_TRUE(child<QPushButton>(view, u"settings.theme.light"_qs)->isChecked());
    EXPECT_FALSE(child<QPushButton>(view, u"settings.theme.dark"_qs)->isChecked());

    auto* lengths = child<QComboBox>(view, u"settings.focus.length"_qs);
    ASSERT_EQ(lengths->count(), 13);
    const int current = lengths->currentIndex();
    EXPECT_EQ(lengths->itemData(current).toLongLong(), 1530);
    // The text drops the odd seconds, so 1530 and 1500 both read 25m. Entries have to be told
    // apart by their data, not by their text.
    EXPECT_EQ(lengths->itemText(current), u"25m"_qs);
    EXPECT_EQ(lengths->itemData(current - 1).toLongLong(), 1500);
    EXPECT_EQ(lengths->itemText(current - 1), u"25m"_qs);
    EXPECT_EQ(lengths->itemData(current + 1).toLongLong(), 1800);
    lengths->setCurrentIndex(0);
    // Setting the index in code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is sent by hand.
    emit lengths->activated(0);
    EXPECT_EQ(focusSettings.targetSeconds(), 300);
    // The off-step target is gone from the choices once another is picked.
    EXPECT_EQ(lengths->count(), 12);

    auto* names = child<QCheckBox>(view, u"settings.focus.cardNames"_qs);
    ASSERT_TRUE(names->isChecked());
    names->click();
    EXPECT_FALSE(focusSettings.showsCardNameInFocusPanel());

    buildAll();
    // The badge switch assigns the mirror's flag; the labels switch goes through the controller, which stores it.
    auto* badges = child<QCheckBox>(view, u"settings.finder.badges"_qs);
    ASSERT_TRUE(badges->isChecked());
    badges->click();
    EXPECT_FALSE(tagMirror->showsBadgesInFinder());
    // Set on the mirror directly, to see that the box follows the model and not just its own
    // clicks.
    tagMirror->setShowsBadgesInFinder(true);
    EXPECT_TRUE(badges->isChecked());
    auto* desktopLabels = child<QCheckBox>(view, u"settings.desktops.labels"_qs);
    ASSERT_TRUE(desktopLabels->isChecked());
    desktopLabels->click();
    EXPECT_FALSE(labelSettings->isEnabled());
    EXPECT_EQ(defaults.boolValue(DesktopLabelSettings::enabledKey), false);
    labels->setEnabled(true);
    EXPECT_TRUE(desktopLabels->isChecked());
    settle();

    // The shortcut section's reset has the app's hot keys installed again, as long as the shortcuts exist.
    child<QPushButton>(view, u"resetShortcut"_qs)->click();
    EXPECT_EQ(reinstalls, 1);
    // No signal follows this change. The view has to look at the record when it is asked to
    // reinstall, and must not call back once the pointer is null.
    started.workspaceShortcuts = nullptr;
    view.reinstallShortcuts();
    EXPECT_EQ(reinstalls, 1);
}

// Compares drawn pixels and not just the checked state, because a style can ignore the palette
// when it paints a button.
TEST_F(SettingsViewTest, theChosenThemeSegmentIsFilledWithTheHighlightInBothLooks) {
    SettingsView& view = makeView();
    appearance->setPreference(AppearancePreference::light);
    auto* chosen = child<QPushButton>(view, u"settings.theme.light"_qs);
    auto* other = child<QPushButton>(view, u"settings.theme.dark"_qs);
    const auto fill = [](QPushButton* button) {
        const QImage drawn = button->grab().toImage();
        // Takes a point inside the fill, away from the border and from the middle where the text
        // is. In an image of 80 by 24 pixels that is (10, 6). Using fractions of the image keeps
        // the point in place at any pixel ratio.
        return drawn.pixelColor(drawn.width() / 8, drawn.height() / 4);
    };
    for (Appearance look : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(look == Appearance::dark ? "dark" : "light");
        QApplication::setPalette(boardPalette(look));
        // Lets the widgets take over the new palette before their colours are read.
        settle();
        const QColor highlight = chosen->palette().color(QPalette::Highlight);
        // Compares plain rgb values, because two QColor objects can differ in their internal form
        // and still give the same pixel.
        EXPECT_EQ(fill(chosen).rgb(), highlight.rgb());
        EXPECT_NE(fill(other).rgb(), highlight.rgb());
        EXPECT_EQ(fill(other).rgb(), other->palette().color(QPalette::Button).rgb());
    }
}

// Takes one view through the three outcomes in a row, since each one depends on what the one
// before left on show.
TEST_F(SettingsViewTest, theNewCardFolderAndItsChoicesFailedCancelledAndChosen) {
    const QString cards = makeTempDirectory(u"Cards"_qs);
    // The trailing slash is given on purpose: the row has to show the path without it.
    newCards->setRootDisplayPath(u"/data/Cards/"_qs);
    SettingsView& view = makeView();
    EXPECT_EQ(text(view, u"settings.newCards.folder"_qs), u"/data/Cards"_qs);
    auto* problem = child(view, u"settings.newCards.problem"_qs);
    ASSERT_TRUE(waitUntil([&] { return !problem->isVisible(); }));

    // A folder that is not there: the stored folder stays, the label names the picked one (as plain text).
    const QString missing = QDir(cards).filePath(u"<b>gone<i>"_qs);
    // The name contains markup, so a label that read it as rich text would not show the name as it
    // is.
    picks = {QUrl::fromLocalFile(missing)};
    child<QPushButton>(view, u"settings.newCards.choose"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return problem->isVisible(); }));
    auto* message = child<QLabel>(view, u"settings.newCards.problemText"_qs);
    EXPECT_TRUE(message->text().contains(u"<b>gone<i>"_qs)) << message->text().toStdString();
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_FALSE(message->text().contains(u"Settings"_qs));
    EXPECT_EQ(text(view, u"settings.newCards.folder"_qs), u"/data/Cards"_qs);
    save(view, u"new-card-failure"_qs);

    // Cancelled: the failure shown before stays.
    picks = {std::nullopt};
    child<QPushButton>(view, u"settings.newCards.choose"_qs)->click();
    // A cancelled choice leaves no change to wait for, so the test lets a fixed time pass and then
    // checks that the failure is still there.
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(problem->isVisible());

    // Chosen: the label goes at once and the new folder shows.
    picks = {QUrl::fromLocalFile(cards)};
    child<QPushButton>(view, u"settings.newCards.choose"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return !problem->isVisible(); }));
    // The shown path has its symbolic links resolved, so comparing with the plain path would fail
    // where the temporary directory is reached through a link.
    EXPECT_EQ(text(view, u"settings.newCards.folder"_qs), NewCardFolder::resolvingSymlinks(cards));
    // Gives a late update the chance to bring the failure back before the row is checked again.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(problem->isVisible());

    newCards->setRootDisplayPath(u"/"_qs);
    // The root is the one path whose slash has to stay, since removing it would leave an empty
    // text.
    EXPECT_EQ(text(view, u"settings.newCards.folder"_qs), u"/"_qs);
    newCards->setRootDisplayPath(std::nullopt);
    EXPECT_EQ(text(view, u"settings.newCards.folder"_qs), u"Not chosen yet — New Card… asks the first time"_qs);
}

// Takes the update row through a check that succeeds, a failure with no earlier check on record,
// and failures on either side of the age at which the row starts to warn.
TEST_F(SettingsViewTest, theUpdateRowAgainstTheFeedAndAfterFailedChecks) {
    {
        SettingsView& view = makeView();
        // Read before the event loop has run again, so the answer from the server cannot have
        // arrived yet.
        EXPECT_EQ(text(view, u"settings.updates.value"_qs), u"Checking…"_qs);
        EXPECT_TRUE(text(view, u"settings.updates.label"_qs).startsWith(u"Tolvan "_qs));
        ASSERT_TRUE(waitUntil([&] { return view.updates()->verdict().has_value(); }));
        EXPECT_EQ(text(view, u"settings.updates.value"_qs), u"Up to date"_qs);
    }
    UpdateChecker offline = checker();
    int fetches = 0;
    // Fails every fetch without using the network and counts the calls, which shows whether a
    // retry really fetched again.
    offline.transport = [&fetches](QUrl) -> QCoro::Task<std::optional<QByteArray>> {
        ++fetches;
        co_return std::nullopt;
    };
    const auto lastCheckedHoursAgo = [&](double hours) {
        // The record is in seconds since the epoch while Qt gives milliseconds, hence the
        // division. For 167 hours, 601200 seconds are taken off.
        defaults.setDouble(offline.lastCheckKey, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - hours * 3600.0);
    };
    const auto checked = [&](SettingsView& view) {
        return waitUntil([&] { return view.updates()->verdict().has_value(); });
    };
    // A failed check ends: the row says so and offers to check again.
    const QString failed = u"Could not tell (offline, or the feed did not parse)"_qs;
    // With no time on record there is no age to judge by, so the row must show the ordinary
    // failure and no download button.
    defaults.remove(offline.lastCheckKey);
    {
        SettingsView& view = makeView(offline);
        ASSERT_TRUE(checked(view));
        EXPECT_EQ(text(view, u"settings.updates.failure"_qs), failed);
        EXPECT_FALSE(child<QLabel>(view, u"settings.updates.value"_qs)->isVisible());
        EXPECT_FALSE(child<QPushButton>(view, u"settings.updates.download"_qs)->isVisible());
        auto* retry = child<QPushButton>(view, u"settings.updates.retry"_qs);
        ASSERT_TRUE(retry->isVisible());
        EXPECT_EQ(retry->text(), u"Try Again"_qs);
        save(view, u"update-failed"_qs);
        const int before = fetches;
        retry->click();
        ASSERT_TRUE(checked(view));
        EXPECT_EQ(fetches, before + 1);
        EXPECT_EQ(text(view, u"settings.updates.failure"_qs), failed);
        EXPECT_TRUE(retry->isVisible());
    }
    // One hour short of a week, which is 7 * 24 = 168 hours, so this is still an ordinary failure.
    lastCheckedHoursAgo(167);
    {
        SettingsView& view = makeView(offline);
        ASSERT_TRUE(checked(view));
        EXPECT_EQ(text(view, u"settings.updates.failure"_qs), failed);
    }
    // Just past the week. The extra 0.01 hours is 36 seconds, which puts the age clearly beyond
    // 168 hours.
    lastCheckedHoursAgo(168.01);
    SettingsView& view = makeView(offline);
    ASSERT_TRUE(checked(view));
    EXPECT_TRUE(
        text(view, u"settings.updates.label"_qs).startsWith(u"Tolvan hasn't been able to check for updates since "_qs));
    auto* download = child<QPushButton>(view, u"settings.updates.download"_qs);
    ASSERT_TRUE(download->isVisible());
    EXPECT_EQ(download->text(), u"Download the latest version"_qs);
    EXPECT_TRUE(child<QPushButton>(view, u"settings.updates.retry"_qs)->isVisible());
    download->click();
    ASSERT_EQ(opened.size(), 1);
    // The button leads to the root page of the host that serves the feed, not to the feed itself.
    EXPECT_EQ(opened[0].path(), u"/"_qs);
    EXPECT_EQ(opened[0].host(), UpdateChecker::feedURL().host());
    save(view, u"stale"_qs);
}

TEST_F(SettingsViewTest, theRunningVersionIsTheBundlesShortVersionOrAQuestionMark) {
    // A copy, because the main bundle is replaced for the whole process below and has to be put
    // back at the end.
    const BundleInfo saved = BundleInfo::main();
    const auto bundle = [&](std::optional<QString> version) {
        // The build number and the update host are the same in both bundles, so only the short
        // version differs between the two views.
        QVariantMap values{{QString::fromLatin1(BundleInfo::buildKey), u"7"_qs},
                           {QString::fromLatin1(BundleInfo::updateHostKey), saved.updateHost()}};
        if (version)
            values.insert(QString::fromLatin1(BundleInfo::versionKey), *version);
        BundleInfo::setMainForTesting(BundleInfo(values));
    };
    bundle(std::nullopt);
    SettingsView& unknown = makeView();
    EXPECT_EQ(text(unknown, u"settings.updates.label"_qs), u"Tolvan ?"_qs);
    ASSERT_TRUE(waitUntil([&] { return unknown.updates()->verdict().has_value(); }));
    EXPECT_EQ(text(unknown, u"settings.updates.label"_qs), u"Tolvan ?"_qs);
    // The verdict does not need the short version: with none set, the feed's version 1 still
    // counts as no update.
    EXPECT_EQ(text(unknown, u"settings.updates.value"_qs), u"Up to date"_qs);
    bundle(u"2.3"_qs);
    SettingsView& known = makeView();
    EXPECT_EQ(text(known, u"settings.updates.label"_qs), u"Tolvan 2.3"_qs);
    BundleInfo::setMainForTesting(saved);
}

// Holds the board's reload open halfway, so that the state between the click and the finished
// reload can be looked at.
TEST_F(SettingsViewTest, theTagSwitchIsDisabledAndUpdatingUntilTheBoardHasReloaded) {
    addCard(u"Alpha"_qs);
    ASSERT_TRUE(load());
    SettingsView& view = makeView();
    buildAll();
    auto* tags = child<QCheckBox>(view, u"settings.finder.tags"_qs);
    auto* updating = child(view, u"settings.finder.updating"_qs);
    EXPECT_EQ(child<QLabel>(view, u"settings.finder.tags.note"_qs)->text(),
              u"Writes a tag like “Tolvan: Waiting” to each tracked folder. Turning it off removes the tags it "
              u"added and leaves your own untouched."_qs);
    ASSERT_FALSE(tags->isChecked());
    ASSERT_TRUE(tags->isEnabled());
    EXPECT_FALSE(updating->isVisible());

    // The board's reload waits on its mirror's reconcile.
    mirror->hold.emplace(model.get());
    // Loading the board may already have caused reconciles, so the test waits for the count to
    // rise and not for a fixed number.
    const auto reconcilesBefore = mirror->reconciles.size();
    tags->click();
    EXPECT_FALSE(tags->isEnabled());
    EXPECT_TRUE(updating->isVisible());
    EXPECT_TRUE(view.finder()->isWorking());
    // The switch shows the mirror: it flips once the mirror is on.
    tagMirror->setIsEnabled(true);
    // The board's mirror in this fixture only records the switch, so the tag mirror is turned on
    // by hand. The box must follow it even while it is disabled.
    EXPECT_TRUE(tags->isChecked());
    ASSERT_TRUE(waitUntil([&] { return mirror->reconciles.size() > reconcilesBefore; }));
    // Just the click is recorded. Turning the tag mirror on directly added no second switch.
    ASSERT_EQ(mirror->switches.size(), 1);
    EXPECT_TRUE(mirror->switches[0].enabled);
    // Gives the row the chance to become enabled too early. The reconcile is still held, so it
    // must not.
    settle();
    EXPECT_FALSE(tags->isEnabled());
    EXPECT_TRUE(updating->isVisible());
    save(*view.finder(), u"updating-tags"_qs);

    // Lets the held reconcile end, and with it the reload that the switch is waiting for.
    mirror->hold->finish();
    ASSERT_TRUE(waitUntil([&] { return tags->isEnabled(); }));
    EXPECT_FALSE(updating->isVisible());
    EXPECT_FALSE(model->isLoading());
}

TEST_F(SettingsViewTest, theMirrorsFailureIsBoundedScrollablePlainTextInOrange) {
    SettingsView& view = makeView();
    buildAll();
    auto* row = child(view, u"settings.finder.error"_qs);
    EXPECT_FALSE(row->isVisible());

    QStringList lines{u"Some folders could not be tagged:"_qs};
    // Far more lines than could be shown at once, so a text box that grew with its content would
    // break the height checks below.
    for (int i = 0; i < 3000; ++i)
        lines.append(u"<b>Folder %1</b>: Permission denied"_qs.arg(i));
    tagMirror->setLastError(lines.join(u'\n'));
    ASSERT_TRUE(row->isVisible());
    auto* error = child<QTextEdit>(view, u"settings.finder.errorText"_qs);
    EXPECT_EQ(error->toPlainText(), lines.join(u'\n'));
    EXPECT_TRUE(error->isReadOnly());
    EXPECT_TRUE(error->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Folder names are never read as markup.
    EXPECT_FALSE(error->acceptRichText());
    EXPECT_TRUE(error->toPlainText().contains(u"<b>Folder 12</b>"_qs));
    // A few lines high, the rest scrolled.
    settle();
    EXPECT_LE(error->height(), error->fontMetrics().lineSpacing() * 8);
    // A maximum above zero means that part of the text lies outside the box and can be reached by
    // scrolling.
    EXPECT_GT(error->verticalScrollBar()->maximum(), 0);
    EXPECT_LT(view.height(), 2000);
    // The orange is resolved against the box's own palette, so the expected colour is the one for
    // the look in use.
    EXPECT_EQ(error->palette().color(QPalette::Text), SettingsSectionWidgets::orange.resolve(error->palette()));

    tagMirror->setLastError(u"Some folders could not be tagged:\nCards: Read-only file system"_qs);
    settle();
    // Two lines fit into the box, so nothing is left to scroll.
    EXPECT_EQ(error->verticalScrollBar()->maximum(), 0);
    tagMirror->setLastError(std::nullopt);
    EXPECT_FALSE(row->isVisible());
}

TEST_F(SettingsViewTest, theExtensionRowFollowsTheCompanionOnItsButtonAndWhenTheAppBecomesActive) {
    SettingsView& view = makeView();
    buildAll();
    auto* status = child<QLabel>(view, u"settings.finder.extension.text"_qs);
    auto* button = child<QPushButton>(view, u"settings.finder.extension.button"_qs);
    // The lock is seen across processes. A helper that is already running would upset each check
    // below, so the test stops here instead.
    ASSERT_FALSE(FinderSyncLock::isHeld());
    EXPECT_EQ(status->text(), u"Badge helper is off — badges will not appear"_qs);
    EXPECT_EQ(button->text(), u"Turn On…"_qs);

    // The button starts the companion, which takes its lock.
    std::optional<FinderSyncLock> companion{std::in_place};
    // Plays the helper's part: the lock is taken when the launcher is asked to start the program,
    // and the row has to find that out by itself.
    launcher.onStart = [&](const QString&) { EXPECT_TRUE(companion->take()); };
    button->click();
    ASSERT_TRUE(waitUntil([&] { return status->text() == u"Badge helper is on"_qs; }));
    EXPECT_EQ(button->text(), u"Manage…"_qs);
    EXPECT_EQ(launcher.starts.last().program, u"/opt/tolvan/tolvan-finder-sync"_qs);

    // Stopped elsewhere: the row reads it again when the app becomes active.
    companion.emplace();
    settle();
    // The old lock object is gone and its lock with it, but the test clock has not moved and the
    // app was not activated, so the row still shows what it read last.
    EXPECT_EQ(status->text(), u"Badge helper is on"_qs);
    // The signal is sent by hand, as no real window changes state here. Becoming inactive must not
    // cause a new reading.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(status->text(), u"Badge helper is on"_qs);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(status->text(), u"Badge helper is off — badges will not appear"_qs);
    // Switched on outside the app, as after the desktop's settings: on again at the next activation.
    ASSERT_TRUE(companion->take());
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(status->text(), u"Badge helper is on"_qs);
    EXPECT_EQ(button->text(), u"Manage…"_qs);
}

TEST_F(SettingsViewTest, whileShownTheExtensionRowFollowsTheCompanionStartingAndStopping) {
    SettingsView& view = makeView();
    buildAll();
    auto* status = child<QLabel>(view, u"settings.finder.extension.text"_qs);
    settle();
    ASSERT_FALSE(FinderSyncLock::isHeld());
    EXPECT_EQ(status->text(), u"Badge helper is off — badges will not appear"_qs);

    // Started at login or from a terminal, with no click and no activation of the app.
    std::optional<FinderSyncLock> companion{std::in_place};
    ASSERT_TRUE(companion->take());
    // One interval on the test clock is enough for one reading, with no real waiting.
    clock.advance(FinderIntegration::followInterval);
    EXPECT_EQ(status->text(), u"Badge helper is on"_qs);
    // Destroying the lock object releases the lock, as when the helper ends.
    companion.reset();
    clock.advance(FinderIntegration::followInterval);
    EXPECT_EQ(status->text(), u"Badge helper is off — badges will not appear"_qs);

    // Once the window is closed nothing is read any more; shown again, the row reads at once.
    view.hide();
    settle();
    companion.emplace();
    ASSERT_TRUE(companion->take());
    // Ten intervals pass while the view is hidden. The lock is held all this time, so a single
    // reading would change the text.
    clock.advance(10 * FinderIntegration::followInterval);
    EXPECT_EQ(status->text(), u"Badge helper is off — badges will not appear"_qs);
    view.show();
    settle();
    // The clock was not moved after show(), so this reading comes from showing the view and not
    // from the interval.
    EXPECT_EQ(status->text(), u"Badge helper is on"_qs);
}

TEST_F(SettingsViewTest, reviewIsOfferedOnlyWhileDesktopNamesOfEarlierVersionsAreStored) {
    SettingsView& view = makeView();
    buildAll();
    auto* legacy = child(view, u"settings.desktops.legacy"_qs);
    EXPECT_FALSE(legacy->isVisible());
    // Each record fills just one of the three parts, so a check that overlooked one of them would
    // fail for that record.
    const DesktopIdentityMigration::Legacy stored[] = {
        {{{u"1"_qs, u"Mail"_qs}}, {}, {}},
        {{}, {{u"1"_qs, u"#FF0000"_qs}}, {}},
        {{}, {}, {u"1"_qs}},
    };
    for (const DesktopIdentityMigration::Legacy& one : stored) {
        migration->setLegacy(one);
        EXPECT_TRUE(legacy->isVisible());
        // An empty record has to hide the row again, which also gives the next round a clean
        // start.
        migration->setLegacy({});
        EXPECT_FALSE(legacy->isVisible());
    }
    migration->setLegacy(stored[0]);
    child<QPushButton>(view, u"settings.desktops.review"_qs)->click();
    EXPECT_EQ(openedWindows, QStringList{u"desktopNames"_qs});
}

TEST_F(SettingsViewTest, theCompleteWindowFitsTheScreenAndScrollsBeyondIt) {
    newCards->setRootDisplayPath(u"/data/Cards"_qs);
    // The last folder in this path is never created, so choosing it brings up the failure row and
    // makes the content higher.
    picks = {QUrl::fromLocalFile(makeTempDirectory(u"root"_qs) + u"/gone"_qs)};
    migration->setLegacy({{{u"1"_qs, u"Mail"_qs}}, {}, {}});
    SettingsView& view = makeView();
    buildAll();
    child<QPushButton>(view, u"settings.newCards.choose"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return child(view, u"settings.newCards.problem"_qs)->isVisible(); }));
    QStringList lines{u"Some folders could not be tagged:"_qs};
    for (int i = 1; i <= 40; ++i)
        lines.append(u"Project %1: Operation not permitted"_qs.arg(i));
    tagMirror->setLastError(lines.join(u'\n'));
    ASSERT_TRUE(waitUntil([&] { return view.updates()->verdict().has_value(); }));
    settle();
    save(view, u"complete"_qs);

    // The window: as high as its content while the screen has room, never higher than the screen.
    views.pop_back();
    SettingsView& shown = makeView();
    auto body = std::make_unique<SettingsWindowBody>(&shown);
    settle();
    // Leaves 48 pixels of the usable screen height free. With 800 usable pixels the room is 752:
    // content 600 high gives a window of 600, and content 900 high gives 752 and scrolls.
    const int room = body->screen()->availableGeometry().height() - 48;
    EXPECT_EQ(body->sizeHint().height(), std::min(shown.height(), room));
    body->resize(body->sizeHint());
    body->show();
    settle();
    // Whether the content is higher than the room depends on the screen the test runs on, so
    // scrolling is checked only when it is.
    if (shown.height() > room) {
        EXPECT_GT(body->verticalScrollBar()->maximum(), 0);
    }
    // The pointer is let go before its entry is removed, or the view would be deleted twice. The
    // body is destroyed at the end of the test, before TearDown resets the models the view refers
    // to.
    views.back().release(); // the body owns it
    views.pop_back();
}

} // namespace
} // namespace tolvan::test
