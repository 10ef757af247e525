#include "board_views/ui/BoardColumnView.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board/WorkspaceProviding.h"
#include "board_views/BoardColumnModel.h"
#include "board_views/BoardViewRules.h"
#include "board_views/BoardWindowSizes.h"
#include "board_views/CardDragging.h"
#include "board_views/ui/CardFaceDelegate.h"
#include "board_views/ui/CardMenu.h"
#include "board_views/ui/StatusLamp.h"
#include "look/ThemeColor.h"
#include "look/ui/PlainToolButton.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"
#include "timing/TimerModel.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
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
constexpr int listBottomPadding = 8;

// The header row; it paints the In Progress halo behind its lamp, so the halo takes no room.
class ColumnHeader : public QWidget {
public:
    ColumnHeader(CardStatus status, QWidget* parent)
        : QWidget(parent)
        , m_status(status) {}
    StatusLamp* lamp = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!lamp)
            return;
        QPainter painter(this);
        StatusLamp::paintHalo(painter, m_status, QRectF(lamp->geometry()), palette());
    }

private:
    CardStatus m_status;
};

// The status title, which gives way in a narrow column: cut short with an ellipsis rather than holding the column
// (and the window) wider. Its text stays whole for tests and accessibility.
class ColumnTitle : public ThemedLabel {
public:
    using ThemedLabel::ThemedLabel;
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")), QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        const QRect room = contentsRect();
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

} // namespace

CardListView::CardListView(QWidget* parent)
    : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    // Faces are as high as what they show; the rows are laid out again when the width changes.
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    // The view's own selection is never drawn (the board's selection is); a pressed card must be selected for the
    // view to start dragging it.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setViewportMargins(0, 0, 0, listBottomPadding);
}

namespace {

// How a drag would be taken by a target of this board (none: refused).
Qt::DropAction proposedAction(const QMimeData& data, const BoardModel* board) {
    DragOrigin origin;
    origin.carriesCard = data.hasFormat(cardDragType());
    if (origin.carriesCard) {
        // Only a drag started in this process carries this process's token.
        const std::optional<QString> id = draggedCardID(data);
        origin.fromThisProcess = id.has_value();
        origin.namesKnownCard = id && board && board->picture().card(*id) != nullptr;
    } else {
        origin.carriesFiles = !readDroppedItems(data).locations.isEmpty();
    }
    switch (proposeDrop(origin)) {
    case DropProposal::move:
        return Qt::MoveAction;
    case DropProposal::copy:
        return Qt::CopyAction;
    case DropProposal::refuse:
        break;
    }
    return Qt::IgnoreAction;
}

const BoardModel* boardOf(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* column = qobject_cast<const BoardColumnView*>(widget))
            return column->board();
    }
    return nullptr;
}

bool take(QDropEvent* event, Qt::DropAction action) {
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

} // namespace

void CardListView::setBoard(BoardModel* board) {
    m_board = board;
    m_faces = new CardFaceDelegate(board, this);
    setItemDelegate(m_faces);
}

void CardListView::relayout() {
    scheduleDelayedItemsLayout();
}

void CardListView::repaintCard(const QString& cardID) {
    const auto* column = qobject_cast<const BoardColumnModel*>(model());
    const int row = column ? column->rowOf(cardID) : -1;
    if (row >= 0)
        viewport()->update(visualRect(column->index(row)));
}

void CardListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // A face's height depends on the width (a name may take one line or two): the rows are laid out again when
    // the width changes. The list view itself does so only for a change of height in a list that flows top to
    // bottom, so faces measured at the old width would be drawn at the new one, touching or apart.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

int CardListView::rowsHeight(int width) const {
    if (!model() || !m_faces)
        return 0;
    int height = 0;
    for (int row = 0, count = model()->rowCount(); row < count; ++row)
        height += m_faces->rowHeight(model()->index(row, 0), width);
    return height;
}

int CardListView::dropSlotAt(const QPoint& point) const {
    const int count = model() ? model()->rowCount() : 0;
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return count;
    const QRect face = CardFaceDelegate::faceRect(visualRect(index));
    return cardDropSlot(index.row(), point.y() - face.top(), face.height());
}

void CardListView::setInsertionSlot(int slot) {
    if (m_insertionSlot == slot)
        return;
    m_insertionSlot = slot;
    viewport()->update();
}

