/*
 * Pins the labels, values, signals and detail texts that the diagnostic row builders produce from
 * plain facts. Most tests build an input, call one builder and pick a row out of its list by
 * label, while whole-list checks fix which rows appear and in what order. Times, locale and clock
 * text are passed in or set by the test, so the expected strings do not depend on the machine.
 */
#include "settings/DiagnosticRows.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tolvan;
using namespace tolvan::DiagnosticRows;

namespace {

// The baseline for the database tests: a case copies it and alters just the fields it is about, so
// a changed signal can be traced to them. The actual and expected schema versions are both 11,
// which is what makes the version row ok.
DatabaseDiagnostics healthy() {
    DatabaseDiagnostics d;
    d.path = u"/data/Tolvan.sqlite"_qs;
    d.fileExists = true;
    d.onDiskBytes = 1'234'567;
    d.journalMode = u"wal"_qs;
    d.foreignKeysEnabled = true;
    d.schemaVersion = 11;
    d.expectedSchemaVersion = 11;
    d.tables = {u"cards"_qs};
    d.sqliteVersion = u"3.40.1"_qs;
    return d;
}

// Returns a reference into the list it is given. When that list is a temporary, as in
// find(database(d, english), ...), the row must be copied or used within the same expression,
// which is why callers keep a Row and not a reference. A missing label records a non-fatal failure
// and yields an empty row, so the test goes on to its other checks.
const Row& find(const QList<Row>& rows, const QString& label) {
    for (const Row& row : rows) {
        if (row.label == label)
            return row;
    }
    // Static, so that the returned reference outlives the call.
    static const Row none;
    ADD_FAILURE() << "no row " << label.toStdString();
    return none;
}

QStringList labels(const QList<Row>& rows) {
    QStringList out;
    for (const Row& row : rows)
        out.append(row.label);
    return out;
}

} // namespace

TEST(DiagnosticRowsTest, theDatabaseRowsSignalWalForeignKeysAndTheSchemaVersion) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QList<Row> rows = database(healthy(), english);
    EXPECT_EQ(labels(rows), (QStringList{u"File"_qs, u"Exists"_qs, u"On disk"_qs, u"Journal mode"_qs,
                                         u"Foreign keys"_qs, u"Schema version"_qs, u"SQLite"_qs}));
    EXPECT_EQ(find(rows, u"On disk"_qs).value, u"1.2 MB"_qs);
    EXPECT_EQ(find(rows, u"File"_qs).style, Style::monospaced);
    struct JournalCase {
        QString mode;
        Signal signal;
    };
    // The baseline uses lower-case wal and this case upper-case WAL, which must also be ok: the
    // comparison ignores case while the value shows the mode as it was given. An unknown mode
    // counts as a problem, like a mode that is known not to be WAL.
    for (const JournalCase& c : {JournalCase{u"WAL"_qs, Signal::ok}, JournalCase{u"delete"_qs, Signal::problem},
                                 JournalCase{u"unknown"_qs, Signal::problem}}) {
        DatabaseDiagnostics d = healthy();
        d.journalMode = c.mode;
        const Row row = find(database(d, english), u"Journal mode"_qs);
        EXPECT_EQ(row.value, c.mode);
        EXPECT_EQ(row.signal, c.signal);
        EXPECT_EQ(row.detail.has_value(), c.signal == Signal::problem);
        if (row.detail) {
            EXPECT_EQ(*row.detail, u"A second process cannot read concurrently without WAL."_qs);
        }
    }
    // Both an older schema (10) and a newer one (12) give a warning and not a problem; only
    // equality with the expected 11 is ok.
    for (int version : {10, 12, 11}) {
        DatabaseDiagnostics d = healthy();
        d.schemaVersion = version;
        const Row row = find(database(d, english), u"Schema version"_qs);
        EXPECT_EQ(row.value, QString::number(version) + u" of 11"_qs);
        EXPECT_EQ(row.signal, version == 11 ? Signal::ok : Signal::warning);
    }
    DatabaseDiagnostics off = healthy();
    off.foreignKeysEnabled = false;
    off.fileExists = false;
    rows = database(off, english);
    EXPECT_EQ(find(rows, u"Foreign keys"_qs), (Row{u"Foreign keys"_qs, u"off"_qs, Signal::problem, Style::standard,
                                                   u"Every ON DELETE CASCADE in the schema is inert."_qs}));
    EXPECT_EQ(find(rows, u"Exists"_qs).signal, Signal::problem);
    // The empty list is the only one of the two that produces a row. As soon as a table is present
    // there is nothing to report, and the result is nullopt.
    EXPECT_EQ(tablesFound({}), (Row{u"Found"_qs, u"none"_qs, Signal::problem, Style::standard, std::nullopt}));
    EXPECT_EQ(tablesFound({u"cards"_qs}), std::nullopt);
}

