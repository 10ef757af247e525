/*
 * Measures and paints the switcher's list rows, and turns clicks and accessibility calls into the
 * caller's actions. No row data is kept here: a method asks the model for the item at an index and
 * then looks the desktop or card up again in the state's visible lists. buttonRect ties drawing to
 * input, since the button is painted in the same rectangle that click tests. A row is painted from
 * its right edge inwards, with `right` marking the space still free, and the label takes what is
 * left. sizeHint repeats the fonts and margins of the paint methods, so the two sides have to
 * change together.
 */
#include "switcher/ui/SwitcherRowDelegate.h"

#include "base/Text.h"
#include "look/SwatchColor.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"
#include "switcher/ui/SwitcherListModel.h"
#include "switcher/ui/SwitcherRowMetrics.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tolvan {

using namespace SwitcherViewRules;
using namespace SwitcherRowMetrics;
using TextStyle::sized;

// Submenus are built by the same function with the menu as their parent, so deleting the outermost
// menu frees the whole tree. The caller shows the menu and decides when it goes; an empty list
// gives an empty menu, not null.
QMenu* makeSwitcherMenu(const QList<MenuEntry>& entries, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The symbols get the text colour of the menu itself, so an icon matches the title beside it.
    const QColor color = menu->palette().color(QPalette::Text);
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::item: {
            QAction* action = menu->addAction(text::menuItemText(entry.title));
            if (!entry.symbol.isEmpty())
                action->setIcon(symbolIcon(entry.symbol, color));
            // The callback is copied into the connection because the entries are often a temporary
            // list that is gone before the user picks anything. With the menu as context, the
            // connection ends with the menu.
            QObject::connect(action, &QAction::triggered, menu, [choose = entry.choose] {
                if (choose)
                    choose();
            });
            break;
        }
        case MenuEntry::Kind::submenu: {
            // QMenu::addMenu does not take ownership of a menu handed to it, so the child gets its
            // parent here.
            QMenu* child = makeSwitcherMenu(entry.children, menu);
            child->setTitle(text::menuItemText(entry.title));
            menu->addMenu(child);
            break;
        }
        case MenuEntry::Kind::divider:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::plainLine:
            // A disabled action shows the text as a line that cannot be picked.
            menu->addAction(text::menuItemText(entry.title))->setEnabled(false);
            break;
        case MenuEntry::Kind::sectionHeader:
            menu->addSection(text::menuItemText(entry.title));
            break;
        }
    }
    return menu;
}

