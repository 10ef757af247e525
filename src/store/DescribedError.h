#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tolvan {

// The base of the store's errors: each describes itself with one exact user-facing text, which is also what()
// gives (in UTF-8).
class DescribedError : public std::exception {
public:
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

protected:
    explicit DescribedError(QString description)
        : m_description(std::move(description))
        , m_what(m_description.toUtf8()) {}

private:
    QString m_description;
    QByteArray m_what;
};

} // namespace tolvan
