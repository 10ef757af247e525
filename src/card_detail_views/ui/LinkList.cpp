/*
 * Paints the links row by row and maps mouse, keyboard, tooltip and context-menu events back to
 * them. Painting and hit testing share rowRect, editRect and removeRect, so what is drawn and what
 * reacts stay in the same place. The selection lives in the model, while hover and press are kept
 * here as link ids, which stay meaningful when rows move. A click runs from press over release to
 * click(), which chooses between Edit, Remove and selecting and opening the link.
 */
#include "card_detail_views/ui/LinkList.h"

#include "base/PostedTask.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QToolTip>

namespace tolvan {
namespace {

constexpr qreal rowGapPoints = 1;
constexpr qreal rowPaddingXPoints = 6;
constexpr qreal rowPaddingYPoints = 3;
constexpr qreal itemSpacingPoints = 7;
constexpr qreal lineSpacingPoints = 1;
// The least gap kept after the text, on top of the item spacing when Edit and Remove are shown.
constexpr qreal flexibleMinimumPoints = 4;
constexpr qreal cornerPoints = 4;
constexpr qreal selectedTint = 0.15;

const QString removeToolTip = QStringLiteral("Remove from this card. The link itself is kept.");

// The label's font, the address's and the buttons' (caption), and the symbol's (callout).
const QFont& labelFont() {
    return PaneFont::body();
}
const QFont& captionFont() {
    return PaneFont::caption();
}
const QFont& calloutFont() {
    return PaneFont::control();
}

// The symbol is a square as high as the callout font, so it grows and shrinks with the text size.
int symbolSide() {
    return QFontMetrics(calloutFont()).height();
}

// Text for Qt's tooltip that shows exactly these characters: Qt takes a tooltip that looks like markup for rich
// text, so the plain text goes in escaped, as rich text.
QString plainToolTip(const QString& text) {
    // Escapes the text and turns it into rich text; WhiteSpaceNormal lets long lines wrap. A label
    // such as <b>x</b> appears with its brackets instead of in bold.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace

LinkList::LinkList(CardDetailModel& detail, std::function<void(Link)> onEdit, QWidget* parent)
    : QWidget(parent)
    , m_detail(&detail)
    , m_onEdit(std::move(onEdit)) {
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // show Edit and Remove.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Links"));
    // The tint and the buttons depend on the model's selection, so each change of it needs a
    // repaint, including changes made elsewhere.
    connect(&detail, &CardDetailModel::selectedLinkIDChanged, this, qOverload<>(&QWidget::update));
}

// An equal list returns early and costs neither layout nor repaint. m_pressed is left alone: the
// release compares ids, so a press on a link that went simply comes to nothing.
void LinkList::setLinks(QList<Link> links) {
    if (links == m_links)
        return;
    m_links = std::move(links);
    // A hovered row that went is no longer hovered.
    if (m_hovered && std::none_of(m_links.cbegin(), m_links.cend(), [&](const Link& l) { return l.id == *m_hovered; }))
        m_hovered.reset();
    // The size hint depends on the number of rows, and the Fixed vertical policy makes the hint
    // the actual height, so the layout has to ask again.
    updateGeometry();
    update();
}

// Two text lines, the gap between them and the padding above and below, rounded up once at the end
// so no fraction of a pixel is cut off. With font heights 16 and 13 and a scale of one pixel per
// point: 16 + 1 + 13 + 2 * 3 = 36.
int LinkList::rowHeight() const {
    const qreal lines =
        QFontMetricsF(labelFont()).height() + scaledPoints(lineSpacingPoints) + QFontMetricsF(captionFont()).height();
    return qCeil(lines + 2 * scaledPoints(rowPaddingYPoints));
}

// There is one gap fewer than there are rows: three rows of 36 with a gap of 1 give 3 * 36 + 2 =
// 110. An empty list is handled apart, as the formula would yield a negative height.
QSize LinkList::sizeHint() const {
    const int rows = int(m_links.size());
    const int height = rows == 0 ? 0 : rows * rowHeight() + (rows - 1) * scaledPixels(rowGapPoints);
    return {scaledPixels(200), height};
}

// The width may shrink to nothing because the text is shortened to fit; the height may not, or
// rows would be cut off.
QSize LinkList::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

// Row n starts below n rows and n gaps: with a height of 36 and a gap of 1, row 2 starts at 2 * 37
// = 74. The index is not checked here.
QRect LinkList::rowRect(int row) const {
    return {0, row * (rowHeight() + scaledPixels(rowGapPoints)), width(), rowHeight()};
}

// A point in the gap between two rows belongs to neither and gives -1, as does a point below the
// last row.
int LinkList::rowAt(const QPoint& position) const {
    for (int row = 0; row < m_links.size(); ++row)
        if (rowRect(row).contains(position))
            return row;
    return -1;
}

// Right-aligned inside the row's padding. QRect::right() is the last pixel inside, hence the + 1:
// in a list 200 wide with padding 6, right is 199 - 6 = 193, and a text 40 wide starts at 154 and
// ends on 193.
QRect LinkList::removeRect(int row) const {
    const QRect padded = rowRect(row);
    const QFontMetrics metrics(captionFont());
    const int w = metrics.horizontalAdvance(QStringLiteral("Remove"));
    const int right = padded.right() - scaledPixels(rowPaddingXPoints);
    return {right - w + 1, padded.center().y() - metrics.height() / 2, w, metrics.height()};
}

// Placed from Remove leftwards: with Remove starting at 154, a spacing of 7 and a text 20 wide,
// Edit starts at 127. It shares Remove's top and height, so the two stay on one line.
QRect LinkList::editRect(int row) const {
    const QRect remove = removeRect(row);
    const int w = QFontMetrics(captionFont()).horizontalAdvance(QStringLiteral("Edit"));
    return {remove.left() - scaledPixels(itemSpacingPoints) - w, remove.top(), w, remove.height()};
}

// With nothing selected the comparison with an id is false, so no row counts as selected. The row
// must be valid.
bool LinkList::isSelected(int row) const {
    return m_detail && m_detail->selectedLinkID() == m_links.at(row).id;
}

// The range is tested first, so -1 from rowAt can be passed in. An empty m_hovered equals no id.
bool LinkList::showsButtons(int row) const {
    return row >= 0 && row < m_links.size() && (isSelected(row) || m_hovered == m_links.at(row).id);
}

void LinkList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& base = palette();
    const QColor primary = PaneColor::primaryText.resolve(base);
    const QColor secondary = PaneColor::secondaryText.resolve(base);
    // Accent and link colours come from the Active group, so they do not fade when the window
    // loses the focus.
    const QColor accent = base.color(QPalette::Active, QPalette::Highlight);
    const QColor linkColour = base.color(QPalette::Active, QPalette::Link);
    const int padX = scaledPixels(rowPaddingXPoints);
    const int spacing = scaledPixels(itemSpacingPoints);
    const int side = symbolSide();
    const QFontMetrics labelMetrics(labelFont());
    const QFontMetrics captionMetrics(captionFont());
    for (int row = 0; row < m_links.size(); ++row) {
        const Link& link = m_links.at(row);
        const QRect padded = rowRect(row);
        // Painted before the symbol and the text, which must lie on top of the tint.
        if (isSelected(row)) {
            QColor tint = accent;
            tint.setAlphaF(selectedTint);
            QPainterPath path;
            const qreal radius = scaledPoints(cornerPoints);
            path.addRoundedRect(QRectF(padded), radius, radius);
            painter.fillPath(path, tint);
        }
        const QRect inner =
            padded.adjusted(padX, scaledPixels(rowPaddingYPoints), -padX, -scaledPixels(rowPaddingYPoints));
        // The + 1 evens out the rounding of center(): in a row 36 high starting at 0 the centre is
        // 17, so a symbol of 16 starts at 17 - 8 + 1 = 10 and has 10 pixels above and below. The
        // pixel ratio keeps it sharp on dense screens.
        painter.drawPixmap(QPoint(inner.left(), padded.center().y() - side / 2 + 1),
                           symbolPixmap(QStringLiteral("link"), side, secondary, devicePixelRatioF()));
        const int textLeft = inner.left() + side + spacing;
        int textRight = inner.right();
        // Only rows that show the buttons give up room for them, so a long label gets shorter when
        // the pointer enters its row.
        if (showsButtons(row)) {
            const QRect edit = editRect(row);
            const QRect remove = removeRect(row);
            textRight = edit.left() - spacing - scaledPixels(flexibleMinimumPoints);
            painter.setFont(captionFont());
            painter.setPen(linkColour);
            painter.drawText(edit, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Edit"));
            painter.drawText(remove, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Remove"));
        } else {
            textRight -= scaledPixels(flexibleMinimumPoints);
        }
        // Both ends are inclusive, hence the + 1. In a very narrow list the buttons can reach past
        // textLeft; the width is then 0 instead of negative.
        const int textWidth = std::max(0, textRight - textLeft + 1);
        const QRect labelLine(textLeft, inner.top(), textWidth, labelMetrics.height());
        const QRect addressLine(textLeft, labelLine.bottom() + 1 + scaledPixels(lineSpacingPoints), textWidth,
                                captionMetrics.height());
        painter.setFont(labelFont());
        painter.setPen(primary);
        painter.drawText(labelLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         labelMetrics.elidedText(link.label, Qt::ElideMiddle, textWidth));
        painter.setFont(captionFont());
        painter.setPen(secondary);
        painter.drawText(addressLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         captionMetrics.elidedText(link.url, Qt::ElideMiddle, textWidth));
    }
}

// Moves within one row return early, so the list is repainted only when the pointer changes rows.
void LinkList::setHovered(std::optional<QString> id) {
    if (id == m_hovered)
        return;
    m_hovered = std::move(id);
    update();
}

void LinkList::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    setHovered(row < 0 ? std::nullopt : std::optional(m_links.at(row).id));
}

void LinkList::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

void LinkList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int row = rowAt(event->position().toPoint());
    // A press beside the rows stores no id, and its release then does nothing.
    m_pressed = row < 0 ? std::nullopt : std::optional(m_links.at(row).id);
    event->accept();
}

void LinkList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: the release that ends it is not another click (QWidget would take it for
    // a press).
    if (event->button() == Qt::LeftButton)
        m_inDoubleClick = true;
    event->accept();
}

void LinkList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Both states are taken and cleared before any of the returns below, so an abandoned click or
    // a finished double click leaves nothing behind for the next one.
    const bool doubleClick = std::exchange(m_inDoubleClick, false);
    const std::optional<QString> pressed = std::exchange(m_pressed, std::nullopt);
    event->accept();
    if (doubleClick || !pressed)
        return;
    const QPoint position = event->position().toPoint();
    const int row = rowAt(position);
    // Compares ids, not row numbers: if the list changed between press and release, another link
    // that moved under the pointer is not clicked.
    if (row < 0 || m_links.at(row).id != *pressed)
        return;
    click(row, position);
}

// The link is copied because the calls below may lead to setLinks, which replaces m_links. The
// buttons are tested before the row, and only if the row shows them; otherwise a click at their
// place opens the link.
void LinkList::click(int row, const QPoint& position) {
    const Link link = m_links.at(row);
    if (showsButtons(row)) {
        if (editRect(row).contains(position)) {
            if (m_onEdit)
                m_onEdit(link);
            return;
        }
        if (removeRect(row).contains(position)) {
            startOn(m_detail, [link](CardDetailModel& model) { return model.detachLink(link); });
            return;
        }
    }
    if (!m_detail)
        return;
    // Selecting and taking the focus come before opening, so the arrow keys and Return carry on
    // from this row.
    m_detail->setSelectedLinkID(link.id);
    setFocus(Qt::MouseFocusReason);
    m_detail->openLink(link);
}

void LinkList::keyPressEvent(QKeyEvent* event) {
    if (!m_detail) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // KeypadModifier is allowed because macOS sets it for ordinary arrow keys too. With Shift,
        // Ctrl or the like the key is passed on.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            // When the selection did not move, the event falls through to ignore() and the
            // surrounding pane can use the key.
            if (m_detail->moveLinkSelection(event->key() == Qt::Key_Up ? -1 : 1)) {
                event->accept();
                return;
            }
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const std::optional<QString>& selected = m_detail->selectedLinkID();
        // The selection may be empty or name a link that is not in this list; Return is then
        // passed on.
        const auto found = std::find_if(m_links.cbegin(), m_links.cend(),
                                        [&](const Link& link) { return selected && link.id == *selected; });
        if (found != m_links.cend()) {
            m_detail->openLink(*found);
            event->accept();
            return;
        }
        break;
    }
    default:
        break;
    }
    // Passed on to the pane around the list.
    event->ignore();
}