// Painter settings are saved and restored around the drawing, because the row goes on painting
// with the same painter afterwards.
void paintDesktopSquare(QPainter& painter, const QRectF& rect, const DesktopMark& mark, const QPalette& palette) {
    const qreal radius = scaledPoints(2.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (mark.kind) {
    case DesktopMark::Kind::swatch: {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        painter.fillPath(path, swatchColor(mark.hex, appearanceOf(palette), palette));
        break;
    }
    // Nothing is drawn, but the square's place stays free: the label starts at labelStart whatever
    // the mark is.
    case DesktopMark::Kind::noProject:
        break;
    case DesktopMark::Kind::unbound: {
        QPen pen(tertiary(palette), scaledPoints(1));
        pen.setDashPattern({2, 1.5}); // in line widths: 2 and 1.5 points at a 1-point line
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal half = pen.widthF() / 2;
        painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
        break;
    }
    }
    painter.restore();
}

// The model is held by reference and must outlive the delegate. The actions are copied, so
// changing the caller's set later has no effect here.
SwitcherRowDelegate::SwitcherRowDelegate(SwitcherListModel& model, const SwitcherActions& actions, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_actions(actions) {}

namespace {

// The text gets at least 18 points of height, plus 7 above and 7 below. Where a point is one pixel
// and the font is 16 high, that is 18 + 14 = 32; a larger font makes the row grow instead of being
// cut.
qreal rowHeight() {
    const QFontMetricsF metrics(sized(13));
    return std::max(metrics.height(), scaledPoints(18)) + 2 * scaledPoints(7);
}

// Measures the wrapped text in the same font and margins that paintHint draws with. If only one of
// them changes, the hint is clipped or leaves a gap.
qreal hintHeight(const QString& text, int width) {
    const QFontMetrics metrics(sized(11));
    // From the label column to the right inset: a list 440 wide at one pixel per point leaves 440
    // - 55 - 12 = 373. The lower limit of 1 keeps the width positive in a very narrow list.
    const int textWidth = std::max(1, width - int(scaledPoints(labelStart)) - int(scaledPoints(rowInset)));
    // The 10000 is only room to wrap downwards; the height used is that of the text, plus 4 points
    // above and below.
    return metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text).height() + 2 * scaledPoints(4);
}

} // namespace

// Heights of wrapped rows depend on the width, so it is taken from the viewport, which leaves out
// a scroll bar that takes up room. Without an item view in the option, the width falls back to 440
// points, the width WorkspaceSwitcherView gives the panel.
QSize SwitcherRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : qRound(scaledPoints(440));
    const ListItem item = m_model.item(index.row());
    switch (item.kind) {
    case ListItem::Kind::desktop:
    case ListItem::Kind::card:
        return QSize(width, qRound(rowHeight()));
    case ListItem::Kind::divider:
        return QSize(width, qRound(scaledPoints(9)));
    case ListItem::Kind::desktopHint:
    case ListItem::Kind::cardHint:
        return QSize(width, qRound(hintHeight(item.text, width)));
    // Mirrors paintNoMatch: 12 points at the sides, 24 above and below, and 4 between the two
    // lines. With both lines shown, each 16 high, and one pixel per point, the row is 16 + 4 + 16
    // + 48 = 84 high.
    case ListItem::Kind::noMatch: {
        const QFontMetrics metrics(sized(13));
        // The second line, about hidden names, appears only while the footer's showsNames is off;
        // paintNoMatch tests the same flag.
        const bool second = !m_model.state().footer().showsNames;
        const int textWidth = width - int(2 * scaledPoints(12));
        int height = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, noMatchLine).height();
        if (second)
            height += int(scaledPoints(4)) +
                      metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, namesHiddenLine).height();
        return QSize(width, height + int(2 * scaledPoints(24)));
    }
    }
    // An item whose kind matches no case still gets a valid size, one pixel high.
    return QSize(width, 1);
}

// The result is in the coordinates of rowRect, so painting can pass the option's rectangle and
// click the view's visual rectangle. Divider, hint and no-match rows give an empty rectangle,
// which contains no point.
QRect SwitcherRowDelegate::buttonRect(const QRect& rowRect, const QModelIndex& index) const {
    const ListItem item = m_model.item(index.row());
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 where a left edge is
    // worked out below. For a row from 0 to 439 at one pixel per point, `right` is 427 and a
    // button 16 wide covers 412 to 427.
    const int right = rowRect.right() - int(scaledPoints(rowInset));
    const int side = scaledPixels(16);
    if (item.kind == ListItem::Kind::card)
        return QRect(right - side + 1, rowRect.center().y() - side / 2, side, side);
    if (item.kind != ListItem::Kind::desktop)
        return {};
    const QList<WorkspaceRow> rows = m_model.state().visibleRows();
    // An index outside the visible rows means no button, not a read past the list.
    if (item.index < 0 || item.index >= rows.size())
        return {};
    const DesktopRowContent content = desktopRowContent(m_model.state(), rows[item.index], item.index);
    if (content.button == DesktopRowContent::Button::assignCard) {
        // The title has no frame, so its text size is also the area that can be clicked. The font
        // has to be the one paintDesktopButton draws with.
        const QFontMetrics metrics(sized(11));
        const int width = metrics.horizontalAdvance(assignCardTitle);
        return QRect(right - width + 1, rowRect.center().y() - metrics.height() / 2, width, metrics.height());
    }
    if (content.button == DesktopRowContent::Button::more)
        return QRect(right - side + 1, rowRect.center().y() - side / 2, side, side);
    return {};
}

