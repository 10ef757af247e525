/*
 * Builds the app's models and controllers in one object, wires them to each other and takes the
 * wiring apart again. The initialiser list passes references from one member to the next, and the
 * constructor body adds the links that need finished objects: the board's way back to the work
 * coordinator, the autostart upkeep, and the triggers for the desktop labels. The destructor
 * undoes the watch, the labels and the back link while all members still exist.
 */
#include "shell/ModelGraph.h"

#include "base/InBackground.h"
#include "desktops/MainScreen.h"
#include "folders/NewCardFolder.h"
#include "folders/SecurityScopedBookmark.h"
#include "platform/Defaults.h"
#include "platform/X11Connection.h"
#include "services/CompanionAutostart.h"
#include "services/FinderTagMirror.h"

namespace tolvan {

namespace {
// Makes a new card's folder on the thread pool.
QCoro::Task<NewCardFolder::Created> createCardFolder(QString typedName, QByteArray rootBookmark,
                                                     QSet<QString> cardDisplayPaths) {
    // The strings, bookmark and path set are moved into the background call, so the worker has its
    // own values and shares none with the caller.
    auto creating = inBackground(
        [](const QString& name, const QByteArray& root, const QSet<QString>& paths) {
            return NewCardFolder::create(name, root, paths, &SecurityScopedBookmark::create);
        },
        std::move(typedName), std::move(rootBookmark), std::move(cardDisplayPaths));
    co_return co_await std::move(creating);
}
} // namespace

// C++ initialises members in the order the class declares them, not in the order written here.
// That order must keep m_timer, m_workspaces and m_board ahead of the members that use them. The
// database pointer is dereferenced at once and must not be null.
ModelGraph::ModelGraph(TolvanServices services, FocusSettings& focus, NewCardLocationSettings& newCardLocation,
                       Clock& clock, X11Connection& x11, DesktopLabelWindowFactory* labelWindows,
                       const SwitcherSetup* switcher)
    : m_services(std::move(services))
    , m_timer(*m_services.database, focus, clock)
    , m_spaceProvider(x11)
    , m_workspaceBindings(Defaults::standard())
    , m_workspaces(m_spaceProvider, m_workspaceBindings, clockPause(clock), clock, &focusedScreenNumber)
    , m_boardViewSettings(Defaults::standard())
    , m_tagMirror(std::make_shared<FinderTagMirror>(m_services))
    , m_board(m_services, m_timer, m_boardViewSettings, m_workspaces, newCardLocation, &createCardFolder, m_tagMirror)
    , m_timingSettings(WorkspaceTimingSettings::standard())
    , m_inputActivity(x11)
    , m_workCoordinator(m_timer, m_workspaces, m_timingSettings, m_inputActivity, m_checkPause.pause(),
                        [board = QPointer<BoardModel>(&m_board)](const QString& cardID) -> std::optional<Card> {
                            // The coordinator gets this lookup instead of the board itself; a
                            // board that is gone and an unknown ID both give nullopt.
                            if (!board)
                                return std::nullopt;
                            for (const Card& card : board->cards()) {
                                if (card.id == cardID)
                                    return card;
                            }
                            return std::nullopt;
                        })
    , m_switcher(switcher ? std::make_unique<WorkspaceSwitcherController>(m_workspaces, m_board, &m_workCoordinator,
                                                                          &m_timingSettings, switcher->showBoard,
                                                                          switcher->statusButton, switcher->platform)
                          : nullptr)
    , m_labelSettings(Defaults::standard())
    , m_overviewWatcher(m_overviewProbe)
    , m_labels(m_workspaces, m_board, m_spaceProvider, m_labelSettings, m_overviewWatcher, labelWindows)
    , m_x11(x11)
    , m_diagnostics(m_services, clock)
    , m_analytics(m_services) {
    // Set here because the two refer to each other: the coordinator's card lookup needs the board,
    // so the board learns of the coordinator only once it exists.
    m_board.setWorkCoordinator(&m_workCoordinator);
    // Where no session reads the installed autostart entry of the badge companion, the user's copy of it follows
    // the badge switch.
    CompanionAutostart::keepInStep(m_tagMirror->showsBadgesInFinder(), CompanionAutostart::places());
    // The signal reports changes only, hence the direct call before it. The lambda holds a raw
    // pointer because the connection ends with the mirror; a shared pointer in it would keep the
    // mirror alive through its own connection.
    QObject::connect(m_tagMirror.get(), &FinderTagMirror::showsBadgesInFinderChanged, m_tagMirror.get(),
                     [mirror = m_tagMirror.get()] {
                         CompanionAutostart::keepInStep(mirror->showsBadgesInFinder(), CompanionAutostart::places());
                     });
    QPointer<DesktopLabelController> labels(&m_labels);
    m_overviewWatcher.setOnChange([labels](bool isOpen) {
        if (labels)
            labels->missionControlDidChange(isOpen);
    });
    // Started after the overview callback is in place, so that no change reported from here on is
    // missed.
    m_labels.start();
    // A desktop removed takes its windows, a label among them, elsewhere.
    if (x11.isUsable())
        m_desktopCountWatch = x11.watchRootProperty(x11.ewmh()->_NET_NUMBER_OF_DESKTOPS, [labels] {
            if (labels)
                labels->requestReconcile();
        });
}

// The watch goes first so that no desktop change asks for a reconcile during the teardown. The
// back link is cleared last, before the members are destroyed and the board could be left with a
// pointer to a dead coordinator. The X11 connection is only referenced, so it must outlive this
// object.
ModelGraph::~ModelGraph() {
    if (m_desktopCountWatch != 0)
        m_x11.stopWatching(m_desktopCountWatch);
    m_labels.tearDown();
    m_board.setWorkCoordinator(nullptr);
}

} // namespace tolvan
