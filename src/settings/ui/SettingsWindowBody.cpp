/*
 * Wraps the settings view in a scroll area whose size hint follows the view: a filter sees the
 * view resize and asks for new geometry, and the hint caps the height at what the screen leaves.
 */
#include "settings/ui/SettingsWindowBody.h"

#include "settings/ui/SettingsView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace tolvan {

namespace {
// Room for the window manager's frame and title bar around the window.
constexpr int frameRoom = 48;
} // namespace

SettingsWindowBody::SettingsWindowBody(SettingsView* view, QWidget* parent)
    : QScrollArea(parent)
    , m_view(view) {
    setObjectName(QStringLiteral("settings.body"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The view fixes its own size, so the scroll area must not stretch it.
    setWidgetResizable(false);
    setWidget(view);
    view->installEventFilter(this);
}

int SettingsWindowBody::availableHeight() const {
    QScreen* screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() - frameRoom : m_view->height();
}

QSize SettingsWindowBody::sizeHint() const {
    const int content = m_view->height();
    const int height = std::min(content, availableHeight());
    // With 900 available and content 1200 high, the hint is 900 and the bar's width is added, so
    // the bar does not cover the view; content of 700 needs no bar.
    const int bar = content > height ? verticalScrollBar()->sizeHint().width() : 0;
    return {m_view->width() + bar, std::max(height, 1)};
}

bool SettingsWindowBody::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize)
        updateGeometry(); // the window follows the content's new height
    return QScrollArea::eventFilter(watched, event);
}

} // namespace tolvan
