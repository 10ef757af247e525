/*
 * Builds three top-level windows on demand and keeps each one for later opens. The constructor
 * registers an opener per identifier with the app's window registry, so a request to show a window
 * arrives in open(), which fills the matching slot if it is empty, places the window once and
 * brings it to the front. The settings window is also given m_startup and a callback to started(),
 * so it can ask again for the models when the app's start-up state changes. The flag
 * m_graphReleasing, set and cleared by the app's signals, decides whether started() hands out the
 * graph's models.
 */
#include "shell/ui/SceneWindows.h"

#include "base/ChangeSignal.h"
#include "base/Clock.h"
#include "services/FinderIntegration.h"
#include "settings/UpdateChecker.h"
#include "settings/ui/SettingsView.h"
#include "settings/ui/SettingsWindowBody.h"
#include "shell/AppModel.h"
#include "shell/WindowRegistry.h"
#include "shell/ui/AnalyticsWindowContent.h"
#include "shell/ui/DiagnosticsWindowContent.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

// Ctrl+W comes first, then the platform's keys in their order, without empty or repeated ones:
// Ctrl+F4, Ctrl+W, Ctrl+F4 gives Ctrl+W, Ctrl+F4.
QList<QKeySequence> closeWindowShortcuts(const QList<QKeySequence>& platformClose) {
    QList<QKeySequence> shortcuts{QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& sequence : platformClose)
        if (!sequence.isEmpty() && !shortcuts.contains(sequence))
            shortcuts.append(sequence);
    return shortcuts;
}

namespace {

// A single window of the app: its title, identifier and default size; the content fills it. Ctrl+W closes it.
std::unique_ptr<QWidget> makeWindow(const QString& title, const QString& identifier, QSize size, QWidget* content) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(identifier);
    window->setWindowTitle(title);
    window->resize(size);
    auto* close = new QAction(QStringLiteral("Close"), window.get());
    close->setObjectName(QStringLiteral("closeWindow"));
    close->setShortcuts(closeWindowShortcuts(QKeySequence::keyBindings(QKeySequence::Close)));
    close->setShortcutContext(Qt::WindowShortcut);
    // Closing only hides the window, as it is not set to delete itself on close; the slot that
    // owns it stays valid for the next open.
    QObject::connect(close, &QAction::triggered, window.get(), &QWidget::close);
    // No menu or button carries this action, so its keys work only because it is added to the
    // window itself.
    window->addAction(close);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(window.get());
    layout->addWidget(content);
    return window;
}

// Marks a window that has had its first placement, so a later open leaves it where the user moved
// it.
constexpr const char* placedProperty = "tolvanPlaced";

// A new window opens centred on the board window's screen, as large as its default size allows inside the screen's
// available area.
void placeOverTheBoardsScreen(QWidget* window) {
    QScreen* screen = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == WindowRegistry::board() && top->isWindow())
            screen = top->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Room for the window manager's frame around the window.
    const QSize room = area.size() - QSize(16, 48);
    // The minimum size wins over the room. On an area of 1280 by 720 the room is 1264 by 672, so a
    // window of 720 by 720 becomes 720 by 672, but with a minimum height of 700 it becomes 720 by
    // 700.
    window->resize(window->size().boundedTo(room.expandedTo(window->minimumSize())));
    const QPoint centre = area.center();
    QRect frame(QPoint(), window->size());
    frame.moveCenter(centre);
    // Matters when the window is larger than the area: 800 high on an area 720 high starting at 0,
    // centring gives a top of -40, which becomes 0. The overhang then falls at the bottom and the
    // title bar stays reachable.
    frame.moveTop(std::max(area.top(), frame.top()));
    frame.moveLeft(std::max(area.left(), frame.left()));
    window->move(frame.topLeft());
}

} // namespace

