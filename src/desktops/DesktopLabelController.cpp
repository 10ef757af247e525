/*
 * Turns the state of the board and the desktops into one label window for each desktop that should
 * have one. Model, screen and desktop signals lead to a posted reconcile, which runs passes one at
 * a time. A pass works out the desktops to label, closes the other windows, refreshes the ones
 * that stay and creates the missing ones. The windows map is shared: tearDown can empty it while a
 * pass waits for a window to be placed, so the pass looks at its state again after that wait.
 */
#include "desktops/DesktopLabelController.h"

#include "base/PostedTask.h"
#include "base/RequestGuard.h"
#include "base/Text.h"
#include "board/BoardModel.h"
#include "desktops/DesktopLabelLook.h"
#include "desktops/DesktopLabelSettings.h"
#include "desktops/MissionControlWatcher.h"
#include "desktops/SpaceProviding.h"
#include "desktops/WorkspaceModel.h"
#include "store/ProjectPalette.h"
#include "timing/FocusSettings.h"
#include "timing/TimerModel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace tolvan {

DesktopLabelController::DesktopLabelController(WorkspaceModel& workspaces, BoardModel& board, SpaceProviding& provider,
                                               DesktopLabelSettings& settings, MissionControlWatcher& watcher,
                                               DesktopLabelWindowFactory* windows, QObject* parent)
    : QObject(parent)
    , m_workspaces(workspaces)
    , m_board(board)
    , m_provider(provider)
    , m_settings(settings)
    , m_watcher(watcher)
    , m_factory(windows) {}

DesktopLabelController::~DesktopLabelController() {
    // An earlier explicit tearDown is not repeated. Otherwise it runs here and still uses the
    // watcher, which is why the watcher must be alive at this point.
    if (!m_isTornDown)
        tearDown();
}

// Observation

void DesktopLabelController::start() {
    // The connection list doubles as the started flag, so a second call does not connect the
    // signals twice.
    if (!m_observers.isEmpty())
        return;
    trackModels();
    const auto request = [this] { requestReconcile(); };
    m_observers.append(connect(&m_workspaces, &WorkspaceModel::activeSpaceNoticed, this, request));
    // With only a core application the cast gives null and no screen signals are followed.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const auto follow = [this, request](QScreen* screen) {
            m_observers.append(connect(screen, &QScreen::availableGeometryChanged, this, request));
        };
        for (QScreen* screen : QGuiApplication::screens())
            follow(screen);
        // The loop above reaches only the screens present at the start, so a later one gets its
        // geometry connection here.
        m_observers.append(connect(gui, &QGuiApplication::screenAdded, this, [request, follow](QScreen* screen) {
            follow(screen);
            request();
        }));
        m_observers.append(connect(gui, &QGuiApplication::screenRemoved, this, request));
    }
}

void DesktopLabelController::trackModels() {
    // These signals may come in bursts and go through observedChange, which merges them; the
    // signals connected in start post one task each.
    const auto changed = [this] { observedChange(); };
    m_observers.append(
        connect(&m_board.timer().focus(), &FocusSettings::showsCardNameInFocusPanelChanged, this, changed));
    m_observers.append(connect(&m_workspaces, &WorkspaceModel::boundSpaceByCardChanged, this, changed));
    m_observers.append(connect(&m_board, &BoardModel::cardsChanged, this, changed));
    m_observers.append(connect(&m_board, &BoardModel::projectsChanged, this, changed));
}

void DesktopLabelController::observedChange() {
    // The first change of a burst posts one reconcile; the next change after it has begun posts another.
    if (m_observationPosted || m_isTornDown)
        return;
    m_observationPosted = true;
    postTask(this, [self = QPointer<DesktopLabelController>(this)]() -> QCoro::Task<> {
        if (!self || self->m_isTornDown)
            co_return;
        // Cleared before the pass starts, so that a change during the pass can post again. Cleared
        // afterwards, such a change would be lost.
        self->m_observationPosted = false;
        auto reconciling = self->reconcile();
        co_await std::move(reconciling);
    });
}

