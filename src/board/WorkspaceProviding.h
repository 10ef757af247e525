#pragma once

#include <QString>

#include <optional>

namespace tolvan {

// What the board needs of the desktops model: which desktop is shown now. The desktops subsystem provides the real
// model; the board calls nothing else of it yet.
class WorkspaceProviding {
public:
    virtual ~WorkspaceProviding() = default;

    // The identifier of the desktop now shown; none when desktops cannot be read.
    virtual std::optional<QString> currentSpaceUUID() const = 0;
};

} // namespace tolvan
