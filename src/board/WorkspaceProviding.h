#pragma once

#include "base/ChangeSignal.h"
#include "board/StartFocus.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

// What the board needs of the desktops model: which desktop is shown now, each card's desktop state and binding,
// and the commands to assign a card to the desktop shown, to go to a card's desktop and to drop bindings. The
// desktops subsystem provides the real model.
class WorkspaceProviding {
public:
    virtual ~WorkspaceProviding() = default;

    // Emits after any change of the current desktop, the bindings or the displays' desktops.
    virtual const ChangeSignal& changes() const = 0;

    // The identifier of the desktop now shown; none when desktops cannot be read.
    virtual std::optional<QString> currentSpaceUUID() const = 0;
    // Every desktop of every display, display after display, each display's desktops in their order.
    virtual QStringList allSpaceUUIDs() const = 0;

    // ---- Card commands.
    // The desktop state of the card.
    virtual WorkspaceState workspaceState(const QString& cardID) const = 0;
    // Card id to the identifier of its bound desktop.
    virtual QHash<QString, QString> boundSpaceByCard() const = 0;
    // The desktop is not the current one but the one now shown on another display.
    virtual bool isCurrentOnOtherDisplay(const QString& spaceUUID) const = 0;
    // Binds the card to the desktop shown now, unless that desktop is held by another of the given active cards.
    virtual DesktopAssignment assignToCurrentDesktop(const QString& cardID, const QSet<QString>& activeCardIDs) = 0;
    // Switches to the card's bound desktop; false when desktops cannot be read, the card has none or the switch
    // failed. True at once when it is the current desktop.
    virtual QCoro::Task<bool> goToDesktop(QString cardID) = 0;
    // Removes every binding of the card from the binding store.
    virtual void unbind(const QString& cardID) = 0;
    // Keeps only the bindings of the given cards; an empty set changes nothing.
    virtual void unbindCards(const QSet<QString>& keptCardIDs) = 0;
    // Rebuilds the card-to-desktop map from the binding store.
    virtual void reloadBindings() = 0;
};

} // namespace tolvan
