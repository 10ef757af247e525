#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace tolvan {

// The base of every error the app shows to the user: each describes itself with one exact user-facing text, which
// is also what() gives (in UTF-8). The store's errors, the bookmark and file-system errors and the folder
// creators' failures derive from it.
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

// The user's text for an error caught into an exception_ptr: the description of a DescribedError, the what() of
// any other std::exception, a fixed sentence for anything else; empty for a null pointer.
//   catch (...) { setErrorMessage(describeError(std::current_exception())); }
QString describeError(const std::exception_ptr& error);

// The error as an E (copied), when it is one; nothing for another type or a null pointer.
//   if (auto e = exceptionAs<RepositoryError>(error); e && e->kind() == RepositoryError::Kind::notFound) …
template <typename E> std::optional<E> exceptionAs(const std::exception_ptr& error) {
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tolvan
