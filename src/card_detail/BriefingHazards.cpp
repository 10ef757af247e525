#include "card_detail/BriefingHazards.h"

#include <QString>

namespace tolvan {

namespace {

bool isUnsafeScalar(char32_t c) {
    if (c <= 0x1F || c == 0x60 || (c >= 0x7F && c <= 0x9F) || c == 0xAD)
        return true;
    if (c < 0x061C)
        return false;
    return c == 0x061C || c == 0x180E || c == 0x200B || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

} // namespace

bool CardBriefing::containsUnsafeCharacter(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (isUnsafeScalar(c))
            return true;
    }
    return false;
}

bool CardBriefing::isUnsafeField(QStringView text) {
    return containsUnsafeCharacter(text) ||
           containsUnsafeCharacter(text.toString().normalized(QString::NormalizationForm_KD));
}

} // namespace tolvan
