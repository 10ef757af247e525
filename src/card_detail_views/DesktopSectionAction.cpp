/*
 * Maps a card's desktop state to the actions and texts of the Desktop pane. choices picks the
 * actions and title names each by its kind, while the free functions make the texts, most directly
 * from the same WorkspaceState. summary takes a name such as desktopName derives from the bound
 * desktop's place in the list. Nothing is remembered between calls, so a changed binding or
 * desktop list shows only when they are called again.
 */
#include "card_detail_views/DesktopSectionAction.h"

#include "base/DurationText.h"
#include "desktops/WorkDecision.h"

#include <cmath>

namespace tolvan {

QString DesktopSectionAction::title() const {
    switch (m_kind) {
    case Kind::startFocus:
        return QStringLiteral("Start Focus");
    case Kind::goTo:
        return QStringLiteral("Go to It");
    case Kind::bindHere:
        return QStringLiteral("Assign to This Desktop");
    case Kind::bindHereInstead:
        return QStringLiteral("Assign to This Desktop Instead");
    case Kind::unbind:
        return QStringLiteral("Unassign");
    }
    return {};
}

QList<DesktopSectionAction> DesktopSectionAction::choices(WorkspaceState state,
                                                          const std::optional<StartFocus>& start) {
    QList<DesktopSectionAction> focus;
    // A start without an arrival leaves this list empty, and the states below then add only their
    // own actions.
    if (start && start->arrival())
        focus.append(DesktopSectionAction::startFocus(*start));
    // Only the unbound and desktopMissing cases put the focus action in front; the others build
    // their list without it.
    switch (state) {
    case WorkspaceState::unavailable:
        return {};
    case WorkspaceState::unbound:
        return focus << bindHere();
    case WorkspaceState::onThisDesktop:
        return {unbind()};
    case WorkspaceState::onAnotherDesktop:
        return {goTo(), unbind()};
    case WorkspaceState::desktopMissing:
        return focus << bindHereInstead() << unbind();
    }
    return {};
}

namespace DesktopSectionTexts {

QString summary(WorkspaceState state, const std::optional<QString>& desktopName) {
    switch (state) {
    case WorkspaceState::unavailable:
    case WorkspaceState::desktopMissing:
        return QStringLiteral("Unavailable");
    case WorkspaceState::unbound:
        return QStringLiteral("None");
    case WorkspaceState::onThisDesktop:
    case WorkspaceState::onAnotherDesktop:
        return desktopName.value_or(QStringLiteral("Assigned"));
    }
    return {};
}

std::optional<QString> desktopName(const std::optional<QString>& boundSpaceUUID, const QStringList& allSpaceUUIDs) {
    if (!boundSpaceUUID)
        return std::nullopt;
    // indexOf gives -1 for an unlisted desktop. Index 0 is "Desktop 1", so a card's name changes
    // when the list is reordered.
    const qsizetype position = allSpaceUUIDs.indexOf(*boundSpaceUUID);
    if (position < 0)
        return std::nullopt;
    return QStringLiteral("Desktop ") + QString::number(position + 1);
}

std::optional<QString> onDesktopNote(WorkspaceState state, const Card& card, std::optional<bool> paused) {
    // An absent paused ends here, which makes the dereference at the end valid.
    if (!paused || (state != WorkspaceState::onThisDesktop && state != WorkspaceState::onAnotherDesktop))
        return std::nullopt;
    if (!WorkDecision::here(true, card).isEligible())
        return std::nullopt;
    return *paused ? QStringLiteral("On-desktop time is paused.")
                   : QStringLiteral("Tolvan records time on this card while you work on its desktop.");
}

QString missingText(bool hasSessions, double trackedSeconds) {
    QString text = QStringLiteral("It may have been closed, or be on a display that is not connected.");
    // Only running or sub-second sessions: there is no recorded length to mention.
    const QString recorded = durationText(trackedSeconds);
    // The dash is what durationText gives when it has no length to show, so this literal must
    // match it.
    if (hasSessions && recorded != QStringLiteral("\u2014"))
        text += QStringLiteral(" Its ") + recorded + QStringLiteral(" is still recorded ") +
                QStringLiteral("against this card.");
    return text;
}

} // namespace DesktopSectionTexts

} // namespace tolvan
