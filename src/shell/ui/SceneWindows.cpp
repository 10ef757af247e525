#include "shell/ui/SceneWindows.h"

#include "shell/AppModel.h"
#include "shell/ui/AnalyticsWindowContent.h"
#include "shell/ui/StartingUpPlaceholder.h"

#include <QVBoxLayout>

namespace tolvan {

namespace {

// A single window of the app: its title, identifier and default size; the content fills it.
std::unique_ptr<QWidget> makeWindow(const QString& title, const QString& identifier, QSize size, QWidget* content) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(identifier);
    window->setWindowTitle(title);
    window->resize(size);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(window.get());
    layout->addWidget(content);
    return window;
}

} // namespace

SceneWindows::SceneWindows(AppModel& app, QObject* parent)
    : QObject(parent)
    , m_app(app) {
    for (const QString& identifier : {analytics(), diagnostics(), settings()}) {
        app.windows().add(identifier, this, [self = QPointer<SceneWindows>(this), identifier] {
            if (self)
                self->open(identifier);
        });
    }
}

SceneWindows::~SceneWindows() = default;

QWidget* SceneWindows::window(const QString& identifier) const {
    if (identifier == analytics())
        return m_analytics.get();
    if (identifier == diagnostics())
        return m_diagnostics.get();
    if (identifier == settings())
        return m_settings.get();
    return nullptr;
}

void SceneWindows::open(const QString& identifier) {
    std::unique_ptr<QWidget>& slot = identifier == analytics()     ? m_analytics
                                     : identifier == diagnostics() ? m_diagnostics
                                                                   : m_settings;
    if (!slot) {
        // The analytics and diagnostics models and the settings are not built by start-up yet: their windows show
        // the placeholder.
        if (identifier == analytics())
            slot =
                makeWindow(QStringLiteral("Analytics"), identifier, QSize(720, 720), new AnalyticsWindowContent(m_app));
        else if (identifier == diagnostics())
            slot = makeWindow(QStringLiteral("Tolvan Diagnostics"), identifier, QSize(760, 680),
                              new StartingUpPlaceholder);
        else
            slot =
                makeWindow(QStringLiteral("Tolvan Settings"), identifier, QSize(560, 420), new StartingUpPlaceholder);
    }
    QWidget* window = slot.get();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace tolvan
