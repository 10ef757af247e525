#pragma once

#include <QCoroTask>

#include <cstdint>
#include <optional>

class QObject;

namespace tolvan {

class BoardModel;

// What the file-manager services need of the app, so that they reach it without linking the shell: its start-up,
// its board and its board window. The app model implements it.
class ServicesApp {
public:
    virtual ~ServicesApp() = default;
    // Joins or runs the start-up; returns at once when the app has started. Never throws.
    virtual QCoro::Task<> start() = 0;
    // The board after a successful start-up; null before and after a failed one.
    virtual BoardModel* board() const = 0;
    // Brings the board window forward; the user time is the X server time of the request that asked, 0 when unknown.
    virtual void showBoardWindow(std::uint32_t userTime) = 0;
    // The object whose lifetime is the app's (held weakly by the services).
    virtual QObject* lifetime() = 0;
};

} // namespace tolvan