void CardListView::setHovered(const QModelIndex& index) {
    if (!m_faces)
        return;
    std::optional<QString> id;
    if (index.isValid())
        id = index.data(BoardColumnModel::cardIDRole).toString();
    if (id == m_faces->hoveredCardID())
        return;
    const auto* column = qobject_cast<const BoardColumnModel*>(model());
    for (const auto& previous : {m_faces->hoveredCardID(), id}) {
        if (previous && column) {
            const int row = column->rowOf(*previous);
            if (row >= 0)
                viewport()->update(visualRect(column->index(row)));
        }
    }
    m_faces->setHoveredCardID(std::move(id));
}

int CardListView::controlAt(const QPoint& point, QModelIndex* found) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || !m_faces)
        return int(CardFaceLayout::Control::none);
    if (found)
        *found = index;
    const QRect face = CardFaceDelegate::faceRect(visualRect(index));
    return int(m_faces->layout(index, face.width()).controlAt(QPointF(point) - QPointF(face.topLeft())));
}

void CardListView::mousePressEvent(QMouseEvent* event) {
    QModelIndex index;
    const auto control = CardFaceLayout::Control(controlAt(event->position().toPoint(), &index));
    m_pressOnControl = control != CardFaceLayout::Control::none && event->button() == Qt::LeftButton;
    if (!m_pressOnControl) {
        QListView::mousePressEvent(event);
        return;
    }
    // The press belongs to the button: the card is neither selected nor dragged.
    event->accept();
    if (!m_board)
        return;
    const CardFaceInputs inputs = m_faces->inputs(index);
    BoardModel* board = m_board;
    const Card card = inputs.card;
    if (control == CardFaceLayout::Control::startFocus && inputs.startFocus) {
        const StartFocus decision = *inputs.startFocus;
        postTask(board, [board, decision, card]() { return board->startFocus(decision, card); });
    } else if (control == CardFaceLayout::Control::stopFocus) {
        postTask(board, [board, card]() -> QCoro::Task<> {
            if (board->timer().isRunning(card))
                co_await board->timer().stop();
            else
                co_await board->startFocus(StartFocus::start(), card);
        });
    }
}

void CardListView::mouseReleaseEvent(QMouseEvent* event) {
    if (std::exchange(m_pressOnControl, false)) {
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void CardListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click on a button does not act again, nor open the card.
    if (controlAt(event->position().toPoint()) != int(CardFaceLayout::Control::none)) {
        m_pressOnControl = true;
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void CardListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    setHovered(index.isValid() && CardFaceDelegate::faceRect(visualRect(index)).contains(point) ? index
                                                                                                : QModelIndex());
    QListView::mouseMoveEvent(event);
}

void CardListView::leaveEvent(QEvent* event) {
    setHovered(QModelIndex());
    QListView::leaveEvent(event);
}

void CardListView::startDrag(Qt::DropActions) {
    const QModelIndex index = currentIndex().isValid() ? currentIndex() : QModelIndex();
    const QModelIndexList picked = index.isValid() ? QModelIndexList{index} : selectedIndexes();
    const auto* column = qobject_cast<const BoardColumnModel*>(model());
    if (picked.isEmpty() || !column || picked.first().row() >= column->cards().size())
        return;
    const Card& card = column->cards()[picked.first().row()];
    auto* drag = new QDrag(this);
    if (m_faces) {
        // The face as it is drawn, under the pointer where it was picked up.
        const QRect face = CardFaceDelegate::faceRect(visualRect(picked.first()));
        const qreal ratio = devicePixelRatioF();
        QPixmap image(face.size() * ratio);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            const CardFaceInputs inputs = m_faces->inputs(picked.first());
            m_faces->paintFace(painter, m_faces->layout(picked.first(), face.width()), inputs.card, inputs.isSelected,
                               palette());
        }
        drag->setPixmap(image);
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - face.topLeft());
    }
    drag->setMimeData(cardDragData(card).release());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void CardListView::dragEnterEvent(QDragEnterEvent* event) {
    m_proposal = proposedAction(*event->mimeData(), boardOf(this));
    if (take(event, m_proposal))
        setInsertionSlot(dropSlotAt(event->position().toPoint()));
}

void CardListView::dragMoveEvent(QDragMoveEvent* event) {
    if (take(event, m_proposal))
        setInsertionSlot(dropSlotAt(event->position().toPoint()));
    else
        setInsertionSlot(-1);
}

void CardListView::dragLeaveEvent(QDragLeaveEvent* event) {
    setInsertionSlot(-1);
    m_proposal = Qt::IgnoreAction;
    event->accept();
}

void CardListView::dropEvent(QDropEvent* event) {
    setInsertionSlot(-1);
    m_proposal = Qt::IgnoreAction;
    const Qt::DropAction action = proposedAction(*event->mimeData(), boardOf(this));
    if (!take(event, action))
        return;
    // Everything is copied out of the drop's data now: it is gone once the event returns. The slot is where the
    // drop happened, not where the last line was drawn.
    emit dropped(readDroppedItems(*event->mimeData()), action, dropSlotAt(event->position().toPoint()));
}

void CardListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (m_insertionSlot < 0 || !model())
        return;
    const int count = model()->rowCount();
    int y = 0;
    if (count == 0)
        y = 0;
    else if (m_insertionSlot < count)
        y = CardFaceDelegate::faceRect(visualRect(model()->index(m_insertionSlot, 0))).top();
    else
        y = CardFaceDelegate::faceRect(visualRect(model()->index(count - 1, 0))).bottom() + 1 -
            3; // inside the last face's bottom border
    const auto* column = qobject_cast<const BoardColumnModel*>(model());
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lampColor(column ? column->status() : CardStatus::notStarted).resolve(palette()));
    painter.drawRoundedRect(QRectF(0, y, viewport()->width(), 3), 1.5, 1.5);
}