namespace {

// The accent band and tint of the selected row.
void paintSelection(QPainter& painter, const QRectF& rect, const QPalette& palette, bool selected) {
    if (!selected)
        return;
    QColor accent = palette.color(QPalette::Highlight);
    // The tint is made on a copy, so `accent` stays opaque for the band at the left edge.
    QColor fill = accent;
    fill.setAlphaF(0.18f);
    painter.fillRect(rect, fill);
    painter.fillRect(QRectF(rect.left(), rect.top(), scaledPoints(3), rect.height()), accent);
}

// A text ending at `right`, vertically centred in the row; moves `right` to the left of it.
void paintTrailing(QPainter& painter, const QRectF& rect, qreal& right, const QString& text, const QFont& font,
                   const QColor& color) {
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(right - width, rect.top(), width, rect.height()), Qt::AlignVCenter, text);
    // The gap to the next piece is taken off here. A clock 40 wide ending at 427 is drawn from
    // 387, and `right` becomes 387 - 8 = 379 at one pixel per point.
    right -= width + scaledPoints(spacing);
}

// The current desktop's checkmark ending at `right`; moves `right` to the left of it.
void paintCheckmark(QPainter& painter, const QRectF& rect, const QPalette& palette, qreal& right) {
    const int mark = scaledPixels(11);
    // Dividing by 2.0 keeps the half of an odd size, 5.5 for 11, and toRect rounds only once the
    // whole rectangle is known. The device pixel ratio is passed on so that the symbol can be made
    // for the screen's resolution.
    painter.drawPixmap(QRectF(right - mark, rect.center().y() - mark / 2.0, mark, mark).toRect(),
                       symbolPixmap(u"checkmark"_qs, mark, secondary(palette), painter.device()->devicePixelRatioF()));
    right -= mark + scaledPoints(spacing);
}

// The row's label from the label column to what is painted at its right, elided to fit.
void paintLabel(QPainter& painter, const QRectF& rect, qreal right, const QString& label, const QFont& font,
                const QColor& color) {
    const qreal left = rect.left() + scaledPoints(labelStart);
    // Whatever was painted at the right has already taken a spacing of 8 off `right`. Adding it
    // back and subtracting 6 leaves a gap of 6 points: with a clock starting at 387, `right` is
    // 379 and the label may run to 381, which is 326 wide from column 55. If nothing is left, the
    // width is 0, never negative.
    const qreal width = std::max<qreal>(0, right - scaledPoints(6) + scaledPoints(spacing) - left);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(left, rect.top(), width, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(label, Qt::ElideRight, width));
}

// The desktop's shortcut digit, centred in the digit column.
void paintDigit(QPainter& painter, const QRectF& rect, const QPalette& palette, const QString& digit) {
    // A desktop without a digit leaves the column empty; the square and the label do not move.
    if (digit.isEmpty())
        return;
    QFont digitFont = sized(11);
    // The style hint guides Qt to a fixed-width substitute where no family of that name is found.
    digitFont.setStyleHint(QFont::Monospace);
    digitFont.setFamily(u"monospace"_qs);
    painter.setFont(digitFont);
    painter.setPen(tertiary(palette));
    painter.drawText(QRectF(rect.left() + scaledPoints(rowInset), rect.top(), scaledPoints(digitColumn), rect.height()),
                     Qt::AlignCenter, digit);
}

void paintDivider(QPainter& painter, const QRectF& rect, const QPalette& palette) {
    painter.setPen(QPen(palette.color(QPalette::Mid), 1));
    const qreal y = rect.center().y();
    painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
}

// The margins are those hintHeight allowed for, which is why the wrapped text fits the row's
// height.
void paintHint(QPainter& painter, const QRectF& rect, const QPalette& palette, const QString& text) {
    painter.setFont(sized(11));
    painter.setPen(secondary(palette));
    const QRectF area =
        rect.adjusted(scaledPoints(labelStart), scaledPoints(4), -scaledPoints(rowInset), -scaledPoints(4));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

} // namespace

