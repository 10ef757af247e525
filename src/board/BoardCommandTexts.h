#pragma once

#include <QString>

#include <optional>

namespace tolvan {

// The sentences of the board's card commands (archive, remove, reveal, locate, focus and desktops), in one place so
// the model and the views word them alike.
namespace BoardCommandTexts {

// The confirmation shown before every completed card is archived, for the number of cards it names.
struct ArchiveConfirmation {
    QString title;
    QString message;
    QString confirmButton;
    QString cancelButton;

    bool operator==(const ArchiveConfirmation&) const = default;
};
ArchiveConfirmation archiveConfirmation(qsizetype count);

// The notice after an archive: "1 card archived.", "2 cards archived.", with " 1 skipped because its timer could not
// be stopped." when a card was left out.
QString archiveNotice(qsizetype archived, bool skipped);
// The error when a card was not archived because its running session could not be ended.
QString timerNotStopped();
// The notice after returning a card that the filter does not show.
QString returnedCardHidden();

// The confirmation shown before a card is removed from the board.
struct RemoveConfirmation {
    QString title;
    QString message;
    QString removeButton;
    QString cancelButton;

    bool operator==(const RemoveConfirmation&) const = default;
};
RemoveConfirmation removeConfirmation(const QString& displayName);

// Why a folder or file could not be shown: nothing on this system could be started to show or open it.
QString noOpener();
// The error when a card's folder has no location to reveal; failure is why it could not be resolved.
QString folderCouldNotBeOpened(const QString& displayName, const std::optional<QString>& failure);
// The error when a folder with a location is missing or unreachable (the file manager was asked all the same).
QString folderUnreachable(const QString& displayName, const std::optional<QString>& failure);

// The message of the Locate panel: to choose an unreachable folder again, or the new place of a missing one.
QString locateAgainMessage(const QString& displayName);
QString locateNewPlaceMessage(const QString& displayName);
QString locatePrompt();

// Focus refused on an archived card (also the timer's own refusal).
QString unarchiveToTrackTime();
// Focus not started because the card's desktop could not be reached.
QString couldNotReachDesktop(const QString& displayName);
// The switch to the card's desktop failed.
QString couldNotSwitchToDesktop(const QString& displayName);
// The card's desktop is the one now shown on another display.
QString desktopOnAnotherDisplay(const QString& displayName);

// The outcomes of assigning a card to the current desktop.
QString desktopsUnavailable();
QString currentDesktopUnknown();
QString desktopOccupied();
// The cards whose binding to the desktop was replaced, by the display names found for them (none found: another
// card); nothing when no card was displaced.
std::optional<QString> desktopsDisplaced(qsizetype displacedCount, const QStringList& foundNames);

} // namespace BoardCommandTexts

} // namespace tolvan
