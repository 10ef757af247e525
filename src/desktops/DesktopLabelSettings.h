#pragma once

#include "platform/Defaults.h"

#include <QObject>
#include <QString>

namespace tolvan {

// The user's switch for the desktop labels: "showsDesktopLabels" in the app's standard defaults, true when absent
// or stored as another type. Setting it tells observers of a real change only and writes nothing; the controller's
// setEnabled writes it.
class DesktopLabelSettings final : public QObject {
    Q_OBJECT

public:
    static inline const QString enabledKey = QStringLiteral("showsDesktopLabels");

    explicit DesktopLabelSettings(Defaults defaults, QObject* parent = nullptr);

    Defaults& defaults() { return m_defaults; }
    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled);

signals:
    void isEnabledChanged();

private:
    Defaults m_defaults;
    bool m_isEnabled = true;
};

} // namespace tolvan
