/*
 * Turns facts gathered elsewhere into labelled rows and messages for display. Each function works
 * only from its arguments and keeps no state; the current time, the locale and the time format are
 * passed in, so the same input gives the same rows. The signal carries the judgement, the detail
 * the explanation, and rows whose fact is absent are mostly left out instead of shown blank.
 * verdictText() and oneDecimal() supply the wording and the hour figures that the row builders
 * share.
 */
#include "settings/DiagnosticRows.h"

#include <algorithm>

namespace tolvan::DiagnosticRows {

QString oneDecimal(double value) {
    return QString::number(value, 'f', 1);
}

QList<Row> appGroup(const AppGroupContainer& container) {
    // Only the entitlement route counts as ok; any other one is shown as the fallback and as a
    // problem. The route's description is the detail in both cases.
    const bool entitled = container.route == AppGroupContainer::Route::entitlement;
    QList<Row> rows{
        {QStringLiteral("Identifier"), container.identifier, Signal::neutral, Style::monospaced, std::nullopt},
        {QStringLiteral("Folder"), container.path(), Signal::neutral, Style::monospaced, std::nullopt},
        {QStringLiteral("Resolved via"),
         entitled ? QStringLiteral("XDG data home") : QStringLiteral("home folder fallback"),
         entitled ? Signal::ok : Signal::problem, Style::standard, routeDescription(container.route)},
    };
    // Appended only when there is a note, which becomes the detail. It is a warning, not a
    // problem, because the folder is in use.
    if (!container.placeNote.isEmpty())
        rows.append({QStringLiteral("Place"), QStringLiteral("earlier folder, used where it is"), Signal::warning,
                     Style::standard, container.placeNote});
    return rows;
}

QList<Row> database(const DatabaseDiagnostics& database, const QLocale& locale) {
    // Compared in lower case, so "WAL" and "wal" both count, while the row shows the mode as it
    // was reported.
    const bool wal = database.journalMode.toLower() == u"wal";
    // Any difference counts, in either direction: with 6 expected, both "5 of 6" and "7 of 6" are
    // warnings.
    const bool current = database.schemaVersion == database.expectedSchemaVersion;
    // The journal mode and foreign key rows explain themselves only when they are a problem. Their
    // conditionals spell out std::optional<QString> because std::nullopt and a plain QString have
    // no common type.
    return {
        {QStringLiteral("File"), database.path, Signal::neutral, Style::monospaced, std::nullopt},
        {QStringLiteral("Exists"), database.fileExists ? QStringLiteral("yes") : QStringLiteral("no"),
         database.fileExists ? Signal::ok : Signal::problem, Style::standard, std::nullopt},
        {QStringLiteral("On disk"), locale.formattedDataSize(database.onDiskBytes, 1, QLocale::DataSizeSIFormat),
         Signal::neutral, Style::standard, QStringLiteral("Includes the -wal and -shm sidecars.")},
        {QStringLiteral("Journal mode"), database.journalMode, wal ? Signal::ok : Signal::problem, Style::standard,
         wal ? std::nullopt
             : std::optional<QString>(QStringLiteral("A second process cannot read concurrently without WAL."))},
        {QStringLiteral("Foreign keys"), database.foreignKeysEnabled ? QStringLiteral("on") : QStringLiteral("off"),
         database.foreignKeysEnabled ? Signal::ok : Signal::problem, Style::standard,
         database.foreignKeysEnabled
             ? std::nullopt
             : std::optional<QString>(QStringLiteral("Every ON DELETE CASCADE in the schema is inert."))},
        {QStringLiteral("Schema version"),
         QString::number(database.schemaVersion) + QStringLiteral(" of ") +
             QString::number(database.expectedSchemaVersion),
         current ? Signal::ok : Signal::warning, Style::standard, std::nullopt},
        {QStringLiteral("SQLite"), database.sqliteVersion, Signal::neutral, Style::standard, std::nullopt},
    };
}

Row settingsFiles(const QStringList& keptAside) {
    if (keptAside.isEmpty())
        return {QStringLiteral("Settings files"), QStringLiteral("read"), Signal::ok, Style::standard, std::nullopt};
    // One name per line in the value, with the detail's wording following the number of files.
    return {QStringLiteral("Settings files"), keptAside.join(u'\n'), Signal::problem, Style::monospaced,
            (keptAside.size() == 1 ? QStringLiteral("Kept aside because it could not be read.")
                                   : QStringLiteral("Kept aside because they could not be read.")) +
                QStringLiteral(" Tolvan started with the default settings.")};
}

// Says the same as settingsFiles() in running text, so the names are joined with commas instead of
// line breaks.
std::optional<QString> keptAsideMessage(const QStringList& keptAside) {
    if (keptAside.isEmpty())
        return std::nullopt;
    const bool one = keptAside.size() == 1;
    return (one ? QStringLiteral("A settings file could not be read and was kept aside as ")
                : QStringLiteral("Settings files could not be read and were kept aside as ")) +
           keptAside.join(QStringLiteral(", ")) + QStringLiteral(". Tolvan started with the default settings.");
}

Row migration(const MigrationOutcome& outcome) {
    // An empty list means no migration ran, so only the version reached is named. Otherwise the
    // detail gives both ends, as in "Version 3 → 5."
    if (outcome.applied.isEmpty()) {
        return {QStringLiteral("Applied now"),
                QStringLiteral("none — already at version ") + QString::number(outcome.toVersion), Signal::ok,
                Style::standard, std::nullopt};
    }
    return {QStringLiteral("Applied now"), outcome.applied.join(QStringLiteral(", ")), Signal::ok, Style::standard,
            QStringLiteral("Version ") + QString::number(outcome.fromVersion) + QStringLiteral(" → ") +
                QString::number(outcome.toVersion) + QStringLiteral(".")};
}

std::optional<Row> tablesFound(const QStringList& tables) {
    if (!tables.isEmpty())
        return std::nullopt;
    return Row{QStringLiteral("Found"), QStringLiteral("none"), Signal::problem, Style::standard, std::nullopt};
}

// The count and the verdict are there in every case. The median, the longest gap and the current
// run each need a figure from the cadence, so a history without them gives just two rows.
QList<Row> quitCadence(const LaunchCadence& cadence, const QDateTime& now) {
    QList<Row> rows;
    rows.append({QStringLiteral("Quits recorded"), QString::number(cadence.terminations().size()), Signal::neutral,
                 Style::standard, QStringLiteral("Timestamps only. Measurement for the update work.")});
    if (const std::optional<double> median = cadence.medianGap())
        rows.append({QStringLiteral("Median gap"), oneDecimal(*median) + QStringLiteral(" hours"), Signal::neutral,
                     Style::standard, std::nullopt});
    // Kept in a local so that begin() and end() belong to the same list.
    const QList<double> gaps = cadence.gaps();
    // The check is needed for more than display: on an empty list max_element() returns end(),
    // which must not be dereferenced.
    if (!gaps.isEmpty())
        rows.append({QStringLiteral("Longest gap"),
                     oneDecimal(*std::max_element(gaps.begin(), gaps.end())) + QStringLiteral(" hours"),
                     Signal::neutral, Style::standard, std::nullopt});
    // Milliseconds become seconds, then hours: 5400000 gives 5400 and then "1.5 hours". The
    // conversion to double comes first, so the fraction is not cut off.
    if (const std::optional<QDateTime> launched = cadence.lastLaunch())
        rows.append({QStringLiteral("Current run"),
                     oneDecimal(double(launched->msecsTo(now)) / 1000.0 / 3600.0) + QStringLiteral(" hours"),
                     Signal::neutral, Style::standard,
                     QStringLiteral("Still open, so a lower bound. Past a week this alone decides the verdict.")});
    // Judged at the same now as the current run above, so the two rows agree.
    rows.append({QStringLiteral("Verdict"), LaunchCadence::verdictText(cadence.verdict(now)), Signal::neutral,
                 Style::standard, std::nullopt});
    return rows;
}

// An empty optional means the check is still running, which differs from unknown, where it has
// finished without an answer.
QString verdictText(const std::optional<Appcast::Verdict>& verdict) {
    if (!verdict)
        return QStringLiteral("checking…");
    switch (verdict->kind) {
    case Appcast::Verdict::Kind::upToDate:
        return QStringLiteral("up to date");
    case Appcast::Verdict::Kind::unknown:
        return QStringLiteral("could not tell (offline, or the feed did not parse)");
    // Leaves the switch for the text below, the one case in which the verdict's item is filled.
    // Version 2.4 with build 310 reads "update available — 2.4 (build 310)".
    case Appcast::Verdict::Kind::updateAvailable:
        break;
    }
    return QStringLiteral("update available — ") + verdict->item.shortVersion + QStringLiteral(" (build ") +
           QString::number(verdict->item.build) + QStringLiteral(")");
}

// The result and the time of the last successful check come from separate arguments, so a check
// that could not tell may stand beside an earlier "Last reached". All rows are neutral, whatever
// the verdict; a missing build shows as "?".
QList<Row> updates(const QUrl& feed, const std::optional<QString>& bundleBuild,
                   const std::optional<Appcast::Verdict>& verdict, const std::optional<QDateTime>& lastReached,
                   const QDateTime& now) {
    QList<Row> rows{
        {QStringLiteral("Feed"), feed.toString(), Signal::neutral, Style::monospaced, std::nullopt},
        {QStringLiteral("This build"), bundleBuild.value_or(QStringLiteral("?")), Signal::neutral, Style::standard,
         QStringLiteral("Build number, not the marketing version. This is what the feed is compared against.")},
        {QStringLiteral("Result"), verdictText(verdict), Signal::neutral, Style::standard,
         QStringLiteral("Checked when this window opened. Failure is silent everywhere else.")},
    };
    // Left out when no time is known. The hours are worked out as in quitCadence(): 9000000
    // milliseconds give "2.5 hours ago".
    if (lastReached)
        rows.append({QStringLiteral("Last reached"),
                     oneDecimal(double(lastReached->msecsTo(now)) / 1000.0 / 3600.0) + QStringLiteral(" hours ago"),
                     Signal::neutral, Style::standard,
                     QStringLiteral("Only a check that was understood counts. A failure leaves this alone.")});
    return rows;
}

QList<Row> notification(const QString& name, bool observing, qint64 received, const std::optional<QDateTime>& lastAt,
                        const std::function<QString(const QDateTime&)>& timeOfDay) {
    QString count = QString::number(received);
    // The formatter is called only when there is a time to write, giving for example "3 (last at
    // 14:05)"; otherwise the bare number stands.
    if (lastAt)
        count += QStringLiteral(" (last at ") + timeOfDay(*lastAt) + QStringLiteral(")");
    // Only the observer row passes judgement. A count of zero stays neutral, since it may just
    // mean that nothing has been posted yet.
    return {
        {QStringLiteral("Channel"), name, Signal::neutral, Style::monospaced,
         QStringLiteral("Prefixed with the data folder's identifier, so the app and its badge helper share it.")},
        {QStringLiteral("Observer"), observing ? QStringLiteral("registered") : QStringLiteral("not registered"),
         observing ? Signal::ok : Signal::problem, Style::standard, std::nullopt},
        {QStringLiteral("Received here"), count, Signal::neutral, Style::standard, std::nullopt},
    };
}

} // namespace tolvan::DiagnosticRows
