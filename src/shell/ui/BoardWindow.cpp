#include "shell/ui/BoardWindow.h"

#include "base/Clock.h"
#include "board_views/BoardWindowSizes.h"
#include "board_views/ui/BoardView.h"
#include "board_views/ui/BoardWindowBody.h"
#include "board_views/ui/FilterBar.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "desktops/ui/DesktopIdentityMigrationView.h"
#include "folders/ui/InstallLocationGateView.h"
#include "platform/Defaults.h"
#include "platform/X11Connection.h"
#include "platform/desktop/SystemWorkspace.h"
#include "platform/symbols/SymbolImage.h"
#include "settings/ui/UpdateBanner.h"
#include "shell/AppModel.h"
#include "shell/ui/RootView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>

#include <cmath>

namespace tolvan {
namespace {

// The screen's available area in logical pixels. Where a logical pixel is a fraction of device pixels (a font
// resolution of 144 makes it one and a half), the area, the frame and the window are each rounded to device pixels
// and together may reach a pixel past the area: a logical pixel at each edge is left free.
QRect usableArea(const QScreen& screen) {
    const QRect area = screen.availableGeometry();
    const qreal ratio = screen.devicePixelRatio();
    return qFuzzyCompare(ratio, std::round(ratio)) ? area : area.adjusted(1, 1, -1, -1);
}

} // namespace

BoardWindow::BoardWindow(AppModel* app, QWidget* parent)
    : BoardWindow(app, InstallLocation::current(), parent) {}

BoardWindow::BoardWindow(AppModel* app, InstallLocation::Verdict installLocation, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("board"));
    setWindowTitle(QString::fromLatin1(windowTitleText));
    resize(1180, 760);
    // The frame the window had when it was last closed or the app quit, fitted into the screen's available area.
    const std::optional<QByteArray> frame = Defaults::standard().dataValue(QString::fromLatin1(frameKey));
    m_opensAtDefaultFrame = !frame || !restoreGeometry(*frame);
    // The window's least size is set here, from its content's and its screen's, not by its layout alone.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &BoardWindow::keepFrame);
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
            BoardWindowSlots slotsOfBody;
            slotsOfBody.detailPane = [this](BoardModel& board, QWidget* parent) -> QWidget* {
                if (!m_detailWorkspace || !m_detailPasteboard)
                    return BoardWindowSlots::placeholderDetailPane(board, parent);
                return CardDetailView::make(board,
                                            CardDetailServices{*m_detailWorkspace, *m_detailPasteboard,
                                                               SystemClock::shared(), m_announcer,
                                                               m_motion ? m_motion() : nullptr},
                                            parent);
            };
            // First in the main column: the update banner, over the standard update keys; the file manager it
            // shows a saved archive in is made when first needed.
            slotsOfBody.top = [this](QWidget* parent) -> QWidget* {
                return new UpdateBanner(
                    UpdateChecker::standard(),
                    [this]() -> Workspace& {
                        if (!m_updateWorkspace)
                            m_updateWorkspace = std::make_unique<SystemWorkspace>();
                        return *m_updateWorkspace;
                    },
                    parent);
            };
            auto* body = new BoardWindowBody(&model->graph()->board(), std::move(slotsOfBody));
            // "Analytics" stands at the trailing end of the board's top bar, so the board takes the whole height.
            if (auto* bar = body->boardView()->findChild<FilterBar*>())
                bar->addTrailingAction(m_analytics);
            return body;
        },
        makeGate, this);
    setCentralWidget(m_root);
    fitMinimumToScreen();
    // The notice of desktop names from earlier versions opens over the board once its content is shown.
    new DesktopIdentityMigrationPresenter(&app->desktopIdentityMigration(), m_root, [model = QPointer<AppModel>(app)] {
        if (model)
            model->windows().show(QLatin1String(DesktopIdentityMigrationView::identifier));
    });
    // "Show the board window" (a second launch, the status item) finds it through the registry: shown again when it
    // was closed, restored when minimised, raised and activated.
    app->windows().add(WindowRegistry::board(), this, [window = QPointer<BoardWindow>(this)](std::uint32_t userTime) {
        if (window)
            window->bringForward(userTime);
    });
}

