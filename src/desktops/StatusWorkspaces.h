#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

// What the status item reads of the desktops: the desktop shown now, every desktop of every display in display
// order, and the card bound to a desktop.
class StatusWorkspaces {
public:
    virtual ~StatusWorkspaces() = default;
    virtual std::optional<QString> currentSpaceUUID() const = 0;
    virtual QStringList allSpaceUUIDs() const = 0;
    virtual std::optional<QString> cardBoundToSpace(const QString& spaceUUID) const = 0;
};

} // namespace tolvan
