/*
 * Sets up a tool window around the timer's view and reports closing, moving and resizing through
 * handlers. Whether it may take the keyboard is kept in its window flags alone, which
 * takesKeyboard reads back; the show-without-activating attribute is changed along with them.
 * Closing only hides the window, as deletion on close is off.
 */
#include "timing/ui/FocusPanel.h"

#include "timing/ui/FocusPanelView.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace tolvan {

FocusPanel::FocusPanel(TimerModel& timer, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowDoesNotAcceptFocus)
    , m_view(new FocusPanelView(timer, this)) {
    setObjectName(QStringLiteral("focusPanel"));
    setWindowTitle(QStringLiteral("Focus"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setMinimumSize(420, 320);
    resize(820, 600);
}

void FocusPanel::setTakesKeyboard(bool takes) {
    if (takes == takesKeyboard())
        return;
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, !takes);
    setAttribute(Qt::WA_ShowWithoutActivating, !takes);
    if (QWindow* window = windowHandle()) {
        // Told to the window system as it is: setWindowFlags would make the window again and hide it.
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        // With no native window yet there is nothing on screen to lose, and the flags take effect
        // when it is created.
        setWindowFlags(flags);
    }
}

void FocusPanel::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_onClose)
        m_onClose();
}

void FocusPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Moves made while the window is hidden, such as its first placement, are not reported.
    if (m_onFrameChange && isVisible())
        m_onFrameChange();
}

void FocusPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_onFrameChange && isVisible())
        m_onFrameChange();
}

} // namespace tolvan
