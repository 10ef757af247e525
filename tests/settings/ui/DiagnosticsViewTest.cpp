/*
 * Drives the diagnostics view the way a user would: it is shown, loaded, read row by row through
 * object names, clicked, and in several states saved as a screenshot. The fixture supplies the
 * database, notifier, clock, feed server and defaults file; a test builds a model over them and a
 * view over the model. The work is asynchronous in steps: the report exists only once loading is
 * done, and its Result row settles later, when the feed has answered, so tests wait for each step.
 * Palette, ICU defaults and message handler belong to the whole process and are put back after
 * use.
 */
#include "settings/ui/DiagnosticsView.h"
#include "base/VirtualClock.h"
#include "look/ui/ThemedLabel.h"
#include "platform/BundleInfo.h"
#include "platform/NoticeTransport.h"
#include "platform/SizeScale.h"
#include "settings/DiagnosticsModel.h"
#include "settings/LocalUpdateChecker.h"
#include "support/DatabaseFixture.h"
#include "support/LocalHttpsServer.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace tolvan::test {
namespace {

using Response = LocalHttpsServer::Response;

// ICU's default locale and zone for one test (the standard time of day reads them), put back afterwards.
class IcuDefaults {
public:
    // The old locale and zone are taken in the initialiser list, before the body replaces them.
    // createDefault returns a copy that the caller owns.
    IcuDefaults(const char* locale, const char* zone)
        : m_locale(icu::Locale::getDefault())
        , m_zone(icu::TimeZone::createDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        // adoptDefault takes ownership of the new zone, so it is not deleted here.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    }
    ~IcuDefaults() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_locale, status);
        // Hands the saved zone back to ICU, which owns it from then on; deleting it as well would
        // free it twice.
        icu::TimeZone::adoptDefault(m_zone);
    }
    // A copy would hold the same zone pointer and give it to ICU a second time.
    IcuDefaults(const IcuDefaults&) = delete;
    IcuDefaults& operator=(const IcuDefaults&) = delete;

private:
    icu::Locale m_locale;
    icu::TimeZone* m_zone;
};

class DiagnosticsViewTest : public testing::Test {
protected:
    void SetUp() override { HttpsFetch::setExtraTrustedCertificateForTesting(LocalHttpsServer::certificate()); }
    void TearDown() override {
        HttpsFetch::setExtraTrustedCertificateForTesting(std::nullopt);
        // The looks used for screenshots change the application's palette. Resetting it here also
        // covers a test that ended early.
        QApplication::setPalette(QPalette());
    }
    TolvanServices services() {
        // The ordinary case, with the container found by its entitlement. A test that needs the
        // fallback changes the route in its own copy.
        AppGroupContainer container{u"K8TQ2MW5RD.group.io.quorvast.Tolvan"_qs, QUrl::fromLocalFile(homeDirectory()),
                                    AppGroupContainer::Route::entitlement};
        // An outcome that stays at version 11 with nothing applied, which the report words as
        // "none — already at version 11".
        return TolvanServices{container, database, notifier, MigrationOutcome{11, 11, {}}};
    }
    UpdateChecker checker() { return test::localUpdateChecker(defaultsPath, server.port()); }
    // Looks a row up by its label. A missing row gives a null string, so a comparison with the
    // expected text fails plainly instead of crashing.
    static QString value(QWidget& view, const QString& label) {
        auto* row = view.findChild<QWidget*>(u"diagnostics.row."_qs + label);
        if (!row)
            return QString();
        return row->findChild<QLabel*>(u"diagnostics.value"_qs)->text();
    }
    static bool hasMark(QWidget& view, const QString& label) {
        auto* row = view.findChild<QWidget*>(u"diagnostics.row."_qs + label);
        // The mark counts by its presence as a child, not by being visible, and a missing row
        // counts as unmarked.
        return row && row->findChild<QLabel*>(u"diagnostics.mark"_qs) != nullptr;
    }
    // A plain file where the notice name's private directory belongs: every registration and post of it fails.
    QString blockNotices() {
        const std::optional<QString> root = NoticeTransport::directory();
        EXPECT_TRUE(root);
        // The file has to carry the very name the transport derives from this notifier, or it
        // would block nothing. The caller removes it again by the returned path.
        const QString blocker = QDir(root.value_or(QString())).filePath(NoticeTransport::fileNameFor(notifier.name()));
        QFile file(blocker);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return blocker;
    }
    void save(QWidget& view, const QString& state) {
        inBothLooks([&](Appearance appearance) {
            saveScreenshot(view, u"diagnostics-"_qs + state + u'-' + lookName(appearance));
        });
        // Puts the default palette back, so that the rest of the test does not run in the last
        // look drawn.
        QApplication::setPalette(QPalette());
    }

