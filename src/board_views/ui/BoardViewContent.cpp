/*
 * Makes and swaps the widget that fills the board area. showContent turns the mode and the
 * grouping into a kind, returns if that kind is already up, and otherwise deletes the old content,
 * makes the new one and connects its columns through hookColumns. The flat and grouped boards sit
 * in a ContentFrame, which handles their keys; the due-soon and archived contents go into the
 * layout without one.
 */
#include "board_views/ui/BoardView.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/BoardColumnModel.h"
#include "board_views/ui/ArchivedView.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/BoardViewContentFrame.h"
#include "board_views/ui/ColumnRow.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// m_contentKind keeps one of these as an int. It starts at -1, which matches none, so the first
// showContent always builds.
enum ContentKind { flatBoard, groupedBoard, dueSoon, archived };

QWidget* makePending(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

void BoardView::showContent() {
    if (!m_board)
        return;
    const int kind = contentKindNow();
    if (kind == m_contentKind)
        return;
    // The first content is normally made before the view is shown. Qt then remembers the focus set
    // below until the window opens, and its reason keeps the frame from taking it as the user's
    // choice.
    const bool firstContent = m_contentKind < 0;
    m_contentKind = kind;
    // Read before the delete, because the flag is cleared together with the content it describes.
    const bool hadFocus = m_boardHasFocus;
    // Deleted at once, not later, so the old columns' guarded pointers are already null when
    // hookColumns prunes its list.
    delete m_content;
    m_content = nullptr;
    m_boardHasFocus = false;
    m_content = makeContent(kind);
    // Stretch 1 gives the content the spare height, while the parts above it have none.
    m_layout->addWidget(m_content, 1);
    hookColumns();
    // Switching between the flat and the grouped board keeps the keyboard on the board.
    if (hadFocus)
        focusBoard();
    else if (firstContent && !isVisible())
        m_content->setFocus(Qt::ActiveWindowFocusReason);
}

// Grouping counts only in the board mode: switching it while Archived is up yields the same kind,
// so showContent leaves that content alone.
int BoardView::contentKindNow() const {
    switch (m_board->mode()) {
    case BoardMode::board:
        return m_board->groupByProject() ? groupedBoard : flatBoard;
    case BoardMode::dueSoon:
        return dueSoon;
    case BoardMode::archived:
        return archived;
    }
    return flatBoard;
}

QWidget* BoardView::makeContent(int kind) {
    switch (kind) {
    case flatBoard:
        return makeFlatBoard();
    case groupedBoard:
        return makeGroupedBoard();
    case dueSoon:
        return makeDueSoon();
    default:
        return makeArchived();
    }
}

QWidget* BoardView::makeFlatBoard() {
    auto* frame = new ContentFrame(this, this);
    frame->layout()->setContentsMargins(10, 10, 10, 10);
    // Columns never get narrower than their least width: where the window cannot hold them all, the row
    // scrolls sideways (the cards scroll inside their columns), and follows the selection.
    auto* columns = new QScrollArea(frame);
    columns->setObjectName(QStringLiteral("boardColumns"));
    columns->setFrameShape(QFrame::NoFrame);
    // The row is stretched to fill the viewport but never squeezed below its minimum: a row
    // needing 900 grows to 1100 in a viewport of 1100, and in one of 700 stays at 900 and scrolls.
    columns->setWidgetResizable(true);
    columns->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    columns->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columns->setFocusPolicy(Qt::NoFocus);
    columns->viewport()->setAutoFillBackground(false);
    // Made without a parent; setWidget takes ownership.
    auto* row = new ColumnRow(m_board, ProjectFilter::any(), true);
    columns->setWidget(row);
    row->setAutoFillBackground(false); // after setWidget, which turns it on
    // The scroll area is the connection's context, so the connection ends with this content and
    // the captured pointers are not used after it. A negative rowOf means the card is not in that
    // column.
    connect(m_board, &BoardModel::selectedCardIDChanged, columns, [this, columns, row] {
        const std::optional<QString> id = m_board ? m_board->selectedCardID() : std::nullopt;
        for (BoardColumnView* column : row->columns()) {
            if (id && column->columnModel()->rowOf(*id) >= 0)
                columns->ensureWidgetVisible(column, 0, 0);
        }
    });
    frame->layout()->addWidget(columns);
    return frame;
}

QWidget* BoardView::makeGroupedBoard() {
    auto* frame = new ContentFrame(this, this);
    auto* lanes = new SwimlaneBoard(m_board, frame);
    // The keys are the frame's: the lanes scroll with the wheel and their bar, and follow the selection.
    lanes->setFocusPolicy(Qt::NoFocus);
    frame->layout()->addWidget(lanes);
    return frame;
}

// The factory may be unset or return null; a centred label then fills the area, so showContent
// always has a widget to add.
QWidget* BoardView::makeDueSoon() {
    if (QWidget* view = m_parts.dueSoon ? m_parts.dueSoon(*m_board, this) : nullptr)
        return view;
    QWidget* pending = makePending(QStringLiteral("Due Soon"), this);
    pending->setObjectName(QStringLiteral("boardContent"));
    return pending;
}

QWidget* BoardView::makeArchived() {
    auto* archivedView = new ArchivedView(m_board, this);
    QPointer<BoardModel> model(m_board);
    // The archived view passes only an id. An id the board no longer knows does nothing; otherwise
    // the task gets its own copy of the card, which later changes to the board's cards cannot
    // alter.
    connect(archivedView, &ArchivedView::revealRequested, this, [this, model](const QString& id) {
        if (const std::optional<Card> card = cardNamed(id)) {
            postTask(this, [model, card = *card]() -> QCoro::Task<> {
                if (model)
                    co_await model->openInFinder(card);
            });
        }
    });
    connect(archivedView, &ArchivedView::unarchiveRequested, this, [this, model](const QString& id) {
        if (const std::optional<Card> card = cardNamed(id)) {
            postTask(this, [model, card = *card]() -> QCoro::Task<> {
                if (model)
                    co_await model->unarchive(card);
            });
        }
    });
    archivedView->setObjectName(QStringLiteral("boardContent"));
    return archivedView;
}

// Several queued calls can follow one change. Columns already listed are skipped, as a second
// connection would request the archive twice for one press.
void BoardView::hookColumns() {
    if (!m_content)
        return;
    m_hookedColumns.removeAll(nullptr);
    // The search goes through all depths, so it finds columns in the flat row and inside lanes
    // alike.
    for (BoardColumnView* column : m_content->findChildren<BoardColumnView*>()) {
        if (m_hookedColumns.contains(column))
            continue;
        m_hookedColumns.append(column);
        connect(column, &BoardColumnView::archiveCompletedRequested, this, [this] {
            if (m_board)
                m_board->requestArchiveCompleted();
        });
    }
}

} // namespace tolvan
