/*
 * Keeps a list of displays and one active desktop in memory and answers switch and window
 * placement requests from them. A switch request and a switch by the user both end in setCurrent,
 * which updates the displays and tells the observer. Requests are recorded before they are judged,
 * so refused ones appear in the records too.
 */
#include "support/FakeSpaceProvider.h"

namespace tolvan::test {

FakeSpaceProvider::FakeSpaceProvider(int desktops) {
    SpaceDisplay main;
    main.displayID = QStringLiteral("Main");
    for (int i = 0; i < desktops; ++i) {
        main.spaceUUIDs.append(spaceUUID(i));
        main.spaceTypes.insert(spaceUUID(i), 0);
    }
    if (desktops > 0)
        main.currentSpaceUUID = spaceUUID(0);
    setDisplays({main});
}

QString FakeSpaceProvider::spaceUUID(int index) {
    // The index is padded to twelve decimal digits: 3 gives FA4E0000-0000-4000-8000-000000000003.
    return QStringLiteral("FA4E0000-0000-4000-8000-%1").arg(index, 12, 10, QLatin1Char('0'));
}

void FakeSpaceProvider::setDisplays(QList<SpaceDisplay> displays) {
    m_displays = std::move(displays);
    // The observer hears nothing of this change; it is called from setCurrent alone.
    m_active = m_displays.isEmpty() ? std::nullopt : m_displays.first().currentSpaceUUID;
}

bool FakeSpaceProvider::knows(const QString& spaceUUID) const {
    for (const SpaceDisplay& display : m_displays) {
        if (display.spaceUUIDs.contains(spaceUUID))
            return true;
    }
    return false;
}

void FakeSpaceProvider::setCurrent(const std::optional<QString>& spaceUUID) {
    // With no desktop, or one that no display has, the displays stay as they are, but the active
    // desktop still changes below.
    for (SpaceDisplay& display : m_displays) {
        if (spaceUUID && display.spaceUUIDs.contains(*spaceUUID))
            display.currentSpaceUUID = spaceUUID;
    }
    if (spaceUUID == m_active)
        return;
    m_active = spaceUUID;
    if (!m_handler)
        return;
    // Calling a copy lets the handler stop or replace the observation while it runs, without
    // destroying the function being executed.
    ActiveSpaceHandler handler = m_handler;
    handler(m_active);
}

void FakeSpaceProvider::userSwitchesTo(const std::optional<QString>& spaceUUID) {
    setCurrent(spaceUUID);
}

std::optional<QString> FakeSpaceProvider::spaceOfWindow(WindowNumber window) const {
    const auto found = m_windowSpaces.constFind(window);
    if (found == m_windowSpaces.cend())
        return std::nullopt;
    return *found;
}

std::optional<QString> FakeSpaceProvider::activeSpaceUUID() const {
    return m_available ? m_active : std::nullopt;
}

QList<SpaceDisplay> FakeSpaceProvider::displays() const {
    return m_available ? m_displays : QList<SpaceDisplay>{};
}

QCoro::Task<bool> FakeSpaceProvider::switchToSpace(QString spaceUUID, CancelToken cancel) {
    m_switchRequests.append(spaceUUID);
    if (!m_available || cancel.isCancelled() || !knows(spaceUUID))
        co_return false;
    // An unconfirmed switch still counts as a success when the desktop asked for is already the
    // active one.
    if (!m_switchesArrive)
        co_return m_active == spaceUUID;
    setCurrent(spaceUUID);
    co_return true;
}

QCoro::Task<bool> FakeSpaceProvider::moveWindow(WindowNumber window, QString spaceUUID, CancelToken cancel) {
    m_moveRequests.append({window, spaceUUID});
    if (!canPlaceWindows() || cancel.isCancelled() || window == 0 || !knows(spaceUUID) || !m_windowsPlaced)
        co_return false;
    m_windowSpaces.insert(window, spaceUUID);
    co_return true;
}

} // namespace tolvan::test
