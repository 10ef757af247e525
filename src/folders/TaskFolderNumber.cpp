/*
 * Reads the number that opens a folder name in two passes: one measures the run of digits, the
 * other turns that run into a value.
 */
#include "folders/TaskFolderNumber.h"

#include "base/Text.h"

#include <unicode/uchar.h>

#include <limits>

namespace tolvan {

bool TaskFolderNumber::continuesCharacterFrom0300(char32_t c) {
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_ZWJ:
    case U_GCB_SPACING_MARK:
        return true;
    default:
        return false;
    }
}

qsizetype TaskFolderNumber::leadingDigitLength(QStringView name) {
    qsizetype length = 0;
    while (length < name.size() && name[length] >= u'0' && name[length] <= u'9') {
        // A digit joined to a following mark ends the run, but the digits before it still count.
        if (!text::isWholeCharacter(name, length))
            break;
        ++length;
    }
    return length;
}

std::optional<std::int64_t> TaskFolderNumber::leadingNumber(QStringView name) {
    const qsizetype length = leadingDigitLength(name);
    if (length == 0)
        return std::nullopt;
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const int digit = name[i].unicode() - u'0';
        // Tested before multiplying, so the next line cannot overflow: after 922337203685477580 a
        // last digit of 7 still fits, and 8 gives nothing.
        if (value > (largest - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace tolvan
