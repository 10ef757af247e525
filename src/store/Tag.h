#pragma once

#include <QHashFunctions>
#include <QString>

namespace tolvan {

// A tag (row of `tags`); color is "#" and six hexadecimal digits.
struct Tag {
    QString id;
    QString name;
    QString color;

    bool operator==(const Tag&) const = default;
};

inline size_t qHash(const Tag& t, size_t seed = 0) noexcept {
    return qHashMulti(seed, t.id, t.name, t.color);
}

} // namespace tolvan
