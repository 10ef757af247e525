#pragma once

// The board's model over a benchmark's store, made as start-up makes it: the focus settings, the timer, the view
// and new-card settings from one defaults file, and a model that makes no card folders and mirrors no tags.

#include "board/BoardModel.h"
#include "board/BoardViewSettings.h"
#include "folders/NewCardLocationSettings.h"
#include "store/Database.h"
#include "support/DatabaseFixture.h"
#include "timing/FocusSettings.h"
#include "timing/TimerModel.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace tolvan::bench {

// A migrated store file at the path, filled by the caller before the database thread starts.
inline std::shared_ptr<Database> openStore(const QString& path, const std::function<void(SQLiteConnection&)>& fill) {
    auto connection = test::openStoreFile(path);
    fill(*connection);
    return std::make_shared<Database>(std::move(connection), path, std::nullopt);
}

class BenchBoard {
public:
    BenchBoard(std::shared_ptr<Database> database, const QString& defaultsPath, Clock& clock,
               WorkspaceProviding& workspaces, QString notifierName)
        : m_database(std::move(database))
        , m_notifierName(std::move(notifierName))
        , m_focus(Defaults(defaultsPath))
        , m_timer(*m_database, m_focus, clock)
        , m_viewSettings(Defaults(defaultsPath))
        , m_location(Defaults(defaultsPath),
                     [](std::optional<QUrl>) -> QCoro::Task<std::optional<QUrl>> { co_return {}; })
        , m_model(
              services(), m_timer, m_viewSettings, workspaces, m_location,
              [](QString, QByteArray, QSet<QString>) -> QCoro::Task<NewCardFolder::Created> { co_return {}; },
              nullptr) {}

    // The services the model was made with, for the other models of a benchmark.
    TolvanServices services() const {
        return TolvanServices{AppGroupContainer{}, m_database, DatabaseChangeNotifier(m_notifierName),
                              MigrationOutcome{}};
    }
    BoardModel& model() { return m_model; }
    TimerModel& timer() { return m_timer; }

private:
    std::shared_ptr<Database> m_database;
    QString m_notifierName;
    FocusSettings m_focus;
    TimerModel m_timer;
    BoardViewSettings m_viewSettings;
    NewCardLocationSettings m_location;
    BoardModel m_model;
};

} // namespace tolvan::bench
