#pragma once

#include "base/DescribedError.h"

#include <QString>

namespace tolvan {

// The error of the repository operations: a row that cannot be read, a row that is not there, or a card that does
// not qualify for a write.
class RepositoryError : public DescribedError {
public:
    enum class Kind { malformedRow, notFound, cardArchived, cardBookmarkChanged };

    // "Row <id> in <table> could not be read: <detail>"
    static RepositoryError malformedRow(const QString& table, const QString& id, const QString& detail);
    // "No row <id> in <table>."
    static RepositoryError notFound(const QString& table, const QString& id);
    // "Row <id> in cards is archived."
    static RepositoryError cardArchived(const QString& id);
    // "Row <id> in cards no longer holds the bookmark it was read with."
    static RepositoryError cardBookmarkChanged(const QString& id);

    Kind kind() const { return m_kind; }
    const QString& table() const { return m_table; }
    const QString& id() const { return m_id; }
    const QString& detail() const { return m_detail; }

    bool operator==(const RepositoryError& other) const {
        return m_kind == other.m_kind && m_table == other.m_table && m_id == other.m_id && m_detail == other.m_detail;
    }

private:
    RepositoryError(Kind kind, QString table, QString id, QString detail, QString description);

    Kind m_kind;
    QString m_table;
    QString m_id;
    QString m_detail;
};

} // namespace tolvan