// The view paints its rows with one painter, so saving and restoring keeps a row's font, pen and
// hints from reaching the next one. The item's kind alone picks the method.
void SwitcherRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ListItem item = m_model.item(index.row());
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    switch (item.kind) {
    case ListItem::Kind::desktop:
        paintDesktopRow(*painter, option, index);
        break;
    case ListItem::Kind::card:
        paintCardRow(*painter, option, index);
        break;
    case ListItem::Kind::divider:
        paintDivider(*painter, option.rect, option.palette);
        break;
    case ListItem::Kind::desktopHint:
    case ListItem::Kind::cardHint:
        paintHint(*painter, option.rect, option.palette, item.text);
        break;
    case ListItem::Kind::noMatch:
        paintNoMatch(*painter, option.rect, option.palette);
        break;
    }
    painter->restore();
}

// The order matters: the selection goes first because it lies behind the rest, and the pieces at
// the right go before the label because each one shortens the space the label is elided to. From
// the right these are the button, the checkmark, the clock and "No project"; a missing piece takes
// no room.
void SwitcherRowDelegate::paintDesktopRow(QPainter& painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const ListItem item = m_model.item(index.row());
    const QList<WorkspaceRow> rows = m_model.state().visibleRows();
    if (item.index >= rows.size())
        return;
    const DesktopRowContent content = desktopRowContent(m_model.state(), rows[item.index], item.index);
    const QPalette& palette = option.palette;
    const QRectF rect = option.rect;
    paintSelection(painter, rect, palette, content.isSelected);
    paintDigit(painter, rect, palette, content.digit);
    const qreal side = scaledPoints(squareSide);
    // Inset 12, digit column 16 and spacing 8 put the square at 36 points. It is 11 wide and
    // followed by another 8, which gives the 55 of labelStart.
    const qreal squareLeft = rect.left() + scaledPoints(rowInset) + scaledPoints(digitColumn + spacing);
    paintDesktopSquare(painter, QRectF(squareLeft, rect.center().y() - side / 2, side, side), content.mark, palette);
    qreal right = rect.right() - scaledPoints(rowInset);
    paintDesktopButton(painter, option, index, content.button, right);
    if (content.showsCheckmark)
        paintCheckmark(painter, rect, palette, right);
    if (content.clock)
        paintTrailing(painter, rect, right, *content.clock, monospacedDigits(11), secondary(palette));
    if (content.showsNoProject)
        paintTrailing(painter, rect, right, u"No project"_qs, sized(11), secondary(palette));
    // While the row is being renamed, WorkspaceSwitcherView lays its line edit over this place,
    // and a painted label would show around it.
    if (!content.showsRenameField)
        paintLabel(painter, rect, right, content.label, sized(13, content.isSemibold ? QFont::DemiBold : QFont::Normal),
                   palette.color(QPalette::Text));
}

// A card has no digit or square, yet its label starts in the same column as a desktop's, so the
// two kinds line up. It always has the "…" button, as buttonRect gives one to each card row.
void SwitcherRowDelegate::paintCardRow(QPainter& painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const ListItem item = m_model.item(index.row());
    const QList<ShortlistRow> cards = m_model.state().visibleCards();
    if (item.index >= cards.size())
        return;
    const CardRowContent content = cardRowContent(m_model.state(), cards[item.index]);
    const QPalette& palette = option.palette;
    const QRectF rect = option.rect;
    paintSelection(painter, rect, palette, content.isSelected);
    qreal right = rect.right() - scaledPoints(rowInset);
    paintMoreButton(painter, option, index, right);
    if (content.clock)
        paintTrailing(painter, rect, right, *content.clock, monospacedDigits(11), secondary(palette));
    paintLabel(painter, rect, right, content.label, sized(13),
               content.isSecondary ? secondary(palette) : palette.color(QPalette::Text));
}

// Fonts and insets repeat those of sizeHint, which reserved the height for these lines.
void SwitcherRowDelegate::paintNoMatch(QPainter& painter, const QRectF& rect, const QPalette& palette) const {
    painter.setFont(sized(13));
    painter.setPen(secondary(palette));
    const QRectF inner = rect.adjusted(scaledPoints(12), scaledPoints(24), -scaledPoints(12), -scaledPoints(24));
    const QFontMetricsF metrics(sized(13));
    const QRectF first = metrics.boundingRect(inner, Qt::AlignHCenter | Qt::TextWordWrap, noMatchLine);
    // The first line gets just its measured height, so the second can start 4 points below it
    // however many lines the first one wraps to.
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), first.height()),
                     Qt::AlignHCenter | Qt::TextWordWrap, noMatchLine);
    if (!m_model.state().footer().showsNames)
        painter.drawText(QRectF(inner.left(), inner.top() + first.height() + scaledPoints(4), inner.width(),
                                inner.height() - first.height()),
                         Qt::AlignHCenter | Qt::TextWordWrap, namesHiddenLine);
}

