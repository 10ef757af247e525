/*
 * Stateless helpers for UTF-16 text: trimming, line splitting, grapheme boundaries, and the
 * wording of names, sentences and menu labels. Both trims run through one template that steps by
 * scalar and differ only in the predicate they pass. The boundary queries first try to decide from
 * the two neighbouring code units and build a QTextBoundaryFinder over a limited window only when
 * that is inconclusive. The menu functions share one escaping step for "&".
 */
#include "base/Text.h"

#include <QTextBoundaryFinder>

#include <QUuid>
#include <algorithm>
#include <optional>

#include <unicode/uchar.h>

namespace tolvan::text {

bool isHorizontalSpace(char32_t c) {
    // Tab needs its own test because Unicode files it under control characters, not space
    // separators.
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isNewline(char32_t c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

namespace {
// The blanks the predicate names are taken off both ends, scalar by scalar; the rest is kept as its UTF-16 units
// (rebuilding it from scalars would read a leading U+FEFF as a byte-order mark and drop it).
template <typename Pred> QString trimmedBy(const QString& s, Pred pred) {
    const qsizetype size = s.size();
    qsizetype begin = 0;
    qsizetype end = size;
    while (begin < end) {
        const char16_t unit = s[begin].unicode();
        // An unpaired surrogate is passed on as its own value; no predicate here accepts it, so it
        // ends the trim.
        const bool pair = QChar::isHighSurrogate(unit) && begin + 1 < end && s[begin + 1].isLowSurrogate();
        if (!pred(pair ? QChar::surrogateToUcs4(unit, s[begin + 1].unicode()) : char32_t(unit)))
            break;
        begin += pair ? 2 : 1;
    }
    while (end > begin) {
        const char16_t unit = s[end - 1].unicode();
        // The bound on end - 2 keeps a pair from reaching back into what the first loop removed.
        const bool pair = QChar::isLowSurrogate(unit) && end - 2 >= begin && s[end - 2].isHighSurrogate();
        if (!pred(pair ? QChar::surrogateToUcs4(s[end - 2].unicode(), unit) : char32_t(unit)))
            break;
        end -= pair ? 2 : 1;
    }
    if (begin == 0 && end == size)
        return s;
    return s.mid(begin, end - begin);
}
} // namespace

QString trimmedHorizontal(const QString& s) {
    return trimmedBy(s, isHorizontalSpace);
}

QString trimmedWhitespaceAndNewlines(const QString& s) {
    return trimmedBy(
        s, [](char32_t c) { return isHorizontalSpace(c) || isNewline(c) || u_isUWhiteSpace(static_cast<UChar32>(c)); });
}

QString fromScalars(const char32_t* scalars, qsizetype count) {
    QString result;
    // Reserves one unit per scalar, which is only a lower estimate: U+1F600 takes two units (D83D
    // DE00) and the string then grows as needed.
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const char32_t c = scalars[i];
        if (QChar::requiresSurrogates(c)) {
            result.append(QChar(QChar::highSurrogate(c)));
            result.append(QChar(QChar::lowSurrogate(c)));
        } else {
            result.append(QChar(char16_t(c)));
        }
    }
    return result;
}

namespace {

bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Below U+0300 nothing joins the character before it, and below U+0600 nothing joins the one after it; a control
// character stands alone but for CR LF.
std::optional<bool> quickBoundary(char16_t before, char16_t after) {
    // Must precede the control test: CR and LF are both controls, so that test would put a
    // boundary inside the pair.
    if (before == u'\r' && after == u'\n')
        return false;
    if (isControl(before) || isControl(after))
        return true;
    // "a" before "b" is settled here, while "e" before U+0301 falls through and is left to the
    // finder.
    if (before < 0x600 && after < 0x300)
        return true;
    return std::nullopt;
}

// Counted in UTF-16 units: the reach on each side of a queried position, and the first look-ahead
// of characterEnd().
constexpr qsizetype boundaryContext = 64;

} // namespace

bool isCharacterBoundary(QStringView s, qsizetype i) {
    if (i <= 0 || i >= s.size())
        return true;
    if (const std::optional<bool> quick = quickBoundary(s[i - 1].unicode(), s[i].unicode()))
        return *quick;
    // Only the surroundings are analysed, so the cost doesn't grow with the text. For i = 100 in a
    // text of 1000 units the window is [36, 164) and the finder is asked about position 64.
    const qsizetype from = std::max<qsizetype>(0, i - boundaryContext);
    const qsizetype to = std::min<qsizetype>(s.size(), i + boundaryContext);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.mid(from, to - from));
    finder.setPosition(i - from);
    return finder.isAtBoundary();
}

qsizetype characterEnd(QStringView s, qsizetype i) {
    if (i >= s.size())
        return s.size();
    if (i + 1 == s.size())
        return i + 1;
    // Only a definite boundary returns here. CR LF (a definite no) and undecided pairs both go on
    // to the finder.
    if (const std::optional<bool> quick = quickBoundary(s[i].unicode(), s[i + 1].unicode()); quick && *quick)
        return i + 1;
    // A character may be long (a letter with thousands of marks): look ahead in a window that doubles until the
    // character ends inside it.
    for (qsizetype window = boundaryContext;; window *= 2) {
        qsizetype length = std::min(window, s.size() - i);
        if (i + length < s.size() && s[i + length - 1].isHighSurrogate())
            ++length; // never cut a pair
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.mid(i, length));
        const qsizetype next = finder.toNextBoundary();
        // The finder also reports the end of its window as a boundary. That counts only where the
        // text itself ends; elsewhere the character may continue past the cut, so the window
        // doubles from 64 to 128 and so on. Once the window reaches the end of the text the loop
        // is sure to return.
        if (next > 0 && (next < length || i + length == s.size()))
            return i + next;
    }
}

