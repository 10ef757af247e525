#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tolvan {

// One display's desktops as read at one moment.
struct SpaceDisplay {
    // The display's identifier as the window system names it (a display UUID text, or "Main" when one set of
    // desktops spans every monitor).
    QString displayID;
    // The display's desktops, in the window system's order. Desktops of every type are listed.
    QStringList spaceUUIDs;
    // The type number of each desktop by UUID, as reported; 0 is an ordinary desktop.
    QMap<QString, qint64> spaceTypes;
    // The desktop the display shows now.
    std::optional<QString> currentSpaceUUID;
    // The screen number of the display, when a screen matches it.
    std::optional<std::uint32_t> screenNumber;

    bool operator==(const SpaceDisplay&) const = default;
};

} // namespace tolvan
