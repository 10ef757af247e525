#include "shell/OpenedStore.h"

#include "platform/Defaults.h"
#include "store/ContainerMove.h"
#include "store/DatabaseFile.h"
#include "store/SQLiteConnection.h"

#include <QDir>

namespace tolvan {

OpenedStore OpenedStore::open(const QString& databaseFileName) {
    AppGroupContainer container = ContainerMove::settle();
    container.ensureDirectory();
    // The settings' folder beside it, made now so that both of the app's places are there from the first start
    // (each suite makes it too when it first writes).
    QDir().mkpath(Defaults::standardFolder());
    DatabaseChangeNotifier notifier = DatabaseChangeNotifier::forAppGroup(container.identifier);
    const QString path = QDir(container.path()).filePath(databaseFileName);
    DatabaseFile::createPrivate(path);
    auto connection = SQLiteConnection::open(path, SQLiteConnection::Access::readWrite);
    // SQLite's read-write open falls back to reading only when the file cannot be written; checked before
    // anything (the write-ahead log, the schema) touches the file.
    DatabaseFile::requireWritable(*connection);
    auto database = std::make_shared<Database>(std::move(connection), path, notifier);
    return {std::move(container), std::move(database), std::move(notifier)};
}

} // namespace tolvan
