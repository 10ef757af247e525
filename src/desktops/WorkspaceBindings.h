#pragma once

#include "desktops/WorkspaceBinding.h"
#include "platform/Defaults.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tolvan {

// The persistent record of which card is bound to which desktop: a short list, oldest first, saved as compact JSON
// data under "workspaceBindings" in the app's standard defaults. Operations that change it keep one binding per
// card and one per desktop; a list read from storage is taken as it is. Main thread only.
class WorkspaceBindings {
public:
    static inline const QString defaultsKey = QStringLiteral("workspaceBindings");

    // Loads the stored list. Loading never writes.
    explicit WorkspaceBindings(Defaults defaults);

    const QList<WorkspaceBinding>& all() const { return m_all; }

    // The card bound to that desktop, or none.
    std::optional<QString> cardBoundToSpace(const QString& spaceUUID) const;

    // Binds the card to the desktop, replacing the card's earlier binding and whoever held the desktop, and gives
    // back the bindings of other cards that held it, in list order. Always saves.
    QList<WorkspaceBinding> bind(const QString& cardID, const QString& spaceUUID, const QDateTime& boundAt);
    // Removes the card's binding; true (and saved) when one was removed.
    bool unbind(const QString& cardID);
    // Keeps only the bindings of the given cards; an empty set changes nothing. Saves only when something went.
    void unbindCards(const QSet<QString>& cardIDs);
    // Writes the list to the defaults. A failed write leaves the stored value as it was.
    void save();

    // The stored form of a list, and a list read back from it. An element that is not an object with a string
    // "cardID", a string "spaceUUID" and a numeric "boundAt" is left out and the others are kept; data that is not
    // a JSON array reads as no bindings.
    static QByteArray encode(const QList<WorkspaceBinding>& bindings);
    static QList<WorkspaceBinding> decode(const QByteArray& data);

private:
    Defaults m_defaults;
    QList<WorkspaceBinding> m_all;
};

} // namespace tolvan