// The actions hold their own copy of the link, so a list that changes while the menu is open does
// not change what they act on. With this as the connections' context, they end with the list even
// if the menu lives longer.
QMenu* LinkList::makeContextMenu(const Link& link, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("linkContextMenu"));
    const QPointer<CardDetailModel> detail = m_detail;
    connect(menu->addAction(QStringLiteral("Open Link")), &QAction::triggered, this, [detail, link] {
        if (detail)
            detail->openLink(link);
    });
    connect(menu->addAction(QStringLiteral("Edit\u2026")), &QAction::triggered, this, [this, link] {
        if (m_onEdit)
            m_onEdit(link);
    });
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Remove from This Card"));
    connect(remove, &QAction::triggered, this, [detail, link] {
        startOn(detail.data(), [link](CardDetailModel& model) { return model.detachLink(link); });
    });
    return menu;
}

void LinkList::contextMenuEvent(QContextMenuEvent* event) {
    const int row = rowAt(event->pos());
    if (row < 0) {
        event->ignore();
        return;
    }
    QMenu* menu = makeContextMenu(m_links.at(row), this);
    // popup() returns at once while the menu is still open, so the menu has to delete itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// The hint for Remove goes before the row's own text. Elsewhere on a row the notes are shown, or
// the address if the link has none.
QString LinkList::toolTipAt(const QPoint& position) const {
    const int row = rowAt(position);
    if (row < 0)
        return {};
    if (showsButtons(row) && removeRect(row).contains(position))
        return plainToolTip(removeToolTip);
    const Link& link = m_links.at(row);
    return plainToolTip(link.notes.value_or(link.url));
}

// An empty text means no row is under the pointer, so a tooltip still showing is taken down.
// Otherwise the tooltip is tied to Remove or to the whole row, by the same test as in toolTipAt,
// and Qt hides it once the pointer leaves that area.
bool LinkList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            const int row = rowAt(help->pos());
            const QRect area =
                showsButtons(row) && removeRect(row).contains(help->pos()) ? removeRect(row) : rowRect(row);
            QToolTip::showText(help->globalPos(), text, this, area);
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace tolvan
