#include "shell/ModelGraph.h"

#include "base/InBackground.h"
#include "desktops/MainScreen.h"
#include "folders/NewCardFolder.h"
#include "folders/SecurityScopedBookmark.h"
#include "platform/Defaults.h"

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
    , m_board(m_services, m_timer, m_boardViewSettings, m_workspaces, newCardLocation, &createCardFolder, nullptr)
    , m_timingSettings(WorkspaceTimingSettings::standard())
    , m_inputActivity(x11)
    , m_workCoordinator(m_timer, m_workspaces, m_timingSettings, m_inputActivity, m_checkPause.pause(),
                        [board = QPointer<BoardModel>(&m_board)](const QString& cardID) -> std::optional<Card> {
                            if (!board)
                                return std::nullopt;
                            for (const Card& card : board->cards()) {
                                if (card.id == cardID)
                                    return card;
                            }
                            return std::nullopt;
                        }) {
    m_board.setWorkCoordinator(&m_workCoordinator);
}

ModelGraph::~ModelGraph() {
    m_board.setWorkCoordinator(nullptr);
}

} // namespace tolvan
