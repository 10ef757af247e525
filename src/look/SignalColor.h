#pragma once

#include "look/ThemeColor.h"

namespace tolvan::SignalColor {

// The platform's signal colours, dark first, light second: red for destructive entries, failures and what is
// running or over its limit; orange and green for a warning and a pass.
inline constexpr DynamicColor red{u"#FF453A", u"#D70015"};
inline constexpr DynamicColor orange{u"#FF9F0A", u"#C93400"};
inline constexpr DynamicColor green{u"#32D74B", u"#248A3D"};

} // namespace tolvan::SignalColor