    DatabaseChangeNotifier notifier = uniqueNotifier();
    std::shared_ptr<Database> database = makeMigratedDatabase();
    VirtualClock clock;
    LocalHttpsServer server;
    QString defaultsPath = QDir(makeTempDirectory(u"diagnostics"_qs)).filePath(u"defaults.json"_qs);
};

TEST_F(DiagnosticsViewTest, theReportShowsItsSectionsChecksTheFeedAndCountsThePostedNotice) {
    // The feed answers slowly enough that "checking…" is seen first.
    server.answer(u"/appcast.xml"_qs,
                  Response{200, R"(<rss><channel><item><enclosure sparkle:version="1"/></item></channel></rss>)"});
    // The model refers to the virtual clock, so the time shown for a received notice is the one
    // the test sets.
    DiagnosticsModel model(services(), clock);
    DiagnosticsView view(model, checker());
    view.resize(760, 900);
    view.show();
    // The loading label is there as soon as the view is shown, before startLoad has been called.
    EXPECT_TRUE(view.findChild<QLabel*>(u"diagnostics.loading"_qs)->isVisible());
    save(view, u"loading"_qs);
    view.startLoad();
    ASSERT_TRUE(waitUntil([&] { return view.report() != nullptr; }));
    // Used only for the rows read straight after loading. Later lines ask the view again, because
    // a reload puts a new report in place of this one.
    ReportView& report = *view.report();
    EXPECT_EQ(value(report, u"Result"_qs), u"checking…"_qs);
    // Lower-cased because only the mode matters here, not how it is written.
    EXPECT_EQ(value(report, u"Journal mode"_qs).toLower(), u"wal"_qs);
    EXPECT_EQ(value(report, u"Applied now"_qs), u"none — already at version 11"_qs);
    EXPECT_EQ(value(report, u"Observer"_qs), u"registered"_qs);
    EXPECT_EQ(value(report, u"Received here"_qs), u"0"_qs);
    EXPECT_NE(report.findChild<QLabel*>(u"cards"_qs), nullptr);
    ASSERT_TRUE(waitUntil([&] { return value(*view.report(), u"Result"_qs) == u"up to date"_qs; }));

    {
        // The time of the last notice in the user's standard time of day.
        const IcuDefaults british("en_GB", "UTC");
        // The clock is set before the click, since the notice is stamped when it arrives. In
        // British style and UTC, 15:07:30Z reads as 15:07, without seconds or a day period.
        clock.set(QDateTime::fromString(u"2025-03-12T15:07:30Z"_qs, Qt::ISODate));
        view.report()->findChild<QPushButton*>(u"diagnostics.post"_qs)->click();
        // Posting does not count by itself: the number rises only when the notice comes back
        // through the model's own registration.
        ASSERT_TRUE(waitUntil([&] { return model.notificationsReceived() == 1; }));
        EXPECT_EQ(value(*view.report(), u"Received here"_qs), u"1 (last at 15:07)"_qs);
    }
    save(view, u"posted"_qs);

    // Reload: through loading to a new report whose check starts again.
    view.report()->findChild<QPushButton*>(u"diagnostics.reload"_qs)->click();
    // The old report already said "up to date", so "checking…" can only come from a new report
    // with a new check.
    ASSERT_TRUE(waitUntil([&] { return view.report() && value(*view.report(), u"Result"_qs) == u"checking…"_qs; }));
    // The count is kept by the model, so replacing the report does not reset it.
    EXPECT_EQ(model.notificationsReceived(), 1);
}