EmptyColumnHint::EmptyColumnHint(CardStatus status, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_label(new ThemedLabel(emptyColumnHint(status), ThemeColor::faintText, this)) {
    setObjectName(QStringLiteral("emptyColumnHint"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 24, 8, 24);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    QFont font = m_label->font();
    font = scaledFont(font, 11.5);
    m_label->setFont(font);
    layout->addWidget(m_label);
    setAcceptDrops(true);
    layout->addStretch(1);
}

QString EmptyColumnHint::text() const {
    return m_label->text();
}

QSize EmptyColumnHint::sizeHint() const {
    return QWidget::sizeHint();
}

void EmptyColumnHint::setTargeted(bool targeted) {
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    QWidget::update();
}

void EmptyColumnHint::dragEnterEvent(QDragEnterEvent* event) {
    if (take(event, proposedAction(*event->mimeData(), boardOf(this))))
        setTargeted(true);
}

void EmptyColumnHint::dragLeaveEvent(QDragLeaveEvent* event) {
    setTargeted(false);
    event->accept();
}

void EmptyColumnHint::dropEvent(QDropEvent* event) {
    setTargeted(false);
    const Qt::DropAction action = proposedAction(*event->mimeData(), boardOf(this));
    if (take(event, action))
        emit dropped(readDroppedItems(*event->mimeData()), action, 0);
}

void EmptyColumnHint::paintEvent(QPaintEvent*) {
    if (!m_targeted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(lampColor(m_status).resolve(palette()), 2.0);
    pen.setDashPattern({2.0, 2.0}); // in pen widths: 4 points drawn, 4 left out
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    const QRect hintRect(rect().left(), rect().top(), rect().width(), m_label->geometry().bottom() + 24);
    painter.drawRoundedRect(QRectF(hintRect).adjusted(1, 1, -1, -1), 8, 8);
}

ColumnCount::ColumnCount(CardStatus status, QWidget* parent)
    : QWidget(parent)
    , m_status(status) {
    setObjectName(QStringLiteral("columnCount"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ColumnCount::countFont() const {
    QFont font = this->font();
    font = scaledFont(font, 11.5);
    font.setWeight(QFont::DemiBold);
    return font;
}

void ColumnCount::setCount(qsizetype count) {
    const QString text = QString::number(count);
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    QWidget::update();
}

QSize ColumnCount::sizeHint() const {
    const QFontMetrics metrics(countFont());
    return QSize(metrics.horizontalAdvance(m_text) + 14, metrics.height() + 2);
}

void ColumnCount::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tintFill(m_status).resolve(palette()));
    const QRectF capsule = QRectF(rect());
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(inkColor(m_status).resolve(palette()));
    painter.setFont(countFont());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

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

    auto* header = new ColumnHeader(status, this);
    m_header = header;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(2, 0, 2, 0);
    headerLayout->setSpacing(7);
    m_lamp = new StatusLamp(status, header);
    header->lamp = m_lamp;
    headerLayout->addWidget(m_lamp, 0, Qt::AlignVCenter);
    auto* titleLabel = new ColumnTitle(title(status), ThemeColor::text, header);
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
    m_count = new ColumnCount(status, header);
    headerLayout->addWidget(m_count, 0, Qt::AlignVCenter);
    header->setFixedHeight(std::max(titleLabel->sizeHint().height(), m_count->sizeHint().height()));
    archive->setFill(PlainToolButton::Fill{Qt::transparent, Qt::transparent, QColor(), QMargins(2, 0, 2, 0), 0});
    archive->setFixedHeight(header->height());
    layout->addWidget(header);

    m_body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(bodyPadding, bodyPadding, bodyPadding, bodyPadding);
    m_bodyStack = new QStackedLayout;
    // The list stays shown under the hint of an empty column: a list shown again lays all its rows out at once,
    // before the rest of what came with its cards (their folders, projects, tags) has reached it, and then again.
    m_bodyStack->setStackingMode(QStackedLayout::StackAll);
    bodyLayout->addLayout(m_bodyStack);
    m_list = new CardListView(m_body);
    m_list->setBoard(board);
    m_list->setModel(m_model);
    m_cardMenu = CardMenu::attach(board, m_list, m_model, this);
    m_list->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_hint = new EmptyColumnHint(status, m_body);
    m_bodyStack->addWidget(m_list);
    m_bodyStack->addWidget(m_hint);
    layout->addWidget(m_body, scrolls ? 1 : 0);
    if (!scrolls)
        layout->addStretch(0);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (m_board)
            m_board->setSelectedCardID(index.data(BoardColumnModel::cardIDRole).toString());
    });
    connect(m_list, &CardListView::dropped, this, &BoardColumnView::handDrop);
    connect(m_hint, &EmptyColumnHint::dropped, this, &BoardColumnView::handDrop);
    connect(m_model, &QAbstractItemModel::modelReset, this, &BoardColumnView::update);
    connect(m_model, &QAbstractItemModel::modelReset, this, &BoardColumnView::followSelectedRow);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &BoardColumnView::followSelectedRow);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &BoardColumnView::followSelectedRow);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &BoardColumnView::followSelectedRow);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &BoardColumnView::followSelectedRow);
    connect(m_model, &BoardColumnModel::countChanged, this, &BoardColumnView::update);
    if (board) {
        connect(board, &BoardModel::groupByProjectChanged, this, &BoardColumnView::update);
        connect(board, &BoardModel::selectedCardIDChanged, this, &BoardColumnView::scrollToSelection);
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
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // A change of the selection alone changes no face's height.
                if (roles == QList<int>{BoardColumnModel::selectedRole})
                    return;
                m_list->relayout();
                if (!m_scrolls)
                    update();
            });
    update();
}

