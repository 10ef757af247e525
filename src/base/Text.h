#pragma once

#include <QString>
#include <QStringList>

namespace tolvan::text {

// True for horizontal white space: tab and the Unicode space separators (category Zs). Line breaks are not.
bool isHorizontalSpace(char32_t c);
// True for line breaks: LF, VT, FF, CR, NEL (U+0085), LINE SEPARATOR, PARAGRAPH SEPARATOR.
bool isNewline(char32_t c);

// Trims horizontal white space only (line breaks are kept).
QString trimmedHorizontal(const QString& s);
// Trims white space and line breaks.
QString trimmedWhitespaceAndNewlines(const QString& s);

// A text of scalars, each as it is (QString::fromUcs4 would take a leading U+FEFF for a byte-order mark and drop
// it).
QString fromScalars(const char32_t* scalars, qsizetype count);

// Whole characters (grapheme clusters, as QTextBoundaryFinder::Grapheme finds them): a mark after a letter is part
// of it, a prepended mark (U+0600) is part of the character after it, and nothing attaches to a tab or another
// control character. The scans of the step counter, the fences and the task names share these.
//
// Whether a character boundary lies at position i (0 and the end are boundaries). Exact for a boundary before or
// after a character that is not a regional indicator or pictograph (which the scans never ask about).
bool isCharacterBoundary(QStringView s, qsizetype i);
// Whether s[i, i + length) is one whole character: boundaries at both ends.
inline bool isWholeCharacter(QStringView s, qsizetype i, qsizetype length = 1) {
    return isCharacterBoundary(s, i) && isCharacterBoundary(s, i + length);
}
// The end of the whole character that begins at the boundary i.
qsizetype characterEnd(QStringView s, qsizetype i);

// Splits at every line break (CR LF counts once), keeping empty pieces.
QStringList splitLines(const QString& s);

// The number of user-perceived characters (grapheme clusters).
qsizetype graphemeCount(const QString& s);
// The first n user-perceived characters.
QString graphemePrefix(const QString& s, qsizetype n);

// Upper-case 36-character UUID text for new row identifiers.
QString newIdentifier();

// Sets a file or folder name in curly quotes, as user texts show names.
QString quotedName(const QString& name);

// A text as a menu item shows it as written: every "&" doubled, so none is read as the mark of a mnemonic (a
// project named "Home & Garden" shows so, not as "Home _Garden"). For every menu item whose text comes from data.
QString menuItemText(const QString& text);

// The items of one menu as it shows them, each with a letter that chooses it while the menu is open (its "&" mark)
// and every "&" of its own doubled. Each item takes the first letter of one of its words that no item above took,
// else any letter of it no item above took (letters compared ignoring case), else none.
QStringList menuItemTextsWithMnemonics(const QStringList& texts);

// A reason sentence taken from an error: trimmed, with a "." added unless it ends in ".", "!" or "?".
QString asSentence(const QString& reason);

} // namespace tolvan::text