// Qt's message handler is a plain function pointer, so the lambda below cannot capture anything
// and has to collect into a variable outside the test.
QStringList fontWarnings;

TEST_F(DiagnosticsViewTest, theMonospacedValuesTakeTheCalloutsSizeWithoutAFontWarning) {
    DiagnosticsModel model(services(), clock);
    DiagnosticsView view(model, checker());
    view.resize(760, 900);
    // The list outlives a single test, so a repeated run would otherwise start with old warnings.
    fontWarnings.clear();
    // Installed before show and kept until the report is there, so that it covers the creation of
    // the labels and their fonts. Messages that do not mention QFont are dropped meanwhile.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains(u"QFont"_qs))
                fontWarnings.append(text);
        });
    view.show();
    view.startLoad();
    const bool loaded = waitUntil([&] { return view.report() != nullptr; });
    // Restored before the assertion: a failing ASSERT returns at once and would leave this handler
    // installed for the following tests.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(fontWarnings, QStringList());
    auto* cards = view.report()->findChild<QLabel*>(u"cards"_qs);
    ASSERT_TRUE(cards);
    // Compares the pixel sizes actually resolved, with one pixel allowed for rounding. The
    // monospaced family may differ, but the size should be that of the 12-unit scaled font.
    EXPECT_NEAR(QFontInfo(cards->font()).pixelSize(), QFontInfo(scaledFont(QApplication::font(), 12)).pixelSize(), 1);
}

TEST_F(DiagnosticsViewTest, aSettingsFileKeptAsideIsShownByItsPathAsAProblem) {
    server.answer(u"/appcast.xml"_qs,
                  Response{200, R"(<rss><channel><item><enclosure sparkle:version="1"/></item></channel></rss>)"});
    Defaults suite(QDir(makeTempDirectory(u"kept"_qs)).filePath(u"io.quorvast.Tolvan.json"_qs));
    // Writes a proper settings file first, so that the suite's path exists before it is spoilt
    // below.
    ASSERT_TRUE(suite.setBool(u"k"_qs, true));
    {
        QFile file(suite.path());
        // Opening for writing empties the file, and resize then makes it 16,777,217 bytes, one
        // more than 16 MiB. The block closes it before the suite looks at it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(16 * 1024 * 1024 + 1));
    }
    // Returns the path the file was kept under, or nothing if it was left in place; the row below
    // must show exactly this path.
    const std::optional<QString> kept = suite.keepAsideIfUnreadable();
    ASSERT_TRUE(kept);
    DiagnosticsModel model(services(), clock);
    DiagnosticsView view(model, checker());
    view.resize(760, 900);
    view.show();
    view.startLoad();
    ASSERT_TRUE(waitUntil([&] { return view.report() != nullptr; }));
    // Neither the model nor the view is handed the suite, so the row has to learn of the kept file
    // by itself.
    EXPECT_TRUE(value(*view.report(), u"Settings files"_qs).contains(*kept));
    EXPECT_TRUE(hasMark(*view.report(), u"Settings files"_qs));
    save(view, u"settings-kept-aside"_qs);
}