void DesktopLabelController::requestReconcile() {
    postTask(this, [self = QPointer<DesktopLabelController>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto reconciling = self->reconcile();
        co_await std::move(reconciling);
    });
}

// Passes

QCoro::Task<> DesktopLabelController::reconcile() {
    if (m_isTornDown)
        co_return;
    // A call during a pass leaves only the flag and returns at once, so its caller does not wait
    // for the further pass. Three such calls set the same flag and cause one more pass, not three.
    if (m_isReconciling) {
        m_wantsAnotherPass = true;
        co_return;
    }
    const RequestGuard guard(this);
    m_isReconciling = true;
    m_wantsAnotherPass = false;
    do {
        // Reset before each pass, so only requests made during that pass lead to another round.
        m_wantsAnotherPass = false;
        auto pass = reconcilePass();
        co_await std::move(pass);
        // When the guard fails after the wait, the coroutine leaves without touching a member.
        if (!guard)
            co_return;
    } while (m_wantsAnotherPass && !m_isTornDown);
    m_isReconciling = false;
}

void DesktopLabelController::stopWatcherAndClose() {
    // Stopping can call the watcher's change handler at once, so it comes while the map still
    // holds windows that are not yet closed.
    m_watcher.stop();
    closeAllWindows();
}

QCoro::Task<> DesktopLabelController::reconcilePass() {
    ++m_passes;
    const RequestGuard guard(this);
    // tearDown raises m_generation, so a different value after the wait means that the controller
    // was torn down meanwhile.
    const qint64 generation = m_generation;
    if (!m_settings.isEnabled() || !m_factory || !m_provider.canPlaceWindows()) {
        stopWatcherAndClose();
        co_return;
    }
    m_workspaces.refresh();
    // The pass works on this one list to its end, even if the model changes while it waits.
    const QList<SpaceDisplay> displays = m_workspaces.displays();
    const LabelledSpaces spaces = labelledSpaces(displays);
    closeWindowsOutside(spaces.labelled);

    for (const QString& space : spaces.labelled) {
        if (!m_settings.isEnabled()) {
            stopWatcherAndClose();
            co_return;
        }
        // The number counts all desktops, not just labelled ones: if only the third of three has a
        // card, its index is 2 and its number 3.
        const qsizetype index = spaces.numbering.indexOf(space);
        if (index < 0)
            continue;
        const std::optional<QString> cardID = m_workspaces.cardBoundToSpace(space);
        const QString name = nameFor(cardID, index + 1);
        const QString color = colorFor(cardID);
        // An entry left by an earlier pass counts as placed, so it only gets its current name and
        // colour.
        if (const auto existing = m_windows.find(space); existing != m_windows.end()) {
            existing->second->apply(name, color);
            continue;
        }
        // Shared ownership keeps the window alive through the wait below, even if the map is
        // cleared in that time.
        std::shared_ptr<DesktopLabelPanel> window = m_factory->makeLabel(space);
        window->configureLayers();
        window->positionOnScreen(screenForSpace(space, displays));
        window->apply(name, color);
        // Entered before the wait, so that closeAllWindows also reaches a window that is still
        // being placed.
        m_windows[space] = window;
        auto moving = window->moveToSpace(m_provider);
        const bool moved = co_await std::move(moving);
        if (!guard)
            co_return;
        // The map may have changed during the wait, so the entry is looked up afresh and compared
        // with this very window.
        const auto held = m_windows.find(space);
        const bool stillHeld = held != m_windows.end() && held->second == window;
        if (m_generation != generation) {
            window->close();
            if (stillHeld)
                m_windows.erase(held);
            co_return;
        }
        // setEnabled changes the switch at once but only posts its reconcile, so a pass that was
        // waiting notices it here.
        if (!m_settings.isEnabled()) {
            stopWatcherAndClose();
            co_return;
        }
        if (moved) {
            // A window made while the overview is already open hears of no change, so it takes its
            // level from the watcher's present state.
            window->setLevel(m_watcher.isOpen() ? overviewLevel : normalLevel);
        } else if (stillHeld) {
            // A window that was not placed must leave the map; otherwise the next pass would take
            // it for finished and never try again.
            window->close();
            m_windows.erase(held);
        }
    }
    if (m_windows.empty())
        m_watcher.stop();
    else
        m_watcher.start();
}

