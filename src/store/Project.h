#pragma once

#include <QHashFunctions>
#include <QString>

namespace tolvan {

// A project (row of `projects`); color is "#" and six hexadecimal digits.
struct Project {
    QString id;
    QString name;
    QString color;

    bool operator==(const Project&) const = default;
};

inline size_t qHash(const Project& p, size_t seed = 0) noexcept {
    return qHashMulti(seed, p.id, p.name, p.color);
}

} // namespace tolvan
