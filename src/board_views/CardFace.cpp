/*
 * Derives the look of a card from plain values: colours, symbols, texts, tooltips and which
 * optional parts appear. The functions keep no state and draw nothing, so they can be called in
 * any order. Two decisions are shared: isMuted settles fill, name, border and shadow together, and
 * workspaceBadge settles both the badge's content and whether detailTrailing reserves a place for
 * it.
 */
#include "board_views/CardFace.h"

#include "base/ClockText.h"

#include <QStringList>

namespace tolvan {

// The one test behind all muted looks; a further reason to mute belongs here, so that fill, name,
// border and shadow stay in step.
bool isMuted(const Card& card) {
    return card.isMissing || card.status == CardStatus::complete;
}

DynamicColor cardFill(const Card& card) {
    return isMuted(card) ? CardFaceColor::mutedFill : CardFaceColor::fill;
}

DynamicColor cardNameColor(const Card& card) {
    return isMuted(card) ? CardFaceColor::mutedName : CardFaceColor::name;
}

DynamicColor cardBorder(const Card& card, DeadlineUrgency urgency, bool isTimerRunning) {
    if (isMuted(card))
        return CardFaceColor::mutedBorder;
    if (urgency == DeadlineUrgency::overdue)
        return CardFaceColor::overdueBorder;
    if (isTimerRunning)
        return CardFaceColor::runningBorder;
    return CardFaceColor::border;
}

double cardShadowOpacity(const Card& card) {
    return isMuted(card) ? 0.03 : 0.06;
}

PriorityMarker priorityMarker(Priority priority) {
    using Kind = PriorityMarker::Kind;
    switch (priority) {
    case Priority::now:
        return {Kind::chip, QStringLiteral("flag.fill"), QStringLiteral("NOW"), QStringLiteral("Priority: Now")};
    case Priority::next:
        return {Kind::symbol, QStringLiteral("flag"), {}, QStringLiteral("Priority: Next")};
    case Priority::today:
        return {Kind::symbol, QStringLiteral("sun.max"), {}, QStringLiteral("Priority: Today")};
    case Priority::thisWeek:
        return {Kind::symbol, QStringLiteral("calendar"), {}, QStringLiteral("Priority: This Week")};
    case Priority::later:
        // Gives the default marker, whose kind is none, so the title row has nothing to show for
        // this priority.
        break;
    }
    return {};
}

QString cardLocationText(const QString& displayPath, const QString& homePath) {
    QString rest = displayPath;
    bool inHome = false;
    // The root is no home folder to abbreviate: every path would lie inside it.
    if (!homePath.isEmpty() && homePath != QLatin1String("/")) {
        // The home folder ends at a "/" of its own or at the end of the path, never inside a longer name.
        const bool homeEndsInSlash = homePath.endsWith(u'/');
        // Equality is tested first, so at() is reached only when displayPath is longer than
        // homePath and the index lies inside it.
        if (displayPath == homePath ||
            (displayPath.startsWith(homePath) && (homeEndsInSlash || displayPath.at(homePath.size()) == u'/'))) {
            rest = displayPath.mid(homePath.size());
            inHome = true;
        }
    }
    // With home /home/ann, the path /home/ann/Work/Clients/Acme leaves Work, Clients and Acme;
    // dropping the last gives ~/Work/Clients. A single piece stays, so /home/ann/Acme gives ~/Acme
    // rather than a bare ~.
    QStringList pieces = rest.split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() > 1)
        pieces.removeLast();
    // A path says where it starts: "~" inside the home folder, "/" outside it.
    const QString root = inHome ? QStringLiteral("~") : QString();
    // Nothing is left for the home folder itself, for "/" and for an empty path; the latter two
    // come back unchanged.
    if (pieces.isEmpty())
        return inHome ? root : rest;
    return root + u'/' + pieces.join(u'/');
}

std::optional<WorkspaceBadge> workspaceBadge(std::optional<WorkspaceState> state) {
    if (!state)
        return std::nullopt;
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a state is added; the return after the switch covers values outside the
    // enumeration.
    switch (*state) {
    case WorkspaceState::unavailable:
    case WorkspaceState::unbound:
        return std::nullopt;
    case WorkspaceState::onThisDesktop:
        return WorkspaceBadge{QStringLiteral("here"), QStringLiteral("macwindow"), QStringLiteral("on this desktop"),
                              false};
    case WorkspaceState::onAnotherDesktop:
        return WorkspaceBadge{QStringLiteral("desktop"), QStringLiteral("macwindow.on.rectangle"),
                              QStringLiteral("assigned to another desktop"), false};
    case WorkspaceState::desktopMissing:
        return WorkspaceBadge{QStringLiteral("desktop gone"), QStringLiteral("exclamationmark.triangle"),
                              QStringLiteral("its desktop is gone — assign this card again"), true};
    }
    return std::nullopt;
}

QString startFocusLabel(const StartFocus& startFocus) {
    return startFocus.isStart() ? QStringLiteral("Start") : QStringLiteral("Start Focus");
}

