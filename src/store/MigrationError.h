#pragma once

#include "base/DescribedError.h"

namespace tolvan {

// Why the schema could not be brought up to date: the file is newer than this build, or the list of migrations is
// broken.
class MigrationError : public DescribedError {
public:
    enum class Kind { databaseIsNewerThanApp, migrationsOutOfOrder };

    // "This database is at schema version <databaseVersion> but this build only understands version <app>. It was
    // written by a newer version of Tolvan."
    static MigrationError databaseIsNewerThanApp(qint64 databaseVersion, int app);
    // "Schema.migrations is not strictly increasing: <previous> then <next>"
    static MigrationError migrationsOutOfOrder(int previous, int next);

    Kind kind() const { return m_kind; }
    qint64 first() const { return m_first; }
    qint64 second() const { return m_second; }

private:
    MigrationError(Kind kind, qint64 first, qint64 second, QString description)
        : DescribedError(std::move(description))
        , m_kind(kind)
        , m_first(first)
        , m_second(second) {}

    Kind m_kind;
    qint64 m_first;
    qint64 m_second;
};

} // namespace tolvan
