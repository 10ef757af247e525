/*
 * Computes sort keys that let one row move without rewriting its column: a key outside the ends is
 * one step beyond them, and a key inside is the midpoint of its two neighbours. When no midpoint
 * fits, key() throws Failure, and renumbered() supplies evenly spaced replacement keys. Failure
 * texts use formatKey(), which keeps even adjacent doubles distinguishable.
 */
#include "store/FractionalIndex.h"

#include <charconv>

namespace tolvan::FractionalIndex {

namespace {

QString describe(Failure::Kind kind, double before, double after) {
    switch (kind) {
    case Failure::Kind::neighboursOutOfOrder:
        return QStringLiteral("sort orders are not ascending: ") + formatKey(before) + QStringLiteral(" then ") +
               formatKey(after);
    case Failure::Kind::exhausted:
        return QStringLiteral("no value fits between ") + formatKey(before) + QStringLiteral(" and ") +
               formatKey(after) + QStringLiteral("; the column needs renumbering");
    }
    return {};
}

} // namespace

Failure::Failure(Kind kind, double before, double after)
    : DescribedError(describe(kind, before, after))
    , m_kind(kind)
    , m_before(before)
    , m_after(after) {}

QString formatKey(double value) {
    // The shortest form of a double needs at most 24 characters, so the conversion cannot run out
    // of room.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Integral values come back without a fractional part ("1"); infinities and NaN have none to add.
    if (text.find_first_of(".enai") == std::string::npos)
        text += ".0";
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

double key(const std::vector<double>& keys, std::int64_t index) {
    const auto n = std::int64_t(keys.size());
    if (n == 0)
        return 0.0;
    if (index <= 0)
        return keys.front() - 1.0;
    if (index >= n)
        return keys.back() + 1.0;

    const double before = keys[std::size_t(index - 1)];
    const double after = keys[std::size_t(index)];
    // Written as a negated comparison so that NaN is refused along with equal or descending
    // neighbours.
    if (!(before < after))
        throw Failure(Failure::Kind::neighboursOutOfOrder, before, after);
    // Between 1.0 and 2.0 this gives 1.5; between 1.0 and 1.0000000000000002 it rounds back to
    // 1.0, which the strict check below rejects.
    const double mid = before + (after - before) * 0.5;
    if (before < mid && mid < after)
        return mid;
    throw Failure(Failure::Kind::exhausted, before, after);
}

std::vector<double> renumbered(std::int64_t count) {
    std::vector<double> keys;
    if (count < 1)
        return keys;
    keys.reserve(std::size_t(count));
    for (std::int64_t k = 0; k < count; ++k)
        keys.push_back(double(k));
    return keys;
}

} // namespace tolvan::FractionalIndex
