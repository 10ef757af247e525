#pragma once

#include <QString>

#include <optional>
#include <ostream>

// GoogleTest prints a QString as its text rather than as a list of UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
