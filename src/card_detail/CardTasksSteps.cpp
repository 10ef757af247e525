#include "card_detail/CardTasks.h"

#include "base/Text.h"

#include <unicode/uchar.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvan {

namespace {

// Text scanning. Characters are compared as whole characters: a scalar that continues the character before it
// (a combining accent after "]", say) makes that character a different one.

char32_t scalarAt(QStringView s, qsizetype i) {
    const char16_t unit = s[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
        return QChar::surrogateToUcs4(unit, s[i + 1].unicode());
    return unit;
}

// Whether the one-unit character at i is a whole character: nothing after it joins it, and no prepended mark
// before it.
bool standsAlone(QStringView s, qsizetype i) {
    return text::isWholeCharacter(s, i);
}

bool isLineBreak(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The position of the first line break at or after from (the size when there is none). Working files are read at
// every listing, so the common run of characters that cannot break a line (U+000E to U+0084) is skipped eight at a
// time.
qsizetype nextLineBreak(QStringView text, qsizetype from) {
    const char16_t* data = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    qsizetype i = from;
    for (;;) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_set1_epi16(0x0D);
        const __m128i high = _mm_set1_epi16(0x84);
        while (i + 8 <= size) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i atMostLow = _mm_cmpeq_epi16(_mm_subs_epu16(units, low), zero);   // unit <= 0x0D
            const __m128i atMostHigh = _mm_cmpeq_epi16(_mm_subs_epu16(units, high), zero); // unit <= 0x84
            if (_mm_movemask_epi8(_mm_andnot_si128(atMostLow, atMostHigh)) != 0xFFFF)
                break;
            i += 8;
        }
#endif
        // The eight units that held something else, one by one.
        for (const qsizetype stop = std::min(size, i + 8); i < stop; ++i) {
            if (isLineBreak(data[i]))
                return i;
        }
        if (i >= size)
            return size;
    }
}

// A closing fence's rest: nothing but white space (each character's first scalar is white space).
bool isBlank(QStringView rest) {
    for (qsizetype i = 0; i < rest.size(); i = text::characterEnd(rest, i)) {
        if (!u_isUWhiteSpace(static_cast<UChar32>(scalarAt(rest, i))))
            return false;
    }
    return true;
}

bool holdsBacktick(QStringView rest) {
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'`' && standsAlone(rest, i))
            return true;
    }
    return false;
}

} // namespace

std::optional<CardTasks::Fence> CardTasks::parseFence(QStringView line) {
    qsizetype indent = 0;
    while (indent < line.size() && line[indent] == u' ') {
        if (!standsAlone(line, indent))
            return std::nullopt; // a space joined by a mark is neither indentation nor a fence mark
        ++indent;
    }
    if (indent >= 4 || indent == line.size())
        return std::nullopt;
    const QChar mark = line[indent];
    if (mark != u'`' && mark != u'~')
        return std::nullopt;
    qsizetype end = indent;
    while (end < line.size() && line[end] == mark && standsAlone(line, end))
        ++end;
    if (end - indent < 3)
        return std::nullopt;
    return Fence{mark, end - indent, line.mid(end)};
}

std::optional<bool> CardTasks::stepMark(QStringView line) {
    if (line.size() < 5 || line[0] != u'-' || line[1] != u' ' || line[2] != u'[' || line[4] != u']')
        return std::nullopt;
    const QChar box = line[3];
    if (box != u' ' && box != u'x' && box != u'X')
        return std::nullopt;
    if (line.size() > 5) {
        // The bracket must stand alone, and what follows must be a blank or a tab of its own.
        const QChar next = line[5];
        if (next == u'\t') {
            // A tab never joins what follows it.
        } else if (next != u' ' || !standsAlone(line, 5)) {
            return std::nullopt;
        }
    }
    return box != u' ';
}

CardTasks::StepCount CardTasks::countSteps(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && text[start] == QChar(0xFEFF))
        ++start;

    StepCount count;
    std::optional<Fence> open;
    const qsizetype size = text.size();
    while (start <= size) {
        const qsizetype end = nextLineBreak(text, start);
        const QStringView line = text.mid(start, end - start);

        if (!line.isEmpty()) {
            const QChar first = line[0];
            const bool mayFence = first == u' ' || first == u'`' || first == u'~';
            if (open) {
                if (mayFence) {
                    const std::optional<Fence> fence = parseFence(line);
                    if (fence && fence->mark == open->mark && fence->length >= open->length && isBlank(fence->rest))
                        open.reset();
                }
            } else {
                std::optional<Fence> fence;
                if (mayFence)
                    fence = parseFence(line);
                if (fence && !(fence->mark == u'`' && holdsBacktick(fence->rest))) {
                    open = fence;
                } else if (first == u'-') {
                    if (const std::optional<bool> ticked = stepMark(line)) {
                        ++count.total;
                        if (*ticked)
                            ++count.done;
                    }
                }
            }
        }

        if (end == size)
            break;
        start = end + 1;
        if (text[end] == u'\r' && start < size && text[start] == u'\n')
            ++start;
    }
    return count;
}

} // namespace tolvan
