/*
 * Holds the palette and answers lookups on it. A colour is recognised by its light value, which
 * slotIndexOfLight() turns into an index into allSlots(). order() is a permutation of those
 * indexes, so nextColor() goes from colour to index to position, and suggestedColor() turns the
 * following position back into a light colour.
 */
#include "store/ProjectPalette.h"

namespace tolvan::ProjectPalette {

const std::array<Slot, 8>& allSlots() {
    static const std::array<Slot, 8> table{{
        {QStringLiteral("Blue"), QStringLiteral("#2A78D6"), QStringLiteral("#3987E5")},
        {QStringLiteral("Orange"), QStringLiteral("#EB6834"), QStringLiteral("#D95926")},
        {QStringLiteral("Aqua"), QStringLiteral("#1BAF7A"), QStringLiteral("#199E70")},
        {QStringLiteral("Yellow"), QStringLiteral("#EDA100"), QStringLiteral("#C98500")},
        {QStringLiteral("Magenta"), QStringLiteral("#E87BA4"), QStringLiteral("#D55181")},
        {QStringLiteral("Green"), QStringLiteral("#008300"), QStringLiteral("#008300")},
        {QStringLiteral("Violet"), QStringLiteral("#4A3AA7"), QStringLiteral("#9085E9")},
        {QStringLiteral("Red"), QStringLiteral("#E34948"), QStringLiteral("#E66767")},
    }};
    return table;
}

const std::array<int, 8>& order() {
    // Holds each index from 0 to 7 once, so following it visits every slot before repeating: Blue,
    // Violet, Magenta, Orange, Aqua, Yellow, Green, Red.
    static const std::array<int, 8> sequence{0, 6, 4, 1, 2, 3, 5, 7};
    return sequence;
}

namespace {
// Ignores letter case but needs the leading "#": "2A78D6" passes isValidHex() yet gives -1 here.
int slotIndexOfLight(const QString& color) {
    const QString wanted = color.toUpper();
    const auto& table = allSlots();
    for (int i = 0; i < static_cast<int>(table.size()); ++i) {
        if (table[i].light.toUpper() == wanted)
            return i;
    }
    return -1;
}

bool isAsciiHexDigit(QChar c) {
    const char16_t u = c.unicode();
    // Explicit ranges, because QChar::isDigit() would also accept digits of other scripts.
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}
} // namespace

QString darkVariant(const QString& color) {
    const int index = slotIndexOfLight(color);
    return index < 0 ? color : allSlots()[index].dark;
}

bool isValidHex(const QString& text) {
    const QStringView digits = text.startsWith(u'#') ? QStringView(text).mid(1) : QStringView(text);
    if (digits.size() != 6)
        return false;
    for (QChar c : digits) {
        if (!isAsciiHexDigit(c))
            return false;
    }
    return true;
}

QString suggestedColor(qint64 position) {
    const qint64 count = static_cast<qint64>(order().size());
    // The remainder keeps the sign of a negative position, so the count is added before the second
    // one: -1 becomes 7 (Red), and 8 becomes 0 (Blue).
    const qint64 wrapped = ((position % count) + count) % count;
    return allSlots()[order()[wrapped]].light;
}

QString nextColor(const QString& color) {
    const int index = slotIndexOfLight(color);
    if (index < 0)
        return allSlots()[0].light;
    const auto& sequence = order();
    for (int p = 0; p < static_cast<int>(sequence.size()); ++p) {
        // Orange is slot 1, found at p = 3, so position 4 gives Aqua. Red at p = 7 asks for
        // position 8, which wraps to Blue.
        if (sequence[p] == index)
            return suggestedColor(p + 1);
    }
    return allSlots()[0].light;
}

} // namespace tolvan::ProjectPalette