TEST(DiagnosticRowsTest, theContainerRouteAndTheMigrationRead) {
    const AppGroupContainer fallback{u"K8TQ2MW5RD.group.io.quorvast.Tolvan"_qs, QUrl::fromLocalFile(u"/home/u/x"_qs),
                                     AppGroupContainer::Route::homeDirectoryFallback};
    const Row route = find(appGroup(fallback), u"Resolved via"_qs);
    EXPECT_EQ(route.value, u"home folder fallback"_qs);
    EXPECT_EQ(route.signal, Signal::problem);
    EXPECT_TRUE(route.detail->startsWith(u"No XDG data home was found, so this path was built by hand"_qs));
    // Same identifier and folder with only the route changed, so the change from problem to ok
    // comes from the route alone.
    AppGroupContainer entitled = fallback;
    entitled.route = AppGroupContainer::Route::entitlement;
    EXPECT_EQ(find(appGroup(entitled), u"Resolved via"_qs).signal, Signal::ok);
    EXPECT_EQ(find(appGroup(entitled), u"Folder"_qs).value, u"/home/u/x"_qs);
    // Three rows without a placeNote; the Place row checked below depends on the note being set.
    EXPECT_EQ(appGroup(entitled).size(), 3);
    // An earlier folder used where it is says why.
    AppGroupContainer inPlace = entitled;
    inPlace.placeNote = u"The data folder of an earlier version is used where it is: it could not be moved."_qs;
    EXPECT_EQ(find(appGroup(inPlace), u"Place"_qs), (Row{u"Place"_qs, u"earlier folder, used where it is"_qs,
                                                         Signal::warning, Style::standard, inPlace.placeNote}));

    EXPECT_EQ(migration(MigrationOutcome{11, 11, {}}),
              (Row{u"Applied now"_qs, u"none — already at version 11"_qs, Signal::ok, Style::standard, std::nullopt}));
    // The outcome holds the version before, the version after and the names of the steps that ran:
    // 11 - 8 = 3 names here. The version detail appears only when something ran, so the case
    // above, from 11 to 11, has none.
    EXPECT_EQ(migration(MigrationOutcome{8, 11, {u"add_links"_qs, u"add_archived_at"_qs, u"add_task_statuses"_qs}}),
              (Row{u"Applied now"_qs, u"add_links, add_archived_at, add_task_statuses"_qs, Signal::ok, Style::standard,
                   u"Version 8 → 11."_qs}));
}

TEST(DiagnosticRowsTest, quitCadenceRowsAppearWithTheirFacts) {
    const QString path = QDir(test::makeTempDirectory(u"cadence"_qs)).filePath(u"defaults.json"_qs);
    LaunchCadence cadence{Defaults(path)};
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    EXPECT_EQ(labels(quitCadence(cadence, now)), (QStringList{u"Quits recorded"_qs, u"Verdict"_qs}));
    EXPECT_EQ(find(quitCadence(cadence, now), u"Quits recorded"_qs).value, u"0"_qs);
    // One quit has no neighbour to measure against, so the gap rows stay away although the count
    // is no longer zero.
    cadence.recordQuit(now.addSecs(-4 * 3600));
    EXPECT_EQ(labels(quitCadence(cadence, now)), (QStringList{u"Quits recorded"_qs, u"Verdict"_qs}));
    cadence.recordQuit(now.addSecs(-3 * 3600));
    cadence.recordQuit(now.addSecs(-1 * 3600)); // gaps of 1 and 2 hours
    // The launch an hour before now is what makes the Current run row appear, with 1.0 hours.
    cadence.recordLaunch(now.addSecs(-3600));
    const QList<Row> rows = quitCadence(cadence, now);
    EXPECT_EQ(labels(rows), (QStringList{u"Quits recorded"_qs, u"Median gap"_qs, u"Longest gap"_qs, u"Current run"_qs,
                                         u"Verdict"_qs}));
    // With an even number of gaps the median is the mean of the middle two: (1 + 2) / 2 = 1.5.
    EXPECT_EQ(find(rows, u"Median gap"_qs).value, u"1.5 hours"_qs);
    EXPECT_EQ(find(rows, u"Longest gap"_qs).value, u"2.0 hours"_qs);
    EXPECT_EQ(find(rows, u"Current run"_qs).value, u"1.0 hours"_qs);
    // Three quits of the six that make five gaps: three more (the cadence counts quits still needed).
    EXPECT_EQ(find(rows, u"Verdict"_qs).value, u"Not enough data yet — 3 more quits needed."_qs);
}

