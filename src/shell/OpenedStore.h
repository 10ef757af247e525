#pragma once

#include "store/AppGroupContainer.h"
#include "store/Database.h"
#include "store/DatabaseChangeNotifier.h"

#include <QString>

#include <memory>

namespace tolvan {

// What the store steps of start-up open before the schema work and the model graph: the App Group container, the
// database executor over the one read-write connection, and the change notifier.
struct OpenedStore {
    AppGroupContainer container;
    std::shared_ptr<Database> database;
    DatabaseChangeNotifier notifier;

    // Resolves the container, brings an earlier build's folder to its place (ContainerMove), makes its folder
    // (0700) and the settings' folder, names the notice, makes the database file (0600) when there is none, opens it for reading and
    // writing, checks that it can be written, and starts the executor.
    // Quick work that stays on the calling thread; throws the error of the step that failed (AppGroupError,
    // SQLiteError, DatabaseFileError).
    static OpenedStore open(const QString& databaseFileName);
};

} // namespace tolvan
