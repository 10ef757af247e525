#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

namespace tolvan {

class X11Connection;

// The floating panel "Workspaces" of the desktop switcher: a frameless tool window above other windows, on every
// desktop and out of task bars and pagers, that takes the keyboard when it is brought forward. Escape, when no
// control takes it, runs escapeAction, as does the window manager's close.
class SwitcherPanel final : public QWidget {
    Q_OBJECT

public:
    // x11 (the app's connection; none off X11) must outlive the panel.
    explicit SwitcherPanel(X11Connection* x11, QWidget* parent = nullptr);
    ~SwitcherPanel() override;

    static QString titleText() { return QStringLiteral("Workspaces"); }
    static constexpr const char* objectNameText = "switcherPanel";

    // Run by Escape and the window manager's close (none: nothing happens).
    std::function<void()> escapeAction;

    // Hosts the content, sizing the panel to it.
    void setContent(QWidget* content);
    // Shows the panel in front and makes it the key window: activated through the window manager as the app's
    // request for the user's action at that server time (0: the toolkit's own activation).
    void makeKeyAndOrderFront(std::uint32_t userTime);

signals:
    // The panel stopped being the active window.
    void resignedKey();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyWindowStates();
    // Whether the window manager names the panel as the active window.
    bool isActiveOnDisplay();
    void activeWindowChanged();
    void resign();

    X11Connection* m_x11;
    int m_activeWatch = 0;
    // A deactivation the toolkit reported while the panel kept the display's focus: the panel resigns once the
    // active window really changes.
    bool m_resignPending = false;
    bool m_resigned = false;
};

} // namespace tolvan
