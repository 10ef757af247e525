#include "shell/ModelGraph.h"

#include "base/InBackground.h"
#include "desktops/MainScreen.h"
#include "folders/NewCardFolder.h"
#include "folders/SecurityScopedBookmark.h"
#include "platform/Defaults.h"
#include "services/FinderTagMirror.h"

namespace tolvan {

namespace {
// Makes a new card's folder on the thread pool.
QCoro::Task<NewCardFolder::Created> createCardFolder(QString typedName, QByteArray rootBookmark,
                                                     QSet<QString> cardDisplayPaths) {
    auto creating = inBackground(
        [](const QString& name, const QByteArray& root, const QSet<QString>& paths) {
            return NewCardFolder::create(name, root, paths, &SecurityScopedBookmark::create);
        },
        std::move(typedName), std::move(rootBookmark), std::move(cardDisplayPaths));
    co_return co_await std::move(creating);
}
} // namespace

ModelGraph::ModelGraph(TolvanServices services, FocusSettings& focus, NewCardLocationSettings& newCardLocation,
                       Clock& clock, X11Connection& x11)
    : m_services(std::move(services))
    , m_timer(*m_services.database, focus, clock)
    , m_spaceProvider(x11)
    , m_workspaceBindings(Defaults::standard())
    , m_workspaces(m_spaceProvider, m_workspaceBindings, clockPause(clock), clock, &focusedScreenNumber)
    , m_boardViewSettings(Defaults::standard())
    , m_tagMirror(std::make_shared<FinderTagMirror>(m_services))
    , m_board(m_services, m_timer, m_boardViewSettings, m_workspaces, newCardLocation, &createCardFolder, m_tagMirror) {
}

ModelGraph::~ModelGraph() = default;

} // namespace tolvan
