/*
 * Lists the archived cards, or one of two placeholders, in a stack whose page follows the board's
 * archivedListState(). The selection runs both ways: a new current row sets the board's selected
 * card, and after each model reset showFace() looks that card up and makes its row current again.
 * Revealing and unarchiving are only signalled, with the card's id, while showing details just
 * selects the card. As the view is shown, the list takes focus and selectionToFirst() may pick the
 * first row. The board is held weakly and checked before use.
 */
#include "board_views/ui/ArchivedView.h"

#include "board/BoardModel.h"
#include "board_views/ArchivedListModel.h"
#include "board_views/ui/StatusLamp.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"

#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Paints a row by hand in one line: the date in a column of fixed width, an optional project dot,
// the name, and at the right edge the trailing text, which is measured first because the name gets
// what is left.
class ArchivedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // One line of text plus 4 above and 4 below, the same margins paint() takes off. No index
        // is consulted, which setUniformItemSizes(true) relies on.
        return QSize(option.rect.width(), QFontMetrics(option.font).height() + 8);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        background.text.clear();
        option.widget->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, option.widget);
        const QPalette& palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const QColor primary = selected ? palette.color(QPalette::HighlightedText) : ThemeColor::text.resolve(palette);
        const QColor secondary =
            selected ? palette.color(QPalette::HighlightedText) : ThemeColor::secondaryText.resolve(palette);
        QFont caption = option.font;
        caption.setPointSizeF(option.font.pointSizeF() * 0.85);
        const QRect row = option.rect.adjusted(8, 4, -8, -4);
        int x = row.left();
        painter->save();
        painter->setFont(caption);
        painter->setPen(secondary);
        const QDate date = index.data(ArchivedListModel::dateRole).toDateTime().date();
        painter->drawText(QRect(x, row.top(), 150, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          QLocale().toString(date, QLocale::ShortFormat));
        // In a row starting at 0 the date begins at 8 and the next part at 8 + 150 + 10 = 168; a
        // dot moves the name on to 185. Without a project colour the name takes the dot's place.
        x += 150 + 10;
        const QVariant color = index.data(ArchivedListModel::projectColorRole);
        if (color.isValid()) {
            ProjectDot::paintDot(*painter, color.toString(), QRectF(x, row.center().y() - 3.5, 7, 7), palette);
            x += 7 + 10;
        }
        const bool missing = index.data(ArchivedListModel::missingRole).toBool();
        const QString trailing = missing ? QStringLiteral("\u26A0 Folder missing")
                                         : index.data(ArchivedListModel::projectNameRole).toString();
        const int trailingWidth = trailing.isEmpty() ? 0 : QFontMetrics(caption).horizontalAdvance(trailing);
        if (!trailing.isEmpty())
            painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, trailing);
        painter->setFont(option.font);
        painter->setPen(primary);
        // The 12 keeps the name clear of the trailing text. With the right edge at 591, the name
        // starting at 185 and a trailing text 80 wide, 591 - 185 - 80 - 12 leaves 314. In a very
        // narrow row the result would turn negative, so it stops at 0.
        const int nameWidth = qMax(0, row.right() - x - trailingWidth - 12);
        painter->drawText(
            QRect(x, row.top(), nameWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(option.font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, nameWidth));
        painter->restore();
    }
};

// The equal stretches above and below centre the page's content. An empty description or a null
// action is left out; a given action is made a child of the page, which then deletes it.
QWidget* makePlaceholder(const QString& title, const QString& description, QPushButton* action, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* titleLabel = new ThemedLabel(title, ThemeColor::text, page);
    titleLabel->setObjectName(QStringLiteral("placeholderTitle"));
    QFont font = titleLabel->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    titleLabel->setFont(font);
    titleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(titleLabel);
    if (!description.isEmpty()) {
        auto* descriptionLabel = new ThemedLabel(description, ThemeColor::secondaryText, page);
        descriptionLabel->setAlignment(Qt::AlignCenter);
        descriptionLabel->setWordWrap(true);
        layout->addWidget(descriptionLabel);
    }
    if (action) {
        action->setParent(page);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return page;
}

} // namespace

