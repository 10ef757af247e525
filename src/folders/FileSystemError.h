#pragma once

#include <QString>

#include <exception>

namespace tolvan {

// A failed file-system call of the folder layer: the errno and the path it was about, with a sentence for the user
// in the file manager's wording ("The folder “Plans” doesn’t exist.").
class FileSystemError : public std::exception {
public:
    enum class Subject { item, folder };

    FileSystemError(int code, QString path, Subject subject = Subject::item);

    int code() const { return m_code; }
    const QString& path() const { return m_path; }
    bool isPermissionDenied() const;

    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    QString m_path;
    Subject m_subject;
    QByteArray m_what;
};

} // namespace tolvan
