/*
 * Builds one column of the board for a status and a lane: a header over a body that holds the card
 * list and the hint for an empty column. Model and board signals lead to update(), which sets
 * count, visibility and heights afresh from the model's rows. A scrolling column takes the height
 * it is given, while an unscrolled one fixes its list and body to the height of its cards, so
 * whatever may change a face's height must reach update() there. Drops go out as a signal and then
 * to the board, and m_selectedRow remembers where the selected card was last seen.
 */
#include "board_views/ui/BoardColumnView.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board/WorkspaceProviding.h"
#include "board_views/BoardColumnModel.h"
#include "board_views/BoardViewRules.h"
#include "board_views/BoardWindowSizes.h"
#include "board_views/CardDragging.h"
#include "board_views/ui/CardMenu.h"
#include "board_views/ui/ColumnHeader.h"
#include "board_views/ui/ColumnTitle.h"
#include "board_views/ui/StatusLamp.h"
#include "look/ThemeColor.h"
#include "look/ui/PlainToolButton.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"
#include "timing/TimerModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

constexpr int bodyPadding = 8;
constexpr int appendMinimumHeight = 60;

} // namespace

// m_awaitsFirstPicture is set when the column is made during a load that has brought no cards yet,
// and holds back the hint until that load ends. The header and body must be made before
// followModel(), followBoard() and update(), which use their widgets.
BoardColumnView::BoardColumnView(BoardModel* board, CardStatus status, ProjectFilter lane, bool scrolls,
                                 QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_status(status)
    , m_scrolls(scrolls)
    , m_awaitsFirstPicture(board && board->isLoading() && board->cards().isEmpty())
    , m_model(new BoardColumnModel(board, status, std::move(lane), this)) {
    setObjectName(QStringLiteral("column-") + storedValue(status));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeHeader());
    layout->addWidget(makeBody(), scrolls ? 1 : 0);
    if (!scrolls)
        layout->addStretch(0);
    followModel();
    followBoard();
    update();
}

// The lamp, the title, the archive control and the count.
QWidget* BoardColumnView::makeHeader() {
    auto* header = new ColumnHeader(m_status, this);
    m_header = header;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(2, 0, 2, 0);
    headerLayout->setSpacing(7);
    m_lamp = new StatusLamp(m_status, header);
    header->lamp = m_lamp;
    headerLayout->addWidget(m_lamp, 0, Qt::AlignVCenter);
    auto* titleLabel = new ColumnTitle(title(m_status), ThemeColor::text, header);
    titleLabel->setObjectName(QStringLiteral("columnTitle"));
    QFont titleFont = titleLabel->font();
    titleFont = scaledFont(titleFont, 12.5);
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, scaledPoints(0.15));
    titleLabel->setFont(titleFont);
    headerLayout->addWidget(titleLabel);
    headerLayout->addStretch(1);
    // The archive control is drawn as its symbol alone, no higher than the title, so the Complete column's header
    // is as high as the others' and its cards start level with theirs.
    auto* archive = new PlainToolButton(header);
    m_archive = archive;
    m_archive->setObjectName(QStringLiteral("archiveCompleted"));
    m_archive->setIconSize(QSize(scaledPixels(11.5), scaledPixels(11.5)));
    m_archive->setCursor(Qt::PointingHandCursor);
    m_archive->setIcon(symbolIcon(QStringLiteral("archivebox"),
                                  ThemeColor::secondaryText.resolve(appearanceOf(palette()), palette())));
    m_archive->setToolTip(QStringLiteral("Archive Completed Cards\u2026"));
    m_archive->setAccessibleName(QStringLiteral("Archive Completed Cards\u2026"));
    connect(m_archive, &QToolButton::clicked, this, &BoardColumnView::archiveCompletedRequested);
    headerLayout->addWidget(m_archive);
    m_count = new ColumnCount(m_status, header);
    headerLayout->addWidget(m_count, 0, Qt::AlignVCenter);
    header->setFixedHeight(std::max(titleLabel->sizeHint().height(), m_count->sizeHint().height()));
    archive->setFill(PlainToolButton::Fill{Qt::transparent, Qt::transparent, QColor(), QMargins(2, 0, 2, 0), 0});
    archive->setFixedHeight(header->height());
    return header;
}

