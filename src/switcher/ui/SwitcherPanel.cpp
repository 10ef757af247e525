#include "switcher/ui/SwitcherPanel.h"

#include "look/ThemeColor.h"
#include "platform/X11Connection.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>


namespace tolvan {

namespace {
// The panel's one-pixel outline, which sets it apart from a window of the same colour behind it.
constexpr DynamicColor outline = dynamicColor(u"#4A463F", u"#C4C0B8");
} // namespace

SwitcherPanel::SwitcherPanel(X11Connection* x11, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_x11(x11 && x11->isApplicationConnection() && x11->isUsable() ? x11 : nullptr) {
    setObjectName(QString::fromLatin1(objectNameText));
    setWindowTitle(titleText());
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    if (m_x11 && m_x11->ewmh())
        m_activeWatch = m_x11->watchRootProperty(m_x11->ewmh()->_NET_ACTIVE_WINDOW, [this] { activeWindowChanged(); });
}

SwitcherPanel::~SwitcherPanel() {
    if (m_x11 && m_activeWatch != 0)
        m_x11->stopWatching(m_activeWatch);
}

bool SwitcherPanel::isActiveOnDisplay() {
    if (!m_x11 || !m_x11->ewmh() || !testAttribute(Qt::WA_WState_Created))
        return false;
    const std::optional<xcb_window_t> active = m_x11->activeWindow();
    return active && *active == static_cast<xcb_window_t>(winId());
}

void SwitcherPanel::activeWindowChanged() {
    if (!m_resignPending || !isVisible() || isActiveOnDisplay())
        return;
    m_resignPending = false;
    resign();
}

void SwitcherPanel::resign() {
    // Once per activation, however the news of it came.
    if (m_resigned)
        return;
    m_resigned = true;
    emit resignedKey();
}

void SwitcherPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), outline.resolve(palette()));
}

void SwitcherPanel::setContent(QWidget* content) {
    layout()->addWidget(content);
    const QMargins margins = layout()->contentsMargins();
    // A content of fixed size (the switcher's view) is that size, however much its own layout would like.
    resize(content->sizeHint().expandedTo(content->minimumSize()).boundedTo(content->maximumSize()).grownBy(margins));
}

void SwitcherPanel::applyWindowStates() {
    if (!m_x11)
        return;
    const auto window = static_cast<xcb_window_t>(winId());
    // Its name in window lists as it is, without the app's name the toolkit appends to every title.
    const QByteArray name = titleText().toUtf8();
    xcb_ewmh_set_wm_name(m_x11->ewmh(), window, static_cast<std::uint32_t>(name.size()), name.constData());
    // Read by the window manager when it takes the window on, and asked for again once it is mapped.
    m_x11->setWindowStates(
        window, WindowState::above | WindowState::sticky | WindowState::skipTaskbar | WindowState::skipPager, true);
}

void SwitcherPanel::makeKeyAndOrderFront(std::uint32_t userTime) {
    const bool wasVisible = isVisible();
    if (!wasVisible)
        applyWindowStates();
    show();
    raise();
    if (!wasVisible)
        applyWindowStates();
    activateWindow();
    // A hot key reaches the app through its key grab, so the toolkit's own time of the last input is older than
    // the user's action, and focus-stealing prevention would keep the keyboard where it was.
    if (m_x11 && userTime != 0)
        m_x11->requestActivation(static_cast<xcb_window_t>(winId()), userTime);
}

bool SwitcherPanel::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        m_resignPending = false;
        m_resigned = false;
    }
    if (event->type() == QEvent::Hide)
        m_resignPending = false;
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        // The toolkit's focus tracking can report a deactivation around the keyboard grab of the hot key that
        // opened the panel while the display's focus stays on it (seen on a loaded display): closing then would
        // take the panel away under the user. It resigns when the active window really goes elsewhere.
        if (isActiveOnDisplay())
            m_resignPending = true;
        else
            resign();
    }
    return handled;
}

void SwitcherPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (escapeAction)
            escapeAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SwitcherPanel::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (escapeAction)
        escapeAction();
}

} // namespace tolvan