TEST_F(DiagnosticsViewTest, aFailedRegistrationShowsNotRegisteredInAReadyReportAndPostCountsNothing) {
    server.answer(u"/appcast.xml"_qs,
                  Response{200, R"(<rss><channel><item><enclosure sparkle:version="1"/></item></channel></rss>)"});
    // In place before the model is created, so that its registration already meets the blocked
    // path.
    const QString blocker = blockNotices();
    // With a store one version behind (a warning) and a container found through the fallback (a problem).
    awaitOrThrow(database->run([](SQLiteConnection& c) { c.execute(u"PRAGMA user_version = 10"_qs); }));
    // Changes a copy of the services; the store itself was set back to version 10 above, which
    // gives "10 of 11".
    TolvanServices fallback = services();
    fallback.container.route = AppGroupContainer::Route::homeDirectoryFallback;
    // And an earlier version's folder used where it is.
    fallback.container.placeNote = u"The data folder of an earlier version is used where it is: it could not be "
                                   u"moved to \u201C/home/u/.local/share/Tolvan\u201D: Invalid cross-device link."_qs;
    DiagnosticsModel model(fallback, clock);
    DiagnosticsView view(model, checker());
    view.resize(760, 900);
    view.show();
    view.startLoad();
    ASSERT_TRUE(waitUntil([&] { return view.report() != nullptr; }));
    // A failed registration is something to report, not a reason for the load to fail: the state
    // is still ready, and the row carries the mark.
    EXPECT_EQ(model.state().kind, DiagnosticsModel::State::Kind::ready);
    ReportView& report = *view.report();
    EXPECT_EQ(value(report, u"Observer"_qs), u"not registered"_qs);
    EXPECT_TRUE(hasMark(report, u"Observer"_qs));
    EXPECT_EQ(value(report, u"Schema version"_qs), u"10 of 11"_qs);
    EXPECT_EQ(value(report, u"Resolved via"_qs), u"home folder fallback"_qs);
    EXPECT_EQ(value(report, u"Place"_qs), u"earlier folder, used where it is"_qs);
    EXPECT_TRUE(hasMark(report, u"Place"_qs));
    EXPECT_EQ(value(report, u"Received here"_qs), u"0"_qs);
    ASSERT_TRUE(waitUntil([&] { return value(*view.report(), u"Result"_qs) == u"up to date"_qs; }));

    view.report()->findChild<QPushButton*>(u"diagnostics.post"_qs)->click();
    // Waits out the full 200 ms, because a notice would arrive only after the click has returned
    // and a check at once would prove nothing.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(model.notificationsReceived(), 0);
    EXPECT_EQ(value(*view.report(), u"Received here"_qs), u"0"_qs);
    save(view, u"ready"_qs);
    // The blocker lies in the directory used for notices, not in this test's own folder, so
    // nothing else would clear it away.
    QFile::remove(blocker);
}

TEST_F(DiagnosticsViewTest, aGoneFeedCouldNotTellAndAFailedLoadOffersTryAgain) {
    DiagnosticsModel model(services(), clock);
    UpdateChecker offline = checker();
    // Answers like a machine without a connection: no bytes, and at once.
    offline.transport = [](QUrl) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; };
    DiagnosticsView view(model, offline);
    view.resize(760, 600);
    view.show();
    view.startLoad();
    ASSERT_TRUE(waitUntil([&] {
        // The report is tested first because this condition is also evaluated while loading, when
        // there is none yet.
        return view.report() &&
               value(*view.report(), u"Result"_qs) == u"could not tell (offline, or the feed did not parse)"_qs;
    }));
    EXPECT_TRUE(Defaults(defaultsPath).dictionaryRepresentation().isEmpty());

    // A model without its database fails with its text.
    TolvanServices broken = services();
    // Drops only this copy's share of the database; the fixture still holds its own.
    broken.database.reset();
    DiagnosticsModel failing(broken, clock);
    DiagnosticsView failed(failing, offline);
    failed.resize(760, 600);
    failed.show();
    failed.startLoad();
    // Waits on the model's state, since the view has no report to wait for when a load fails.
    ASSERT_TRUE(waitUntil([&] { return failing.state().kind == DiagnosticsModel::State::Kind::failed; }));
    auto* message = failed.findChild<QLabel*>(u"diagnostics.failureMessage"_qs);
    // Compared with the model's own failure text, so the view must pass the reason on unchanged,
    // while the title is fixed wording.
    EXPECT_EQ(message->text(), failing.state().failure);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(failed.findChild<QLabel*>(u"diagnostics.failureTitle"_qs)->text(),
              u"Could not open the shared database"_qs);
    save(failed, u"failed"_qs);
}

} // namespace
} // namespace tolvan::test
