#pragma once

#include "store/AppGroupContainer.h"
#include "store/Database.h"
#include "store/DatabaseChangeNotifier.h"
#include "store/MigrationOutcome.h"

#include <memory>

namespace tolvan {

// What a successful start-up opened, built once and handed to every model that touches the store: the container,
// the database executor, the change notifier and what the start-up migration did.
struct TolvanServices {
    AppGroupContainer container;
    std::shared_ptr<Database> database;
    DatabaseChangeNotifier notifier;
    MigrationOutcome migration;
};

} // namespace tolvan
