#include "shell/ui/StatusItem.h"

#include "platform/X11Connection.h"
#include "shell/StatusItemController.h"
#include "shell/ui/StatusMark.h"
#include "shell/ui/StatusStrip.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>
#include <array>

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
    if (m_actions.settings) {
        QAction* settings = m_menu->addAction(settingsText());
        settings->setObjectName(QStringLiteral("statusItemSettings"));
        settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
        connect(settings, &QAction::triggered, this, [this] {
            if (m_actions.settings)
                m_actions.settings();
        });
    }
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

std::optional<QRect> StatusItem::buttonRect() const {
    if (m_form == Form::tray) {
        const QRect icon = m_tray ? m_tray->geometry() : QRect();
        return m_tray && m_tray->isVisible() && icon.isValid() && !icon.isEmpty() ? std::optional(icon) : std::nullopt;
    }
    if (m_strip && m_strip->isVisible())
        return m_strip->frameGeometry();
    return std::nullopt;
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
        m_strip->setOnPlaced([this] { applyDockBand(); });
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
    // A dock: the window manager keeps it above, on every desktop and out of the way of maximized windows. Read
    // when the window manager takes the window on, so set before it is first shown.
    const xcb_atom_t dock = m_x11->ewmh()->_NET_WM_WINDOW_TYPE_DOCK;
    xcb_change_property(m_x11->xcb(), XCB_PROP_MODE_REPLACE, window, m_x11->ewmh()->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM,
                        32, 1, &dock);
    m_x11->setWindowStates(
        window, WindowState::above | WindowState::sticky | WindowState::skipTaskbar | WindowState::skipPager, true);
    applyDockBand();
}

void StatusItem::applyDockBand() {
    if (!m_x11 || !m_x11->isUsable() || !m_strip || !m_strip->testAttribute(Qt::WA_WState_Created))
        return;
    const auto window = static_cast<xcb_window_t>(m_strip->winId());
    // In the root window's pixels: the band from the top edge of the screen down to the strip's bottom, over the
    // strip's width.
    const qreal ratio = m_strip->devicePixelRatioF();
    const QRect frame = m_strip->geometry();
    const auto pixels = [ratio](int value) { return static_cast<std::uint32_t>(std::max(0, qRound(value * ratio))); };
    const std::uint32_t top = pixels(frame.y() + frame.height());
    const std::uint32_t left = pixels(frame.x());
    const std::uint32_t right = pixels(frame.x() + frame.width()) - 1;
    const std::array<std::uint32_t, 12> partial{0, 0, top, 0, 0, 0, 0, 0, left, right, 0, 0};
    xcb_change_property(m_x11->xcb(), XCB_PROP_MODE_REPLACE, window, m_x11->ewmh()->_NET_WM_STRUT_PARTIAL,
                        XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(partial.size()), partial.data());
    // For window managers that know only the older form.
    const std::array<std::uint32_t, 4> strut{0, 0, top, 0};
    xcb_change_property(m_x11->xcb(), XCB_PROP_MODE_REPLACE, window, m_x11->ewmh()->_NET_WM_STRUT, XCB_ATOM_CARDINAL,
                        32, static_cast<std::uint32_t>(strut.size()), strut.data());
    xcb_flush(m_x11->xcb());
    // A window of the app placed before the band existed (the board window opens first) is moved out from under
    // it, so the strip never hides its title bar and buttons.
    const QRect band(QPoint(frame.left(), 0), QPoint(frame.right(), frame.bottom()));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == m_strip.get() || top->windowType() != Qt::Window || !top->isVisible() ||
            (top->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            continue;
        const QRect framed = top->frameGeometry();
        if (framed.intersects(band))
            top->move(framed.left(), frame.bottom() + 1);
    }
}

} // namespace tolvan