// The cards, or the hint in their place, with the card menu.
QWidget* BoardColumnView::makeBody() {
    m_body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(bodyPadding, bodyPadding, bodyPadding, bodyPadding);
    m_bodyStack = new QStackedLayout;
    // The list stays shown under the hint of an empty column: a list shown again lays all its rows out at once,
    // before the rest of what came with its cards (their folders, projects, tags) has reached it, and then again.
    m_bodyStack->setStackingMode(QStackedLayout::StackAll);
    bodyLayout->addLayout(m_bodyStack);
    m_list = new CardListView(m_body);
    m_list->setBoard(m_board);
    m_list->setModel(m_model);
    m_cardMenu = CardMenu::attach(m_board, m_list, m_model, this);
    m_list->setVerticalScrollBarPolicy(m_scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_hint = new EmptyColumnHint(m_status, m_body);
    m_bodyStack->addWidget(m_list);
    m_bodyStack->addWidget(m_hint);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (m_board)
            m_board->setSelectedCardID(index.data(BoardColumnModel::cardIDRole).toString());
    });
    connect(m_list, &CardListView::dropped, this, &BoardColumnView::handDrop);
    connect(m_hint, &EmptyColumnHint::dropped, this, &BoardColumnView::handDrop);
    return m_body;
}

// The column's cards: the count, the hint and the selected row follow them.
void BoardColumnView::followModel() {
    connect(m_model, &QAbstractItemModel::modelReset, this, &BoardColumnView::update);
    connect(m_model, &QAbstractItemModel::modelReset, this, &BoardColumnView::followSelectedRow);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &BoardColumnView::followSelectedRow);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &BoardColumnView::followSelectedRow);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &BoardColumnView::followSelectedRow);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &BoardColumnView::followSelectedRow);
    connect(m_model, &BoardColumnModel::countChanged, this, &BoardColumnView::update);
    // Qt sends an empty role list when anything may have changed; it is not equal to the list of
    // one role, so the rows are laid out again. Only an unscrolled column's own height depends on
    // them, hence the update() under a condition.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // A change of the selection alone changes no face's height.
                if (roles == QList<int>{BoardColumnModel::selectedRole})
                    return;
                m_list->relayout();
                if (!m_scrolls)
                    update();
            });
}

// What the board shows besides the column's cards: the selection, the first read, and what changes the faces.
void BoardColumnView::followBoard() {
    BoardModel* board = m_board;
    if (!board)
        return;
    connect(board, &BoardModel::groupByProjectChanged, this, &BoardColumnView::update);
    connect(board, &BoardModel::selectedCardIDChanged, this, &BoardColumnView::scrollToSelection);
    // The flag is dropped once, at the end of the first load, so the hint of an empty column stays
    // shown through later loads.
    connect(board, &BoardModel::isLoadingChanged, this, [this] {
        if (m_awaitsFirstPicture && !m_board->isLoading()) {
            m_awaitsFirstPicture = false;
            update();
        }
    });
    // What the faces show besides the cards themselves: their heights may change with it.
    for (auto signal :
         {&BoardModel::tagsChanged, &BoardModel::checklistProgressChanged, &BoardModel::resolutionsChanged,
          &BoardModel::projectsChanged, &BoardModel::tagIDsByCardChanged}) {
        connect(board, signal, this, [this] {
            m_list->relayout();
            update();
        });
    }
    // A card's desktop state shows on its face.
    connect(&board->workspaces().changes(), &ChangeSignal::changed, this, [this] {
        m_list->relayout();
        update();
    });
    TimerModel* timer = &board->timer();
    connect(timer, &TimerModel::openSessionChanged, this, [this] {
        m_list->relayout();
        update();
    });
    // Each tick redraws the running card's clock only.
    connect(timer, &TimerModel::elapsedChanged, m_list, [this, timer] {
        if (timer->openSession())
            m_list->repaintCard(timer->openSession()->cardID);
    });
}

BoardModel* BoardColumnView::board() const {
    return m_board;
}

