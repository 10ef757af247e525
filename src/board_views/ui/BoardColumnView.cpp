#include "board_views/ui/BoardColumnView.h"

#include "board/BoardModel.h"
#include "board_views/BoardColumnModel.h"
#include "board_views/BoardViewRules.h"
#include "board_views/ThemeColor.h"
#include "board_views/ui/PlainCardDelegate.h"
#include "board_views/ui/StatusLamp.h"
#include "board_views/ui/ThemedLabel.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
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

} // namespace

CardListView::CardListView(QWidget* parent)
    : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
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
Qt::DropAction proposedAction(const QDropEvent& event, const BoardModel* board) {
    const QMimeData* data = event.mimeData();
    DragOrigin origin;
    origin.carriesCard = data->hasFormat(CardListView::cardMimeType());
    origin.carriesFiles = data->hasUrls();
    // Only a drag started in this process has a source here.
    origin.fromThisProcess = event.source() != nullptr;
    if (origin.carriesCard && board) {
        const QString id = QString::fromUtf8(data->data(CardListView::cardMimeType()));
        origin.namesKnownCard = board->picture().card(id) != nullptr;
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

QString CardListView::cardMimeType() {
    return QStringLiteral("application/x-io.quorvast.tolvan.card");
}

int CardListView::dropSlotAt(const QPoint& point) const {
    const int count = model() ? model()->rowCount() : 0;
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return count;
    const QRect face = PlainCardDelegate::faceRect(visualRect(index));
    return cardDropSlot(index.row(), point.y() - face.top(), face.height());
}

Qt::DropAction CardListView::proposal(const QDropEvent& event) const {
    return proposedAction(event, boardOf(this));
}

void CardListView::setInsertionSlot(int slot) {
    if (m_insertionSlot == slot)
        return;
    m_insertionSlot = slot;
    viewport()->update();
}

void CardListView::startDrag(Qt::DropActions) {
    const QModelIndex index = currentIndex().isValid() ? currentIndex() : QModelIndex();
    const QModelIndexList picked = index.isValid() ? QModelIndexList{index} : selectedIndexes();
    if (picked.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setData(cardMimeType(), picked.first().data(BoardColumnModel::cardIDRole).toString().toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void CardListView::dragEnterEvent(QDragEnterEvent* event) {
    if (take(event, proposal(*event)))
        setInsertionSlot(dropSlotAt(event->position().toPoint()));
}

void CardListView::dragMoveEvent(QDragMoveEvent* event) {
    if (take(event, proposal(*event)))
        setInsertionSlot(dropSlotAt(event->position().toPoint()));
    else
        setInsertionSlot(-1);
}

void CardListView::dragLeaveEvent(QDragLeaveEvent* event) {
    setInsertionSlot(-1);
    event->accept();
}

void CardListView::dropEvent(QDropEvent* event) {
    setInsertionSlot(-1);
    const Qt::DropAction action = proposal(*event);
    if (!take(event, action))
        return;
    // The slot from where the drop happened, not from the last line drawn.
    emit dropped(event->mimeData(), action, dropSlotAt(event->position().toPoint()));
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
        y = PlainCardDelegate::faceRect(visualRect(model()->index(m_insertionSlot, 0))).top();
    else
        y = PlainCardDelegate::faceRect(visualRect(model()->index(count - 1, 0))).bottom() + 1 -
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
    font.setPointSizeF(11.5);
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
    if (take(event, proposedAction(*event, boardOf(this))))
        setTargeted(true);
}

void EmptyColumnHint::dragLeaveEvent(QDragLeaveEvent* event) {
    setTargeted(false);
    event->accept();
}

void EmptyColumnHint::dropEvent(QDropEvent* event) {
    setTargeted(false);
    const Qt::DropAction action = proposedAction(*event, boardOf(this));
    if (take(event, action))
        emit dropped(event->mimeData(), action, 0);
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
    font.setPointSizeF(11.5);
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
    , m_model(new BoardColumnModel(board, status, std::move(lane), this)) {
    setObjectName(QStringLiteral("column-") + storedValue(status));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* header = new ColumnHeader(status, this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(2, 0, 2, 0);
    headerLayout->setSpacing(7);
    m_lamp = new StatusLamp(status, header);
    header->lamp = m_lamp;
    headerLayout->addWidget(m_lamp, 0, Qt::AlignVCenter);
    auto* titleLabel = new ThemedLabel(title(status), ThemeColor::text, header);
    titleLabel->setObjectName(QStringLiteral("columnTitle"));
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(12.5);
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.15);
    titleLabel->setFont(titleFont);
    headerLayout->addWidget(titleLabel);
    headerLayout->addStretch(1);
    m_archive = new QToolButton(header);
    m_archive->setObjectName(QStringLiteral("archiveCompleted"));
    m_archive->setAutoRaise(true);
    m_archive->setIcon(
        QIcon::fromTheme(QStringLiteral("archive-insert"), QIcon::fromTheme(QStringLiteral("folder-download"))));
    if (m_archive->icon().isNull())
        m_archive->setText(QStringLiteral("\u2193"));
    m_archive->setToolTip(QStringLiteral("Archive Completed Cards\u2026"));
    m_archive->setAccessibleName(QStringLiteral("Archive Completed Cards\u2026"));
    connect(m_archive, &QToolButton::clicked, this, &BoardColumnView::archiveCompletedRequested);
    headerLayout->addWidget(m_archive);
    m_count = new ColumnCount(status, header);
    headerLayout->addWidget(m_count, 0, Qt::AlignVCenter);
    layout->addWidget(header);

    m_body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(bodyPadding, bodyPadding, bodyPadding, bodyPadding);
    m_bodyStack = new QStackedLayout;
    bodyLayout->addLayout(m_bodyStack);
    m_list = new CardListView(m_body);
    m_list->setItemDelegate(new PlainCardDelegate(m_list));
    m_list->setModel(m_model);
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
    auto forward = [this](const QMimeData* data, Qt::DropAction action, int slot) {
        emit dropped(data, action, m_status, slot, m_model->lane());
    };
    connect(m_list, &CardListView::dropped, this, forward);
    connect(m_hint, &EmptyColumnHint::dropped, this, forward);
    connect(m_model, &QAbstractItemModel::modelReset, this, &BoardColumnView::update);
    connect(m_model, &BoardColumnModel::countChanged, this, &BoardColumnView::update);
    if (board) {
        connect(board, &BoardModel::groupByProjectChanged, this, &BoardColumnView::update);
        connect(board, &BoardModel::selectedCardIDChanged, this, &BoardColumnView::scrollToSelection);
    }
    update();
}

void BoardColumnView::update() {
    const qsizetype count = m_model->rowCount();
    m_count->setCount(count);
    m_archive->setVisible(showsArchiveControl(m_status, m_board && m_board->groupByProject(), count));
    m_bodyStack->setCurrentWidget(count == 0 ? static_cast<QWidget*>(m_hint) : m_list);
    if (!m_scrolls) {
        const int listHeight = int(count) * (PlainCardDelegate::gapAbove + PlainCardDelegate::faceHeight) +
                               listBottomPadding + appendMinimumHeight;
        m_list->setFixedHeight(count == 0 ? 0 : listHeight);
        m_body->setFixedHeight(count == 0 ? m_hint->sizeHint().height() + 2 * bodyPadding
                                          : listHeight + 2 * bodyPadding);
    }
    QWidget::update();
}

void BoardColumnView::scrollToSelection() {
    if (!m_board || !m_board->selectedCardID())
        return;
    const int row = m_model->rowOf(*m_board->selectedCardID());
    if (row >= 0)
        m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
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
