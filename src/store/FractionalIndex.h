#pragma once

#include "base/DescribedError.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tolvan::FractionalIndex {

// Why no key could be placed between two neighbours.
class Failure : public DescribedError {
public:
    enum class Kind {
        // The two neighbours are not strictly ascending.
        neighboursOutOfOrder,
        // No double lies strictly between the neighbours: the column needs renumbering.
        exhausted,
    };

    Failure(Kind kind, double before, double after);

    Kind kind() const { return m_kind; }
    double before() const { return m_before; }
    double after() const { return m_after; }

private:
    Kind m_kind;
    double m_before;
    double m_after;
};

// The sort key for a row placed at `index` (0 = before the first) among `keys`, the ascending keys of its column
// without the row itself. Only the two neighbours around the index are examined. Throws Failure.
double key(const std::vector<double>& keys, std::int64_t index);

// The keys of a renumbered column of `count` rows: 0.0, 1.0, …, count − 1 (empty for a count below 1).
std::vector<double> renumbered(std::int64_t count);

// The shortest decimal text that reads back to the same double, always with a fractional part or an exponent
// ("1.0", "0.5", "1.0000000000000002", "1e+20").
QString formatKey(double value);

} // namespace tolvan::FractionalIndex
