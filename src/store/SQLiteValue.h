#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace tolvan {

// A value to bind to a statement parameter: integer, real, text, blob or NULL. Equal when the case and the payload
// are equal.
class SQLiteValue {
public:
    struct Null {
        bool operator==(const Null&) const = default;
    };
    using Storage = std::variant<qint64, double, QString, QByteArray, Null>;

    SQLiteValue()
        : m_value(Null{}) {}

    static SQLiteValue integer(qint64 v) { return SQLiteValue(Storage(std::in_place_index<0>, v)); }
    static SQLiteValue real(double v) { return SQLiteValue(Storage(std::in_place_index<1>, v)); }
    static SQLiteValue text(QString v) { return SQLiteValue(Storage(std::in_place_index<2>, std::move(v))); }
    static SQLiteValue blob(QByteArray v) { return SQLiteValue(Storage(std::in_place_index<3>, std::move(v))); }
    static SQLiteValue null() { return SQLiteValue(); }

    // Absent optional values bind as NULL.
    static SQLiteValue optionalInteger(const std::optional<qint64>& v) { return v ? integer(*v) : null(); }
    static SQLiteValue optionalText(const std::optional<QString>& v) { return v ? text(*v) : null(); }

    const Storage& storage() const { return m_value; }
    bool isNull() const { return std::holds_alternative<Null>(m_value); }

    bool operator==(const SQLiteValue&) const = default;

private:
    explicit SQLiteValue(Storage v)
        : m_value(std::move(v)) {}
    Storage m_value;
};

} // namespace tolvan
