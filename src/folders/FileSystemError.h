#pragma once

#include "base/DescribedError.h"

#include <QString>

namespace tolvan {

// A failed file-system call of the folder layer: the errno and the path it was about, with a sentence for the user
// in the file manager's wording ("The folder “Plans” doesn’t exist.").
class FileSystemError : public DescribedError {
public:
    enum class Subject { item, folder };

    FileSystemError(int code, QString path, Subject subject = Subject::item);

    int code() const { return m_code; }
    const QString& path() const { return m_path; }
    bool isPermissionDenied() const;
    // description(): the sentence for the user.

private:
    static QString describe(int code, const QString& path, Subject subject);

    int m_code;
    QString m_path;
    Subject m_subject;
};

} // namespace tolvan
