/*
 * Joins what the provider reports about desktops with the stored bindings, and answers where a
 * card's desktop is. refresh takes a new snapshot of the displays, the current desktop and the
 * live desktops, while reloadBindings rebuilds two maps, card to desktop and its inverse, from the
 * store. The state queries read only these cached values. Assigning and binding refresh first,
 * write to the store and then reload the maps, and switching refreshes once the provider has
 * answered. Listeners run inside these calls and might destroy the model, which is why several
 * places hold a QPointer to it.
 */
#include "desktops/WorkspaceModel.h"

#include "base/Clock.h"
#include "desktops/SpaceProviding.h"
#include "desktops/WorkspaceBindings.h"

namespace tolvan {

namespace {
constexpr std::chrono::milliseconds reReadInterval{1000};
} // namespace

WorkspaceModel::WorkspaceModel(SpaceProviding& provider, WorkspaceBindings& store, Pause sleep, Clock& clock,
                               MainScreenNumber mainScreenNumber, QObject* parent)
    : QObject(parent)
    , m_provider(provider)
    , m_store(store)
    , m_clock(clock)
    , m_sleep(std::move(sleep))
    , m_mainScreenNumber(std::move(mainScreenNumber)) {
    // Both snapshots are filled before observing begins, so the first notice is compared with real
    // values. The observer holds a QPointer because the provider is a separate object that keeps
    // the callback.
    reloadBindings();
    refresh();
    m_provider.observeActiveSpace([model = QPointer<WorkspaceModel>(this)](const std::optional<QString>&) {
        if (model)
            model->activeSpaceDidChange();
    });
}

WorkspaceModel::~WorkspaceModel() {
    m_provider.stopObservingActiveSpace();
    cancelReReading();
}

// Reading the desktops

std::optional<QString> WorkspaceModel::currentSpaceOnMainScreen(const QList<SpaceDisplay>& displays,
                                                                std::optional<std::uint32_t> mainScreenNumber) {
    // With one display, or no known main screen, the first display decides. It is also the
    // fallback when no display carries the main screen's number.
    if (displays.isEmpty())
        return std::nullopt;
    if (displays.size() == 1 || !mainScreenNumber)
        return displays.first().currentSpaceUUID;
    for (const SpaceDisplay& display : displays) {
        if (display.screenNumber && *display.screenNumber == *mainScreenNumber)
            return display.currentSpaceUUID;
    }
    return displays.first().currentSpaceUUID;
}

void WorkspaceModel::refresh() {
    std::optional<QString> current;
    QList<SpaceDisplay> displays;
    QSet<QString> live;
    m_available = m_provider.isAvailable();
    if (m_available) {
        displays = m_provider.displays();
        // The main screen number matters only for choosing between displays, so it is not asked
        // for with fewer than two.
        const std::optional<std::uint32_t> screen =
            displays.size() >= 2 && m_mainScreenNumber ? m_mainScreenNumber() : std::nullopt;
        current = currentSpaceOnMainScreen(displays, screen);
        // A display may report no current desktop; the provider's own notion of the active one
        // then fills in.
        if (!current)
            current = m_provider.activeSpaceUUID();
        for (const SpaceDisplay& display : std::as_const(displays))
            for (const QString& space : display.spaceUUIDs)
                live.insert(space);
    }
    m_liveSpaceUUIDs = std::move(live);
    // Both comparisons must come before the moves below, which overwrite the old values. When the
    // provider is unavailable the new values are empty, so losing it counts as a change if
    // anything was known before.
    const bool displaysChange = displays != m_displays;
    const bool currentChange = current != m_currentSpaceUUID;
    m_displays = std::move(displays);
    m_currentSpaceUUID = std::move(current);
    if (currentChange)
        emit currentSpaceUUIDChanged();
    if (displaysChange)
        emit displaysChanged();
    // Sent once even if both values changed, and after all members are updated, so a listener sees
    // one consistent snapshot.
    if (currentChange || displaysChange)
        emit m_changes.changed();
    scheduleReReading();
}

void WorkspaceModel::scheduleReReading() {
    bool hasMain = false;
    for (const SpaceDisplay& display : std::as_const(m_displays))
        hasMain = hasMain || display.displayID == QLatin1String("Main");
    // Two displays with none called "Main" are read again at each interval; a single display, or
    // any display with that name, ends the repetition. Since refresh calls this every time, the
    // choice follows the latest set of displays.
    if (m_displays.size() < 2 || hasMain) {
        cancelReReading();
        return;
    }
    // Begins with its pause, so starting it here touches nothing before this refresh has returned.
    m_reReading.start(this, m_sleep, reReadInterval, [this] {
        const QPointer<WorkspaceModel> model(this);
        const std::optional<QString> before = m_currentSpaceUUID;
        refresh();
        // The model is tested first because a listener in refresh could have destroyed it, and the
        // other operands are its members. Unlike activeSpaceDidChange, this calls back only when
        // the desktop differs from the one before.
        if (model && m_currentSpaceUUID != before && m_onDesktopChanged)
            m_onDesktopChanged(m_currentSpaceUUID);
    });
}

void WorkspaceModel::cancelReReading() {
    m_reReading.stop();
}

void WorkspaceModel::activeSpaceDidChange() {
    const QPointer<WorkspaceModel> self(this);
    refresh();
    if (m_onDesktopChanged)
        m_onDesktopChanged(m_currentSpaceUUID);
    // The callback just called may have destroyed the model, so the signal needs this test.
    if (self)
        emit activeSpaceNoticed();
}

// Bindings

void WorkspaceModel::reloadBindings() {
    QHash<QString, QString> byCard;
    QHash<QString, QString> bySpace;
    for (const WorkspaceBinding& binding : m_store.all()) {
        // A stored list can hold duplicates, and the earliest entry wins for both card and
        // desktop. From A on 1, A on 2, B on 1 and B on 2, only A on 1 and B on 2 remain: the
        // skipped entries claim nothing, so 2 is still free for B.
        if (byCard.contains(binding.cardID) || bySpace.contains(binding.spaceUUID))
            continue;
        byCard.insert(binding.cardID, binding.spaceUUID);
        bySpace.insert(binding.spaceUUID, binding.cardID);
    }
    // Comparing one map is enough, as the other is its exact inverse. A binding that differs only
    // in its date causes no notice.
    if (byCard == m_boundSpaceByCard)
        return;
    m_boundSpaceByCard = std::move(byCard);
    m_cardBySpace = std::move(bySpace);
    emit boundSpaceByCardChanged();
    emit m_changes.changed();
    if (m_onBindingsChanged)
        m_onBindingsChanged();
}

DesktopAssignment WorkspaceModel::assignToCurrentDesktop(const QString& cardID, const QSet<QString>& activeCardIDs) {
    if (!m_provider.isAvailable())
        return {DesktopAssignment::Kind::unavailable, {}};
    refresh();
    if (!m_currentSpaceUUID)
        return {DesktopAssignment::Kind::noCurrentDesktop, {}};
    const QString space = *m_currentSpaceUUID;
    const std::optional<QString> holder = m_store.cardBoundToSpace(space);
    // A desktop held by another card is refused only if that card is active. An inactive holder is
    // displaced, and its ID is returned to the caller.
    if (holder && *holder != cardID && activeCardIDs.contains(*holder))
        return {DesktopAssignment::Kind::occupied, {}};
    // This also moves a card that is already bound to a different live desktop, which bind below
    // refuses to do.
    const QList<WorkspaceBinding> displaced = m_store.bind(cardID, space, m_clock.now());
    reloadBindings();
    QStringList displacedIDs;
    for (const WorkspaceBinding& binding : displaced)
        displacedIDs.append(binding.cardID);
    return {DesktopAssignment::Kind::assigned, displacedIDs};
}

BindOutcome WorkspaceModel::bind(const QString& cardID, const QString& spaceUUID, const QSet<QString>& activeCardIDs) {
    if (!m_provider.isAvailable())
        return BindOutcome::refused;
    refresh();
    // The refresh above makes this test use the present desktops, so a desktop that has since been
    // removed cannot be bound.
    if (!m_liveSpaceUUIDs.contains(spaceUUID))
        return BindOutcome::refused;
    const std::optional<QString> holder = m_store.cardBoundToSpace(spaceUUID);
    if (holder && *holder != cardID && activeCardIDs.contains(*holder))
        return BindOutcome::occupied;
    const auto own = m_boundSpaceByCard.constFind(cardID);
    // A card whose desktop still exists is refused, even if it is the requested one. A card whose
    // desktop is gone may be bound anew.
    if (own != m_boundSpaceByCard.cend() && m_liveSpaceUUIDs.contains(*own))
        return BindOutcome::refused;
    m_store.bind(cardID, spaceUUID, m_clock.now());
    reloadBindings();
    return BindOutcome::bound;
}

void WorkspaceModel::unbind(const QString& cardID) {
    m_store.unbind(cardID);
}

void WorkspaceModel::unbindCards(const QSet<QString>& keptCardIDs) {
    m_store.unbindCards(keptCardIDs);
}

// Switching

QCoro::Task<bool> WorkspaceModel::goToDesktop(QString cardID) {
    if (!m_provider.isAvailable())
        co_return false;
    const auto bound = m_boundSpaceByCard.constFind(cardID);
    if (bound == m_boundSpaceByCard.cend())
        co_return false;
    // Copied out of the map because a reload during the switch could invalidate the iterator. The
    // card ID is likewise taken by value, since a reference might not outlive the suspension.
    const QString space = *bound;
    if (m_currentSpaceUUID == space)
        co_return true;
    const QPointer<WorkspaceModel> self(this);
    auto switching = m_provider.switchToSpace(space);
    const bool switched = co_await std::move(switching);
    // The model may be destroyed while the switch is awaited, so after it members are reached only
    // through self. The provider's answer is returned either way.
    if (self)
        self->refresh();
    co_return switched;
}

QCoro::Task<bool> WorkspaceModel::goToSpace(QString spaceUUID) {
    if (!m_provider.isAvailable())
        co_return false;
    // Being there already counts as success, without asking the provider to switch.
    if (m_currentSpaceUUID == spaceUUID)
        co_return true;
    const QPointer<WorkspaceModel> self(this);
    auto switching = m_provider.switchToSpace(spaceUUID);
    const bool switched = co_await std::move(switching);
    if (self)
        self->refresh();
    co_return switched;
}

// State

QStringList WorkspaceModel::allSpaceUUIDs() const {
    QStringList all;
    for (const SpaceDisplay& display : m_displays)
        all.append(display.spaceUUIDs);
    return all;
}

std::optional<QString> WorkspaceModel::cardBoundToSpace(const QString& spaceUUID) const {
    const auto found = m_cardBySpace.constFind(spaceUUID);
    if (found == m_cardBySpace.cend())
        return std::nullopt;
    return *found;
}

WorkspaceState WorkspaceModel::workspaceState(const QString& cardID) const {
    if (!m_available)
        return WorkspaceState::unavailable;
    const auto bound = m_boundSpaceByCard.constFind(cardID);
    if (bound == m_boundSpaceByCard.cend())
        return WorkspaceState::unbound;
    // Tested before the live set, because a current desktop taken from activeSpaceUUID might not
    // be listed under any display. Such a card still counts as being on this desktop.
    if (m_currentSpaceUUID == *bound)
        return WorkspaceState::onThisDesktop;
    if (m_liveSpaceUUIDs.contains(*bound))
        return WorkspaceState::onAnotherDesktop;
    return WorkspaceState::desktopMissing;
}

bool WorkspaceModel::isCurrentOnOtherDisplay(const QString& spaceUUID) const {
    // The desktop that counts as current for the model is ruled out first, so a match in the loop
    // belongs to a different display's current desktop.
    if (m_currentSpaceUUID == spaceUUID)
        return false;
    for (const SpaceDisplay& display : m_displays) {
        if (display.currentSpaceUUID == spaceUUID)
            return true;
    }
    return false;
}

} // namespace tolvan
