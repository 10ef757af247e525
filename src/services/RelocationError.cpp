/*
 * Builds relocation errors from a code: a failed system call gets the system's own sentence, a
 * named file error gets one chosen here and filled with the item's name.
 */
#include "services/RelocationError.h"

#include "base/Text.h"
#include "folders/SystemError.h"

namespace tolvan {

RelocationError RelocationError::posix(int code) {
    // The code comes in as an argument, not read from errno here, so the caller must save errno
    // before another call overwrites it.
    return RelocationError(posixDomain(), code, SystemError::describe(code));
}

RelocationError RelocationError::cocoa(int code, const QString& itemName) {
    const QString name = text::quotedName(itemName);
    QString description;
    // Each sentence takes one arg() call, so a name containing "%1" is inserted as it stands.
    switch (code) {
    case fileReadNoSuchFile:
        description = QStringLiteral("The file %1 couldn\u2019t be opened because there is no such file.").arg(name);
        break;
    case fileWriteNoPermission:
        description = QStringLiteral("You don\u2019t have permission to change %1.").arg(name);
        break;
    case fileWriteFileExists:
        description =
            QStringLiteral("%1 couldn\u2019t be saved because an item with the same name already exists.").arg(name);
        break;
    // fileReadUnknown (256) has no case and lands here; the error still keeps the code passed in.
    default:
        description = QStringLiteral("The file %1 couldn\u2019t be opened.").arg(name);
        break;
    }
    return RelocationError(fileDomain(), code, description);
}

} // namespace tolvan
