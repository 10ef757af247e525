/*
 * Builds the error for a database file that SQLite could open only for reading: the factory
 * composes the user-facing text around the quoted path, and the private constructor passes that
 * text to DescribedError and keeps the kind and path for callers.
 */
#include "store/DatabaseFileError.h"

#include "base/Text.h"

namespace tolvan {

DatabaseFileError::DatabaseFileError(Kind kind, QString path, QString description)
    : DescribedError(std::move(description))
    , m_kind(kind)
    , m_path(std::move(path)) {}

DatabaseFileError DatabaseFileError::notWritable(const QString& path) {
    return DatabaseFileError(Kind::notWritable, path,
                             QStringLiteral("The database file ") + text::quotedName(path) +
                                 QStringLiteral(" cannot be written: it can only be opened for reading, so nothing "
                                                "could be saved. Check that you may write to the file and its "
                                                "folder, then try again."));
}

} // namespace tolvan
