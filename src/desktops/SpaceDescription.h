#pragma once

#include "desktops/SpaceDisplay.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

// The window system's own account of its desktops, as a desktop provider reads it before turning it into
// SpaceDisplay values. Every entry may lack any of its facts: an absent fact is one that was missing or unreadable.
struct DescribedSpace {
    std::optional<QString> uuid;
    // The number by which the window system's calls address the desktop.
    std::optional<std::uint64_t> number;
    std::optional<qint64> type;

    bool operator==(const DescribedSpace&) const = default;
};

struct DescribedDisplay {
    std::optional<QString> identifier;
    QList<DescribedSpace> spaces;
    std::optional<DescribedSpace> currentSpace;

    bool operator==(const DescribedDisplay&) const = default;
};

using SpaceDescription = QList<DescribedDisplay>;

// Where a desktop can be switched to: the display that holds it and the desktop's number.
struct SpaceLocation {
    QString displayID;
    std::uint64_t number = 0;

    bool operator==(const SpaceLocation&) const = default;
};

// The rules that every desktop provider applies to a description. They read nothing from the window system.
namespace spaces {

// One display as a SpaceDisplay; none when the display has no identifier or is empty. Desktops without a UUID are
// left out; a UUID met twice keeps its later type. The screen number is left absent.
std::optional<SpaceDisplay> parseDisplay(const DescribedDisplay& display);
// Every display that parseDisplay keeps, in order.
QList<SpaceDisplay> parseDisplays(const SpaceDescription& description);

// The UUID of the first desktop, over all displays in order, whose number is the active number; none when nothing
// is active, no desktop has that number, or the first that has it carries no UUID. Current desktops of the
// displays are not searched.
std::optional<QString> activeSpaceUUID(const SpaceDescription& description, std::optional<std::uint64_t> activeNumber);

// The display and number of the first desktop with that UUID and a number, over displays that have an identifier.
// A matching desktop without a number is passed over.
std::optional<SpaceLocation> locateSpace(const SpaceDescription& description, const QString& spaceUUID);

// The number of the first desktop with that UUID over all displays; none when there is none or that first match
// has no number.
std::optional<std::uint64_t> spaceNumber(const SpaceDescription& description, const QString& spaceUUID);

// The numbers of every desktop of every display, display by display; desktops without a number are skipped.
QList<std::uint64_t> allSpaceNumbers(const SpaceDescription& description);

// Whether a switch to the target has happened, given the active desktop and the displays read after the switch.
// The target counts as reached when it is the active desktop, or when it sits on a display other than the active
// desktop's and that display shows it.
bool hasArrived(const QString& target, const std::optional<QString>& activeSpaceUUID,
                const QList<SpaceDisplay>& displays);

} // namespace spaces
} // namespace tolvan
