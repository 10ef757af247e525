#include "shell/ui/RootView.h"

#include "base/PostedTask.h"
#include "shell/AppModel.h"
#include "shell/ui/StartupFailureView.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tolvan {

namespace {
// The frame the start-up pages keep at least.
constexpr QSize startupFrame(900, 460);
// The minimum size a page holds while it is the one shown.
constexpr const char* pageMinimumProperty = "tolvanPageMinimum";
} // namespace

RootView::RootView(AppModel* app, std::function<QWidget*()> makeBoard, std::function<QWidget*()> makeGate,
                   QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_makeBoard(std::move(makeBoard))
    , m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("rootView"));
    m_startingPage = makeProgressPage(QStringLiteral("Opening the shared database\u2026"));
    m_startingPage->setObjectName(QStringLiteral("startupStarting"));
    m_stack->addWidget(m_startingPage);
    if (makeGate)
        m_gate = makeGate();
    if (m_gate) {
        m_stack->addWidget(m_gate);
        m_stack->setCurrentWidget(m_gate);
        m_shown = Shown::installGate;
    }
    // The waiting and failure pages are built the first time they are shown: a start that succeeds pays for
    // neither on its way to the first window.
    connect(app, &AppModel::startupChanged, this, &RootView::showStartupState);
    // Only the page shown sets the window's minimum: a stack of pages would otherwise keep the largest minimum of
    // every page it ever held (the start-up pages' frame beside the board's own).
    connect(m_stack, &QStackedLayout::currentChanged, this, &RootView::holdCurrentPagesMinimum);
    showStartupState();
    holdCurrentPagesMinimum();
}

void RootView::holdCurrentPagesMinimum() {
    QWidget* current = m_stack->currentWidget();
    for (int i = 0; i < m_stack->count(); ++i) {
        QWidget* page = m_stack->widget(i);
        if (page == current) {
            page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            page->setMinimumSize(page->property(pageMinimumProperty).toSize().expandedTo(QSize(0, 0)));
        } else {
            page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            page->setMinimumSize(0, 0);
        }
    }
}

QWidget* RootView::makeProgressPage(const QString& label) {
    auto* page = new QWidget;
    page->setProperty(pageMinimumProperty, startupFrame);
    page->setMinimumSize(startupFrame);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    auto* progress = new QProgressBar(page);
    progress->setObjectName(QStringLiteral("startupProgress"));
    progress->setRange(0, 0); // indeterminate
    progress->setTextVisible(false);
    progress->setFixedWidth(240);
    progress->setAccessibleName(label.isEmpty() ? QStringLiteral("Loading") : label);
    layout->addWidget(progress, 0, Qt::AlignHCenter);
    if (!label.isEmpty()) {
        auto* text = new QLabel(label, page);
        text->setObjectName(QStringLiteral("startupLabel"));
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(text, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    return page;
}

void RootView::ensureFailurePage() {
    if (m_failurePage)
        return;
    m_failurePage = new StartupFailureView([model = m_app] {
        // "Try again" runs on a later turn, tied to the model rather than to this view.
        if (!model)
            return;
        postTask(model.data(), [model]() -> QCoro::Task<> {
            if (model)
                co_await model->retry();
        });
    });
    m_failurePage->setProperty(pageMinimumProperty, startupFrame);
    m_failurePage->setMinimumSize(startupFrame);
    m_stack->addWidget(m_failurePage);
}

void RootView::showStartupState() {
    // Behind the gate nothing of the board is built.
    if (!m_app || m_gate)
        return;
    const AppModel::Startup& startup = m_app->startup();
    switch (startup.phase) {
    case AppModel::Startup::Phase::starting:
        m_shown = Shown::starting;
        m_stack->setCurrentWidget(m_startingPage);
        break;
    case AppModel::Startup::Phase::failed:
        m_shown = Shown::failure;
        ensureFailurePage();
        m_failurePage->setMessage(startup.message);
        m_stack->setCurrentWidget(m_failurePage);
        break;
    case AppModel::Startup::Phase::ready:
        if (!m_board && m_makeBoard) {
            m_board = m_makeBoard();
            if (m_board)
                m_stack->addWidget(m_board);
        }
        if (m_board) {
            m_shown = Shown::board;
            m_stack->setCurrentWidget(m_board);
        } else {
            m_shown = Shown::waitingForBoard;
            if (!m_waitingPage) {
                m_waitingPage = makeProgressPage(QString());
                m_waitingPage->setObjectName(QStringLiteral("startupWaitingForBoard"));
                m_stack->addWidget(m_waitingPage);
            }
            m_stack->setCurrentWidget(m_waitingPage);
        }
        break;
    }
}

} // namespace tolvan
