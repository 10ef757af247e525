/*
 * Builds the repository errors, each carrying a finished sentence together with the parts it was
 * made from. Code outside the class goes through the named factories, which fix the kind and keep
 * sentence and parts in step. Only a malformed row fills detail; the other kinds leave it empty.
 * Equality compares the kind and the parts, not the sentence.
 */
#include "store/RepositoryError.h"

namespace tolvan {

RepositoryError::RepositoryError(Kind kind, QString table, QString id, QString detail, QString description)
    : DescribedError(std::move(description))
    , m_kind(kind)
    , m_table(std::move(table))
    , m_id(std::move(id))
    , m_detail(std::move(detail)) {}

RepositoryError RepositoryError::malformedRow(const QString& table, const QString& id, const QString& detail) {
    return RepositoryError(Kind::malformedRow, table, id, detail,
                           QStringLiteral("Row ") + id + QStringLiteral(" in ") + table +
                               QStringLiteral(" could not be read: ") + detail);
}

RepositoryError RepositoryError::notFound(const QString& table, const QString& id) {
    return RepositoryError(Kind::notFound, table, id, {},
                           QStringLiteral("No row ") + id + QStringLiteral(" in ") + table + u'.');
}

// Takes no table, because this kind concerns cards alone; table() still returns "cards", so
// handlers can read it as for the other kinds.
RepositoryError RepositoryError::cardArchived(const QString& id) {
    return RepositoryError(Kind::cardArchived, QStringLiteral("cards"), id, {},
                           QStringLiteral("Row ") + id + QStringLiteral(" in cards is archived."));
}

RepositoryError RepositoryError::cardBookmarkChanged(const QString& id) {
    return RepositoryError(Kind::cardBookmarkChanged, QStringLiteral("cards"), id, {},
                           QStringLiteral("Row ") + id +
                               QStringLiteral(" in cards no longer holds the bookmark it was read with."));
}

} // namespace tolvan
