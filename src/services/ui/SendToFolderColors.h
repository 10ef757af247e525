#pragma once

#include "look/ThemeColor.h"

namespace tolvan::SendToFolderColor {

// The colour pairs of the send-to-folder panel, dark first, light second.
inline constexpr DynamicColor background{u"#171613", u"#F4F3F0"};
inline constexpr DynamicColor searchFill{u"#26241F", u"#FFFFFF"};
inline constexpr DynamicColor searchBorder{u"#383530", u"#E3E0DA"};
inline constexpr DynamicColor searchSymbol{u"#8B857B", u"#7C776E"};
inline constexpr DynamicColor primaryText{u"#EFECE6", u"#1A1917"};
inline constexpr DynamicColor secondaryText{u"#B2ACA2", u"#6B675F"};
inline constexpr DynamicColor dimText{u"#9A948A", u"#726D65"};
inline constexpr DynamicColor selectedRow{u"#2E2C27", u"#FFFFFF"};
inline constexpr DynamicColor attention{u"#E5C07B", u"#7A5B12"};
inline constexpr DynamicColor failed{u"#F2A06B", u"#B0400C"};

} // namespace tolvan::SendToFolderColor