QString startFocusTooltip(const StartFocus& startFocus) {
    if (startFocus.isStart())
        return QStringLiteral("Start tracking time on this card");
    // Dereferenced without a check: a StartFocus that is not a plain start must carry an arrival.
    const StartFocus::Arrival& arrival = *startFocus.arrival();
    switch (arrival.kind) {
    case StartFocus::Arrival::Kind::alreadyThere:
        return QStringLiteral("Open this card's folder here and start Focus.");
    case StartFocus::Arrival::Kind::goToBoundDesktop:
        return QStringLiteral("Go to this card's desktop, open its folder there and start Focus.");
    // Staying here has two texts, chosen below by whether the card's desktop is gone.
    case StartFocus::Arrival::Kind::stayHere:
        break;
    }
    return arrival.desktopGone
               ? QStringLiteral("This card's desktop is gone. Open its folder here and start Focus.")
               : QStringLiteral("Open this card's folder here and start Focus. The card is not assigned to this "
                                "desktop.");
}

// The detail row's layout dereferences startFocus or the badge on the strength of this answer
// alone, so startFocus may be returned only when the value is set, and badge only when
// workspaceBadge gives one.
DetailTrailing detailTrailing(const CardFaceInputs& inputs) {
    if (inputs.isHovering && inputs.startFocus && inputs.canStartFocus)
        return DetailTrailing::startFocus;
    if (workspaceBadge(inputs.workspaceState))
        return DetailTrailing::badge;
    return DetailTrailing::none;
}

// A running session without a stop action gets no strip.
bool showsRunningSession(const CardFaceInputs& inputs) {
    return inputs.isTimerRunning && inputs.canToggleTimer;
}

bool showsChips(const CardFaceInputs& inputs) {
    return inputs.card.deadline.has_value() || !inputs.tags.isEmpty();
}

QString runningSessionText(double elapsed) {
    return QStringLiteral("Tracking \u00B7 ") + clockText(elapsed);
}

QString stopFocusTooltip() {
    return QStringLiteral("Stop Focus on this card");
}

DeadlineChipStyle deadlineChipStyle(DeadlineUrgency urgency) {
    switch (urgency) {
    // This case still yields a style, in the same colours as soon but without a symbol, because
    // showsChips asks only whether a deadline exists, not how near it is.
    case DeadlineUrgency::none:
        return {QString(), ThemeColor::warningText, ThemeColor::warningFill, false};
    case DeadlineUrgency::soon:
        return {QStringLiteral("calendar"), ThemeColor::warningText, ThemeColor::warningFill, false};
    case DeadlineUrgency::urgent:
        return {
            QStringLiteral("clock.badge.exclamationmark"), {u"#F2A06B", u"#A03A12"}, {u"#3B2419", u"#FBE9DE"}, false};
    case DeadlineUrgency::overdue:
        return {
            QStringLiteral("exclamationmark.triangle.fill"), {u"#FFFFFF", u"#FFFFFF"}, {u"#D9503F", u"#C0392B"}, true};
    }
    return {};
}

QString deadlineTooltip(const QDateTime& deadline, const QLocale& locale) {
    // The conversion comes before date(), so the day is the one on the user's clock: 23:30 UTC
    // falls on the next day at UTC+2.
    return locale.toString(deadline.toLocalTime().date(), QLocale::LongFormat);
}

ProgressRowContent progressRow(const ChecklistProgress& progress) {
    ProgressRowContent row;
    row.text = QStringLiteral("%1/%2").arg(progress.done).arg(progress.total);
    row.tooltip = QStringLiteral("%1 of %2 key files done").arg(progress.done).arg(progress.total);
    // Requires at least one item, so 0/0 does not count as complete.
    row.complete = progress.total >= 1 && progress.done == progress.total;
    // The test on total prevents a division by zero, and the clamp keeps the bar within its track:
    // 2/5 gives 0.4, 0/0 gives 0, and 6/5 gives 1 although the row is not complete.
    row.fraction = progress.total < 1 ? 0.0 : std::clamp(double(progress.done) / double(progress.total), 0.0, 1.0);
    if (row.complete) {
        row.track = {u"#26302A", u"#DCE6DE"};
        row.fill = {u"#46B584", u"#1E8A5B"};
        row.ink = {u"#62C89B", u"#166743"};
    } else {
        row.track = {u"#35322B", u"#EBE7DF"};
        row.fill = {u"#7F7A70", u"#B3AEA4"};
        row.ink = ThemeColor::faintText;
    }
    return row;
}

std::optional<RepairChipContent> repairChip(const Card& card, const std::optional<CardResolution>& resolution) {
    // The missing flag is tested first and needs no resolution; without a failure text the general
    // sentence stands in.
    if (card.isMissing) {
        QString help =
            resolution && resolution->failure ? *resolution->failure : QStringLiteral("The folder could not be found.");
        return RepairChipContent{QStringLiteral("questionmark.folder"), QStringLiteral("Folder missing"),
                                 std::move(help)};
    }
    // Reached only for a card not marked missing. Other availabilities give no chip, even when a
    // failure text is present.
    if (resolution && resolution->availability == CardResolution::Availability::unreachable) {
        const QString reason =
            resolution->failure ? *resolution->failure : QStringLiteral("Tolvan cannot read this folder right now.");
        // The advice is appended to either reason, so a failure text should read as a finished
        // sentence.
        return RepairChipContent{QStringLiteral("lock.slash"), QStringLiteral("No access"),
                                 reason + QStringLiteral(" Choose Locate\u2026 to pick it again and restore access.")};
    }
    return std::nullopt;
}

} // namespace tolvan
