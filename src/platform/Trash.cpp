#include "platform/Trash.h"

#include <QFile>

namespace tolvan {

namespace {

class SystemTrash final : public Trash {
public:
    std::optional<QString> moveToTrash(const QString& path) override {
        QFile file(path);
        if (!file.moveToTrash()) {
            const QString reason = file.errorString();
            throw TrashError(reason.isEmpty() ? QStringLiteral("The item could not be moved to the Trash.") : reason);
        }
        // On success the file object names the item's new place; the same name means none was reported.
        const QString trashed = file.fileName();
        if (trashed.isEmpty() || trashed == path)
            return std::nullopt;
        return trashed;
    }
};

} // namespace

Trash& Trash::system() {
    static SystemTrash trash;
    return trash;
}

} // namespace tolvan
