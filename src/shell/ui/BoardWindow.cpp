#include "shell/ui/BoardWindow.h"

#include "base/Clock.h"
#include "board_views/ui/BoardWindowBody.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "folders/ui/InstallLocationGateView.h"
#include "platform/desktop/SystemWorkspace.h"
#include "platform/symbols/SymbolImage.h"
#include "shell/AppModel.h"
#include "shell/ui/RootView.h"

#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QToolBar>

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
    m_root = new RootView(
        app,
        [this, model = QPointer<AppModel>(app)]() -> QWidget* {
            if (!model || !model->graph())
                return nullptr;
            BoardWindowSlots slotsOfBody;
            slotsOfBody.detailPane = [this](BoardModel& board, QWidget* parent) -> QWidget* {
                if (!m_detailWorkspace || !m_detailPasteboard)
                    return BoardWindowSlots::placeholderDetailPane(board, parent);
                return CardDetailView::make(board,
                                            CardDetailParts{*m_detailWorkspace, *m_detailPasteboard,
                                                            SystemClock::shared(), m_announcer,
                                                            m_motion ? m_motion() : nullptr},
                                            parent);
            };
            return new BoardWindowBody(&model->graph()->board(), std::move(slotsOfBody));
        },
        makeGate, this);
    setCentralWidget(m_root);
    addToolbar(app);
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

void BoardWindow::setDetailServices(Workspace* workspace, Pasteboard* pasteboard, Announcer* announcer,
                                    std::function<MotionPreference*()> motion) {
    m_detailWorkspace = workspace;
    m_detailPasteboard = pasteboard;
    m_announcer = announcer;
    m_motion = std::move(motion);
}

void BoardWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        colourSymbols();
}

void BoardWindow::colourSymbols() {
    if (m_analytics)
        m_analytics->setIcon(symbolIcon(QStringLiteral("chart.bar"), palette().color(QPalette::ButtonText)));
}

void BoardWindow::addToolbar(AppModel* app) {
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("boardToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->toggleViewAction()->setVisible(false);
    // The primary action sits at the trailing end of the bar.
    auto* spacer = new QWidget(m_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);
    auto* analytics = m_toolbar->addAction(QStringLiteral("Analytics"));
    m_analytics = analytics;
    colourSymbols();
    analytics->setObjectName(QStringLiteral("openAnalytics"));
    analytics->setToolTip(QStringLiteral("Open Analytics (\u21E7\u23181)"));
    connect(analytics, &QAction::triggered, this, [model = QPointer<AppModel>(app)] {
        if (model)
            model->windows().show(QStringLiteral("analytics"));
    });
    addToolBar(Qt::TopToolBarArea, m_toolbar);
}

} // namespace tolvan