// The signal goes out for each drop, with the column's status and lane added; the board gets only
// drops that name cards or locations.
void BoardColumnView::handDrop(const BoardModel::DroppedItems& items, Qt::DropAction action, int slot) {
    const CardStatus status = m_status;
    const ProjectFilter lane = m_model->lane();
    emit dropped(items, action, status, slot, lane);
    if (!m_board || (items.cardIDs.isEmpty() && items.locations.isEmpty()))
        return;
    BoardModel* board = m_board;
    // The task holds copies and the board, not this column, so it still has what it needs if the
    // column is gone when it runs.
    postTask(board, [board, items, status, slot, lane]() {
        return board->handleDrop(droppedItemsReady(items), status, slot, lane);
    });
}

// Hides QWidget::update(), which it calls at the end for the repaint. It may run repeatedly, since
// it keeps no running totals and sets everything from the present row count.
void BoardColumnView::update() {
    const qsizetype count = m_model->rowCount();
    m_count->setCount(count);
    m_archive->setVisible(showsArchiveControl(m_status, m_board && m_board->groupByProject(), count));
    // With StackAll this only raises one of the two, and both stay visible, so the hint is also
    // hidden explicitly. In an empty column still waiting for its first cards, neither hint nor
    // cards are seen.
    m_bodyStack->setCurrentWidget(count == 0 ? static_cast<QWidget*>(m_hint) : m_list);
    m_hint->setVisible(count == 0 && !m_awaitsFirstPicture);
    if (!m_scrolls) {
        // The rows are measured at the width inside the padding: a body 260 wide gives 260 - 16 =
        // 244, and one not yet laid out at least 1. Rows 300 high in all make the list 300 + 60
        // plus its bottom padding, and the body 16 more. An empty column gives the list no height
        // and fits the body to the hint.
        const int listHeight = m_list->rowsHeight(std::max(1, m_body->width() - 2 * bodyPadding)) +
                               CardListView::bottomPadding + appendMinimumHeight;
        m_list->setFixedHeight(count == 0 ? 0 : listHeight);
        m_body->setFixedHeight(count == 0 ? m_hint->sizeHint().height() + 2 * bodyPadding
                                          : listHeight + 2 * bodyPadding);
    }
    QWidget::update();
}

QSize BoardColumnView::minimumSizeHint() const {
    QSize size = QWidget::minimumSizeHint();
    size.setWidth(boardColumnMinimumWidth(m_header->sizeHint().width(), sizeScale()));
    return size;
}

// Setting the heights may resize the column once more; at an unchanged width the rows measure the
// same, so the second pass changes nothing and the calls end.
void BoardColumnView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A column as high as its cards follows their heights at the new width.
    if (!m_scrolls)
        update();
}

// Runs when the selection itself changes and scrolls at once. The row is remembered, or a negative
// one if the card is in another column, for followSelectedRow() to compare with.
void BoardColumnView::scrollToSelection() {
    m_selectedRow = -1;
    if (!m_board || !m_board->selectedCardID())
        return;
    const int row = m_model->rowOf(*m_board->selectedCardID());
    m_selectedRow = row;
    if (row >= 0)
        m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
}

// Scrolls only when the selected card's row has changed. With the card in row 2, two cards
// inserted above put it in row 4 and the list follows; one added below leaves it in row 2, and the
// list stays where it was scrolled to.
void BoardColumnView::followSelectedRow() {
    const int row = m_board && m_board->selectedCardID() ? m_model->rowOf(*m_board->selectedCardID()) : -1;
    if (row == m_selectedRow)
        return;
    m_selectedRow = row;
    if (row < 0)
        return;
    // Once the list has laid out its new rows.
    postCall(this, [this] {
        // Reads m_selectedRow afresh rather than the row found above, since rows may have changed
        // again before the posted call runs.
        if (m_selectedRow >= 0 && m_selectedRow < m_model->rowCount())
            m_list->scrollTo(m_model->index(m_selectedRow), QAbstractItemView::EnsureVisible);
    });
}

void BoardColumnView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The fill lies behind the body alone, in this widget's coordinates, which geometry() of a
    // direct child gives; the header stays unfilled.
    path.addRoundedRect(QRectF(m_body->geometry()), 11, 11);
    painter.fillPath(path, columnFill(m_status).resolve(palette()));
}

} // namespace tolvan
