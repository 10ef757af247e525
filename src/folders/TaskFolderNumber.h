#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

namespace tolvan {

// The number at the start of a task folder's name, shared by the reader of task folders and the maker of new ones
// so that both agree on which numbers are taken.
//
// Names are read as whole characters: a digit that a following scalar joins into a larger character (a combining
// accent, a variation selector, a zero-width joiner) is not a digit, so "1\u0301-x" has no number and "12\u0301"
// has the number 1.
class TaskFolderNumber {
public:
    TaskFolderNumber() = delete;

    // Whether the scalar belongs to the character before it rather than starting one of its own (grapheme cluster
    // break Extend, ZWJ or SpacingMark). Nothing below the combining diacritical marks (U+0300) does.
    static bool continuesCharacter(char32_t c) { return c >= 0x300 && continuesCharacterFrom0300(c); }

    // The length, in UTF-16 units, of the run of leading characters that are each a single ASCII digit.
    static qsizetype leadingDigitLength(QStringView name);

    // That run read as a base-10 64-bit signed integer ("007" is 7); nothing when the run is empty or the value
    // does not fit.
    static std::optional<std::int64_t> leadingNumber(QStringView name);

private:
    static bool continuesCharacterFrom0300(char32_t c);
};

} // namespace tolvan
