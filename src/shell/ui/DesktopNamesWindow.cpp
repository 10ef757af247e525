/*
 * Registers an opener with the app's windows; its first call builds one view over the app's
 * migration model, and later calls reuse it. The model and the view share one save chooser, tied
 * to the view's window. A call places the window only while it is hidden, then restores, shows and
 * raises it.
 */
#include "shell/ui/DesktopNamesWindow.h"

#include "desktops/ui/DesktopIdentityMigrationView.h"
#include "shell/AppModel.h"

#include <QGuiApplication>
#include <QScreen>

namespace tolvan {

DesktopNamesWindow::DesktopNamesWindow(AppModel& app, QWidget* boardWindow, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_boardWindow(boardWindow) {
    app.windows().add(identifier(), this, [self = QPointer<DesktopNamesWindow>(this)] {
        if (self)
            self->open();
    });
}

DesktopNamesWindow::~DesktopNamesWindow() {
    // The model belongs to the app and outlives this object, so it must let go of the chooser that
    // is destroyed here.
    m_app.desktopIdentityMigration().setSaveChooser(nullptr);
}

QString DesktopNamesWindow::identifier() {
    return QLatin1String(DesktopIdentityMigrationView::identifier);
}

void DesktopNamesWindow::open() {
    DesktopIdentityMigration& model = m_app.desktopIdentityMigration();
    const bool first = !m_window;
    if (first) {
        m_window = std::make_unique<DesktopIdentityMigrationView>(&model);
        m_chooser.setWindow(m_window.get());
        model.setSaveChooser(&m_chooser);
    }
    QWidget* window = m_window.get();
    if (!window->isVisible()) {
        // Centred over the board window's screen, inside its available area.
        QScreen* screen = m_boardWindow ? m_boardWindow->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            QRect frame(QPoint(), window->size());
            frame.moveCenter(area.center());
            // Only left and top are clamped: in an area 1920 wide from x 0, a window 2000 wide
            // would start at -40 and goes to 0, overflowing to the right.
            window->move(frame.topLeft().x() < area.left() ? area.left() : frame.left(),
                         frame.top() < area.top() ? area.top() : frame.top());
        }
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace tolvan
