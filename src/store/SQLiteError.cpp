/*
 * Builds the message of a failed SQLite call and shortens statement text to fit in it.
 */
#include "store/SQLiteError.h"

#include "base/Text.h"

namespace tolvan {

SQLiteError::SQLiteError(int code, QString message, QString context)
    : DescribedError(QStringLiteral("SQLite error ") + QString::number(code) + QStringLiteral(" (") + message +
                     QStringLiteral(") while ") + context)
    , m_code(code)
    , m_message(std::move(message))
    , m_context(std::move(context)) {}

QString sqlSnippet(const QString& sql) {
    QStringList kept;
    for (const QString& line : text::splitLines(sql)) {
        const QString trimmed = text::trimmedHorizontal(line);
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    const QString joined = kept.join(u' ');
    // A text of 120 user-perceived characters comes back whole; one of 121 becomes 117 plus three
    // dots, so 120 is the longest result.
    if (text::graphemeCount(joined) < 121)
        return joined;
    return text::graphemePrefix(joined, 117) + QStringLiteral("...");
}

} // namespace tolvan