DesktopLabelController::LabelledSpaces
DesktopLabelController::labelledSpaces(const QList<SpaceDisplay>& displays) const {
    LabelledSpaces spaces;
    for (const SpaceDisplay& display : displays) {
        for (const QString& space : display.spaceUUIDs) {
            // Added before the checks, so that unlabelled desktops count in the numbering too. A
            // desktop without a type entry gets a number but no label.
            spaces.numbering.append(space);
            const auto type = display.spaceTypes.constFind(space);
            if (type != display.spaceTypes.cend() && labelledSpaceTypes.contains(*type) &&
                m_workspaces.cardBoundToSpace(space))
                spaces.labelled.append(space);
        }
    }
    return spaces;
}

void DesktopLabelController::closeWindowsOutside(const QStringList& labelled) {
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (labelled.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->close();
        // erase returns the entry after the removed one, so the loop goes on without using an
        // invalid iterator.
        it = m_windows.erase(it);
    }
}

QString DesktopLabelController::nameFor(const std::optional<QString>& cardID, qsizetype number) const {
    // A bound card that is not active gives no card here, and the desktop's number is shown
    // instead.
    const std::optional<Card> card = cardID ? m_board.activeCard(*cardID) : std::nullopt;
    if (card && m_board.timer().focus().showsCardNames()) {
        const QString trimmed = text::trimmedWhitespaceAndNewlines(card->name());
        // A name of blanks only counts as no name: on the second desktop it gives "Desktop 2".
        if (!trimmed.isEmpty())
            return text::graphemePrefix(trimmed, 40);
    }
    return QStringLiteral("Desktop ") + QString::number(number);
}

QString DesktopLabelController::colorFor(const std::optional<QString>& cardID) const {
    const std::optional<Card> card = cardID ? m_board.activeCard(*cardID) : std::nullopt;
    if (card && card->projectID) {
        // The first project with the card's id decides. An unknown project and an invalid colour
        // both end in the fallback.
        for (const Project& project : m_board.projects()) {
            if (project.id == *card->projectID)
                return ProjectPalette::isValidHex(project.color) ? project.color : DesktopLabelLook::fallbackColorHex;
        }
    }
    return DesktopLabelLook::fallbackColorHex;
}

std::optional<std::uint32_t> DesktopLabelController::screenForSpace(const QString& spaceUUID,
                                                                    const QList<SpaceDisplay>& displays) {
    for (const SpaceDisplay& display : displays) {
        if (display.spaceUUIDs.contains(spaceUUID))
            return display.screenNumber;
    }
    return std::nullopt;
}

// Switches and the end

void DesktopLabelController::missionControlDidChange(bool isOpen) {
    for (const auto& [space, window] : m_windows)
        window->setLevel(isOpen ? overviewLevel : normalLevel);
}

void DesktopLabelController::setEnabled(bool enabled) {
    m_settings.setEnabled(enabled);
    m_settings.defaults().setBool(DesktopLabelSettings::enabledKey, enabled);
    requestReconcile();
}

void DesktopLabelController::tearDown() {
    // The flag and the generation change before the windows close: the flag keeps new passes from
    // starting, the generation ends one that waits.
    m_isTornDown = true;
    ++m_generation;
    for (const QMetaObject::Connection& observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
    stopWatcherAndClose();
}

void DesktopLabelController::closeAllWindows() {
    for (const auto& [space, window] : m_windows)
        window->close();
    m_windows.clear();
}

} // namespace tolvan
