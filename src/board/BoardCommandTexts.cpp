/*
 * Builds the wording of the board's commands as plain functions that keep no state: each call
 * returns finished text and nothing is looked up or shown here. Two local helpers serve the
 * variable parts: one puts a card's name in curly quotes, the other decides whether a failure text
 * is worth repeating. Names and reasons are joined in with +, while counts go through arg(). Where
 * there may be nothing to report, the result is an empty optional and not an empty sentence.
 */
#include "board/BoardCommandTexts.h"

#include <QStringList>

namespace tolvan {

namespace {
// Joining with + keeps a name that contains a marker as it is: a folder called 50%1 appears
// exactly so, whereas a template filled by arg() could take its %1 for a place to fill.
QString quoted(const QString& name) {
    return QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
}

// A failure text that says something, or nothing.
std::optional<QString> said(const std::optional<QString>& failure) {
    // A missing text and one of blanks alone count the same, so callers need a single test. The
    // null check comes first because the text is read only after it. For example, "  " gives
    // nothing, and " Disk is offline. " gives "Disk is offline."
    if (!failure || failure->trimmed().isEmpty())
        return std::nullopt;
    return failure->trimmed();
}
} // namespace

BoardCommandTexts::ArchiveConfirmation BoardCommandTexts::archiveConfirmation(qsizetype count) {
    // Only exactly 1 takes the singular wording, in which the pronoun and verb change as well as
    // the noun. Every other count takes the plural, so 0 would read "Archive 0 completed cards?".
    if (count == 1)
        return {QStringLiteral("Archive 1 completed card?"),
                QStringLiteral("It leaves the board and stays under Archived. Time and completion history are kept."),
                QStringLiteral("Archive 1 Card"), QStringLiteral("Cancel")};
    return {QStringLiteral("Archive %1 completed cards?").arg(count),
            QStringLiteral("They leave the board and stay under Archived. Time and completion history are kept."),
            QStringLiteral("Archive %1 Cards").arg(count), QStringLiteral("Cancel")};
}

QString BoardCommandTexts::archiveNotice(qsizetype archived, bool skipped) {
    // The first arg() fills %1 with the number and the second fills %2 with the noun, so their
    // order matters. With archived = 0 the text is "0 cards archived."
    QString text = QStringLiteral("%1 %2 archived.")
                       .arg(archived)
                       .arg(archived == 1 ? QStringLiteral("card") : QStringLiteral("cards"));
    // The flag carries no number, so the 1 is part of the sentence. The blank in front of it
    // separates it from the first sentence.
    if (skipped)
        text += QStringLiteral(" 1 skipped because its timer could not be stopped.");
    return text;
}

QString BoardCommandTexts::timerNotStopped() {
    return QStringLiteral("Card not archived because its timer could not be stopped.");
}

QString BoardCommandTexts::returnedCardHidden() {
    return QStringLiteral("Card returned to Complete, which is hidden.");
}

BoardCommandTexts::RemoveConfirmation BoardCommandTexts::removeConfirmation(const QString& displayName) {
    return {QStringLiteral("Remove ") + quoted(displayName) + QStringLiteral(" from the board?"),
            QStringLiteral("The folder stays exactly where it is. Tolvan only stops tracking it."),
            QStringLiteral("Remove"), QStringLiteral("Cancel")};
}

QString BoardCommandTexts::noOpener() {
    return QStringLiteral("No file manager or application could be started to show it.");
}

// The reason is added as it stands after the trimming by said(), without a full stop, so it has to
// be a complete sentence. Without a usable reason the text ends with the folder not being found.
QString BoardCommandTexts::folderCouldNotBeOpened(const QString& displayName, const std::optional<QString>& failure) {
    return quoted(displayName) + QStringLiteral(" could not be opened. ") +
           said(failure).value_or(QStringLiteral("The folder could not be found."));
}

QString BoardCommandTexts::folderUnreachable(const QString& displayName, const std::optional<QString>& failure) {
    QString text = QStringLiteral("Tolvan cannot reach ") + quoted(displayName) + QStringLiteral(". ");
    // The reason brings its own trailing blank, so leaving it out does not leave two blanks before
    // the advice. With "Disk is offline." the middle reads ". Disk is offline. If the file
    // manager", and without it ". If the file manager".
    if (const auto reason = said(failure))
        text += *reason + u' ';
    return text + QStringLiteral(
                      "If the file manager did not open it, right-click the card and choose Locate\u2026 to point at "
                      "the folder again.");
}

QString BoardCommandTexts::locateAgainMessage(const QString& displayName) {
    return QStringLiteral("Choose ") + quoted(displayName) +
           QStringLiteral(" again. Tolvan can no longer read the folder, and picking it here is what restores access.");
}

QString BoardCommandTexts::locateNewPlaceMessage(const QString& displayName) {
    return QStringLiteral("Choose the new location of ") + quoted(displayName) + u'.';
}

QString BoardCommandTexts::locatePrompt() {
    return QStringLiteral("Locate");
}

QString BoardCommandTexts::unarchiveToTrackTime() {
    return QStringLiteral("Unarchive this card to track time on it.");
}

// The name stands without quotes here and in the next two texts, because the possessive ending is
// attached directly to it.
QString BoardCommandTexts::couldNotReachDesktop(const QString& displayName) {
    return QStringLiteral("Could not reach ") + displayName +
           QStringLiteral("'s desktop, so its timer was not started. The desktop may have been closed \u2014 assign "
                          "the card to the desktop you want.");
}

QString BoardCommandTexts::couldNotSwitchToDesktop(const QString& displayName) {
    return QStringLiteral("Could not switch to ") + displayName +
           QStringLiteral("'s desktop. It may have been closed \u2014 assign it again from the desktop you want.");
}

QString BoardCommandTexts::desktopOnAnotherDisplay(const QString& displayName) {
    return displayName + QStringLiteral("'s desktop is showing on another display.");
}

QString BoardCommandTexts::desktopsUnavailable() {
    return QStringLiteral(
        "Tolvan cannot see the window manager's desktops, so cards cannot be assigned to one. Timing by hand "
        "still works.");
}

QString BoardCommandTexts::currentDesktopUnknown() {
    return QStringLiteral(
        "Tolvan could not tell which desktop this is, so it did not guess. Try again, or switch desktop and back.");
}

QString BoardCommandTexts::desktopOccupied() {
    return QStringLiteral("This desktop already has a card. Unassign it first.");
}

// displacedCount only decides whether there is a message at all. The wording then follows from how
// many names were found.
std::optional<QString> BoardCommandTexts::desktopsDisplaced(qsizetype displacedCount, const QStringList& foundNames) {
    if (displacedCount == 0)
        return std::nullopt;
    // Cards can be displaced without a name being found for them, so this case has to come before
    // first() is called, which needs a list that is not empty.
    if (foundNames.isEmpty())
        return QStringLiteral("Another card was using this desktop and is no longer assigned to it.");
    if (foundNames.size() == 1)
        return foundNames.first() + QStringLiteral(" was using this desktop and is no longer assigned to it.");
    // From two names on the names are left out and the list's size is given: two names read "2
    // cards were using this desktop".
    return QStringLiteral("%1 cards were using this desktop and are no longer assigned to it.").arg(foundNames.size());
}

} // namespace tolvan
