/*
 * Turns a raw desktop description into SpaceDisplay values and answers lookups over it. The
 * functions keep no state and work on their arguments alone, so one description can serve several
 * questions about the same moment. parseDisplays passes the displays through parseDisplay one by
 * one, and hasArrived judges a switch from a list of that form. The other lookups walk the raw
 * description, because a desktop's number is not carried over into SpaceDisplay.
 */
#include "desktops/SpaceDescription.h"

#include <algorithm>

namespace tolvan::spaces {

std::optional<SpaceDisplay> parseDisplay(const DescribedDisplay& display) {
    if (!display.identifier)
        return std::nullopt;
    SpaceDisplay out;
    out.displayID = *display.identifier;
    for (const DescribedSpace& space : display.spaces) {
        if (!space.uuid)
            continue;
        out.spaceUUIDs.append(*space.uuid);
        // A desktop without a type stays in the list and merely has no entry in the map.
        if (space.type)
            out.spaceTypes.insert(*space.uuid, *space.type);
    }
    if (display.currentSpace)
        out.currentSpaceUUID = display.currentSpace->uuid;
    return out;
}

QList<SpaceDisplay> parseDisplays(const SpaceDescription& description) {
    QList<SpaceDisplay> out;
    for (const DescribedDisplay& display : description) {
        if (auto parsed = parseDisplay(display))
            out.append(std::move(*parsed));
    }
    return out;
}

std::optional<QString> activeSpaceUUID(const SpaceDescription& description, std::optional<std::uint64_t> activeNumber) {
    if (!activeNumber)
        return std::nullopt;
    for (const DescribedDisplay& display : description) {
        for (const DescribedSpace& space : display.spaces) {
            // activeNumber holds a value by now, so a desktop without a number can't compare
            // equal.
            if (space.number == activeNumber)
                return space.uuid;
        }
    }
    return std::nullopt;
}

std::optional<SpaceLocation> locateSpace(const SpaceDescription& description, const QString& spaceUUID) {
    for (const DescribedDisplay& display : description) {
        if (!display.identifier)
            continue;
        for (const DescribedSpace& space : display.spaces) {
            if (space.uuid == spaceUUID && space.number)
                return SpaceLocation{*display.identifier, *space.number};
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> spaceNumber(const SpaceDescription& description, const QString& spaceUUID) {
    for (const DescribedDisplay& display : description) {
        for (const DescribedSpace& space : display.spaces) {
            if (space.uuid == spaceUUID)
                return space.number;
        }
    }
    return std::nullopt;
}

QList<std::uint64_t> allSpaceNumbers(const SpaceDescription& description) {
    QList<std::uint64_t> out;
    for (const DescribedDisplay& display : description) {
        for (const DescribedSpace& space : display.spaces) {
            if (space.number)
                out.append(*space.number);
        }
    }
    return out;
}

bool hasArrived(const QString& target, const std::optional<QString>& activeSpaceUUID,
                const QList<SpaceDisplay>& displays) {
    if (!activeSpaceUUID)
        return false;
    if (*activeSpaceUUID == target)
        return true;
    const auto holds = [](const SpaceDisplay& display, const QString& uuid) {
        return display.spaceUUIDs.contains(uuid);
    };
    // Say display A lists a1 and a2, display B lists b1 and b2 and shows b2, and a1 is active.
    // Then b2 has been reached, while b1 has not, since B shows another desktop, and a2 has not,
    // since it shares A with a1.
    const auto targetDisplay =
        std::find_if(displays.begin(), displays.end(), [&](const SpaceDisplay& d) { return holds(d, target); });
    if (targetDisplay == displays.end())
        return false;
    // On the active display only the active desktop itself counts.
    if (holds(*targetDisplay, *activeSpaceUUID))
        return false;
    // An active desktop that no display lists leaves it open which display is the active one, so
    // the answer is then false.
    const bool activeIsListed = std::any_of(displays.begin(), displays.end(),
                                            [&](const SpaceDisplay& d) { return holds(d, *activeSpaceUUID); });
    return activeIsListed && targetDisplay->currentSpaceUUID == target;
}

} // namespace tolvan::spaces
