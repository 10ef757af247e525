#pragma once

#include "board/StartFocus.h"
#include "store/Card.h"
#include "store/TimeSession.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

// An action the Desktop pane offers: start focus (with what that start does about the card's desktop), go to the
// card's desktop, assign the card to the desktop shown now, assign it there in place of its vanished desktop, or
// remove its assignment. Equal when the same kind and, for startFocus, equal start values.
class DesktopSectionAction {
public:
    enum class Kind { startFocus, goTo, bindHere, bindHereInstead, unbind };

    static DesktopSectionAction startFocus(StartFocus start) { return DesktopSectionAction(Kind::startFocus, start); }
    static DesktopSectionAction goTo() { return DesktopSectionAction(Kind::goTo); }
    static DesktopSectionAction bindHere() { return DesktopSectionAction(Kind::bindHere); }
    static DesktopSectionAction bindHereInstead() { return DesktopSectionAction(Kind::bindHereInstead); }
    static DesktopSectionAction unbind() { return DesktopSectionAction(Kind::unbind); }

    Kind kind() const { return m_kind; }
    // For startFocus: the start it carries.
    const std::optional<StartFocus>& start() const { return m_start; }
    // The button and menu text.
    QString title() const;
    bool operator==(const DesktopSectionAction&) const = default;

    // The actions to offer for the card's desktop state and its start decision, in display order. Only a start
    // that focuses (with an arrival) gives a start action; a plain timer start or none gives none.
    static QList<DesktopSectionAction> choices(WorkspaceState state, const std::optional<StartFocus>& start);

private:
    explicit DesktopSectionAction(Kind kind, std::optional<StartFocus> start = std::nullopt)
        : m_kind(kind)
        , m_start(start) {}
    Kind m_kind;
    std::optional<StartFocus> m_start;
};

// The texts of the Desktop pane, made from the models' values.
namespace DesktopSectionTexts {
// The pane header's summary: "Unavailable", "None", the desktop's name (or "Assigned" without one).
QString summary(WorkspaceState state, const std::optional<QString>& desktopName);
// "Desktop " and the 1-based position of the card's bound desktop among all desktops; none when the card has no
// binding or its desktop is not listed.
std::optional<QString> desktopName(const std::optional<QString>& boundSpaceUUID, const QStringList& allSpaceUUIDs);
// About on-desktop time for a card on a live desktop: none without a coordinator (paused none), for another state,
// or for a card that cannot collect on-desktop time (complete or archived).
std::optional<QString> onDesktopNote(WorkspaceState state, const Card& card, std::optional<bool> paused);
// What the pane says of a vanished desktop; with the ended sessions' total when that gives a duration.
QString missingText(bool hasSessions, double trackedSeconds);
} // namespace DesktopSectionTexts

} // namespace tolvan
