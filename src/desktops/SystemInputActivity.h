#pragma once

#include "desktops/InputActivityReading.h"

namespace tolvan {

class X11Connection;

// The X server's idle time through the MIT-SCREEN-SAVER extension (time since the last keyboard or pointer input of
// any device), read over the app's shared X11 connection, which must outlive the reading. Without a display, the
// extension or once the server has gone, the answer is none.
class SystemInputActivity final : public InputActivityReading {
public:
    explicit SystemInputActivity(X11Connection& x11);

    std::optional<double> secondsSinceLastInput() override;

private:
    X11Connection& m_x;
};

} // namespace tolvan
