#pragma once

#include "base/DescribedError.h"

#include <QString>

namespace tolvan {

// Why the app's database file cannot be used although SQLite opened it.
class DatabaseFileError : public DescribedError {
public:
    enum class Kind { notWritable };

    // The file opened for reading only (its permissions, a read-only disk or mount): every write would fail.
    static DatabaseFileError notWritable(const QString& path);

    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }

private:
    DatabaseFileError(Kind kind, QString path, QString description);

    Kind m_kind;
    QString m_path;
};

} // namespace tolvan