// For a row without a button `right` is left alone, and the next piece starts at the row's inset.
void SwitcherRowDelegate::paintDesktopButton(QPainter& painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index, DesktopRowContent::Button button,
                                             qreal& right) const {
    if (button == DesktopRowContent::Button::assignCard) {
        const QRect place = buttonRect(option.rect, index);
        painter.setFont(sized(11));
        painter.setPen(option.palette.color(QPalette::Link));
        painter.drawText(place, Qt::AlignCenter, assignCardTitle);
        // `right` is set from the button's rectangle, not reduced by a width, so the button has to
        // be painted before the other pieces at the right.
        right = place.left() - scaledPoints(spacing);
    } else if (button == DesktopRowContent::Button::more) {
        paintMoreButton(painter, option, index, right);
    }
}

// Works for desktops and cards alike, since buttonRect tells them apart. It is called only for
// rows that have this button; an empty rectangle would put `right` at the wrong end.
void SwitcherRowDelegate::paintMoreButton(QPainter& painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index, qreal& right) const {
    const QRect button = buttonRect(option.rect, index);
    painter.drawPixmap(button, symbolPixmap(u"ellipsis.circle"_qs, button.width(), secondary(option.palette),
                                            painter.device()->devicePixelRatioF()));
    right = button.left() - scaledPoints(spacing);
}

// The menu belongs to `parent` and does not delete itself: both places that open one set
// WA_DeleteOnClose first. Null means there is nothing to open, as for dividers, hints, the
// no-match block and desktops whose rules give no entries.
QMenu* SwitcherRowDelegate::contextMenu(const QModelIndex& index, QWidget* parent) const {
    const ListItem item = m_model.item(index.row());
    const SwitcherState& state = m_model.state();
    if (item.kind == ListItem::Kind::desktop) {
        const QList<WorkspaceRow> rows = state.visibleRows();
        if (item.index < rows.size()) {
            const QList<MenuEntry> entries = rowMenu(rows[item.index], state.cards(), m_actions);
            return entries.isEmpty() ? nullptr : makeSwitcherMenu(entries, parent);
        }
    } else if (item.kind == ListItem::Kind::card) {
        const QList<ShortlistRow> cards = state.visibleCards();
        if (item.index < cards.size())
            return makeSwitcherMenu(cardMenu(cards[item.index], m_actions), parent);
    }
    return nullptr;
}

// A desktop that offers a card opens the list of cards to assign. For the others the button is a
// second way to the context menu, so the result can be null here too.
QMenu* SwitcherRowDelegate::buttonMenu(const QModelIndex& index, QWidget* parent) const {
    const ListItem item = m_model.item(index.row());
    const SwitcherState& state = m_model.state();
    if (item.kind == ListItem::Kind::desktop) {
        const QList<WorkspaceRow> rows = state.visibleRows();
        if (item.index < rows.size() && rows[item.index].menu.offersCard)
            return makeSwitcherMenu(assignCardList(rows[item.index], state.cards(), m_actions), parent);
    }
    return contextMenu(index, parent);
}

// The rectangle, the point and menuParent must share one coordinate system, since the button's
// corner is mapped to the screen through menuParent. A click on the button never chooses the row,
// even when there is no menu to open.
void SwitcherRowDelegate::click(const QModelIndex& index, const QRect& rowRect, const QPoint& point,
                                QWidget* menuParent) {
    const ListItem item = m_model.item(index.row());
    const QRect button = buttonRect(rowRect, index);
    if (button.contains(point)) {
        if (QMenu* menu = buttonMenu(index, menuParent)) {
            // popup returns at once, while the menu is still open, so the menu has to delete
            // itself when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(menuParent->mapToGlobal(button.bottomLeft()));
        }
        return;
    }
    choose(index);
}

