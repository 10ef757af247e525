#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tolvan {

// The red, green and blue of a colour text, each a byte divided by 255.0.
struct RgbComponents {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const RgbComponents&) const = default;
};

// Reads a colour text strictly: one optional leading "#" (only one), then exactly six hexadecimal digits (0-9,
// A-F, a-f) and nothing else: no blanks, signs, "0x" or a second "#". Any other text gives nothing.
std::optional<RgbComponents> parseStrictHexColor(QStringView text);

// Reads a colour text as the user's colour texts are read everywhere: white space and line breaks around it are
// trimmed, then the text must pass parseStrictHexColor. " #1E8A5B\n" reads; "# 1E8A5B", "##1E8A5B", "0x1E8A5B"
// and full-width digits do not.
std::optional<RgbComponents> parseHexColor(const QString& text);

} // namespace tolvan
