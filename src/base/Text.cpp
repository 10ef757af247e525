#include "base/Text.h"

#include <QTextBoundaryFinder>
#include <QUuid>

#include <unicode/uchar.h>

namespace tolvan::text {

bool isHorizontalSpace(char32_t c) {
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isNewline(char32_t c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

namespace {
template <typename Pred> QString trimmedBy(const QString& s, Pred pred) {
    const auto codepoints = s.toUcs4();
    qsizetype begin = 0;
    qsizetype end = codepoints.size();
    while (begin < end && pred(codepoints[begin]))
        ++begin;
    while (end > begin && pred(codepoints[end - 1]))
        --end;
    if (begin == 0 && end == codepoints.size())
        return s;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codepoints.constData()) + begin, end - begin);
}
} // namespace

QString trimmedHorizontal(const QString& s) {
    return trimmedBy(s, isHorizontalSpace);
}

QString trimmedWhitespaceAndNewlines(const QString& s) {
    return trimmedBy(
        s, [](char32_t c) { return isHorizontalSpace(c) || isNewline(c) || u_isUWhiteSpace(static_cast<UChar32>(c)); });
}

QStringList splitLines(const QString& s) {
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < s.size(); ++i) {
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
    lines.append(current);
    return lines;
}

qsizetype graphemeCount(const QString& s) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype count = 0;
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

} // namespace tolvan::text
