/*
 * Runs the update banner against a local HTTPS server that plays both the update feed and the
 * download site. Offers are written into a settings file the banner's checker also reads, and
 * posting the shared notice makes the banner look at them again. The tests then click the banner's
 * buttons, found by object name, and watch its phase, the requests the server saw and what the
 * recording workspace was asked to reveal or open. The certificate and port overrides are
 * process-wide, so the fixture sets them before a banner exists and clears them after each test.
 */
#include "settings/ui/UpdateBanner.h"
#include "board_views/ui/BoardView.h"
#include "board_views/ui/BoardWindowBody.h"
#include "look/ui/ThemedLabel.h"
#include "platform/BundleInfo.h"
#include "settings/LocalUpdateChecker.h"
#include "settings/UpdateAvailabilityNotice.h"
#include "settings/UpdateBannerRules.h"
#include "settings/UpdateDownload.h"
#include "support/BoardModelFixture.h"
#include "support/LocalHttpsServer.h"
#include "support/RecordingWorkspace.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace tolvan::test {
namespace {

using Rules = UpdateBannerRules::Phase;
using Response = LocalHttpsServer::Response;

// The running build is 129 and the site "localhost" in this suite, before anything forms the feed address.
const bool runningBuild129 = [] {
    // This runs while the file's globals are initialised, so no test body can see the real bundle.
    // Build 129 is what the offers below are measured against: 130 and 131 are newer, 129 is not.
    BundleInfo::setMainForTesting(BundleInfo(QVariantMap{
        {QString::fromLatin1(BundleInfo::buildKey), u"129"_qs},
        {QString::fromLatin1(BundleInfo::updateHostKey), u"localhost"_qs},
    }));
    return true;
}();

// Builds a one-item feed with the build and version as attributes: feedOffering(131, "2.1") gives
// sparkle:version="131" and sparkle:shortVersionString="2.1". Nothing is escaped, so the version
// must hold no quote or markup.
QByteArray feedOffering(qint64 build, const QByteArray& version) {
    return "<rss><channel><item><enclosure sparkle:version=\"" + QByteArray::number(build) +
           "\" sparkle:shortVersionString=\"" + version + "\"/></item></channel></rss>";
}

TEST(UpdateBannerRulesTest, nothingOnOfferTakesNoSpaceAndEachPhaseHasItsControl) {
    // Without an offer the phase does not matter: even a failed download leaves nothing to show.
    EXPECT_FALSE(UpdateBannerRules::look(std::nullopt, Rules::failed).visible);
    const UpdateChecker::Offer offer{130, u"2.0"_qs};
    const QString text =
        u"Tolvan 2.0 is out. Download it, unpack the archive and install it as its README says, then reopen Tolvan."_qs;
    EXPECT_EQ(UpdateBannerRules::look(offer, Rules::idle),
              (UpdateBannerRules::Look{true, text, UpdateBannerRules::Action::download}));
    EXPECT_EQ(UpdateBannerRules::look(offer, Rules::working).action, UpdateBannerRules::Action::downloading);
    EXPECT_EQ(UpdateBannerRules::look(offer, Rules::failed).action, UpdateBannerRules::Action::browserLink);
}

class UpdateBannerTest : public BoardModelFixture {
protected:
    // The server is a member, so it is already constructed here and its port can be handed to the
    // download code.
    void SetUp() override {
        BoardModelFixture::SetUp();
        ASSERT_TRUE(runningBuild129);
        HttpsFetch::setExtraTrustedCertificateForTesting(LocalHttpsServer::certificate());
        UpdateDownload::setSourcePortForTesting(server.port());
    }
    // Also runs when a test stops early at a failed ASSERT, so neither the overrides nor a changed
    // palette reaches the next test.
    void TearDown() override {
        HttpsFetch::setExtraTrustedCertificateForTesting(std::nullopt);
        UpdateDownload::setSourcePortForTesting(std::nullopt);
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    // Each call returns a checker over the same settings file and port. What a test's checker
    // stores therefore reaches the banner, which was given one of its own.
    UpdateChecker checker() { return test::localUpdateChecker(defaultsPath, server.port()); }
    Defaults store() const { return Defaults(defaultsPath); }
    // The notice goes last because its listeners read the two stored values. Tests look at the
    // banner right after this call without turning the event loop, so they rely on the banner
    // reacting before post() returns. Called before a banner exists, it just leaves the values for
    // the first refresh to find.
    void offer(qint64 build, const QString& version) {
        store().setInteger(u"tolvan.update.availableBuild"_qs, build);
        store().setString(u"tolvan.update.availableVersion"_qs, version);
        UpdateAvailabilityNotice::shared().post();
    }
    // A banner in a shown window, as the board's column holds it.
    UpdateBanner* banner() {
        // The holder is the parent and deletes the banner, so tests keep only a plain pointer.
        auto* made = new UpdateBanner(
            checker(), [this]() -> Workspace& { return workspace; }, &holder);
        holder.resize(900, 80);
        holder.show();
        // The condition never holds, so this simply turns the event loop until the timeout.
        waitUntil([] { return false; }, 30); // the first refresh
        return made;
    }
    static QString message(UpdateBanner& banner) { return banner.findChild<QLabel*>(u"update.message"_qs)->text(); }
    // isVisibleTo asks whether the widget would show if the banner did, so the answer does not
    // depend on the window itself. A name that matches no widget counts as not shown.
    static bool shows(UpdateBanner& banner, const QString& name) {
        auto* widget = banner.findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(&banner);
    }

    // gtest makes a new fixture for each test, so each one starts with its own directory and no
    // stored offer.
    QString defaultsPath = QDir(makeTempDirectory(u"banner"_qs)).filePath(u"defaults.json"_qs);
    LocalHttpsServer server;
    QWidget holder;
    RecordingWorkspace workspace;
};

TEST_F(UpdateBannerTest, itShowsOnlyABuildNewerThanTheRunningOneAndNotNowPutsItAsideUntilANewerOne) {
    auto view = banner();
    EXPECT_FALSE(view->isVisible());
    // The same build as the running one is not newer, so it is no offer.
    offer(129, u"1.9"_qs);
    EXPECT_FALSE(view->isVisible());
    offer(130, u"2.0"_qs);
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(
        message(*view),
        u"Tolvan 2.0 is out. Download it, unpack the archive and install it as its README says, then reopen Tolvan."_qs);
    EXPECT_TRUE(shows(*view, u"update.download"_qs));
    EXPECT_TRUE(shows(*view, u"update.notNow"_qs));
    EXPECT_FALSE(shows(*view, u"update.downloading"_qs));
    EXPECT_FALSE(shows(*view, u"update.browser"_qs));

    view->findChild<QToolButton*>(u"update.notNow"_qs)->click();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(store().integerValue(u"tolvan.update.dismissedBuild"_qs), 130);
    // A later check that stores 131 shows it again.
    server.answer(u"/appcast.xml"_qs, Response{200, feedOffering(131, "2.1")});
    // 131 is above both the running 129 and the dismissed 130. Dismissing holds back one build
    // number, not later ones.
    await(checker().check(129, QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->pending(), (UpdateChecker::Offer{131, u"2.1"_qs}));
}

TEST_F(UpdateBannerTest, aStoredVersionThatIsNoPlainVersionTextIsNoOfferAndAPlainOneIsShownAsPlainText) {
    struct Case {
        const char* name;
        QString version;
    };
    // Each case is offered as build 130, which is newer than 129, so only the version text can be
    // the reason for refusing it.
    const std::vector<Case> refused{
        {"markup", u"<img src=x>"_qs},
        {"a right-to-left override", u"1.6\u202E.Download it"_qs},
        {"a hundred thousand characters", QString(100'000, u'9')},
    };
    auto view = banner();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        offer(130, c.version);
        EXPECT_FALSE(view->isVisible());
        EXPECT_EQ(view->pending(), std::nullopt);
    }
    offer(130, u"1.6.2-beta"_qs);
    ASSERT_TRUE(view->isVisible());
    auto* label = view->findChild<QLabel*>(u"update.message"_qs);
    // A QLabel's default format guesses whether its text is rich text; a fixed plain format shows
    // the stored version literally.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->text().startsWith(u"Tolvan 1.6.2-beta is out."_qs)) << label->text().toStdString();
}

TEST_F(UpdateBannerTest, downloadWhileTheRecheckFindsNothingNewerRemovesTheBannerWithoutDownloading) {
    offer(130, u"2.0"_qs);
    // The feed contradicts the stored offer: 130 is pending, but the server now names 129, which
    // is already running.
    server.answer(u"/appcast.xml"_qs, Response{200, feedOffering(129, "1.9")});
    auto view = banner();
    view->findChild<QToolButton*>(u"update.download"_qs)->click();
    EXPECT_EQ(view->phase(), UpdateBanner::Phase::working);
    ASSERT_TRUE(waitUntil([&] { return !view->isVisible(); }));
    EXPECT_EQ(view->phase(), UpdateBanner::Phase::idle);
    // The list is compared whole, so a request for the archive would fail the test.
    EXPECT_EQ(server.requests(), QList<QString>{u"/appcast.xml"_qs});
    EXPECT_TRUE(workspace.reveals.isEmpty());
}

TEST_F(UpdateBannerTest, aFailedRecheckStillDownloadsThePendingVersionAndTheSavedArchiveIsRevealed) {
    offer(130, u"2.0"_qs);
    // The recheck gets a server error and brings no version, so the archive name below can only
    // come from the stored 2.0.
    server.answer(u"/appcast.xml"_qs, Response{500, {}});
    server.answer(u"/Tolvan-2.0.tar.gz"_qs, Response{200, "archive"});
    auto view = banner();
    view->findChild<QToolButton*>(u"update.download"_qs)->click();
    // While working, "Downloading…" stands in the button's place.
    EXPECT_TRUE(shows(*view, u"update.downloading"_qs));
    EXPECT_FALSE(shows(*view, u"update.download"_qs));
    EXPECT_EQ(view->findChild<QLabel*>(u"update.downloading"_qs)->text(), u"Downloading…"_qs);
    ASSERT_TRUE(waitUntil([&] { return !workspace.reveals.isEmpty(); }));
    const QString saved = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(u"Tolvan/Updates/Tolvan-2.0.tar.gz"_qs);
    // One reveal call holding one file.
    EXPECT_EQ(workspace.reveals, (QList<QList<QUrl>>{{QUrl::fromLocalFile(saved)}}));
    EXPECT_EQ(view->phase(), UpdateBanner::Phase::idle);
    EXPECT_TRUE(view->isVisible()); // until the new version runs
    EXPECT_TRUE(workspace.opened.isEmpty());
}

TEST_F(UpdateBannerTest, aFailedDownloadOffersTheBrowserAndNotNowStays) {
    offer(130, u"2.0"_qs);
    // The recheck confirms 130, but no answer is set for the archive, so it is the download step
    // that fails.
    server.answer(u"/appcast.xml"_qs, Response{200, feedOffering(130, "2.0")});
    auto view = banner();
    view->findChild<QToolButton*>(u"update.download"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return view->phase() == UpdateBanner::Phase::failed; }));
    EXPECT_TRUE(shows(*view, u"update.browser"_qs));
    EXPECT_TRUE(shows(*view, u"update.notNow"_qs));
    EXPECT_FALSE(shows(*view, u"update.download"_qs));
    view->findChild<QToolButton*>(u"update.browser"_qs)->click();
    // The link is the site's root without the test server's port; the port override does not reach
    // it.
    EXPECT_EQ(workspace.opened, QList<QUrl>{QUrl(u"https://localhost/"_qs)});
}

TEST_F(UpdateBannerTest, theBoardWindowShowsTheBannerAboveTheFilterBarInEachPhase) {
    addCard(u"Reports"_qs, CardStatus::inProgress, 1);
    ASSERT_TRUE(load());
    offer(130, u"2.0"_qs);
    server.answer(u"/appcast.xml"_qs, Response{200, feedOffering(130, "2.0")});
    UpdateBanner* shown = nullptr;
    BoardWindowSlots windowSlots;
    // The window body calls this with the parent it wants, and that parent then owns the banner.
    // The pointer is kept to find it later and stays null if the slot is never used.
    windowSlots.top = [&](QWidget* parent) {
        shown = new UpdateBanner(
            checker(), [this]() -> Workspace& { return workspace; }, parent);
        return shown;
    };
    BoardWindowBody body(model.get(), windowSlots);
    body.resize(1180, 420);
    body.show();
    waitUntil([] { return false; }, 30);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isVisible());
    auto* bar = body.findChild<QWidget*>(u"boardBar"_qs);
    ASSERT_NE(bar, nullptr);
    // Both positions are mapped into the body, since y values relative to different parents could
    // not be compared.
    EXPECT_LT(shown->mapTo(&body, QPoint(0, 0)).y(), bar->mapTo(&body, QPoint(0, 0)).y());
    const auto save = [&](const QString& phase) {
        saveScreenshotsInBothLooks(body, u"update-banner-"_qs + phase);
        // Taking pictures in both looks can leave another palette set, so the next phase starts
        // from the default again.
        QApplication::setPalette(QPalette());
    };
    save(u"idle"_qs);
    shown->findChild<QToolButton*>(u"update.download"_qs)->click();
    save(u"working"_qs);
    ASSERT_TRUE(waitUntil([&] { return shown->phase() == UpdateBanner::Phase::failed; }));
    save(u"failed"_qs);
}

} // namespace
} // namespace tolvan::test
