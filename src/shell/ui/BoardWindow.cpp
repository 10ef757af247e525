#include "shell/ui/BoardWindow.h"

#include "board_views/ui/BoardView.h"
#include "board_views/ui/BoardWindowBody.h"
#include "board_views/ui/FilterBar.h"
#include "folders/ui/InstallLocationGateView.h"
#include "platform/desktop/SystemWorkspace.h"
#include "platform/symbols/SymbolImage.h"
#include "shell/AppModel.h"
#include "shell/ui/RootView.h"

#include <QAction>
#include <QEvent>
#include <QPointer>

namespace tolvan {

BoardWindow::BoardWindow(AppModel* app, QWidget* parent)
    : BoardWindow(app, InstallLocation::current(), parent) {}

BoardWindow::BoardWindow(AppModel* app, InstallLocation::Verdict installLocation, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("board"));
    setWindowTitle(QString::fromLatin1(windowTitleText));
    resize(1180, 760);
    std::function<QWidget*()> makeGate;
    if (installLocation != InstallLocation::Verdict::ok) {
        m_gateWorkspace = std::make_unique<SystemWorkspace>();
        makeGate = [this, installLocation]() -> QWidget* {
            return new InstallLocationGateView(InstallLocationGate{installLocation}, m_gateWorkspace.get(),
                                               InstallLocation::bundlePath(), [this] { emit quitRequested(); });
        };
    }
    makeAnalyticsAction(app);
    m_root = new RootView(
        app,
        [this, model = QPointer<AppModel>(app)]() -> QWidget* {
            if (!model || !model->graph())
                return nullptr;
            auto* body = new BoardWindowBody(&model->graph()->board());
            // "Analytics" stands at the trailing end of the board's top bar, so the board takes the whole height.
            if (auto* bar = body->boardView()->findChild<FilterBar*>())
                bar->addTrailingAction(m_analytics);
            return body;
        },
        makeGate, this);
    setCentralWidget(m_root);
    // "Show the board window" (a second launch, the status item) finds it through the registry: shown again when it
    // was closed, restored when minimised, raised and activated.
    app->windows().add(WindowRegistry::board(), this, [window = QPointer<BoardWindow>(this)] {
        if (!window)
            return;
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
    });
}

BoardWindow::~BoardWindow() = default;

void BoardWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        colourSymbols();
}

void BoardWindow::colourSymbols() {
    if (m_analytics)
        m_analytics->setIcon(symbolIcon(QStringLiteral("chart.bar"), palette().color(QPalette::ButtonText)));
}

void BoardWindow::makeAnalyticsAction(AppModel* app) {
    auto* analytics = new QAction(QStringLiteral("Analytics"), this);
    m_analytics = analytics;
    colourSymbols();
    analytics->setObjectName(QStringLiteral("openAnalytics"));
    analytics->setToolTip(QStringLiteral("Open Analytics (\u21E7\u23181)"));
    connect(analytics, &QAction::triggered, this, [model = QPointer<AppModel>(app)] {
        if (model)
            model->windows().show(QStringLiteral("analytics"));
    });
}

} // namespace tolvan
