#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tolvan {

// A short length: seconds rounded to whole ones; "—" under a second, "45s" under a minute, "25m" under an hour,
// "2h" for whole hours and "1h 30m" otherwise.
QString durationText(double seconds);

// A colour text "#RRGGBB" (the "#" optional, blanks and line breaks around it ignored) as red, green and blue in
// 0…1; none when it does not parse.
struct RgbColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const RgbColor&) const = default;
};
std::optional<RgbColor> parseHexColor(const QString& text);

} // namespace tolvan
