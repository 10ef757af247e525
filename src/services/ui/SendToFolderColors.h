/*
 * Names the panel's colours by their use, so the views need not pick theme entries themselves; all
 * but selectedRow and failed are aliases that follow ThemeColor.
 */
#pragma once

#include "look/ThemeColor.h"

namespace tolvan::SendToFolderColor {

// The colour pairs of the send-to-folder panel, dark first, light second.
inline constexpr DynamicColor background = ThemeColor::background;
inline constexpr DynamicColor searchFill = ThemeColor::surface;
inline constexpr DynamicColor searchBorder = ThemeColor::surfaceRule;
inline constexpr DynamicColor searchSymbol = ThemeColor::fieldIcon;
inline constexpr DynamicColor primaryText = ThemeColor::text;
inline constexpr DynamicColor secondaryText = ThemeColor::secondaryText;
inline constexpr DynamicColor dimText = ThemeColor::faintText;
inline constexpr DynamicColor selectedRow{u"#2E2C27", u"#FFFFFF"};
inline constexpr DynamicColor attention = ThemeColor::warningText;
// A literal pair, so changes to the theme do not reach it.
inline constexpr DynamicColor failed{u"#F2A06B", u"#B0400C"};

} // namespace tolvan::SendToFolderColor