void BoardColumnView::handDrop(const BoardModel::DroppedItems& items, Qt::DropAction action, int slot) {
    const CardStatus status = m_status;
    const ProjectFilter lane = m_model->lane();
    emit dropped(items, action, status, slot, lane);
    if (!m_board || (items.cardIDs.isEmpty() && items.locations.isEmpty()))
        return;
    BoardModel* board = m_board;
    postTask(board, [board, items, status, slot, lane]() {
        return board->handleDrop(droppedItemsReady(items), status, slot, lane);
    });
}

void BoardColumnView::update() {
    const qsizetype count = m_model->rowCount();
    m_count->setCount(count);
    m_archive->setVisible(showsArchiveControl(m_status, m_board && m_board->groupByProject(), count));
    m_bodyStack->setCurrentWidget(count == 0 ? static_cast<QWidget*>(m_hint) : m_list);
    m_hint->setVisible(count == 0 && !m_awaitsFirstPicture);
    if (!m_scrolls) {
        const int listHeight = m_list->rowsHeight(std::max(1, m_body->width() - 2 * bodyPadding)) + listBottomPadding +
                               appendMinimumHeight;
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

void BoardColumnView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A column as high as its cards follows their heights at the new width.
    if (!m_scrolls)
        update();
}

void BoardColumnView::scrollToSelection() {
    m_selectedRow = -1;
    if (!m_board || !m_board->selectedCardID())
        return;
    const int row = m_model->rowOf(*m_board->selectedCardID());
    m_selectedRow = row;
    if (row >= 0)
        m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
}

void BoardColumnView::followSelectedRow() {
    const int row = m_board && m_board->selectedCardID() ? m_model->rowOf(*m_board->selectedCardID()) : -1;
    if (row == m_selectedRow)
        return;
    m_selectedRow = row;
    if (row < 0)
        return;
    // Once the list has laid out its new rows.
    postCall(this, [this] {
        if (m_selectedRow >= 0 && m_selectedRow < m_model->rowCount())
            m_list->scrollTo(m_model->index(m_selectedRow), QAbstractItemView::EnsureVisible);
    });
}

void BoardColumnView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(m_body->geometry()), 11, 11);
    painter.fillPath(path, columnFill(m_status).resolve(palette()));
}

} // namespace tolvan

namespace tolvan {
BoardModel* BoardColumnView::board() const {
    return m_board;
}
} // namespace tolvan
