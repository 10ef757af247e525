/*
 * Watches the whole application's events through a filter on qApp and turns shows, hides and
 * closes of window-modal windows into posted recounts, whose result goes to the board.
 */
#include "board_views/ui/AttachedSheets.h"

#include "board/BoardModel.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace tolvan {
namespace {

bool isSheet(const QWidget* widget) {
    return widget->isWindow() && widget->isVisible() && widget->windowModality() == Qt::WindowModal &&
           widget->parentWidget() != nullptr;
}

} // namespace

AttachedSheets::AttachedSheets(BoardModel* board, QObject* parent)
    : QObject(parent)
    , m_board(board) {
    qApp->installEventFilter(this);
    recount();
}

AttachedSheets::~AttachedSheets() {
    qApp->removeEventFilter(this);
}

bool AttachedSheets::anyWindowHasSheet() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), isSheet);
}

bool AttachedSheets::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // While a recount is posted, further events ask for none: a Close and the Hide after it lead
    // to one look over the windows.
    if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::Close) && watched->isWidgetType() &&
        !m_recountPosted) {
        const auto* widget = static_cast<const QWidget*>(watched);
        if (widget->isWindow() && widget->windowModality() == Qt::WindowModal) {
            m_recountPosted = true;
            // Queued, since a Close is seen here before the window has handled it and may still be
            // refused.
            QMetaObject::invokeMethod(this, &AttachedSheets::recount, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void AttachedSheets::recount() {
    m_recountPosted = false;
    if (m_board)
        m_board->setHasAttachedSheet(anyWindowHasSheet());
}

} // namespace tolvan
