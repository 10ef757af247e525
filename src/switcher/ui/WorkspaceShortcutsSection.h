#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace tolvan {

struct WorkspaceShortcut;
class ShortcutRecorderView;
class WorkspaceShortcuts;

// The settings section "Workspace shortcuts": one row with "Open workspace switcher", the warning of the last
// installation ("your desktop uses this shortcut", "in use by another app"), the recorder and "Reset". A record or a
// reset stores the choice, has the hot keys installed again and makes the row anew from what is stored now.
class WorkspaceShortcutsSection : public QWidget {
    Q_OBJECT
public:
    // The shortcuts must outlive the section; reinstall registers the app's hot keys again.
    WorkspaceShortcutsSection(WorkspaceShortcuts& shortcuts, std::function<void()> reinstall,
                              QWidget* parent = nullptr);

    int revision() const { return m_revision; }
    ShortcutRecorderView* recorder() const { return m_recorder; }
    // The warning shown now (empty: none).
    QString warningText() const;

    static QString reservedWarning() { return QStringLiteral("your desktop uses this shortcut"); }
    static QString inUseWarning() { return QStringLiteral("in use by another app"); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void makeRow();
    void record(WorkspaceShortcut shortcut);
    void reset();
    void colourWarning();

    WorkspaceShortcuts& m_shortcuts;
    std::function<void()> m_reinstall;
    int m_revision = 0;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_row;
    ShortcutRecorderView* m_recorder = nullptr;
    QLabel* m_warningSymbol = nullptr;
    QLabel* m_warningText = nullptr;
};

} // namespace tolvan
