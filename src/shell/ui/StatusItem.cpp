#include "shell/ui/StatusItem.h"

#include "platform/X11Connection.h"
#include "shell/StatusItemController.h"
#include "shell/ui/StatusMark.h"
#include "shell/ui/StatusStrip.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

namespace tolvan {

namespace {
bool isDark() {
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}
QColor glyphColor() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}
} // namespace

StatusItem::StatusItem(StatusItemController& controller, Actions actions, X11Connection* x11, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_actions(std::move(actions))
    , m_x11(x11)
    , m_trayAvailable([] { return QSystemTrayIcon::isSystemTrayAvailable(); }) {
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("statusItemMenu"));
    connect(m_menu->addAction(showBoardText()), &QAction::triggered, this, [this] {
        if (m_actions.showBoard)
            m_actions.showBoard();
    });
    m_menu->addSeparator();
    connect(m_menu->addAction(quitText()), &QAction::triggered, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
    connect(&m_controller, &StatusItemController::contentChanged, this, &StatusItem::render);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        connect(screen, &QScreen::availableGeometryChanged, this, [this] {
            if (m_strip)
                m_strip->placeAtTopRight();
        });
    }
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* screen) {
        if (!m_strip)
            return;
        m_strip->placeAtTopRight();
        connect(screen, &QScreen::availableGeometryChanged, m_strip.get(), &StatusStrip::placeAtTopRight,
                Qt::UniqueConnection);
    });
}

StatusItem::~StatusItem() {
    if (m_tray)
        m_tray->hide();
}

void StatusItem::show() {
    m_shown = true;
    render();
}

void StatusItem::render() {
    if (!m_shown)
        return;
    const bool tray = m_trayAvailable && m_trayAvailable();
    if (tray)
        useTray();
    else
        useStrip();
}

void StatusItem::useTray() {
    if (m_strip && m_strip->isVisible())
        m_strip->hide();
    m_form = Form::tray;
    const StatusItemContent& content = m_controller.content();
    if (!m_tray) {
        m_tray = std::make_unique<QSystemTrayIcon>();
        m_tray->setContextMenu(m_menu.get());
        connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger && m_actions.click)
                m_actions.click();
        });
    }
    if (!m_trayHasContent || content.mark != m_trayContent.mark)
        m_tray->setIcon(StatusMark::icon(content.mark, glyphColor(), isDark()));
    if (!m_trayHasContent || content.text != m_trayContent.text)
        m_tray->setToolTip(content.text.value_or(plainToolTip()));
    m_trayContent = content;
    m_trayHasContent = true;
    if (!m_tray->isVisible())
        m_tray->show();
}

void StatusItem::useStrip() {
    if (m_tray && m_tray->isVisible())
        m_tray->hide();
    m_form = Form::strip;
    if (!m_strip) {
        m_strip = std::make_unique<StatusStrip>();
        m_strip->setOnClick([this] {
            if (m_actions.click)
                m_actions.click();
        });
        m_strip->setOnContextMenu([this](const QPoint& at) { m_menu->popup(at); });
    }
    m_strip->setContent(m_controller.content());
    if (!m_strip->isVisible()) {
        m_strip->resize(m_strip->sizeHint());
        m_strip->placeAtTopRight();
        // The window exists before it is shown, so the window manager finds its states when it takes it on.
        applyWindowStates();
        m_strip->show();
        applyWindowStates();
    }
}

void StatusItem::applyWindowStates() {
    if (!m_x11 || !m_x11->isUsable() || !m_strip)
        return;
    const auto window = static_cast<xcb_window_t>(m_strip->winId());
    // Its name in window lists, without the app's name that the toolkit appends to every title: the board window
    // is the one window named "Tolvan".
    const QByteArray name = StatusStrip::windowName();
    xcb_ewmh_set_wm_name(m_x11->ewmh(), window, static_cast<std::uint32_t>(name.size()), name.constData());
    xcb_change_property(m_x11->xcb(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(name.size()), name.constData());
    m_x11->setWindowStates(
        window, WindowState::above | WindowState::sticky | WindowState::skipTaskbar | WindowState::skipPager, true);
}

} // namespace tolvan
