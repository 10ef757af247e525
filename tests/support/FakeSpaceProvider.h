#pragma once

#include "desktops/SpaceProviding.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tolvan::test {

// Desktops a test sets up and changes at will. It starts available, with one display "Main" of the given number
// of desktops and the first one current; switches arrive and windows are placed at once unless the test says
// otherwise. Every request is recorded.
class FakeSpaceProvider final : public SpaceProviding {
public:
    explicit FakeSpaceProvider(int desktops = 4);

    // The identifier of the fake desktop with that 0-based index (a fixed UUID text, upper case).
    static QString spaceUUID(int index);

    // Replaces the displays; the active desktop becomes the first display's current one.
    void setDisplays(QList<SpaceDisplay> displays);
    void setAvailable(bool available) { m_available = available; }
    void setCanPlaceWindows(bool can) { m_canPlace = can; }
    // Whether a switch request is confirmed (it is by default); a refused one leaves the desktop as it was.
    void setSwitchesArrive(bool arrive) { m_switchesArrive = arrive; }
    // Whether a window placement is confirmed (it is by default).
    void setWindowsPlaced(bool placed) { m_windowsPlaced = placed; }

    // The user goes to another desktop (or to none): the current desktop changes and the observer hears it, once,
    // as the real providers tell it.
    void userSwitchesTo(const std::optional<QString>& spaceUUID);

    const QStringList& switchRequests() const { return m_switchRequests; }
    const QList<std::pair<WindowNumber, QString>>& moveRequests() const { return m_moveRequests; }
    // The desktop a window was last placed on.
    std::optional<QString> spaceOfWindow(WindowNumber window) const;
    bool isObserved() const { return static_cast<bool>(m_handler); }

    bool isAvailable() const override { return m_available; }
    std::optional<QString> activeSpaceUUID() const override;
    QList<SpaceDisplay> displays() const override;
    using SpaceProviding::switchToSpace;
    QCoro::Task<bool> switchToSpace(QString spaceUUID, CancelToken cancel) override;
    void observeActiveSpace(ActiveSpaceHandler handler) override { m_handler = std::move(handler); }
    void stopObservingActiveSpace() override { m_handler = nullptr; }
    using SpaceProviding::moveWindow;
    QCoro::Task<bool> moveWindow(WindowNumber window, QString spaceUUID, CancelToken cancel) override;
    bool canPlaceWindows() const override { return m_available && m_canPlace; }

private:
    bool knows(const QString& spaceUUID) const;
    void setCurrent(const std::optional<QString>& spaceUUID);

    QList<SpaceDisplay> m_displays;
    std::optional<QString> m_active;
    bool m_available = true;
    bool m_canPlace = true;
    bool m_switchesArrive = true;
    bool m_windowsPlaced = true;
    ActiveSpaceHandler m_handler;
    QStringList m_switchRequests;
    QList<std::pair<WindowNumber, QString>> m_moveRequests;
    QMap<WindowNumber, QString> m_windowSpaces;
};

} // namespace tolvan::test
