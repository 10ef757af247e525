/*
 * Reads six hex digits into one 24-bit number, red highest, and splits it into three components
 * from 0 to 1; parseHexColor only trims before calling the strict parser.
 */
#include "base/HexColor.h"

#include "base/Text.h"

namespace tolvan {
namespace {

// Matches ASCII ranges only, so digits of other scripts give -1.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<RgbComponents> parseStrictHexColor(QStringView text) {
    if (text.startsWith(u'#'))
        text = text.mid(1);
    // Counted in characters: a surrogate pair is two code units and can never be a digit anyway.
    if (text.size() != 6)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "1E" gives 1, then 16 + 14 = 30.
        value = (value << 4) | quint32(digit);
    }
    return RgbComponents{double((value >> 16) & 0xFF) / 255.0, double((value >> 8) & 0xFF) / 255.0,
                         double(value & 0xFF) / 255.0};
}

std::optional<RgbComponents> parseHexColor(const QString& text) {
    return parseStrictHexColor(text::trimmedWhitespaceAndNewlines(text));
}

} // namespace tolvan
