/*
 * Decides which characters may not appear in briefing text and rewrites link addresses that hold
 * them. The tests build on one another: a fixed set of scalars, then the same set applied to a
 * character's decomposition, then a walk over a whole text. Texts are read by scalar and not by
 * UTF-16 unit, so characters outside the basic plane are tested whole.
 */
#include "card_detail/BriefingHazards.h"

#include <QString>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace tolvan {

namespace {

bool isUnsafeScalar(char32_t c) {
    if (c <= 0x1F || c == 0x60 || (c >= 0x7F && c <= 0x9F) || c == 0xAD)
        return true;
    // Shortcut for common letters: between U+00A0 and U+061B only the soft hyphen is unsafe, and
    // it was caught above.
    if (c < 0x061C)
        return false;
    return c == 0x061C || c == 0x180E || c == 0x200B || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

// The scalar at i and how many units it takes (a lone surrogate stands for itself).
char32_t scalarAt(QStringView text, qsizetype i, qsizetype& length) {
    const char16_t unit = text[i].unicode();
    // The units D83D DE00 give U+1F600 with length 2; the bounds check keeps a high surrogate at
    // the end of the text from reading past it.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(unit, text[i + 1].unicode());
    }
    length = 1;
    return unit;
}

} // namespace

bool CardBriefing::containsUnsafeCharacter(QStringView text) {
    for (qsizetype i = 0, length = 1; i < text.size(); i += length) {
        // scalarAt sets length before the loop adds it to i, so a pair is stepped over as one.
        if (isUnsafeScalar(scalarAt(text, i, length)))
            return true;
    }
    return false;
}

bool CardBriefing::isUnsafeCharacter(char32_t c) {
    if (isUnsafeScalar(c))
        return true;
    if (c < 0xA0)
        return false; // nothing below decomposes
    // Its compatibility decomposition alone: decomposing a whole text would also put its marks in canonical order,
    // which costs the square of a run of marks and changes no character.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    icu::UnicodeString decomposition;
    // getDecomposition returns false when the character has no mapping, and the direct test above
    // has then already settled the answer. U+1FEF, for instance, maps to a backtick and is unsafe.
    if (U_FAILURE(status) || !nfkd->getDecomposition(static_cast<UChar32>(c), decomposition))
        return false;
    for (int32_t i = 0; i < decomposition.length(); i = decomposition.moveIndex32(i, 1)) {
        if (isUnsafeScalar(static_cast<char32_t>(decomposition.char32At(i))))
            return true;
    }
    return false;
}

bool CardBriefing::isUnsafeField(QStringView text) {
    for (qsizetype i = 0, length = 1; i < text.size(); i += length) {
        if (isUnsafeCharacter(scalarAt(text, i, length)))
            return true;
    }
    return false;
}

QString CardBriefing::briefingAddress(const QString& url) {
    if (!isUnsafeField(url))
        return url;
    QString written;
    written.reserve(url.size() + 16);
    for (qsizetype i = 0, length = 1; i < url.size(); i += length) {
        const char32_t c = scalarAt(url, i, length);
        const QStringView character = QStringView(url).mid(i, length);
        if (!isUnsafeCharacter(c)) {
            written.append(character);
            continue;
        }
        // Writes two upper-case hex digits for each UTF-8 byte: a line feed becomes "%0A" and a
        // soft hyphen "%C2%AD". Percent signs already in the address are left alone.
        for (const char byte : character.toUtf8())
            written.append(
                QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper());
    }
    return written;
}

} // namespace tolvan