// The bounds check covers an item whose index no longer fits the visible rows. What comes back is
// a copy, so it stays usable if an action changes the state's lists.
std::optional<WorkspaceRow> SwitcherRowDelegate::desktopAt(const QModelIndex& index) const {
    const ListItem item = m_model.item(index.row());
    if (!index.isValid() || item.kind != ListItem::Kind::desktop)
        return std::nullopt;
    const QList<WorkspaceRow> rows = m_model.state().visibleRows();
    return item.index >= 0 && item.index < rows.size() ? std::optional(rows[item.index]) : std::nullopt;
}

// The same lookup for cards. A row is never both kinds, so callers can try one after the other,
// and both are empty for dividers, hints and the no-match block.
std::optional<ShortlistRow> SwitcherRowDelegate::cardAt(const QModelIndex& index) const {
    const ListItem item = m_model.item(index.row());
    if (!index.isValid() || item.kind != ListItem::Kind::card)
        return std::nullopt;
    const QList<ShortlistRow> cards = m_model.state().visibleCards();
    return item.index >= 0 && item.index < cards.size() ? std::optional(cards[item.index]) : std::nullopt;
}

// Rows that are neither a desktop nor a card do nothing, and so does a row whose callback is not
// set. The IDs come from local copies of the row or card, not from the state's lists.
void SwitcherRowDelegate::choose(const QModelIndex& index) const {
    if (const std::optional<WorkspaceRow> row = desktopAt(index); row && m_actions.choose)
        m_actions.choose(row->spaceUUID);
    else if (const std::optional<ShortlistRow> card = cardAt(index); card && m_actions.chooseCard)
        m_actions.chooseCard(card->cardID);
}

bool SwitcherRowDelegate::isChoosable(const QModelIndex& index) const {
    // The item's index goes along with the row because desktopRowContent also needs the position
    // in the list, as it does in painting.
    if (const std::optional<WorkspaceRow> row = desktopAt(index))
        return desktopRowContent(m_model.state(), *row, m_model.item(index.row()).index).isChoosable;
    return cardAt(index).has_value();
}

// Rows are matched by ID, not by number, so the answer stays right when a search moves them.
bool SwitcherRowDelegate::isSelected(const QModelIndex& index) const {
    if (const std::optional<WorkspaceRow> row = desktopAt(index))
        return m_model.state().selectedSpaceUUID() == row->spaceUUID;
    if (const std::optional<ShortlistRow> card = cardAt(index))
        return m_model.state().selectedCardID() == card->cardID;
    return false;
}

bool SwitcherRowDelegate::showsRenameField(const QModelIndex& index) const {
    const std::optional<WorkspaceRow> row = desktopAt(index);
    return row && desktopRowContent(m_model.state(), *row, m_model.item(index.row()).index).showsRenameField;
}

// Has to agree with contextMenu: a desktop has a menu only if its rules give entries, while a card
// in the visible list always has one.
bool SwitcherRowDelegate::hasContextMenu(const QModelIndex& index) const {
    if (const std::optional<WorkspaceRow> row = desktopAt(index))
        return !rowMenu(*row, m_model.state().cards(), m_actions).isEmpty();
    return cardAt(index).has_value();
}

// Only cards have named actions; other rows give an empty list.
QStringList SwitcherRowDelegate::namedActions(const QModelIndex& index) const {
    const std::optional<ShortlistRow> card = cardAt(index);
    return card ? cardAccessibilityActions(*card) : QStringList();
}

void SwitcherRowDelegate::runNamedAction(const QModelIndex& index, const QString& name) const {
    const std::optional<ShortlistRow> card = cardAt(index);
    // The name must be one that namedActions offers for this card. Any other is ignored, even if
    // it is the title of one of the card's actions.
    if (!card || !cardAccessibilityActions(*card).contains(name))
        return;
    // The name is turned back into an action by comparing titles, so the names offered have to be
    // those of shortlistActionTitle.
    for (const ShortlistAction action : cardActions(*card))
        if (shortlistActionTitle(action) == name)
            runCardAction(action, *card, m_actions);
}

} // namespace tolvan
