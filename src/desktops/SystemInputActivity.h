#pragma once

#include "desktops/InputActivityReading.h"

#include <QByteArray>

#include <memory>

namespace tolvan {

// The X server's idle time through the MIT-SCREEN-SAVER extension (time since the last keyboard or pointer input of
// any device). The display is opened at the first reading and again after it was lost; without a display or the
// extension the answer is none.
class SystemInputActivity final : public InputActivityReading {
public:
    // Uses the display named by DISPLAY unless another display name is given.
    explicit SystemInputActivity(QByteArray displayName = {});
    ~SystemInputActivity() override;

    std::optional<double> secondsSinceLastInput() override;

private:
    struct Connection;
    QByteArray m_displayName;
    std::unique_ptr<Connection> m_x;
};

} // namespace tolvan