SceneWindows::SceneWindows(AppModel& app, AppearanceSetting& appearance, std::function<void(const QUrl&)> openURL,
                           QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_appearance(appearance)
    , m_openURL(std::move(openURL))
    , m_startup(new ChangeSignal(this)) {
    connect(&app, &AppModel::servicesChanged, this, [this] {
        // Cleared before the signal goes out, since a listener may call started() while handling
        // it.
        m_graphReleasing = false;
        emit m_startup->changed();
    });
    connect(&app, &AppModel::startupChanged, m_startup, &ChangeSignal::changed);
    connect(&app, &AppModel::workspaceShortcutsChanged, m_startup, &ChangeSignal::changed);
    connect(&app, &AppModel::graphReleasing, this, [this] {
        // The app may still return the graph at this point, so the flag, set before the signal, is
        // what makes started() withhold its models.
        m_graphReleasing = true;
        emit m_startup->changed();
    });
    for (const QString& identifier : {analytics(), diagnostics(), settings()}) {
        app.windows().add(identifier, this, [self = QPointer<SceneWindows>(this), identifier] {
            if (self)
                self->open(identifier);
        });
    }
}

// Members go in reverse order, so the settings window is destroyed while m_launcher still exists.
// m_startup is a child object and goes later still, in the base destructor.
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
    // A reference to the member, so the assignments below fill the slot itself. An identifier that
    // is neither of the first two selects settings, whereas window() gives null for an unknown
    // one.
    std::unique_ptr<QWidget>& slot = identifier == analytics()     ? m_analytics
                                     : identifier == diagnostics() ? m_diagnostics
                                                                   : m_settings;
    if (!slot) {
        // The analytics and diagnostics windows show the placeholder until start-up has built their models; the
        // settings window works before that.
        if (identifier == analytics())
            slot =
                makeWindow(QStringLiteral("Analytics"), identifier, QSize(720, 720), new AnalyticsWindowContent(m_app));
        else if (identifier == diagnostics())
            slot = makeWindow(QStringLiteral("Tolvan Diagnostics"), identifier, QSize(760, 680),
                              new DiagnosticsWindowContent(m_app));
        else {
            // The callbacks that reach the app hold it weakly and do nothing once it is gone.
            // Those capturing this belong to a view inside m_settings, which this object owns.
            QPointer<AppModel> app(&m_app);
            auto* content = new SettingsView(
                SettingsView::Models{m_appearance, m_app.focus(), m_app.newCardLocation(),
                                     m_app.desktopIdentityMigration(), [this] { return started(); }, m_startup,
                                     [this] { return new FinderIntegration(m_launcher, SystemClock::shared()); },
                                     [app] {
                                         // Both the app and the function it gives are checked, as
                                         // calling an empty function would throw.
                                         if (app && app->reinstallShortcuts())
                                             app->reinstallShortcuts()();
                                     },
                                     [app](const QString& window) {
                                         if (app)
                                             app->windows().show(window);
                                     },
                                     UpdateChecker::standard(), m_openURL});
            auto* body = new SettingsWindowBody(content);
            slot = makeWindow(QStringLiteral("Tolvan Settings"), identifier, body->sizeHint(), body);
            // The window is as high as its content, which grows when start-up adds sections.
            slot->layout()->setSizeConstraint(QLayout::SetFixedSize);
        }
    }
    QWidget* window = slot.get();
    // Placed before it is shown, so the window does not appear in one spot and jump to another.
    if (!window->isVisible() && !window->property(placedProperty).toBool()) {
        placeOverTheBoardsScreen(window);
        window->setProperty(placedProperty, true);
    }
    // Showing a minimized window would leave it minimized. Only that flag is cleared, so a
    // maximized window stays maximized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

SettingsView::Started SceneWindows::started() const {
    SettingsView::Started models;
    // The shortcuts come from the app and not from the graph, so they are filled in even when the
    // return below leaves the other models at their defaults.
    models.workspaceShortcuts = m_app.workspaceShortcuts();
    ModelGraph* graph = m_app.graph();
    if (!graph || m_graphReleasing)
        return models;
    models.board = &graph->board();
    models.tagMirror = &graph->tagMirror();
    models.desktopLabels = &graph->desktopLabels();
    return models;
}

} // namespace tolvan
