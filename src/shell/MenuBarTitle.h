#pragma once

#include <QString>

#include <optional>

namespace tolvan {

// The pieces of the status item's title and the title text made from them: what is being timed or which desktop
// is current, with the running clock or "Paused".
struct MenuBarTitle {
    // What the title names: the focus card's name, or the current desktop's label.
    std::optional<QString> subject;
    // The running clock of the focus session.
    std::optional<QString> clock;
    // The subject is the current desktop's label.
    bool subjectIsDesktop = false;
    // The title begins with "Focus".
    bool leadsWithFocus = false;
    // The title ends with "Paused" instead of a clock.
    bool showsPaused = false;
    // The colour text of the current desktop's card's project.
    std::optional<QString> desktopColorHex;

    bool operator==(const MenuBarTitle&) const = default;

    // At most 24 characters as the user sees them (the subject is cut to fit, keeping at least 6), or nothing.
    std::optional<QString> text() const;

    // The text trimmed of white space and line breaks, cut to the limit with "…" as its last character (white space
    // before the "…" removed). Lengths count user-perceived characters.
    static QString truncate(const QString& text, qsizetype limit);
};

} // namespace tolvan