QStringList splitLines(const QString& s) {
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Looking at single units is enough, since every line break lies below U+10000 and no
        // surrogate matches one.
        const char32_t c = s.at(i).unicode();
        if (isNewline(c)) {
            if (c == 0x0D && i + 1 < s.size() && s.at(i + 1) == u'\n')
                ++i;
            lines.append(current);
            current.clear();
        } else {
            current.append(s.at(i));
        }
    }
    // The last piece is added even when empty, so "a\n" gives "a" and "", and an empty text gives
    // one empty line.
    lines.append(current);
    return lines;
}

qsizetype graphemeCount(const QString& s) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype count = 0;
    // The finder starts at 0, so each successful step passes the end of one character; an empty
    // text counts 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(const QString& s, qsizetype n) {
    if (n <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype count = 0;
    qsizetype position = 0;
    while (count < n) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer than n characters, so it is returned whole.
        if (next == -1)
            return s;
        position = next;
        ++count;
    }
    return s.left(position);
}

QString newIdentifier() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString quotedName(const QString& name) {
    return QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
}

QString asSentence(const QString& reason) {
    // Trimming comes first so that "Failed. \n" is seen to end in a full stop and gets no second
    // one. A blank reason becomes ".".
    QString trimmed = trimmedWhitespaceAndNewlines(reason);
    if (trimmed.endsWith(u'.') || trimmed.endsWith(u'!') || trimmed.endsWith(u'?'))
        return trimmed;
    return trimmed + u'.';
}

QString menuItemText(const QString& text) {
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&&"));
    return escaped;
}

// Earlier items have first choice, so the order of texts decides the marks. "Open", "Options",
// "Copy" become "&Open", "O&ptions", "&Copy": the second finds "o" taken at its only word start
// and falls back to the next free letter.
QStringList menuItemTextsWithMnemonics(const QStringList& texts) {
    QString taken;
    QStringList shown;
    shown.reserve(texts.size());
    for (const QString& text : texts) {
        // Taken letters are stored in lower case, so the candidate is lowered before the lookup.
        // Digits qualify too.
        auto free = [&](qsizetype i) { return text.at(i).isLetterOrNumber() && !taken.contains(text.at(i).toLower()); };
        qsizetype mark = -1;
        for (qsizetype i = 0; mark < 0 && i < text.size(); ++i) {
            if ((i == 0 || !text.at(i - 1).isLetterOrNumber()) && free(i))
                mark = i;
        }
        for (qsizetype i = 0; mark < 0 && i < text.size(); ++i) {
            if (free(i))
                mark = i;
        }
        if (mark >= 0)
            taken.append(text.at(mark).toLower());
        // The halves are escaped separately and the mark is put between them afterwards, otherwise
        // it would be doubled as well. "Home & Garden" with "h" taken becomes "Home && &Garden".
        // Without a mark the left half is empty and the right half is the whole text.
        shown.append(menuItemText(text.left(mark < 0 ? 0 : mark)) + (mark < 0 ? QString() : QStringLiteral("&")) +
                     menuItemText(text.mid(mark < 0 ? 0 : mark)));
    }
    return shown;
}

} // namespace tolvan::text
