#pragma once

#include "settings/Appcast.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tolvan {

// What the settings window's rows show, worked out from the models' facts without widgets.
namespace SettingsRows {

// One choice of "Session length": its seconds and its label (durationText of them).
struct LengthChoice {
    qint64 seconds = 0;
    QString label;
    bool operator==(const LengthChoice&) const = default;
};
// The choices in order for the given lengths (FocusSettings::lengthChoices).
QList<LengthChoice> lengthChoices(const QList<qint64>& seconds);

// The value of "New cards go in": the stored folder's display path without one trailing "/" (kept for "/"), or
// the sentence saying none is chosen yet.
QString newCardsFolderText(const std::optional<QString>& rootDisplayPath);

// The running version of the label: the "CFBundleShortVersionString" text, "?" when absent.
QString runningVersion(const std::optional<QString>& shortVersion);

// The last understood check when it is 168 hours or more before now; none otherwise.
std::optional<QDateTime> staleSince(const std::optional<QDateTime>& lastSuccessfulCheck, const QDateTime& now);

// The one row of the "Updates" section. A check that ended without an answer says so (or names the last
// understood check when that is a week old) and offers to check again.
struct UpdateRow {
    enum class Value { checking, upToDate, download, downloadLatest, failed };
    QString label;
    Value value = Value::checking;
    bool offersRetry = false;
    bool operator==(const UpdateRow&) const = default;
};
// dateText writes the day and month of staleSince (staleDateText in the app).
UpdateRow updateRow(const std::optional<Appcast::Verdict>& verdict, const std::optional<QDateTime>& staleSince,
                    const QString& runningVersion, const std::function<QString(const QDateTime&)>& dateText);
// The text of a row value ("Checking…", "Up to date", "Download", "Download the latest version", "Could not tell
// (offline, or the feed did not parse)").
QString updateValueText(UpdateRow::Value value);
// The title of the button that checks again.
QString updateRetryTitle();

// The day and month of an instant in the current locale (its best pattern for "dMMMM"), by one formatter made on
// first use and kept for the life of the process. Main thread.
QString staleDateText(const QDateTime& instant);

// The download page: the root page of the update feed's scheme and host.
QUrl downloadPage(const QUrl& feed);

// The places of the window from top to bottom. Until start-up has built the board the row "Tolvan is still
// starting up." stands where the Finder section goes; the desktop labels' and the shortcuts' sections are there
// only once their models are.
enum class Section { appearance, focus, newCards, startingUp, finder, desktops, workspaceShortcuts, updates };
QList<Section> sections(bool hasBoard, bool hasDesktopLabels, bool hasWorkspaceShortcuts);

// The Finder-tag switch: it shows the mirror's state and is disabled, with "Updating tags…" beside, while a switch
// made here is being applied.
struct TagSwitch {
    bool checked = false;
    bool enabled = true;
    bool showsUpdating = false;
    bool operator==(const TagSwitch&) const = default;
};
TagSwitch tagSwitch(bool mirrorIsEnabled, bool isWorking);
// The note under the Finder-tag switch.
QString tagSwitchNote();

// The badge companion's row: its sign (a symbol, green when on and orange when off), line, note and button.
struct ExtensionStatus {
    bool isOn = false;
    QString symbol;
    QString text;
    QString note;
    QString button;
    bool operator==(const ExtensionStatus&) const = default;
};
ExtensionStatus extensionStatus(bool isExtensionEnabled);

// Whether "Review…" for the desktop names of earlier versions is offered: while any name, colour or chosen colour
// of theirs is stored.
bool showsLegacyDesktopNames(qsizetype labels, qsizetype colors, qsizetype chosenColors);

} // namespace SettingsRows

} // namespace tolvan
