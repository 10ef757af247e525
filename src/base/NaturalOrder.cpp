#include "base/NaturalOrder.h"

#include <algorithm>

#include <QChar>
#include <QList>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace tolvan {

namespace {

// The value of a decimal digit of any script, or -1.
int decimalValue(char32_t c) {
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c < 0x80 || QChar::category(c) != QChar::Number_DecimalDigit)
        return -1;
    return QChar::digitValue(c);
}

// A digit compares with other characters as its ASCII form does, whatever its script.
char32_t comparable(char32_t c) {
    const int digit = decimalValue(c);
    return digit >= 0 ? U'0' + static_cast<char32_t>(digit) : c;
}

} // namespace

NaturalOrder::Key NaturalOrder::key(QStringView name) {
    // ASCII alone is already composed, and its full case folding is its lower case.
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        Key key(static_cast<size_t>(name.size()), U'\0');
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            key[static_cast<size_t>(i)] = c >= u'A' && c <= u'Z' ? char32_t(c - u'A' + u'a') : char32_t(c);
        }
        return key;
    }
    const QString composed = name.toString().normalized(QString::NormalizationForm_C);
    // Full case folding ("ß" folds to "ss"), which QString::toCaseFolded does not do.
    QString folded(composed.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const auto source = reinterpret_cast<const UChar*>(composed.utf16());
    int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()), source,
                                   static_cast<int32_t>(composed.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        folded.resize(length);
        status = U_ZERO_ERROR;
        length = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), length, source,
                               static_cast<int32_t>(composed.size()), U_FOLD_CASE_DEFAULT, &status);
    }
    if (U_FAILURE(status))
        folded = composed.toCaseFolded();
    else
        folded.resize(length);
    Key key;
    key.reserve(static_cast<size_t>(folded.size()));
    for (char32_t c : folded.toUcs4())
        key.push_back(c);
    return key;
}

int NaturalOrder::compareKeys(const Key& a, const Key& b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (decimalValue(a[i]) >= 0 && decimalValue(b[j]) >= 0) {
            // Compare the two digit runs by value: skip leading zeros, then the longer run is larger, then the
            // first differing digit decides.
            while (i < a.size() && decimalValue(a[i]) == 0)
                ++i;
            while (j < b.size() && decimalValue(b[j]) == 0)
                ++j;
            size_t endA = i;
            while (endA < a.size() && decimalValue(a[endA]) >= 0)
                ++endA;
            size_t endB = j;
            while (endB < b.size() && decimalValue(b[endB]) >= 0)
                ++endB;
            const size_t lengthA = endA - i;
            const size_t lengthB = endB - j;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (; i < endA; ++i, ++j) {
                const int da = decimalValue(a[i]);
                const int db = decimalValue(b[j]);
                if (da != db)
                    return da < db ? -1 : 1;
            }
            continue;
        }
        const char32_t ca = comparable(a[i]);
        const char32_t cb = comparable(b[j]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    const bool aDone = i >= a.size();
    const bool bDone = j >= b.size();
    if (aDone && bDone)
        return 0;
    return aDone ? -1 : 1;
}

int NaturalOrder::compare(QStringView a, QStringView b) {
    return compareKeys(key(a), key(b));
}

} // namespace tolvan
