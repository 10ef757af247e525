#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

// A card's desktop state: desktops cannot be read, the card has no desktop, its desktop is the one shown, another
// live desktop, or a desktop that no longer exists.
enum class WorkspaceState { unavailable, unbound, onThisDesktop, onAnotherDesktop, desktopMissing };

// How a running focus session stands to a card: none runs, it runs on this card, or on another one.
enum class FocusRelation { none, thisCard, otherCard };

// What starting focus on a card does about its desktop: only start the timer (desktops cannot be read), or focus
// with an arrival: stay on this desktop (the card has none, or its desktop is gone), it is already here, or go to
// the card's desktop first.
class StartFocus {
public:
    struct Arrival {
        enum class Kind { stayHere, alreadyThere, goToBoundDesktop };
        Kind kind = Kind::stayHere;
        // For stayHere: the card's desktop no longer exists.
        bool desktopGone = false;

        static Arrival stayHere(bool desktopGone) { return {Kind::stayHere, desktopGone}; }
        static Arrival alreadyThere() { return {Kind::alreadyThere, false}; }
        static Arrival goToBoundDesktop() { return {Kind::goToBoundDesktop, false}; }
        bool operator==(const Arrival&) const = default;
    };

    static StartFocus start() { return StartFocus(std::nullopt); }
    static StartFocus focus(Arrival arrival) { return StartFocus(arrival); }

    // Nothing while focus runs on this card; otherwise start when desktops cannot be read, else focus with the
    // arrival the card's desktop state calls for.
    static std::optional<StartFocus> from(WorkspaceState state, FocusRelation relation);

    bool isStart() const { return !m_arrival; }
    const std::optional<Arrival>& arrival() const { return m_arrival; }
    bool operator==(const StartFocus&) const = default;

private:
    explicit StartFocus(std::optional<Arrival> arrival)
        : m_arrival(arrival) {}
    std::optional<Arrival> m_arrival;
};

inline std::optional<StartFocus> StartFocus::from(WorkspaceState state, FocusRelation relation) {
    if (relation == FocusRelation::thisCard)
        return std::nullopt;
    switch (state) {
    case WorkspaceState::unavailable:
        return start();
    case WorkspaceState::unbound:
        return focus(Arrival::stayHere(false));
    case WorkspaceState::onThisDesktop:
        return focus(Arrival::alreadyThere());
    case WorkspaceState::onAnotherDesktop:
        return focus(Arrival::goToBoundDesktop());
    case WorkspaceState::desktopMissing:
        return focus(Arrival::stayHere(true));
    }
    return start();
}

// The outcome of assigning a card to the desktop now shown: assigned (with the cards it displaced), the desktop is
// another active card's, desktops cannot be read, or no desktop is current.
struct DesktopAssignment {
    enum class Kind { assigned, occupied, unavailable, noCurrentDesktop };
    Kind kind = Kind::unavailable;
    // For assigned: the other cards whose binding to that desktop was removed.
    QStringList displacedCardIDs;

    bool operator==(const DesktopAssignment&) const = default;
};

} // namespace tolvan
