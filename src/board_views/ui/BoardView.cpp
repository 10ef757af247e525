/*
 * Lays out the board's main area and ties it to the board model. The constructor stacks the top
 * part, bar and banners, connects the model's change signals, then runs each show and present
 * method once, because those signals report later changes and not the state the board already has.
 * From then on a signal leads to a method that reads the model afresh and compares or rebuilds
 * what is on screen. Work that the model does as a coroutine is posted with a guarded pointer,
 * which is tested when the task runs.
 */
#include "board_views/ui/BoardView.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/BoardWindowSizes.h"
#include "board_views/ui/AttachedSheets.h"
#include "look/ThemeColor.h"
#include "look/ui/SheetPresenter.h"
#include "platform/SizeScale.h"
#include "timing/TimerModel.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvan {

BoardView::BoardView(BoardModel* board, QWidget* parent)
    : BoardView(board, BoardBodyFactories::standard(), parent) {}

// A null board is accepted: followBoard, showBanners and showContent return at once, no bar is
// made and m_content stays null. The factories are moved into m_parts, so the body reads the
// member and not the emptied parameter.
BoardView::BoardView(BoardModel* board, BoardBodyFactories parts, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_parts(std::move(parts))
    , m_layout(new QVBoxLayout(this))
    , m_banners(new QVBoxLayout)
    , m_newCardSheet(new SheetPresenter(this))
    , m_projectsAndTagsSheet(new SheetPresenter(this))
    , m_otherSheet(new SheetPresenter(this)) {
    setObjectName(QStringLiteral("boardView"));
    setMinimumSize(boardMinimumSize(sizeScale()));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_banners->setContentsMargins(0, 0, 0, 0);
    m_banners->setSpacing(0);
    addTopAndBar();
    // The banner layout was made without a parent and gets one here. Its place is fixed now, under
    // the bar; showContent appends the content later and so lands below it.
    m_layout->addLayout(m_banners);
    // Made once and kept while other strips come and go. It has to exist before the first
    // showBanners call, which is what puts it into the stack.
    if (m_parts.updateBanner) {
        m_updateBanner = m_parts.updateBanner(this);
        if (m_updateBanner)
            m_updateBanner->setObjectName(QStringLiteral("updateBanner"));
    }
    followBoard();
    // An Undo press goes out as the view's own signal first, so other listeners can follow it too.
    connect(this, &BoardView::undoArchiveRequested, this, [this] {
        QPointer<BoardModel> model(m_board);
        postTask(this, [model]() -> QCoro::Task<> {
            if (model)
                co_await model->undoArchive();
        });
    });
    showBanners();
    showContent();
    if (board) {
        presentDroppedFiles();
        presentBulkArchive();
        presentNewCardSheet();
        presentProjectsAndTagsSheet();
    }
}

// Either factory may be unset or return null; that part is then left out, and the divider goes
// with the bar.
void BoardView::addTopAndBar() {
    if (m_parts.top) {
        if (QWidget* top = m_parts.top(this))
            m_layout->addWidget(top);
    }
    if (!m_board || !m_parts.bar)
        return;
    m_bar = m_parts.bar(*m_board, this);
    if (!m_bar)
        return;
    m_bar->setObjectName(QStringLiteral("boardBar"));
    m_layout->addWidget(m_bar);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("boardBarDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider->setForegroundRole(QPalette::Mid);
    m_layout->addWidget(divider);
}

void BoardView::followBoard() {
    BoardModel* board = m_board;
    if (!board)
        return;
    m_attachedSheets = new AttachedSheets(board, this);
    connect(board, &BoardModel::newCardChanged, this, &BoardView::presentNewCardSheet);
    connect(board, &BoardModel::isManagingTaxonomyChanged, this, &BoardView::presentProjectsAndTagsSheet);
    connect(m_newCardSheet, &SheetPresenter::sheetGone, this, &BoardView::focusBoard);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &BoardView::appStateChanged);
    connect(board, &BoardModel::groupByProjectChanged, this, &BoardView::showContent);
    connect(board, &BoardModel::modeChanged, this, &BoardView::showContent);
    // The list can be looped over because these signals share one signature; a signal with other
    // arguments needs its own connect. Each may alter something showBanners reads, and a call that
    // finds nothing new returns before touching a strip.
    for (auto signal : {&BoardModel::errorMessageChanged, &BoardModel::noticeChanged, &BoardModel::modeChanged,
                        &BoardModel::filterChanged, &BoardModel::cardsChanged, &BoardModel::tagIDsByCardChanged}) {
        connect(board, signal, this, &BoardView::showBanners);
    }
    connect(&board->timer(), &TimerModel::errorMessageChanged, this, &BoardView::showBanners);
    // The rows and lanes remake their columns on these changes; the new ones are connected once that is done.
    for (auto signal : {&BoardModel::filterChanged, &BoardModel::cardsChanged, &BoardModel::projectsChanged,
                        &BoardModel::tagIDsByCardChanged, &BoardModel::groupByProjectChanged}) {
        connect(board, signal, this, &BoardView::hookColumns, Qt::QueuedConnection);
    }
    connect(board, &BoardModel::pendingFileDropsChanged, this, &BoardView::presentDroppedFiles);
    connect(board, &BoardModel::pendingBulkArchiveChanged, this, &BoardView::presentBulkArchive);
}

BoardView::~BoardView() {
    // The questions are the board view's; they go with it, answering nothing.
    for (QMessageBox* box : {m_droppedFilesDialog.data(), m_bulkArchiveDialog.data(), m_removalDialog.data()})
        delete box;
}

// The items are stacked, so the widest one decides, not their sum: a bar needing 600 over banners
// needing 480 gives 600, plus the side margins, which the constructor set to 0. The banner layout
// counts as a single item that covers the strips in it.
int BoardView::controlsWidth() const {
    // The content is left out: its columns share whatever width is left, down to none.
    int width = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        QLayoutItem* item = m_layout->itemAt(i);
        if (item->widget() != m_content)
            width = std::max(width, item->minimumSize().width());
    }
    const QMargins margins = m_layout->contentsMargins();
    return width + margins.left() + margins.right();
}

// Only the change to active passes the first check; going inactive, hidden or suspended does
// nothing.
void BoardView::appStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive || !m_board || m_board->isLoading())
        return;
    QPointer<BoardModel> model(m_board);
    postTask(this, [model]() -> QCoro::Task<> {
        if (model)
            co_await model->reload();
    });
}

// Show events come again whenever the view is hidden and shown, so m_shownOnce limits the focus
// move to the first one.
void BoardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The board opens with the keyboard on the board, not in the search field the window would hand it to; focus
    // given this way does not select a card. Focus the user put elsewhere stays there.
    postCall(this, [this] {
        // Read when the posted call runs, after the window has placed its own first focus. A field
        // inside this view gives way to the content. A field in a dialog does not, since
        // isAncestorOf is false across windows.
        QWidget* focused = QApplication::focusWidget();
        if (m_content && m_content->isVisible() && (!focused || isAncestorOf(focused)))
            m_content->setFocus(Qt::ActiveWindowFocusReason);
    });
}

// The colour is resolved at each paint, so a changed palette shows at the next repaint.
void BoardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::background.resolve(palette()));
}

} // namespace tolvan
