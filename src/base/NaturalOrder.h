#pragma once

#include <QString>
#include <QStringView>

#include <string>

namespace tolvan {

// The name order people expect from a file manager: letter case is ignored (full case folding after NFC
// normalisation), and a run of decimal digits compares by its value, so "Task 2" comes before "Task 10" and "a"
// before "B". Leading zeros do not change a value ("007" equals "7"). Names that differ only in case or leading
// zeros compare equal; a stable sort keeps their original order.
class NaturalOrder {
public:
    // A prepared form of a name for sorting many names: make it once per name, compare many times.
    using Key = std::u32string;
    static Key key(QStringView name);
    static int compareKeys(const Key& a, const Key& b);

    // Negative when a comes first, zero when equal, positive when b comes first.
    static int compare(QStringView a, QStringView b);
    static bool lessThan(QStringView a, QStringView b) { return compare(a, b) < 0; }
};

} // namespace tolvan
