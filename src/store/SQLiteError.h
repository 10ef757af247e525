#pragma once

#include "base/DescribedError.h"

#include <QString>

namespace tolvan {

// A failed SQLite call: the result code, SQLite's own message and the step it happened in ("opening <path>",
// "preparing <snippet>", ...). Describes itself as "SQLite error <code> (<message>) while <context>".
class SQLiteError : public DescribedError {
public:
    SQLiteError(int code, QString message, QString context);

    int code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QString& context() const { return m_context; }

private:
    int m_code;
    QString m_message;
    QString m_context;
};

// The one-line excerpt of a statement shown in error contexts: its non-blank lines trimmed and joined by single
// spaces, cut to 117 user-perceived characters and "..." when it would be 121 or longer.
QString sqlSnippet(const QString& sql);

} // namespace tolvan
