#pragma once

#include "base/DescribedError.h"

#include <QString>

#include <cstdint>

namespace tolvan {

// An error of the relocation's file work, told as a domain, a code and a description: a failed system call is
// posixDomain() with its errno and the system's sentence for it; the file errors the runner names are fileDomain()
// with the codes below. description() is the sentence the report shows (RelocationRunner::describe).
class RelocationError : public DescribedError {
public:
    static constexpr int fileReadUnknown = 256;
    static constexpr int fileReadNoSuchFile = 260;
    static constexpr int fileWriteNoPermission = 513;
    static constexpr int fileWriteFileExists = 516;

    RelocationError(QString domain, int code, QString description)
        : DescribedError(std::move(description))
        , m_domain(std::move(domain))
        , m_code(code) {}

    static QString posixDomain() { return QStringLiteral("posix"); }
    static QString fileDomain() { return QStringLiteral("file"); }

    // A failed system call.
    static RelocationError posix(int code);
    // One of the named file errors, about the item with the given name.
    static RelocationError cocoa(int code, const QString& itemName);

    const QString& domain() const { return m_domain; }
    int code() const { return m_code; }

private:
    QString m_domain;
    int m_code;
};

// A staged copy whose size differs from its source's.
class VerifyMismatch : public DescribedError {
public:
    VerifyMismatch(std::int64_t expected, std::int64_t actual)
        : DescribedError(QStringLiteral("copied %1 bytes, expected %2").arg(actual).arg(expected))
        , m_expected(expected)
        , m_actual(actual) {}
    std::int64_t expected() const { return m_expected; }
    std::int64_t actual() const { return m_actual; }

private:
    std::int64_t m_expected;
    std::int64_t m_actual;
};

// A source that was not the same unchanged file before and after its copy: the copy is not kept.
class SourceChanged : public DescribedError {
public:
    SourceChanged()
        : DescribedError(QStringLiteral("It changed while it was being copied, so the copy was not kept.")) {}
};

// A source that is no longer the file that was copied (replaced or changed since): it is not put in the Trash.
class SourceReplaced : public DescribedError {
public:
    SourceReplaced()
        : DescribedError(QStringLiteral("It changed after it was copied, so it was left in place.")) {}
};

} // namespace tolvan
