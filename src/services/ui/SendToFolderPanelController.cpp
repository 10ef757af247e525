/*
 * Runs the panel window and its keyboard for one send-to-folder model. Showing builds the window
 * once, places and activates it, then installs an application-wide event filter that turns keys
 * into commit, cancel or selection moves. Commit sets the model running and calls onCommit; Escape
 * and closing the window both remove the filter and call onCancel, while orderOut only hides. The
 * end of the file also reads the time out of a startup id.
 */
#include "services/ui/SendToFolderPanelController.h"

#include "platform/SizeScale.h"
#include "platform/X11Connection.h"
#include "services/ui/DestinationPickerView.h"
#include "services/ui/RelocationReportView.h"
#include "services/ui/SendToFolderPanelView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace tolvan {

// The panel window: a tool window with a title and a close button whose close asks the controller.
class SendToFolderPanel final : public QWidget {
public:
    SendToFolderPanel(SendToFolderModel& model, std::function<void()> commit, std::function<bool()> shouldClose)
        : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
        , m_shouldClose(std::move(shouldClose)) {
        setObjectName(QStringLiteral("sendToFolder.panel"));
        // The controller holds the panel in a unique_ptr, so Qt must not delete it on close as
        // well.
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new SendToFolderPanelView(model, std::move(commit), this);
        layout->addWidget(m_view);
        // Goes through close() and so through closeEvent, which makes the report's button cancel
        // just as the title bar does.
        connect(m_view->report(), &RelocationReportView::closeRequested, this, &QWidget::close);
        resize(scaledPixels(420), scaledPixels(380));
    }

    SendToFolderPanelView* view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (m_shouldClose && !m_shouldClose())
            event->ignore();
        else
            event->accept();
    }

private:
    std::function<bool()> m_shouldClose;
    SendToFolderPanelView* m_view = nullptr;
};

SendToFolderPanelController::SendToFolderPanelController(std::unique_ptr<SendToFolderModel> model, Commit onCommit,
                                                         Cancel onCancel, X11Connection* x11, QObject* parent)
    : QObject(parent)
    , m_model(std::move(model))
    , m_onCommit(std::move(onCommit))
    , m_onCancel(std::move(onCancel))
    , m_x11(x11) {}

SendToFolderPanelController::~SendToFolderPanelController() {
    removeKeyMonitor();
}

QWidget* SendToFolderPanelController::panel() const {
    return m_panel.get();
}

void SendToFolderPanelController::show(std::optional<quint32> userTime) {
    if (!m_panel) {
        // The panel's callbacks hold the controller weakly: once it is gone a commit does nothing
        // and a close is allowed.
        QPointer<SendToFolderPanelController> self(this);
        m_panel = std::make_unique<SendToFolderPanel>(
            *m_model,
            [self] {
                if (self)
                    self->commit();
            },
            [self] { return self ? self->windowShouldClose() : true; });
    }
    // Title and position are set again on every show, not only when the panel is built.
    m_panel->setWindowTitle(m_model->panelTitle());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), m_panel->frameGeometry().size());
        frame.moveCenter(screen->availableGeometry().center());
        m_panel->move(frame.topLeft());
    }
    m_panel->show();
    m_panel->raise();
    activate(userTime);
    if (QLineEdit* search = m_panel->view()->picker()->searchField())
        search->setFocus(Qt::ActiveWindowFocusReason);
    installKeyMonitor();
}

// Qt's own activation is asked for first and is all that happens without a usable X11 connection.
// A request without a known time is passed on as 0.
void SendToFolderPanelController::activate(std::optional<quint32> userTime) {
    m_panel->activateWindow();
    if (!m_x11 || !m_x11->isUsable())
        return;
    const auto window = static_cast<xcb_window_t>(m_panel->winId());
    m_x11->setWindowStates(window, WindowState::above, true);
    // Asked as the application with the request's time, so that focus-stealing prevention lets the panel take the
    // keyboard when the request came from another program (a file manager) a moment ago.
    m_x11->requestActivation(window, userTime.value_or(0u));
}

void SendToFolderPanelController::orderOut() {
    if (m_panel)
        m_panel->hide();
}

void SendToFolderPanelController::installKeyMonitor() {
    // The flag keeps repeated shows from installing the filter again, and lets removal be called
    // from several paths.
    if (m_keyMonitor)
        return;
    qApp->installEventFilter(this);
    m_keyMonitor = true;
}

void SendToFolderPanelController::removeKeyMonitor() {
    if (!m_keyMonitor)
        return;
    // qApp is null once the application object is gone, and there is then no filter to remove.
    if (qApp)
        qApp->removeEventFilter(this);
    m_keyMonitor = false;
}

void SendToFolderPanelController::commit() {
    if (!m_model->canCommit())
        return;
    // The phase changes before the callback, so onCommit already finds the model running.
    m_model->setPhase(SendToFolderModel::Phase::running);
    if (m_onCommit)
        m_onCommit(*m_model);
}

bool SendToFolderPanelController::handleKey(const QKeyEvent& event) {
    if (!m_panel || QApplication::activeWindow() != m_panel.get())
        return false;
    // Shift and the keypad flag are not in this mask, so the keypad's Enter still commits.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_model->canCommit())
            commit();
        // Return is consumed even when nothing can be committed, so it never reaches the focused
        // widget.
        return true;
    case Qt::Key_Escape: {
        // Hidden rather than closed, so closeEvent does not run and onCancel is called only once.
        removeKeyMonitor();
        m_panel->hide();
        const Cancel cancel = m_onCancel; // the service may let go of this controller
        if (cancel)
            cancel();
        return true;
    }
    case Qt::Key_Down:
        // Consuming the arrows lets them move the candidate selection while the search field keeps
        // the focus.
        m_model->moveSelection(+1);
        return true;
    case Qt::Key_Up:
        m_model->moveSelection(-1);
        return true;
    default:
        return false;
    }
}

bool SendToFolderPanelController::windowShouldClose() {
    removeKeyMonitor();
    // Calls a local copy, as the Escape key does, so the function stays alive while it runs.
    const Cancel cancel = m_onCancel;
    if (cancel)
        cancel();
    return true;
}

bool SendToFolderPanelController::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees events for the whole application, so the type is checked before the cast,
    // and handleKey then limits it to the active panel.
    if (event->type() == QEvent::KeyPress && m_keyMonitor && handleKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

std::optional<quint32> startupIdTime(const QByteArray& startupId) {
    // The last marker counts, in case the text before it contains another. For "fm-12_TIME4567" it
    // is found at 5, and the digits from 10 on give 4567; no digits, or a number too large for 32
    // bits, gives no time.
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const quint32 time = startupId.mid(at + 5).toUInt(&ok);
    return ok ? std::optional<quint32>(time) : std::nullopt;
}

} // namespace tolvan
