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

// A reason sentence taken from an error: trimmed, with a "." added unless it ends in ".", "!" or "?".
QString asSentence(const QString& reason);

} // namespace tolvan::text
