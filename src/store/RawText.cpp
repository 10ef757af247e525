#include "store/RawText.h"

#include <sqlite3.h>

namespace tolvan {

QString RawText::toString() const {
    return data ? QString::fromUtf8(data, size) : QString();
}

RawText rawText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text)
        return {};
    return {text, sqlite3_column_bytes(statement, column)};
}

std::optional<qint64> optionalInteger(sqlite3_stmt* statement, int column) {
    // A NULL reads as 0, so only a 0 needs its type looked at.
    const qint64 value = sqlite3_column_int64(statement, column);
    if (value == 0 && sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return value;
}

QString RepeatedTexts::get(const RawText& raw) {
    for (const Known& known : m_known) {
        if (raw.equals(known.bytes))
            return known.text;
    }
    QString text = raw.toString();
    if (m_known.size() < 16)
        m_known.push_back({QByteArray(raw.data, raw.size), text});
    return text;
}

} // namespace tolvan
