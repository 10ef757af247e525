#pragma once

#include "shell/StatusItemContent.h"

#include <QObject>
#include <QPointer>

#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace tolvan {

class StatusItemController;
class StatusStrip;
class X11Connection;

// The status item on screen: an icon in the system tray where one exists (the mark as its icon, the title as its
// tool tip), else the status strip. A left click runs the click action; the right click's menu offers showing the
// board and quitting. It follows the controller's content, touching only what changed, and is never removed while
// the app runs. Where a tray comes or goes, the next content change moves the item between the two forms.
class StatusItem final : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> click;
        std::function<void()> showBoard;
        std::function<void()> quit;
        // Opens the settings window; the menu has no such item without it.
        std::function<void()> settings = {};
    };
    enum class Form { tray, strip };

    // The controller must outlive the item. x11 (may be null) puts the strip on every desktop and out of task bars;
    // it must outlive the item or be gone by the time it is used (held weakly).
    StatusItem(StatusItemController& controller, Actions actions, X11Connection* x11, QObject* parent = nullptr);
    ~StatusItem() override;

    // Whether a system tray can take the icon now; the platform's answer unless a test gives its own.
    void setTrayAvailability(std::function<bool()> available) { m_trayAvailable = std::move(available); }

    Form form() const { return m_form; }
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    StatusStrip* strip() const { return m_strip.get(); }
    QMenu* menu() const { return m_menu.get(); }

    // The tool tip when there is no title.
    static QString plainToolTip() { return QStringLiteral("Tolvan"); }
    static QString showBoardText() { return QStringLiteral("Show Board"); }
    static QString quitText() { return QStringLiteral("Quit Tolvan"); }
    static QString settingsText() { return QStringLiteral("Settings…"); }

    // The item's rectangle on screen, under which the switcher opens: the tray icon's geometry when the tray
    // reports one, the strip's while it is shown; none otherwise.
    std::optional<QRect> buttonRect() const;

    // Shows the item in the form the platform allows now, with the controller's content.
    void show();

private:
    void render();
    void useTray();
    void useStrip();
    void applyWindowStates();
    // The strip is a dock window that keeps its band at the top of the screen free (a partial strut over its
    // width), so maximized windows leave it clear.
    void applyDockBand();

    StatusItemController& m_controller;
    Actions m_actions;
    QPointer<X11Connection> m_x11;
    std::function<bool()> m_trayAvailable;
    Form m_form = Form::strip;
    bool m_shown = false;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<StatusStrip> m_strip;
    // What the tray shows now.
    StatusItemContent m_trayContent;
    bool m_trayHasContent = false;
};

} // namespace tolvan
