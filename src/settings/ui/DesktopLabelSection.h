#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;

namespace tolvan {

class DesktopIdentityMigration;
class DesktopLabelController;

// "Desktops": the switch of the desktop labels, and while desktop names or colours of earlier versions are stored,
// "Review…", which opens the window that exports or deletes them.
class DesktopLabelSection final : public QWidget {
    Q_OBJECT
public:
    // The controller and the migration must outlive the section; openWindow opens a window by its identifier.
    DesktopLabelSection(DesktopLabelController& labels, DesktopIdentityMigration& migration,
                        std::function<void(const QString&)> openWindow, QWidget* parent = nullptr);

private:
    void showSwitch();
    void showLegacy();

    DesktopLabelController& m_labels;
    DesktopIdentityMigration& m_migration;
    std::function<void(const QString&)> m_openWindow;
    QCheckBox* m_switch;
    QWidget* m_legacyRow;
};

} // namespace tolvan