ArchivedView::ArchivedView(BoardModel* board, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_model(new ArchivedListModel(board, this))
    , m_stack(new QStackedLayout(this))
    , m_list(new QListView(this)) {
    setObjectName(QStringLiteral("archivedList"));
    m_list->setModel(m_model);
    // The view does not own its delegate in Qt, so the list is made its parent to delete it.
    m_list->setItemDelegate(new ArchivedRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* clear = new QPushButton(QStringLiteral("Clear Filters"));
    clear->setObjectName(QStringLiteral("clearFilters"));
    connect(clear, &QPushButton::clicked, this, [this] {
        if (m_board)
            m_board->setFilter(clearedArchiveFilter(m_board->filter()));
    });
    m_empty = makePlaceholder(QStringLiteral("No archived cards"),
                              QStringLiteral("Archive a completed card to move it off the board. It keeps its time "
                                             "and history."),
                              nullptr, this);
    m_noMatch = makePlaceholder(QStringLiteral("No archived cards match"), QString(), clear, this);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_noMatch);

    // Connected after setModel(), which gives the list a new selection model. An invalid index,
    // when no row is current, leaves the board's selection alone.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (m_board && index.isValid())
            m_board->setSelectedCardID(index.data(ArchivedListModel::cardIDRole).toString());
    });
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        emit revealRequested(index.data(ArchivedListModel::cardIDRole).toString());
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = m_list->indexAt(point);
        if (!index.isValid())
            return; // no row: no items
        // The id is copied out before the menu opens: exec() runs an event loop, during which the
        // model may reset and the index go stale.
        const QString id = index.data(ArchivedListModel::cardIDRole).toString();
        QMenu menu(this);
        menu.addAction(QStringLiteral("Unarchive"), this, [this, id] { emit unarchiveRequested(id); });
        menu.addAction(QStringLiteral("Show in File Manager"), this, [this, id] { emit revealRequested(id); });
        menu.addAction(QStringLiteral("Show Details"), this, [this, id] {
            if (m_board)
                m_board->setSelectedCardID(id);
        });
        menu.exec(m_list->viewport()->mapToGlobal(point));
    });
    // The list connected itself to the model in setModel(), so its own reset, which drops the
    // current row, runs before showFace() sets it again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ArchivedView::showFace);
    showFace();
}

ArchivedView::Face ArchivedView::face() const {
    if (m_stack->currentWidget() == m_empty)
        return Face::empty;
    if (m_stack->currentWidget() == m_noMatch)
        return Face::noMatch;
    return Face::list;
}

void ArchivedView::showFace() {
    if (!m_board)
        return;
    switch (m_board->archivedListState()) {
    case ArchivedListState::empty:
        m_stack->setCurrentWidget(m_empty);
        break;
    case ArchivedListState::noMatch:
        m_stack->setCurrentWidget(m_noMatch);
        break;
    case ArchivedListState::cards:
        m_stack->setCurrentWidget(m_list);
        break;
    }
    if (m_board->selectedCardID()) {
        const QString id = *m_board->selectedCardID();
        // A selected card that is not among the rows matches nothing here, and the list's current
        // row is left as it is.
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->index(row).data(ArchivedListModel::cardIDRole).toString() == id)
                m_list->setCurrentIndex(m_model->index(row));
        }
    }
}

void ArchivedView::selectionToFirst() {
    // A selection the board can unarchive is kept; any other, or none, gives way to the first row.
    // An empty list changes nothing.
    if (!m_board || m_board->canUnarchiveSelection() || m_model->rowCount() == 0)
        return;
    m_board->setSelectedCardID(m_model->index(0).data(ArchivedListModel::cardIDRole).toString());
    m_list->setCurrentIndex(m_model->index(0));
}

void ArchivedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The list takes focus as the archived mode opens, and with it the first archived card unless one is selected.
    m_list->setFocus();
    selectionToFirst();
}

} // namespace tolvan
