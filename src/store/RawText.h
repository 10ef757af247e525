#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstring>
#include <optional>
#include <vector>

#include <sqlite3.h>

namespace tolvan {

// The UTF-8 of a text column as SQLite holds it, valid until the statement steps on; null for a NULL column. The
// reads of many rows decode their short texts from it without building a string first.
struct RawText {
    const char* data = nullptr;
    int size = 0;

    bool isNull() const { return data == nullptr; }
    QByteArrayView bytes() const { return QByteArrayView(data, size); }
    bool equals(QByteArrayView other) const {
        return data && size == other.size() && (size == 0 || std::memcmp(data, other.data(), std::size_t(size)) == 0);
    }
    // The text; an empty string for NULL.
    QString toString() const;
};

// Whether the bytes are exactly the literal (without its terminating null). Inline and of a known length, so that
// the reads of many rows match their short stored values without a call.
template <std::size_t N> inline bool isLiteral(QByteArrayView bytes, const char (&literal)[N]) {
    return bytes.size() == qsizetype(N - 1) && std::memcmp(bytes.data(), literal, N - 1) == 0;
}

// Inline: the reads call these for every column of every row.
inline RawText rawText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text)
        return {};
    return {text, sqlite3_column_bytes(statement, column)};
}

// An INTEGER column, absent when NULL: one call into SQLite for the column, as for a column that cannot be NULL (the
// value's type and integer are read without taking the connection's lock again). SQLite calls the value unprotected:
// it is safe here because a statement is only ever stepped and read on one thread, and reading an integer from it
// allocates nothing.
inline std::optional<qint64> optionalInteger(sqlite3_stmt* statement, int column) {
    sqlite3_value* value = sqlite3_column_value(statement, column);
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_value_int64(value);
}

// The texts that repeat across the rows of one read (project ids and Finder tags of cards, card ids of sessions):
// each distinct text becomes one shared string, found again by its stored bytes in a small open-addressed table
// without building a string.
class RepeatedTexts {
public:
    // The text of a column; a null string for NULL.
    QString get(const RawText& raw);

private:
    struct Known {
        QByteArray bytes;
        QString text;
        std::size_t hash;
    };
    void grow();

    std::vector<Known> m_known;
    std::vector<qsizetype> m_slots; // index into m_known, or -1 for a free slot
};

} // namespace tolvan
