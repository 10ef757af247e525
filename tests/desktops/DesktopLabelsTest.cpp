/*
 * Checks how the controller keeps one name label on each ordinary desktop that has a card, using
 * the card, project and binding data. Real models and settings are joined to fakes for the
 * desktops, the label panels and the overview probe. A reconcile pass compares the wanted labels
 * with the existing ones and then makes, updates, places or closes panels; the watcher runs while
 * there are labels and reports when the overview opens. The fake panels write what happens to them
 * into shared records, which the tests read afterwards. A held placement lets a test act in the
 * middle of a pass.
 */
#include "desktops/DesktopLabelController.h"
#include "desktops/DesktopLabelLook.h"
#include "desktops/DesktopLabelSettings.h"
#include "desktops/MissionControlWatcher.h"
#include "desktops/WorkspaceBindings.h"
#include "desktops/WorkspaceModel.h"

#include "support/BoardModelFixture.h"
#include "support/FakeSpaceProvider.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>
#include <memory>

namespace tolvan {
namespace {

using test::FakeSpaceProvider;
using namespace std::chrono_literals;

QString space(int index) {
    return FakeSpaceProvider::spaceUUID(index);
}

// What a test sees of one label the controller made.
struct LabelRecord {
    QString spaceUUID;
    QString name;
    QString colorHex;
    // Counts each call to apply, while paints counts just those that changed something. The
    // difference shows whether a pass reached a label without redrawing it.
    int applies = 0;
    int paints = 0;
    int level = 0;
    bool closed = false;
    bool placed = false;
    std::optional<std::uint32_t> screen;
};

// Stands in for a label window and writes its state to a record shared with the factory. The
// record outlives the panel, so a test can still read it after the controller has dropped the
// label.
class RecordingLabel final : public DesktopLabelPanel {
public:
    // The hold is taken over when the label is made. Setting or clearing it in the factory later
    // does not change labels that already exist.
    RecordingLabel(const QString& spaceUUID, std::shared_ptr<LabelRecord> record, std::optional<Completion<bool>> hold)
        : m_space(spaceUUID)
        , m_record(std::move(record))
        , m_hold(std::move(hold)) {
        m_record->spaceUUID = spaceUUID;
    }
    const QString& spaceUUID() const override { return m_space; }
    bool isPlaced() const override { return m_record->placed; }
    qint64 generation() const override { return m_generation; }
    void configureLayers() override {}
    void positionOnScreen(std::optional<std::uint32_t> screen) override { m_record->screen = screen; }
    void apply(const QString& name, const QString& colorHex) override {
        ++m_record->applies;
        // The check on paints lets the first call through even if its name and color equal the
        // record's initial values.
        if (name == m_record->name && colorHex == m_record->colorHex && m_record->paints > 0)
            return;
        m_record->name = name;
        m_record->colorHex = colorHex;
        ++m_record->paints;
    }
    // Places the label once; a label that is already placed answers true without asking the
    // provider. Otherwise it waits for the hold, if there is one, asks the provider, and records
    // the result unless the label was closed in the meantime.
    QCoro::Task<bool> moveToSpace(SpaceProviding& provider) override {
        if (m_record->placed)
            co_return true;
        // Each attempt remembers its own number. A close or a newer attempt raises the counter,
        // which marks this one as outdated.
        const qint64 generation = ++m_generation;
        const std::shared_ptr<LabelRecord> record = m_record;
        if (m_hold) {
            const bool go = co_await *m_hold;
            // Finishing the hold with false makes the placement fail before the provider is asked.
            if (!go)
                co_return false;
        }
        // The window number is built from the last character of the desktop's UUID, so a UUID
        // ending in '3' gives 0x1000 + 0x33 = 0x1033. Tests repeat this sum to look a window up in
        // the provider.
        auto moving = provider.moveWindow(0x1000 + static_cast<WindowNumber>(record->spaceUUID.back().unicode()),
                                          record->spaceUUID);
        const bool moved = co_await std::move(moving);
        // After a close the provider's answer no longer counts, even if it is true, and placed
        // keeps the false that close wrote.
        if (generation != m_generation)
            co_return false;
        record->placed = moved;
        co_return moved;
    }
    void setLevel(int level) override { m_record->level = level; }
    void close() override {
        // Raising the counter is what makes a placement still under way end with false.
        ++m_generation;
        m_record->closed = true;
        m_record->placed = false;
    }

private:
    QString m_space;
    std::shared_ptr<LabelRecord> m_record;
    std::optional<Completion<bool>> m_hold;
    qint64 m_generation = 0;
};

// Makes recording labels and keeps the record of each one, closed or not. The size of made
// therefore tells how many panels were ever created, while open() tells how many remain.
class RecordingLabels final : public DesktopLabelWindowFactory {
public:
    std::unique_ptr<DesktopLabelPanel> makeLabel(const QString& spaceUUID) override {
        auto record = std::make_shared<LabelRecord>();
        made.push_back(record);
        return std::make_unique<RecordingLabel>(spaceUUID, record, hold);
    }
    // The labels made for that desktop that are still open.
    std::vector<std::shared_ptr<LabelRecord>> open() const {
        std::vector<std::shared_ptr<LabelRecord>> result;
        for (const auto& record : made)
            if (!record->closed)
                result.push_back(record);
        return result;
    }
    // Returns the oldest open label on that desktop, or null when there is none, which the tests
    // use to check that a label is gone.
    std::shared_ptr<LabelRecord> openOn(const QString& spaceUUID) const {
        for (const auto& record : open())
            if (record->spaceUUID == spaceUUID)
                return record;
        return nullptr;
    }
    std::vector<std::shared_ptr<LabelRecord>> made;
    // When set, placements wait for it.
    std::optional<Completion<bool>> hold;
};

// Answers with whatever open is set to and counts the questions, so a test can prove that the
// probe was left alone.
class FakeOverview final : public OverviewProbe {
public:
    QCoro::Task<bool> isOverviewOpen() override {
        ++asked;
        co_return open;
    }
    bool open = false;
    int asked = 0;
};

// Joins the real models, settings, watcher and controller to the fakes declared beside them. The
// labels in use are reached through the factory's records, not through the controller.
class DesktopLabelsTest : public test::BoardModelFixture {
protected:
    // The order follows the dependencies: the base fixture comes first, the workspaces need the
    // bindings, and the controller takes references to everything made before it.
    void SetUp() override {
        BoardModelFixture::SetUp();
        bindings.emplace(defaults);
        workspaces = std::make_unique<WorkspaceModel>(provider, *bindings, clockPause(clock), clock);
        settings = std::make_unique<DesktopLabelSettings>(defaults);
        watcher = std::make_unique<MissionControlWatcher>(overview);
        controller =
            std::make_unique<DesktopLabelController>(*workspaces, *model, provider, *settings, *watcher, &labels);
        // The callback reaches the controller through the fixture, so it must not be called once
        // the controller is gone.
        watcher->setOnChange([this](bool open) { controller->missionControlDidChange(open); });
    }
    void TearDown() override {
        // A pass still waiting for its placement is let go with a failure before the controller
        // that owns it is destroyed.
        if (labels.hold)
            labels.hold->finish(false);
        controller.reset();
        watcher.reset();
        workspaces.reset();
        // Delivers events still queued by the objects just destroyed before the base fixture takes
        // its own parts down.
        QCoreApplication::sendPostedEvents();
        BoardModelFixture::TearDown();
    }
    // Writing the binding alone is not enough: the workspaces hold their own view of the bindings
    // and see the new one after the reload.
    void bind(const Card& card, const QString& spaceUUID) {
        bindings->bind(card.id, spaceUUID, clock.now());
        workspaces->reloadBindings();
    }
    void reconcile() { test::await(controller->reconcile()); }
    // Lets posted work run.
    void settle() {
        // Work run in one round may post more work, so a single round could stop too early.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    FakeSpaceProvider provider{4};
    std::optional<WorkspaceBindings> bindings;
    std::unique_ptr<WorkspaceModel> workspaces;
    std::unique_ptr<DesktopLabelSettings> settings;
    FakeOverview overview;
    std::unique_ptr<MissionControlWatcher> watcher;
    RecordingLabels labels;
    std::unique_ptr<DesktopLabelController> controller;
};

TEST(DesktopLabelLookTest, theTextReadsBestOnItsCardAndFitsItsLine) {
    using Look = DesktopLabelLook;
    EXPECT_FALSE(Look::textIsWhite(Look::cardColor(u"#E34948"_qs)));
    EXPECT_FALSE(Look::textIsWhite(Look::cardColor(u"#FFFFFF"_qs)));
    EXPECT_TRUE(Look::textIsWhite(Look::cardColor(u"#000000"_qs)));
    EXPECT_FALSE(Look::textIsWhite(Look::cardColor(u"#8E8E93"_qs)));
    EXPECT_TRUE(Look::textIsWhite(Look::cardColor(u"#4A3AA7"_qs)));
    EXPECT_FALSE(Look::textIsWhite(Look::cardColor(u"#2A78D6"_qs)));
    // Too short, a color word and too long all lead to the same fallback card color.
    for (const QString& bad : {u"#12345"_qs, u"red"_qs, u""_qs, u"#1234567"_qs})
        EXPECT_EQ(Look::cardColor(bad), Look::cardColor(Look::fallbackColorHex)) << bad.toStdString();

    // A width proportional to the size: 10 points a character.
    int measured = 0;
    const Look::Measure measure = [&measured](const QString& text, double points) {
        ++measured;
        return text.size() * points / 4.6;
    };
    EXPECT_EQ(Look::fittingFontSize(u"A"_qs, 312, measure), 46);
    measured = 0;
    // At 32 points the text measures 60 * 32 / 4.6, about 417, which is still over 312, so the
    // result is the lower limit of 30.
    EXPECT_EQ(Look::fittingFontSize(QString(60, u'W'), 312, measure), 30);
    // The sizes go down in steps of two: 46, 44, 42, 40, 38, 36, 34 and 32 make eight
    // measurements.
    EXPECT_EQ(measured, 8); // 46 down to 32; 30 is not measured
    // At 36 points the text measures 40 * 36 / 4.6, about 313, just over the limit; at 34 it is
    // about 296 and fits.
    EXPECT_EQ(Look::fittingFontSize(QString(40, u'W'), 312, measure), 34);
}

TEST_F(DesktopLabelsTest, onlyOrdinaryDesktopsWithACardGetALabel) {
    const Card a = addCard(u"Alpha"_qs);
    const Card b = addCard(u"Beta"_qs);
    const Card c = addCard(u"Gamma"_qs);
    load();
    SpaceDisplay main = provider.displays().first();
    main.spaceTypes[space(1)] = 4;    // a full-screen desktop
    main.spaceTypes.remove(space(2)); // no type entry
    provider.setDisplays({main});
    // Three cards are bound, but the first desktop has a type other than ordinary and the second
    // has none, so just the third gets a label.
    bind(a, space(1));
    bind(b, space(2));
    bind(c, space(3));
    reconcile();
    ASSERT_EQ(labels.open().size(), 1u);
    EXPECT_EQ(labels.open()[0]->spaceUUID, space(3));
    EXPECT_EQ(labels.open()[0]->name, u"Gamma"_qs);
    EXPECT_EQ(labels.open()[0]->colorHex, DesktopLabelLook::fallbackColorHex);
    EXPECT_TRUE(labels.open()[0]->placed);
    EXPECT_EQ(provider.spaceOfWindow(0x1000 + space(3).back().unicode()), space(3));
    EXPECT_TRUE(watcher->isRunning());
}

TEST_F(DesktopLabelsTest, namesAndNumbersCountEveryDesktopOfEveryDisplay) {
    // The numbering runs on across displays: space(2) is the first desktop of the second display
    // but the third overall, hence Desktop 3 below.
    SpaceDisplay first{u"ONE"_qs, {space(0), space(1)}, {{space(0), 0}, {space(1), 0}}, space(0), 0};
    SpaceDisplay second{u"TWO"_qs, {space(2)}, {{space(2), 0}}, space(2), 1};
    provider.setDisplays({first, second});
    workspaces->refresh();
    const Card onC = addCard(u"Charlie"_qs);
    const Card long60 = addCard(QString(60, u'x'));
    const Card blank = addCard(u"x"_qs);
    load();
    // These statements change the database behind the model's back, so the second load is needed
    // before the new titles and projects are seen.
    execute(QStringLiteral("UPDATE cards SET title = '   ' WHERE id = '%1'").arg(blank.id));
    execute(QStringLiteral("UPDATE cards SET title = 'Chosen' WHERE id = '%1'").arg(onC.id));
    execute(u"INSERT INTO projects (id, name, color) VALUES ('P', 'Pilot', '#112233');"
            u"INSERT INTO projects (id, name, color) VALUES ('Q', 'Broken', 'nope');"_qs);
    execute(QStringLiteral("UPDATE cards SET project_id = 'P' WHERE id = '%1'").arg(onC.id));
    execute(QStringLiteral("UPDATE cards SET project_id = 'Q' WHERE id = '%1'").arg(long60.id));
    load();
    bind(onC, space(2));
    bind(long60, space(0));
    bind(blank, space(1));
    // With card names switched off a label shows its desktop's number, while the color still comes
    // from the card's project.
    model->timer().focus().persistShowsCardNames(false);
    reconcile();
    ASSERT_TRUE(labels.openOn(space(2)));
    EXPECT_EQ(labels.openOn(space(2))->name, u"Desktop 3"_qs);
    EXPECT_EQ(labels.openOn(space(2))->colorHex, u"#112233"_qs);
    EXPECT_EQ(labels.openOn(space(2))->screen, 1u);

    model->timer().focus().persistShowsCardNames(true);
    reconcile();
    EXPECT_EQ(labels.openOn(space(2))->name, u"Chosen"_qs);
    // The title of 60 characters is cut to 40.
    EXPECT_EQ(labels.openOn(space(0))->name, QString(40, u'x'));
    // This card's project has a color that cannot be read, so the fallback is used.
    EXPECT_EQ(labels.openOn(space(0))->colorHex, DesktopLabelLook::fallbackColorHex);
    EXPECT_EQ(labels.openOn(space(1))->name, u"x"_qs); // a blank title falls back to the folder's name
    // Two passes over three desktops made three panels: the second pass renamed the existing ones.
    EXPECT_EQ(labels.made.size(), 3u);
}

TEST_F(DesktopLabelsTest, aReloadThatChangesNoLabelPaintsNothingAndWithoutLabelsTheProbeIsNeverAsked) {
    reconcile();
    settle();
    EXPECT_EQ(overview.asked, 0);
    EXPECT_FALSE(watcher->isRunning());
    const Card a = addCard(u"Alpha"_qs);
    load();
    bind(a, space(1));
    reconcile();
    ASSERT_EQ(labels.open().size(), 1u);
    const int paints = labels.open()[0]->paints;
    load();
    reconcile();
    EXPECT_EQ(labels.open()[0]->paints, paints);
    // More than one apply proves that the second pass did reach the label; it went unpainted
    // because name and color were the same.
    EXPECT_GT(labels.open()[0]->applies, 1);
    execute(QStringLiteral("UPDATE cards SET title = 'Renamed' WHERE id = '%1'").arg(a.id));
    load();
    reconcile();
    EXPECT_EQ(labels.open()[0]->paints, paints + 1);
    EXPECT_EQ(labels.made.size(), 1u);
}

TEST_F(DesktopLabelsTest, requestsDuringAPassMakeExactlyOneMorePass) {
    const Card a = addCard(u"Alpha"_qs);
    load();
    bind(a, space(1));
    // Keeps the first pass suspended inside its placement, so the requests below arrive while it
    // is running.
    labels.hold.emplace(QCoreApplication::instance());
    auto first = controller->reconcile();
    ASSERT_TRUE(controller->isReconciling());
    // These return although the first pass is still held: a request made during a pass is noted
    // and does not wait for it.
    for (int i = 0; i < 10; ++i)
        test::await(controller->reconcile());
    labels.hold->finish(true);
    test::await(std::move(first));
    // One is the held pass and the other covers the ten requests together.
    EXPECT_EQ(controller->passes(), 2);
    EXPECT_FALSE(controller->isReconciling());
}

TEST_F(DesktopLabelsTest, observedChangesReconcileOnALaterTurnAndAnUnbindRemovesTheLabel) {
    const Card a = addCard(u"Alpha"_qs);
    load();
    controller->start();
    bind(a, space(1));
    // The binding has changed, but the pass is only scheduled; it runs once the event loop turns.
    EXPECT_EQ(controller->passes(), 0);
    settle();
    EXPECT_EQ(controller->passes(), 1);
    ASSERT_TRUE(labels.openOn(space(1)));
    bindings->unbind(a.id);
    workspaces->reloadBindings();
    settle();
    EXPECT_FALSE(labels.openOn(space(1)));
    EXPECT_FALSE(watcher->isRunning());
    // Desktop notices reconcile too.
    const int passes = controller->passes();
    provider.userSwitchesTo(space(2));
    settle();
    EXPECT_EQ(controller->passes(), passes + 1);
}

TEST_F(DesktopLabelsTest, labelsOffCloseEveryPanelAndStopTheWatcherOnAgainMakeNewOnes) {
    const Card a = addCard(u"Alpha"_qs);
    const Card b = addCard(u"Beta"_qs);
    load();
    bind(a, space(1));
    bind(b, space(3));
    reconcile();
    ASSERT_EQ(labels.open().size(), 2u);
    controller->setEnabled(false);
    EXPECT_EQ(defaults.boolValue(DesktopLabelSettings::enabledKey), false);
    settle();
    EXPECT_TRUE(labels.open().empty());
    EXPECT_FALSE(watcher->isRunning());
    controller->setEnabled(true);
    settle();
    EXPECT_EQ(labels.open().size(), 2u);
    // Two closed panels and two new ones: switching labels on again does not bring closed panels
    // back.
    EXPECT_EQ(labels.made.size(), 4u);
    EXPECT_TRUE(DesktopLabelSettings(defaults).isEnabled());
    // An integer 0 is not taken as false, so labels stay on.
    defaults.setInteger(DesktopLabelSettings::enabledKey, 0);
    EXPECT_TRUE(DesktopLabelSettings(defaults).isEnabled()); // another type reads as the default
}

TEST_F(DesktopLabelsTest, theOverviewRaisesEveryPanelAndASameAnswerCallsNothing) {
    const Card a = addCard(u"Alpha"_qs);
    const Card b = addCard(u"Beta"_qs);
    load();
    bind(a, space(1));
    bind(b, space(3));
    int changes = 0;
    // Replaces the callback set in SetUp, so it has to pass the answer on to the controller itself
    // besides counting it.
    watcher->setOnChange([&](bool open) {
        ++changes;
        controller->missionControlDidChange(open);
    });
    reconcile();
    settle();
    ASSERT_TRUE(watcher->isRunning());
    overview.open = true;
    // Polls by hand, which gives an answer at a known moment instead of waiting for the watcher's
    // own timing.
    test::await(watcher->poll());
    for (const auto& label : labels.open())
        EXPECT_EQ(label->level, 3);
    // The overview is still open, so this answer equals the last one and the count stays at 1.
    test::await(watcher->poll());
    EXPECT_EQ(changes, 1);
    overview.open = false;
    test::await(watcher->poll());
    for (const auto& label : labels.open())
        EXPECT_EQ(label->level, 0);
    EXPECT_EQ(changes, 2);
}

TEST_F(DesktopLabelsTest, aTearDownDuringAPlacementClosesThatPanelAndLeavesTheWatcherStopped) {
    const Card a = addCard(u"Alpha"_qs);
    load();
    bind(a, space(1));
    labels.hold.emplace(QCoreApplication::instance());
    auto pass = controller->reconcile();
    ASSERT_EQ(labels.made.size(), 1u);
    // Closes the panel while its placement waits. Although the hold is then finished with true,
    // the panel's raised generation turns the late result into a failure.
    controller->tearDown();
    labels.hold->finish(true);
    test::await(std::move(pass));
    EXPECT_TRUE(labels.made[0]->closed);
    EXPECT_FALSE(labels.made[0]->placed);
    EXPECT_TRUE(controller->windows().empty());
    EXPECT_FALSE(watcher->isRunning());
    // After the tear-down a request starts no pass, so the count stays at the one that was
    // interrupted.
    test::await(controller->reconcile());
    EXPECT_EQ(controller->passes(), 1);
}

TEST_F(DesktopLabelsTest, aFailedPlacementForgetsThePanelAndTheNextPassTriesAgain) {
    const Card a = addCard(u"Alpha"_qs);
    load();
    bind(a, space(1));
    // The provider now refuses the move, so the panel made in this pass is closed instead of being
    // kept unplaced.
    provider.setWindowsPlaced(false);
    reconcile();
    EXPECT_TRUE(labels.open().empty());
    EXPECT_FALSE(watcher->isRunning());
    provider.setWindowsPlaced(true);
    reconcile();
    EXPECT_EQ(labels.open().size(), 1u);
    // A provider that can no longer place windows also costs the labels already in place, not just
    // new ones.
    provider.setCanPlaceWindows(false);
    reconcile();
    EXPECT_TRUE(labels.open().empty());
}

} // namespace
} // namespace tolvan
