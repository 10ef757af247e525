/*
 * Lists the cards of a due-soon model, or shows a placeholder when the model has no rows. The
 * model supplies each row's values through its roles, a delegate paints them, and one geometry
 * function places the parts for both painting and tooltips. Clicks go back to the board: a single
 * click selects the card there and a double click opens it in the Finder. The list keeps no
 * selection of its own; the highlight comes from the model.
 */
#include "board_views/ui/DueSoonView.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/DueSoonListModel.h"
#include "board_views/FilterMenuItems.h"
#include "board_views/ui/DeadlineBadge.h"
#include "look/ThemeColor.h"
#include "look/ui/Swatch.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

namespace tolvan {
namespace {

constexpr int badgeWidth = 150;
constexpr int spacing = 10;
constexpr int dotSize = 7;
constexpr int statusSymbolSide = 11;

// Where the parts of a row lie, for painting and for the tooltips.
struct RowGeometry {
    QRect row;   // the row inside the list's side padding
    QRect inner; // the content, inside the row's own padding
    QRect badge;
    QRect dot; // empty without a project
    QRect name;
    QRect status;
};

// The badge has a fixed width on the left, the status takes what its text needs on the right, and
// the name gets the rest. In a row 600 wide starting at 0, the content runs from 20 to 579, the
// badge from 20 to 169 and the dot from 180 to 186, and the name starts at 197. With a status 80
// wide, starting at 500, the name has 500 - 12 - 197 = 291 pixels.
RowGeometry geometry(const QStyleOptionViewItem& option, const QModelIndex& index) {
    RowGeometry g;
    g.row = option.rect.adjusted(14, 0, -14, -1); // the divider takes the last pixel
    g.inner = g.row.adjusted(6, 7, -6, -7);
    g.badge = QRect(g.inner.left(), g.inner.top(), badgeWidth, g.inner.height());
    int x = g.badge.right() + 1 + spacing;
    // Without a project colour the dot stays an empty rectangle, which paint checks for, and the
    // name moves left into its place.
    if (index.data(DueSoonListModel::projectColorRole).isValid()) {
        g.dot = QRect(x, g.inner.center().y() - dotSize / 2, dotSize, dotSize);
        x = g.dot.right() + 1 + spacing;
    }
    const QFont caption = DeadlineBadge::captionFont(option.font);
    const QString statusTitle = title(CardStatus(index.data(DueSoonListModel::statusRole).toInt()));
    const int statusWidth = statusSymbolSide + 4 + QFontMetrics(caption).horizontalAdvance(statusTitle) + 1;
    g.status = QRect(g.inner.right() + 1 - statusWidth, g.inner.top(), statusWidth, g.inner.height());
    // In a very narrow list the status and the badge can meet; the name then gets a width of 0
    // rather than a negative one.
    g.name = QRect(x, g.inner.top(), std::max(0, g.status.left() - 12 - x), g.inner.height());
    return g;
}

class DueSoonRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The text height plus 7 pixels of padding above and below and 1 for the divider, matching
        // what geometry takes off: a 16 pixel font gives a row of 31.
        return QSize(option.rect.width(), QFontMetrics(option.font).height() + 14 + 1);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QPalette& palette = option.palette;
        const RowGeometry g = geometry(option, index);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The list runs without selection, so the highlight is read from the model and not from
        // the option's state.
        if (index.data(DueSoonListModel::selectedRole).toBool()) {
            QColor accent = palette.color(QPalette::Highlight);
            accent.setAlphaF(0.15f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(accent);
            painter->drawRoundedRect(QRectF(g.row), 4, 4);
        }
        const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
        const QFont caption = DeadlineBadge::captionFont(option.font);
        DeadlineBadgeLook badge;
        // DeadlineBadge::paint draws nothing for a look that is not visible, and the roles read
        // here carry only text, symbol and tone.
        badge.visible = true;
        badge.text = index.data(DueSoonListModel::badgeTextRole).toString();
        badge.symbol = index.data(DueSoonListModel::badgeSymbolRole).toString();
        badge.tone = BadgeTone(index.data(DueSoonListModel::badgeToneRole).toInt());
        // Keeps a long badge within its 150 pixels, so it cannot run into the dot or the name.
        // Clipping goes off again before those are drawn, as they lie outside this rectangle.
        painter->setClipRect(g.badge);
        DeadlineBadge::paint(*painter, badge, g.badge, caption, palette, ratio);
        painter->setClipping(false);
        if (!g.dot.isEmpty())
            Swatch::paint(*painter, index.data(DueSoonListModel::projectColorRole).toString(), QRectF(g.dot), false,
                          palette);
        painter->setFont(option.font);
        painter->setPen(ThemeColor::text.resolve(palette));
        const QString name = index.data(Qt::DisplayRole).toString();
        // Eliding in the middle keeps both the beginning and the end of a long name readable.
        painter->drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(option.font).elidedText(name, Qt::ElideMiddle, g.name.width()));
        const CardStatus status = CardStatus(index.data(DueSoonListModel::statusRole).toInt());
        const QColor secondary = ThemeColor::secondaryText.resolve(palette);
        painter->drawPixmap(QPoint(g.status.left(), g.status.center().y() - statusSymbolSide / 2),
                            symbolPixmap(statusSymbol(status), statusSymbolSide, secondary, ratio));
        painter->setFont(caption);
        painter->setPen(secondary);
        painter->drawText(g.status.adjusted(statusSymbolSide + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          title(status));
        // The divider under the row.
        painter->setPen(QPen(ThemeColor::surfaceRule.resolve(palette), 1));
        // With antialiasing on, the half pixel puts the 1 pixel line in the centre of the last
        // pixel row; on a whole coordinate it would blur across two rows.
        painter->drawLine(QPointF(option.rect.left() + 14, option.rect.bottom() + 0.5),
                          QPointF(option.rect.right() - 14, option.rect.bottom() + 0.5));
        painter->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        // The same geometry as in paint, so the tooltip areas match what is drawn. The dot's area
        // is widened by 3 pixels on each side, making a 7 pixel dot a 13 pixel target.
        const RowGeometry g = geometry(option, index);
        QString tip;
        if (g.badge.contains(event->pos()))
            tip = index.data(DueSoonListModel::badgeHelpRole).toString();
        else if (g.dot.adjusted(-3, -3, 3, 3).contains(event->pos()))
            tip = index.data(DueSoonListModel::projectNameRole).toString();
        // Over the other parts of the row, a tip still showing from the badge or the dot is taken
        // down, and the event counts as handled.
        if (tip.isEmpty()) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(event->globalPos(), tip, view);
        return true;
    }
};

// The symbol's label is left without a picture here; EmptySymbolPainter fills it in. The
// constructor finds the label by its object name, so the name must stay the same in both places.
QWidget* makeEmptyState(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("dueSoon.empty"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* symbol = new QLabel(page);
    symbol->setObjectName(QStringLiteral("emptySymbol"));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    auto* title = new ThemedLabel(DueSoonTexts::emptyTitle, ThemeColor::text, page);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    QFont font = title->font();
    font = scaledFont(font, 17);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* description = new ThemedLabel(DueSoonTexts::emptyDescription, ThemeColor::secondaryText, page);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    layout->addWidget(description);
    layout->addStretch(1);
    return page;
}

// Draws the empty state's symbol in the secondary colour of the current look.
class EmptySymbolPainter : public QObject {
public:
    // The label is its parent, so the painter lives exactly as long as the label it serves. It
    // draws once at the start, since no palette change may come before the page is first shown.
    EmptySymbolPainter(QLabel* label)
        : QObject(label)
        , m_label(label) {
        label->installEventFilter(this);
        paint();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            paint();
        // The event is only observed; returning false lets the label handle the palette change
        // itself.
        return false;
    }

private:
    void paint() {
        m_label->setPixmap(symbolPixmap(DueSoonTexts::emptySymbol, 40,
                                        ThemeColor::secondaryText.resolve(m_label->palette()),
                                        m_label->devicePixelRatioF()));
    }
    QLabel* m_label;
};

} // namespace

DueSoonView::DueSoonView(BoardModel* board, std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_model(new DueSoonListModel(board, std::move(now), this))
    , m_stack(new QStackedLayout(this))
    , m_list(new QListView(this))
    , m_empty(makeEmptyState(this)) {
    setObjectName(QStringLiteral("dueSoonList"));
    // Not a leak: the label passed in becomes the owner.
    new EmptySymbolPainter(m_empty->findChild<QLabel*>(QStringLiteral("emptySymbol")));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new DueSoonRowDelegate(m_list));
    // Holds because the delegate's size hint depends only on the font and the width, never on the
    // row. A row with a height of its own would break it.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setSpacing(0);
    auto* padded = new QWidget(this);
    auto* paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(0, 8, 0, 8);
    paddedLayout->addWidget(m_list);
    // The order matters: showFace picks the pages by number, 0 for the list and 1 for the empty
    // state.
    m_stack->addWidget(padded);
    m_stack->addWidget(m_empty);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (m_board)
            m_board->setSelectedCardID(index.data(DueSoonListModel::cardIDRole).toString());
    });
    // The first click of the pair has already sent the clicked signal, so the card is selected by
    // the time it is opened.
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!m_board)
            return;
        const QString id = index.data(DueSoonListModel::cardIDRole).toString();
        // The task runs later, when the board may be gone, so it carries a guarded pointer and the
        // card's id rather than the model index, which may no longer be valid by then.
        QPointer<BoardModel> board(m_board);
        postTask(m_board, [board, id]() -> QCoro::Task<> {
            if (!board)
                co_return;
            // The card is looked up again by id when the task runs; if it has left the board in
            // the meantime, nothing opens.
            for (const Card& card : board->cards()) {
                if (card.id == id) {
                    co_await board->openInFinder(card);
                    co_return;
                }
            }
        });
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DueSoonView::showFace);
    // The model was built before the connection above existed, so the first choice of page has to
    // be made by hand.
    showFace();
}

bool DueSoonView::showsEmptyState() const {
    return m_stack->currentWidget() == m_empty;
}

void DueSoonView::showFace() {
    m_stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
}

} // namespace tolvan
