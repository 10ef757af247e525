#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan::test {

// Whether the display (DISPLAY when empty) can be opened.
bool displayOpens(const QByteArray& displayName = {});

// A bare Xvfb server of the test's own, without a window manager, on a display number it picks itself.
class BareXServer {
public:
    BareXServer();
    ~BareXServer();
    BareXServer(const BareXServer&) = delete;
    BareXServer& operator=(const BareXServer&) = delete;

    // Empty when Xvfb is missing or did not come up; then reason() says why.
    const QByteArray& displayName() const { return m_displayName; }
    const QString& reason() const { return m_reason; }

private:
    QProcess m_process;
    QByteArray m_displayName;
    QString m_reason;
};

// A second client on a display: makes windows, reads and writes properties, and sees the desktop requests that
// clients send to the window manager through the root window.
class XClient {
public:
    explicit XClient(const QByteArray& displayName = {});
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool isOpen() const { return m_c != nullptr; }
    xcb_connection_t* connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(const char* name);

    // Waits until the server has answered everything sent so far and reads the events that came meanwhile.
    void sync();
    // How many _NET_CURRENT_DESKTOP requests have reached the root window so far.
    int desktopRequests();

    xcb_window_t createWindow(bool overrideRedirect = false);
    void map(xcb_window_t window);
    void destroy(xcb_window_t window);

    void setCardinal(xcb_window_t window, const char* property, std::uint32_t value);
    void setWindow(xcb_window_t window, const char* property, xcb_window_t value);
    void setAtoms(xcb_window_t window, const char* property, const std::vector<const char*>& atoms);
    std::optional<std::uint32_t> cardinal(xcb_window_t window, const char* property);
    // Whether the window manager has taken the window on (ICCCM WM_STATE Normal or Iconic, or in _NET_CLIENT_LIST).
    bool isManaged(xcb_window_t window);
    // Whether the window is shown on the screen now.
    bool isViewable(xcb_window_t window);

    // The X server's time now, as a client learns it: the time of a property change of its own.
    std::uint32_t serverTime();

    // Pretends to be an EWMH window manager: announces the desktop properties and a live check window.
    void actAsWindowManager(std::uint32_t desktops, std::uint32_t current);
    xcb_window_t checkWindow() const { return m_checkWindow; }

private:
    void readEvents();

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_checkWindow = XCB_NONE;
    int m_desktopRequests = 0;
};

} // namespace tolvan::test
