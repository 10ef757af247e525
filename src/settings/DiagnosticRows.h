#pragma once

#include "settings/Appcast.h"
#include "settings/LaunchCadence.h"
#include "store/AppGroupContainer.h"
#include "store/DatabaseDiagnostics.h"
#include "store/MigrationOutcome.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace tolvan {

// The rows of the diagnostics window's report: each a label, a value, a signal, a style and an optional detail,
// worked out from the report's facts without widgets.
namespace DiagnosticRows {

enum class Signal { ok, warning, problem, neutral };
enum class Style { standard, monospaced };

struct Row {
    QString label;
    QString value;
    Signal signal = Signal::neutral;
    Style style = Style::standard;
    std::optional<QString> detail;
    bool operator==(const Row&) const = default;
};

// With a row "Place" when an earlier folder is used where it is.
QList<Row> appGroup(const AppGroupContainer& container);
// "On disk" in the locale's byte-count format (SI units, one decimal).
QList<Row> database(const DatabaseDiagnostics& database, const QLocale& locale = QLocale());
Row migration(const MigrationOutcome& outcome);
// The single row "Found" for an empty table list; none when there are tables (each shown by its name).
std::optional<Row> tablesFound(const QStringList& tables);
QList<Row> quitCadence(const LaunchCadence& cadence, const QDateTime& now);

// The "Result" text of the window's update check; none while it has not returned.
QString verdictText(const std::optional<Appcast::Verdict>& verdict);
// bundleBuild: the "CFBundleVersion" text, none when absent or not text.
QList<Row> updates(const QUrl& feed, const std::optional<QString>& bundleBuild,
                   const std::optional<Appcast::Verdict>& verdict, const std::optional<QDateTime>& lastReached,
                   const QDateTime& now);
// timeOfDay writes the time of the last notice (the user's standard time of day).
QList<Row> notification(const QString& name, bool observing, qint64 received, const std::optional<QDateTime>& lastAt,
                        const std::function<QString(const QDateTime&)>& timeOfDay);

// The settings files kept aside because they could not be read (over their size bound, not a regular file, no
// suite): the row "Settings files", "read" when none, else naming each kept file.
Row settingsFiles(const QStringList& keptAside);
// What the board says at start-up of the files kept aside; none when there are none.
std::optional<QString> keptAsideMessage(const QStringList& keptAside);

// A number with one digit after a full stop, whatever the locale ("12.5").
QString oneDecimal(double value);

inline const QString probeHint =
    QStringLiteral("Press Post: \u201CReceived here\u201D should count one more each time, and every other Tolvan "
                   "process that observes the channel, such as the badge helper, receives it too.");

} // namespace DiagnosticRows

} // namespace tolvan
