#include "board/SearchFolding.h"

#include <QList>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace tolvan {

namespace {

bool isAscii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool isDroppedMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

} // namespace

QString foldedForSearch(const QString& text) {
    // Most names are plain ASCII, where folding is lowering.
    if (isAscii(text))
        return text.toLower();
    // The canonical decomposition without its marks. Each character is decomposed on its own and only the kept
    // scalars of a run of combining classes above zero are put in canonical order (a stable sort by class, which
    // keeps its order when the dropped marks are left out): the same text as decomposing the whole, at a cost that
    // grows with the length alone, also for a long run of marks out of order.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return text.toCaseFolded();
    QString kept;
    kept.reserve(text.size());
    std::vector<std::pair<std::uint8_t, char32_t>> run; // kept scalars of the current run, with their classes
    const auto append = [&kept](char32_t c) {
        if (QChar::requiresSurrogates(c)) {
            kept.append(QChar(QChar::highSurrogate(c)));
            kept.append(QChar(QChar::lowSurrogate(c)));
        } else {
            kept.append(QChar(char16_t(c)));
        }
    };
    const auto flush = [&] {
        std::stable_sort(run.begin(), run.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : run)
            append(entry.second);
        run.clear();
    };
    const auto take = [&](char32_t c) {
        const std::uint8_t combiningClass = nfd->getCombiningClass(static_cast<UChar32>(c));
        if (combiningClass == 0)
            flush();
        if (isDroppedMark(c))
            return;
        if (combiningClass == 0)
            append(c);
        else
            run.emplace_back(combiningClass, c);
    };
    icu::UnicodeString decomposition;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (c < 0xC0 || !nfd->getDecomposition(static_cast<UChar32>(c), decomposition)) {
            take(c);
            continue;
        }
        for (int32_t at = 0; at < decomposition.length(); at = decomposition.moveIndex32(at, 1))
            take(static_cast<char32_t>(decomposition.char32At(at)));
    }
    flush();
    return kept.toCaseFolded();
}

} // namespace tolvan
