#pragma once

namespace tolvan {

// The width class of the card detail pane: narrow below 360 points of pane width, regular from 360.
enum class PaneLayout { narrow, regular };

inline constexpr double paneRegularWidth = 360;

// The class of a pane that many points wide.
constexpr PaneLayout paneLayoutForWidth(double points) {
    return points >= paneRegularWidth ? PaneLayout::regular : PaneLayout::narrow;
}

} // namespace tolvan