TEST(DiagnosticRowsTest, oneDecimalUsesAFullStopWhateverTheLocale) {
    // Holds the default locale in force at this point. The default is process-wide, so it is put
    // back at the end to keep German formatting out of later tests; the checks between are
    // EXPECTs, which do not leave the test early.
    const QLocale before;
    // German writes a decimal comma, so formatting through the default locale would give 12,5 and
    // fail the checks below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(oneDecimal(12.5), u"12.5"_qs);
    // The cadence's hours as the window writes them under de_DE: a median of 12.5 hours (gaps of 12 and 13).
    const QString path = QDir(test::makeTempDirectory(u"cadence"_qs)).filePath(u"defaults.json"_qs);
    LaunchCadence cadence{Defaults(path)};
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    cadence.recordQuit(now.addSecs(-25 * 3600));
    cadence.recordQuit(now.addSecs(-13 * 3600));
    cadence.recordQuit(now);
    const QList<Row> rows = quitCadence(cadence, now);
    EXPECT_EQ(find(rows, u"Median gap"_qs).value, u"12.5 hours"_qs);
    EXPECT_EQ(find(rows, u"Longest gap"_qs).value, u"13.0 hours"_qs);
    QLocale::setDefault(before);
}

TEST(DiagnosticRowsTest, theUpdateAndNotificationRows) {
    const QUrl feed(u"https://localhost/appcast.xml"_qs);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // The three empty values are the running build, the verdict and the time the feed was last
    // reached. A missing build reads as a question mark, a missing verdict as a check still
    // running, and a missing time leaves out its row.
    QList<Row> rows = updates(feed, std::nullopt, std::nullopt, std::nullopt, now);
    EXPECT_EQ(labels(rows), (QStringList{u"Feed"_qs, u"This build"_qs, u"Result"_qs}));
    EXPECT_EQ(find(rows, u"This build"_qs).value, u"?"_qs);
    EXPECT_EQ(find(rows, u"Result"_qs).value, u"checking…"_qs);
    // 5400 seconds before now is 5400 / 3600 = 1.5 hours, the text expected for Last reached.
    rows = updates(feed, u"57"_qs, Appcast::Verdict::updateAvailable({58, u"1.1"_qs}), now.addSecs(-5400), now);
    EXPECT_EQ(find(rows, u"Result"_qs).value, u"update available — 1.1 (build 58)"_qs);
    EXPECT_EQ(find(rows, u"Last reached"_qs).value, u"1.5 hours ago"_qs);
    EXPECT_EQ(verdictText(Appcast::Verdict::upToDate()), u"up to date"_qs);
    EXPECT_EQ(verdictText(Appcast::Verdict::unknown()), u"could not tell (offline, or the feed did not parse)"_qs);

    // Replaces the time formatter, so the expected text depends on neither time zone nor locale.
    const auto clock = [](const QDateTime&) { return u"15:07"_qs; };
    EXPECT_EQ(find(notification(u"n"_qs, true, 0, std::nullopt, clock), u"Received here"_qs).value, u"0"_qs);
    EXPECT_EQ(find(notification(u"n"_qs, true, 1, now, clock), u"Received here"_qs).value, u"1 (last at 15:07)"_qs);
    const Row observer = find(notification(u"n"_qs, false, 0, std::nullopt, clock), u"Observer"_qs);
    EXPECT_EQ(observer.value, u"not registered"_qs);
    EXPECT_EQ(observer.signal, Signal::problem);
}

TEST(DiagnosticRowsTest, aSettingsFileKeptAsideIsAProblemNamingTheKeptFile) {
    EXPECT_EQ(settingsFiles({}), (Row{u"Settings files"_qs, u"read"_qs, Signal::ok, Style::standard, std::nullopt}));
    EXPECT_EQ(keptAsideMessage({}), std::nullopt);
    const QString kept = u"/home/u/.config/Tolvan/io.quorvast.Tolvan.json.unreadable-20261227T120000Z"_qs;
    const Row row = settingsFiles({kept});
    EXPECT_EQ(row.value, kept);
    EXPECT_EQ(row.signal, Signal::problem);
    EXPECT_EQ(row.detail, u"Kept aside because it could not be read. Tolvan started with the default settings."_qs);
    EXPECT_EQ(keptAsideMessage({kept}), u"A settings file could not be read and was kept aside as "_qs + kept +
                                            u". Tolvan started with the default settings."_qs);
    // Several kept files share one row, one path to a line, and the message switches to its plural
    // wording.
    EXPECT_EQ(settingsFiles({kept, kept + u"-2"_qs}).value, kept + u'\n' + kept + u"-2"_qs);
    EXPECT_TRUE(keptAsideMessage({kept, kept + u"-2"_qs})->startsWith(u"Settings files could not be read"_qs));
}
