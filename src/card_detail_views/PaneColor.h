#pragma once

#include "look/ThemeColor.h"

namespace tolvan {

// The six colour pairs of the card detail pane, named for their use; each is one of the app's shared pairs.
namespace PaneColor {
// Titles, the text and symbol of regular, small and muted buttons.
inline constexpr DynamicColor primaryText = ThemeColor::text;
// Summaries, captions, placeholders, the text and symbol of quiet buttons.
inline constexpr DynamicColor secondaryText = ThemeColor::secondaryText;
// The fill of regular and small buttons.
inline constexpr DynamicColor controlFill = ThemeColor::surface;
// The border of regular, small and muted buttons.
inline constexpr DynamicColor rule = ThemeColor::surfaceRule;
// The line above each collapsible pane.
inline constexpr DynamicColor divider = ThemeColor::bannerRule;
// The pane's own background.
inline constexpr DynamicColor background = ThemeColor::bannerFill;
} // namespace PaneColor

// The fill of pane picks and pane menus (the not-started tint).
DynamicColor panePickFill();

} // namespace tolvan