BoardWindow::~BoardWindow() = default;

void BoardWindow::keepFrame() {
    Defaults::standard().setData(QString::fromLatin1(frameKey), saveGeometry());
}

void BoardWindow::closeEvent(QCloseEvent* event) {
    keepFrame();
    QMainWindow::closeEvent(event);
}

void BoardWindow::bringForward(std::uint32_t userTime) {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    if (!m_x11)
        m_x11 = X11Connection::forApplication();
    if (!m_x11->isApplicationConnection() || !m_x11->isUsable()) {
        activateWindow();
        return;
    }
    // As an app's window is brought to the desktop the user is on: moved there from another desktop, then
    // activated for the user's action. Without the time of the action that asked (a click in the app), the
    // toolkit's own activation carries the time of the last input the app saw.
    const auto window = static_cast<xcb_window_t>(winId());
    m_x11->moveToCurrentDesktop(window);
    if (userTime != 0)
        m_x11->requestActivation(window, userTime);
    else
        activateWindow();
}

void BoardWindow::setDetailServices(Workspace* workspace, Pasteboard* pasteboard, Announcer* announcer,
                                    std::function<MotionPreference*()> motion) {
    m_detailWorkspace = workspace;
    m_detailPasteboard = pasteboard;
    m_announcer = announcer;
    m_motion = std::move(motion);
}

bool BoardWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // The content's least size may have changed (another page, another font).
    if (event->type() == QEvent::LayoutRequest)
        fitMinimumToScreen();
    return handled;
}

void BoardWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_screenChange && windowHandle())
        m_screenChange = connect(windowHandle(), &QWindow::screenChanged, this, &BoardWindow::followScreen);
    followScreen();
    if (!m_opensAtDefaultFrame || event->spontaneous() || isMaximized() || isFullScreen())
        return;
    m_opensAtDefaultFrame = false;
    if (const QScreen* screen = this->screen()) {
        const QMargins around = decoration();
        const QRect opening = openingWindowFrame(size(), around, usableArea(*screen));
        resize(opening.size().shrunkBy(around));
        move(opening.topLeft());
    }
}

void BoardWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Once the window manager has framed the window, its real frame counts.
    fitMinimumToScreen();
}

QMargins BoardWindow::decoration() const {
    const QRect frame = frameGeometry();
    const QRect inside = geometry();
    const QMargins drawn(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                         frame.bottom() - inside.bottom());
    if (!drawn.isNull() || (windowFlags() & Qt::FramelessWindowHint))
        return drawn;
    return {0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 0, 0};
}

void BoardWindow::fitMinimumToScreen() {
    const QScreen* screen = this->screen();
    QSize least = layout()->totalMinimumSize();
    if (screen)
        least = windowMinimumWithin(least, decoration(), usableArea(*screen));
    if (minimumSize() != least)
        setMinimumSize(least);
}

void BoardWindow::followScreen() {
    disconnect(m_screenArea);
    if (const QScreen* screen = this->screen())
        m_screenArea = connect(screen, &QScreen::availableGeometryChanged, this, &BoardWindow::fitIntoScreen);
    fitMinimumToScreen();
}

void BoardWindow::fitIntoScreen() {
    fitMinimumToScreen();
    const QScreen* screen = this->screen();
    if (!screen || !isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    // A panel appeared (the status strip's band, just after launch): the window moves and shrinks into what is left.
    const QMargins around = decoration();
    const QRect fitted = fittedWindowFrame(frameGeometry(), around, usableArea(*screen));
    if (fitted == frameGeometry())
        return;
    resize(fitted.size().shrunkBy(around));
    move(fitted.topLeft());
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

void BoardWindow::makeAnalyticsAction(AppModel* app) {
    auto* analytics = new QAction(QStringLiteral("Analytics"), this);
    m_analytics = analytics;
    colourSymbols();
    analytics->setObjectName(QStringLiteral("openAnalytics"));
    analytics->setToolTip(QStringLiteral("Open Analytics (Ctrl+Shift+1)"));
    connect(analytics, &QAction::triggered, this, [model = QPointer<AppModel>(app)] {
        if (model)
            model->windows().show(QStringLiteral("analytics"));
    });
}

} // namespace tolvan
