/*
 * Lays the board and the inspector column side by side in a splitter and ties the column to the
 * model's selected card id. A selection runs followSelection, which shows the column, shares out
 * the minimum widths, may widen the window and then sets the splitter. Dragging the column shut
 * only clears the id in the model. What the column contains is decided apart from that, by
 * showSelectedCard, from the card and not the id. m_placing marks the spans in which code arranges
 * the splitter, so that they are not taken for a drag.
 */
#include "board_views/ui/BoardWindowBody.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/BoardWindowSizes.h"
#include "board_views/ui/BoardView.h"
#include "platform/SizeScale.h"

#include <QEvent>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tolvan {
namespace {

BoardBodyFactories partsWithTop(std::function<QWidget*(QWidget* parent)> top) {
    BoardBodyFactories parts = BoardBodyFactories::standard();
    parts.top = std::move(top);
    return parts;
}

} // namespace

BoardWindowBody::BoardWindowBody(BoardModel* board, QWidget* parent)
    : BoardWindowBody(board, BoardWindowSlots{}, parent) {}

BoardWindowBody::BoardWindowBody(BoardModel* board, BoardWindowSlots windowSlots, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_boardView(new BoardView(board, partsWithTop(windowSlots.top), m_splitter))
    , m_inspector(new QWidget(m_splitter))
    , m_inspectorStack(new QStackedLayout(m_inspector))
    , m_empty(new QWidget(m_inspector))
    , m_detail(new QWidget(m_inspector))
    , m_slots(std::move(windowSlots))
    , m_boardMinimumWidth(m_boardView->minimumWidth())
    , m_inspectorIdealWidth(inspectorIdealWidth(sizeScale())) {
    // Filled in once, so showSelectedCard can call the factory without a check; calling an empty
    // std::function throws.
    if (!m_slots.detailPane)
        m_slots.detailPane = &BoardWindowSlots::placeholderDetailPane;
    setObjectName(QStringLiteral("boardWindowBody"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_inspector->setObjectName(QStringLiteral("inspector"));
    m_inspector->setMinimumWidth(inspectorMinimumWidth(sizeScale()));
    m_inspector->setMaximumWidth(inspectorMaximumWidth(sizeScale()));
    m_inspectorStack->addWidget(m_empty);
    m_inspectorStack->addWidget(m_detail);
    m_detail->setObjectName(QStringLiteral("inspectorDetail"));
    auto* detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);

    m_splitter->setObjectName(QStringLiteral("boardSplitter"));
    m_splitter->addWidget(m_boardView);
    m_splitter->addWidget(m_inspector);
    // Width gained or lost with the window goes to the board first, and the column keeps what it
    // has.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setCollapsible(0, false);
    // Dragged below its minimum width the column closes.
    m_splitter->setCollapsible(1, true);
    connect(m_splitter, &QSplitter::splitterMoved, this, &BoardWindowBody::splitterMoved);

    if (board) {
        connect(board, &BoardModel::selectedCardIDChanged, this, &BoardWindowBody::followSelection);
        // cardsChanged counts too: the card behind an unchanged id can appear or vanish, which
        // switches the page.
        for (auto signal : {&BoardModel::selectedCardIDChanged, &BoardModel::cardsChanged})
            connect(board, signal, this, &BoardWindowBody::showSelectedCard);
    }
    // Hidden explicitly, because a child that is not would come up together with its window even
    // with no card selected.
    m_inspector->setVisible(false);
    // What the board's controls need changes with its bar (counts, chips, banners): the column yields anew.
    m_boardView->installEventFilter(this);
    followSelection();
    showSelectedCard();
}

bool BoardWindowBody::inspectorPresented() const {
    // Asked relative to the splitter, so the answer does not depend on the window being on screen.
    // A width of 0 is a column dragged shut, which Qt does not count as hidden.
    return m_inspector->isVisibleTo(m_splitter) && m_splitter->sizes().value(1) > 0;
}

void BoardWindowBody::setInspectorPresented(bool presented) {
    if (presented || !m_board || !m_board->selectedCardID())
        return;
    m_board->setSelectedCardID(std::nullopt);
}

void BoardWindowBody::followSelection() {
    const bool presented = m_board && m_board->selectedCardID();
    // Going from one card to another ends here, so the width the user gave the column stays.
    if (presented == inspectorPresented())
        return;
    m_placing = true;
    m_inspector->setVisible(presented);
    if (presented) {
        shareMinimumWidth();
    } else {
        // Undoes the sharing: without the column the board takes its full minimum again.
        m_boardView->setMinimumWidth(m_boardMinimumWidth);
    }
    m_placing = false;
    if (!presented)
        return;
    // The column opens at its ideal width beside a board of at least its minimum width; a window too narrow for
    // both grows, unless it fills the screen, and never past the screen's free area.
    const int needed = m_boardMinimumWidth + m_splitter->handleWidth() + m_inspectorIdealWidth;
    QWidget* top = window();
    if (top != this && top->isVisible() && m_splitter->width() < needed &&
        !(top->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QRect frame = top->frameGeometry();
        // frameGeometry and the screen's area include the window's borders while resize() does
        // not, so their width is added for the comparison and taken off again.
        const int frameExtra = frame.width() - top->width();
        QRect widened = frame;
        // With 1010 needed, a splitter 800 wide in a window 820 wide and borders of 10 in all, the
        // frame becomes 820 + 1010 - 800 + 10 = 1040, and the window is resized to 1030.
        widened.setWidth(top->width() + needed - m_splitter->width() + frameExtra);
        if (const QScreen* screen = top->screen())
            widened = widenedWindowFrame(frame, widened.width(), screen->availableGeometry());
        if (widened.width() > frame.width()) {
            if (widened.topLeft() != frame.topLeft())
                top->move(widened.topLeft());
            top->resize(widened.width() - frameExtra, top->height());
        }
    }
    placeInspector();
    // Again once the window has taken its new width.
    postCall(this, [this] {
        // The selection may have been cleared before this call runs.
        if (m_board && m_board->selectedCardID())
            placeInspector();
    });
}

QRect BoardWindowBody::widenedWindowFrame(const QRect& frame, int width, const QRect& available) {
    QRect widened = frame;
    // The outer maximum keeps a frame already wider than the free area from shrinking. For a free
    // area from 0 to 1919, a frame at 900 widened to 1100 would end at 1999, so it moves to 1919 +
    // 1 - 1100 = 820.
    widened.setWidth(std::max(frame.width(), std::min(width, available.width())));
    // Past the screen's right edge the window moves left, as far as the free area's left edge.
    if (widened.right() > available.right())
        widened.moveLeft(std::max(available.left(), available.right() + 1 - widened.width()));
    return widened;
}

void BoardWindowBody::shareMinimumWidth() {
    const InspectorSplit split =
        inspectorSplit(m_boardMinimumWidth, m_splitter->handleWidth(), m_boardView->controlsWidth(), sizeScale());
    // Written only on a change: this runs on the board view's layout requests, and a new minimum
    // asks for another layout.
    if (m_boardView->minimumWidth() != split.board)
        m_boardView->setMinimumWidth(split.board);
    if (m_inspector->minimumWidth() != split.inspector)
        m_inspector->setMinimumWidth(split.inspector);
}

bool BoardWindowBody::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_boardView && event->type() == QEvent::LayoutRequest && m_inspector->isVisibleTo(m_splitter))
        shareMinimumWidth();
    // The event is only observed; the board view still gets it for its own layout.
    return QWidget::eventFilter(watched, event);
}

void BoardWindowBody::placeInspector() {
    m_placing = true;
    // With 996 points to share, an ideal width of 380 and a board minimum of 700, the column gets
    // 296 and the board 700. If the board's minimum exceeds the total, the column gets 0.
    const int total = m_splitter->width() - m_splitter->handleWidth();
    // The board keeps at least its least width; the column takes its ideal width where that leaves room.
    const int inspector = std::max(0, std::min(m_inspectorIdealWidth, total - m_boardView->minimumWidth()));
    m_splitter->setSizes({std::max(0, total - inspector), inspector});
    m_placing = false;
}

void BoardWindowBody::showSelectedCard() {
    const std::optional<Card> card = m_board ? m_board->selectedCard() : std::nullopt;
    if (!card) {
        // The empty page comes up first, so the pane is not on show when it is deleted. Its
        // QPointer then turns null, which is how the next selection knows to make a new one.
        m_inspectorStack->setCurrentWidget(m_empty);
        // The pane goes with the selection; the next one starts afresh.
        delete m_detailPane.data();
        return;
    }
    // A pane that exists is left alone from card to card. If the factory returns null the page
    // stays bare, and the next change asks it again.
    if (!m_detailPane) {
        m_detailPane = m_slots.detailPane(*m_board, m_detail);
        if (m_detailPane)
            m_detail->layout()->addWidget(m_detailPane);
    }
    m_inspectorStack->setCurrentWidget(m_detail);
}

void BoardWindowBody::splitterMoved() {
    if (m_placing)
        return;
    // The user dragged the column shut.
    if (m_splitter->sizes().value(1) == 0)
        setInspectorPresented(false);
}

} // namespace tolvan
