/*
 * Works out the texts and states of the settings rows from values passed in. For the update row,
 * staleSince() first decides whether the last understood check is old enough to mention,
 * updateRow() weighs that against the current verdict, and updateValueText() puts the resulting
 * value into words. Apart from the date formatter kept by staleDateText(), nothing here holds
 * state between calls.
 */
#include "settings/SettingsRows.h"

#include "base/DateTexts.h"
#include "base/DurationText.h"

namespace tolvan::SettingsRows {

QList<LengthChoice> lengthChoices(const QList<qint64>& seconds) {
    QList<LengthChoice> out;
    out.reserve(seconds.size());
    for (const qint64 s : seconds)
        out.append({s, durationText(double(s))});
    return out;
}

QString newCardsFolderText(const std::optional<QString>& rootDisplayPath) {
    if (!rootDisplayPath)
        return QStringLiteral("Not chosen yet — New Card… asks the first time");
    QString path = *rootDisplayPath;
    // The length test keeps the root "/" from becoming empty. One slash goes at most, so
    // "/cards//" becomes "/cards/".
    if (path.size() >= 2 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString runningVersion(const std::optional<QString>& shortVersion) {
    // Only an absent version gives the question mark; an empty text is returned as it is.
    return shortVersion.value_or(QStringLiteral("?"));
}

std::optional<QDateTime> staleSince(const std::optional<QDateTime>& lastSuccessfulCheck, const QDateTime& now) {
    if (!lastSuccessfulCheck)
        return std::nullopt;
    // Compared as fractional hours without rounding, so one millisecond short of 168 hours is not
    // yet stale. A check dated after now gives a negative distance and is not stale either.
    if (double(lastSuccessfulCheck->msecsTo(now)) / 1000.0 / 3600.0 < 168.0)
        return std::nullopt;
    return lastSuccessfulCheck;
}

UpdateRow updateRow(const std::optional<Appcast::Verdict>& verdict, const std::optional<QDateTime>& staleSince,
                    const QString& runningVersion, const std::function<QString(const QDateTime&)>& dateText) {
    const QString running = QStringLiteral("Tolvan ") + runningVersion;
    // The two definite answers come first, so an old last check is not mentioned once the current
    // check has succeeded.
    if (verdict && verdict->kind == Appcast::Verdict::Kind::upToDate)
        return {running, UpdateRow::Value::upToDate};
    if (verdict && verdict->kind == Appcast::Verdict::Kind::updateAvailable)
        return {QStringLiteral("Tolvan ") + verdict->item.shortVersion + QStringLiteral(" is available.\nYou have ") +
                    runningVersion + QStringLiteral("."),
                UpdateRow::Value::download};
    // A verdict that gets this far is neither of the answers above: the check ended without one.
    // No verdict at all means that it is still running, and then a stale date is shown without the
    // retry button.
    const bool ended = verdict.has_value();
    if (staleSince)
        return {QStringLiteral("Tolvan hasn't been able to check for updates since ") + dateText(*staleSince) +
                    QStringLiteral("."),
                UpdateRow::Value::downloadLatest, ended};
    if (ended)
        return {running, UpdateRow::Value::failed, true};
    return {running, UpdateRow::Value::checking};
}

QString updateValueText(UpdateRow::Value value) {
    switch (value) {
    case UpdateRow::Value::checking:
        return QStringLiteral("Checking…");
    case UpdateRow::Value::upToDate:
        return QStringLiteral("Up to date");
    case UpdateRow::Value::download:
        return QStringLiteral("Download");
    case UpdateRow::Value::failed:
        return QStringLiteral("Could not tell (offline, or the feed did not parse)");
    // Leaves the switch for the return below, which gives the function a result on every path.
    case UpdateRow::Value::downloadLatest:
        break;
    }
    return QStringLiteral("Download the latest version");
}

QString updateRetryTitle() {
    return QStringLiteral("Try Again");
}

QString staleDateText(const QDateTime& instant) {
    // Both statics are set at the first call, so the pattern chosen then stays in use for later
    // dates.
    static const DateTexts texts = DateTexts::current();
    static const QString pattern = texts.bestPattern(QStringLiteral("dMMMM"));
    return texts.pattern(pattern, instant);
}

QUrl downloadPage(const QUrl& feed) {
    QUrl page;
    page.setScheme(feed.scheme());
    page.setHost(feed.host());
    // A feed without an explicit port reports -1, and setting -1 leaves the page without one too.
    // The feed's query and user information are not carried over.
    page.setPort(feed.port());
    page.setPath(QStringLiteral("/"));
    return page;
}

QList<Section> sections(bool hasBoard, bool hasDesktopLabels, bool hasWorkspaceShortcuts) {
    // The fourth place is filled either way. With only the desktop labels present the result is
    // appearance, focus, newCards, startingUp, desktops, updates.
    QList<Section> out{Section::appearance, Section::focus, Section::newCards,
                       hasBoard ? Section::finder : Section::startingUp};
    if (hasDesktopLabels)
        out.append(Section::desktops);
    if (hasWorkspaceShortcuts)
        out.append(Section::workspaceShortcuts);
    out.append(Section::updates);
    return out;
}

TagSwitch tagSwitch(bool mirrorIsEnabled, bool isWorking) {
    // In field order: checked, enabled, showsUpdating. The last two are opposites, so the switch
    // is disabled exactly while the updating text shows.
    return {mirrorIsEnabled, !isWorking, isWorking};
}

QString tagSwitchNote() {
    return QStringLiteral("Writes a tag like “Tolvan: Waiting” ") +
           QStringLiteral("to each tracked folder. Turning it off removes the ") +
           QStringLiteral("tags it added and leaves your own untouched.");
}

ExtensionStatus extensionStatus(bool isExtensionEnabled) {
    if (isExtensionEnabled)
        return {true, QStringLiteral("checkmark.circle.fill"), QStringLiteral("Badge helper is on"),
                QStringLiteral("If badges still do not appear, close the file manager's windows and open them again "
                               "— it reads a folder's badges when it shows the folder."),
                QStringLiteral("Manage…")};
    return {false, QStringLiteral("exclamationmark.circle.fill"),
            QStringLiteral("Badge helper is off — badges will not appear"),
            QStringLiteral("Badging runs in a separate helper, tolvan-finder-sync, that starts at login. Turn it on "
                           "to start it now and at every login."),
            QStringLiteral("Turn On…")};
}

bool showsLegacyDesktopNames(qsizetype labels, qsizetype colors, qsizetype chosenColors) {
    // One kind of leftover is enough: a single stored colour without any label still gives true.
    return labels > 0 || colors > 0 || chosenColors > 0;
}

} // namespace tolvan::SettingsRows
