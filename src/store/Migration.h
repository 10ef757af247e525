#pragma once

#include <QString>

namespace tolvan {

// One step of the schema: the version it brings a file to, its name, and its SQL script (one or more statements).
struct Migration {
    int version = 0;
    QString name;
    QString statements;
};

} // namespace tolvan
