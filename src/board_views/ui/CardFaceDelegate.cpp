/*
 * Paints a card's face in a list row, measures the row and answers tooltips over it. inputs
 * gathers what the models know of one card, layoutCardFace turns that and a width into rectangles,
 * texts and colours, and the paint methods draw what the layout holds. Size, picture and tooltip
 * agree only while all three use the same width, fonts and gap. The shape beneath the content
 * comes from a cache of pixmaps, while text and symbols are drawn on each paint. The calendar and
 * the cache are filled from const methods without a lock.
 */
#include "board_views/ui/CardFaceDelegate.h"

#include "board/BoardModel.h"
#include "board/WorkspaceProviding.h"
#include "board_views/BoardColumnModel.h"
#include "look/SwatchColor.h"
#include "platform/symbols/SymbolImage.h"
#include "timing/TimerModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace tolvan {
namespace {

namespace Metrics = CardFaceMetrics;

// Room around the face's shape in its background image, for the shadow.
constexpr double backgroundMargin = 2;

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A stroke of the width laid inside the edge of a rounded rectangle.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color) {
    const double inset = width / 2;
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
}

// Like the other drawing helpers, this leaves its pen and brush set on the painter. Code that
// draws directly has to set its own first.
void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

// Nothing is wrapped or elided here, so the text has to arrive already fitted to its rectangle.
void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// Returns a reference into `fonts`, which has to outlive its use; the caller passes the delegate's
// own member.
const QFont& trailingFont(const CardFaceFonts& fonts, DetailTrailing trailing) {
    return trailing == DetailTrailing::startFocus ? fonts.action : fonts.detail;
}

} // namespace

// Fonts and home path are read once and then shared by measuring, painting and tooltips.
CardFaceDelegate::CardFaceDelegate(BoardModel* board, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_board(board)
    , m_fonts(CardFaceFonts::from(QApplication::font()))
    , m_home(QDir::homePath()) {}

const Calendar& CardFaceDelegate::calendar() const {
    // Made for the first face laid out: the zone and calendar data stay unread while a column shows no card.
    if (!m_calendar)
        m_calendar = Calendar::current();
    return *m_calendar;
}

QRect CardFaceDelegate::faceRect(const QRect& rowRect) {
    // Only the top edge moves: with a gap of 8, a row at 0 and 108 tall holds a face at 8 and 100
    // tall. rowHeight adds the same gap back.
    return rowRect.adjusted(0, gapAbove, 0, 0);
}

CardFaceInputs CardFaceDelegate::inputs(const QModelIndex& index) const {
    CardFaceInputs inputs;
    const auto* column = qobject_cast<const BoardColumnModel*>(index.model());
    // An index of another model, a proxy included, or a row out of range gives default inputs and
    // not an error.
    if (!column || index.row() < 0 || index.row() >= column->cards().size())
        return inputs;
    inputs.card = column->cards()[index.row()];
    inputs.isSelected = index.data(BoardColumnModel::selectedRole).toBool();
    // Matched by id and not by row, so the hover stays with its card when rows shift.
    inputs.isHovering = m_hovered && *m_hovered == inputs.card.id;
    // Without a board the card, its selection and its hover are still filled in, and the rest
    // keeps its defaults.
    if (!m_board)
        return inputs;
    const BoardModel& board = *m_board;
    inputs.project = board.project(inputs.card);
    inputs.tags = board.cardTags(inputs.card);
    inputs.progress = board.progress(inputs.card);
    inputs.resolution = board.resolution(inputs.card);
    inputs.isTimerRunning = board.timer().isRunning(inputs.card);
    // The timer has one elapsed value, and it goes into each card's inputs. isTimerRunning tells
    // whether the timer runs for this card.
    inputs.elapsed = board.timer().elapsed();
    inputs.workspaceState = board.workspaces().workspaceState(inputs.card.id);
    inputs.canToggleTimer = true;
    inputs.startFocus = board.startFocusDecision(inputs.card);
    // Derived from the decision itself, so the two cannot disagree.
    inputs.canStartFocus = inputs.startFocus.has_value();
    return inputs;
}

CardFaceLayout CardFaceDelegate::layout(const QModelIndex& index, double width) const {
    // With a board the time comes from the timer's clock, here as in rowHeight and paint. The
    // system clock serves only when there is no board.
    const QDateTime now = m_board ? m_board->timer().now() : QDateTime::currentDateTimeUtc();
    return layoutCardFace(inputs(index), width, m_fonts, now, calendar(), m_home);
}

int CardFaceDelegate::rowHeight(const QModelIndex& index, int width) const {
    const QDateTime now = m_board ? m_board->timer().now() : QDateTime::currentDateTimeUtc();
    // Has to use the same inputs, width and fonts as paint, or the face would not fit its row. The
    // home path is not passed, so it has no part in the height.
    return gapAbove + int(cardFaceHeight(inputs(index), width, m_fonts, now, calendar()));
}

int CardFaceDelegate::widthFor(const QStyleOptionViewItem& option) const {
    // The viewport's width comes first, because the option's rectangle need not be set when a size
    // is asked for. The result is at least 1 here, and 240 stands in when neither source gives a
    // width.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget); view && view->viewport())
        return std::max(view->viewport()->width(), 1);
    return option.rect.width() > 0 ? option.rect.width() : 240;
}

QSize CardFaceDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = widthFor(option);
    return QSize(width, rowHeight(index, width));
}

QPixmap CardFaceDelegate::background(const CardFaceLayout& face, const Card& card, bool isSelected,
                                     const QPalette& palette, qreal ratio) const {
    const Appearance look = appearanceOf(palette);
    auto color = [&](const DynamicColor& pair) { return pair.resolve(look, palette); };
    const QColor fill = color(face.fill);
    const QColor border = color(face.border);
    const QColor bar = color(lampColor(card.status));
    // The transparent colour also keeps the keys apart: an unselected face never shares an image
    // with one that has a visible ring.
    const QColor ring = isSelected ? palette.color(QPalette::Highlight) : QColor(Qt::transparent);
    // The key holds resolved colours and not the status or the theme, so a palette change leads to
    // new images without any clearing. Whatever else comes to affect the drawing below has to join
    // the key, or faces would get a wrong image.
    const QString key = QStringLiteral("%1x%2@%3|%4|%5|%6|%7|%8")
                            .arg(face.face.width())
                            .arg(face.face.height())
                            .arg(ratio)
                            .arg(fill.rgba())
                            .arg(border.rgba())
                            .arg(bar.rgba())
                            .arg(ring.rgba())
                            .arg(face.shadowOpacity);
    if (const auto found = m_backgrounds.constFind(key); found != m_backgrounds.cend())
        return *found;
    // Checked before the insert, so the cache reaches 257 images and is emptied by the next miss.
    // Pixmaps already handed out are unharmed, as copies share their data by reference count.
    if (m_backgrounds.size() > 256)
        m_backgrounds.clear();

    // The face's shape with what lies under and around its content: shadow, fill, status bar, border and ring.
    // Drawn once per size and look, then copied: many faces share one.
    const QRectF shape(backgroundMargin, backgroundMargin, face.face.width(), face.face.height());
    // A face of 300 by 100 with a margin of 2 needs 304 by 104 points, which at a ratio of 2 is
    // 608 by 208 pixels. Setting the ratio on the image lets the drawing below stay in points.
    QPixmap image((shape.size() + QSizeF(2 * backgroundMargin, 2 * backgroundMargin)).toSize() * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = rounded(shape, Metrics::cornerRadius);
    // The shadow under the face, soft at its edge.
    QColor shadow(0, 0, 0);
    shadow.setAlphaF(float(face.shadowOpacity));
    fillRounded(painter, shape.translated(0, 1), Metrics::cornerRadius, shadow);
    // The second layer, half as strong, reaches 0.75 past the sides, 0.25 above and 1.75 below.
    // All of that lies within backgroundMargin; a larger spread would be cut off at the image's
    // edge.
    shadow.setAlphaF(float(face.shadowOpacity / 2));
    fillRounded(painter, shape.adjusted(-0.75, -0.25, 0.75, 1.75), Metrics::cornerRadius + 0.75, shadow);
    // Fill and the status bar, both inside the rounded shape.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The Source mode replaces the shadow inside the shape. Blended over it, a translucent fill
    // would let the shadow darken the face.
    painter.fillPath(outline, fill);
    // Back to blending, so the bar, border and ring lie over the fill with smooth edges.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.save();
    // The bar is a plain rectangle, and the clip gives it the face's rounded corners on the left.
    painter.setClipPath(outline);
    painter.fillRect(QRectF(shape.left(), shape.top(), Metrics::barWidth, shape.height()), bar);
    painter.restore();
    // The border comes after the bar and runs over its outer edge; the ring, twice as wide, then
    // covers the border.
    strokeInside(painter, shape, Metrics::cornerRadius, 1, border);
    if (isSelected)
        strokeInside(painter, shape, Metrics::cornerRadius, 2, ring);
    // Ended before the image is copied into the cache, since a pixmap should not be shared while a
    // painter is active on it.
    painter.end();
    m_backgrounds.insert(key, image);
    return image;
}

QPixmap CardFaceDelegate::symbol(const QString& name, double side, const QColor& color, qreal ratio) const {
    // Rounded to whole points and at least 1: 13.6 asks for 14, and 0.3 for 1 instead of an empty
    // image.
    return symbolPixmap(name, std::max(1, int(std::lround(side))), color, ratio);
}

// Draws the whole row without the base class, so the style's own selection background does not
// appear and the ring alone marks a selected card. The inputs are gathered here, not through
// layout(), because the card and its selected state are needed again for the background.
void CardFaceDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect face = faceRect(option.rect);
    const CardFaceInputs faceInputs = inputs(index);
    const QDateTime now = m_board ? m_board->timer().now() : QDateTime::currentDateTimeUtc();
    const CardFaceLayout laidOut = layoutCardFace(faceInputs, face.width(), m_fonts, now, calendar(), m_home);
    // The view uses one painter for many rows, so the shift and the changes made below must not
    // leak into the next. After the shift, the layout's coordinates start at the face's corner.
    painter->save();
    painter->translate(face.topLeft());
    paintFace(*painter, laidOut, faceInputs.card, faceInputs.isSelected, option.palette);
    painter->restore();
}

// What one paintFace call shares with its row methods. It holds references to the painter and
// palette, so it must not outlive that call.
struct CardFaceDelegate::Ink {
    QPainter& painter;
    const QPalette& palette;
    Appearance look;
    qreal ratio;

    QColor color(const DynamicColor& pair) const { return pair.resolve(look, palette); }
};

void CardFaceDelegate::paintFace(QPainter& painter, const CardFaceLayout& face, const Card& card, bool isSelected,
                                 const QPalette& palette) const {
    const Ink ink{painter, palette, appearanceOf(palette),
                  painter.device() ? painter.device()->devicePixelRatioF() : 1.0};
    painter.setRenderHint(QPainter::Antialiasing);
    // Shifted by the margin so that the shape inside the image lands on the face, with the shadow
    // falling outside it. It goes first, since everything else lies on top.
    painter.drawPixmap(QPointF(face.face.left() - backgroundMargin, face.face.top() - backgroundMargin),
                       background(face, card, isSelected, palette, ink.ratio));
    paintTitleRow(ink, face);
    paintDetailRow(ink, face);
    // The row methods dereference their optional parts without a check, so the checks here are
    // what lets them be called.
    if (face.stripRect)
        paintRunningStrip(ink, face);
    paintChips(ink, face);
    if (face.progressRect && face.progress)
        paintProgressRow(ink, face);
    if (face.repairRect && face.repair)
        paintRepairChip(ink, face);
}

void CardFaceDelegate::drawSymbol(const Ink& ink, const QString& name, const QRectF& rect, const QColor& color) const {
    if (name.isEmpty() || rect.isEmpty())
        return;
    // Only the width sets the size: symbols are made square, and the rectangle's height is not
    // used.
    const QPixmap pixmap = symbol(name, rect.width(), color, ink.ratio);
    // Whole coordinates avoid the blur of a pixmap drawn between points: 10.4 and 7.6 become 10
    // and 8.
    if (!pixmap.isNull())
        ink.painter.drawPixmap(QPointF(std::round(rect.left()), std::round(rect.top())), pixmap);
}

void CardFaceDelegate::paintTitleRow(const Ink& ink, const CardFaceLayout& face) const {
    QPainter& painter = ink.painter;
    painter.setFont(m_fonts.name);
    painter.setPen(ink.color(face.nameColor));
    // The layout has already broken the name into lines, and each is placed by its number: with a
    // line height of 18, the third starts 36 below the top.
    for (qsizetype i = 0; i < face.nameLines.size(); ++i) {
        const QRectF line(face.nameRect.left(), face.nameRect.top() + double(i) * face.nameLineHeight,
                          face.nameRect.width(), face.nameLineHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, face.nameLines[i]);
    }
    // A chip has fill, symbol and text, a symbol stands alone, and any other kind draws nothing.
    if (face.marker.kind == PriorityMarker::Kind::chip) {
        fillRounded(painter, face.markerRect, 4, ink.color(CardFaceColor::nowFill));
        const QColor markerInk = ink.color(CardFaceColor::nowInk);
        drawSymbol(ink, face.marker.symbol, face.markerSymbolRect, markerInk);
        drawText(painter, face.markerTextRect, face.marker.text, m_fonts.marker, markerInk);
    } else if (face.marker.kind == PriorityMarker::Kind::symbol) {
        drawSymbol(ink, face.marker.symbol, face.markerSymbolRect, ink.color(CardFaceColor::prioritySymbol));
    }
}

void CardFaceDelegate::paintDetailRow(const Ink& ink, const CardFaceLayout& face) const {
    QPainter& painter = ink.painter;
    const QColor detailInk = ink.color(CardFaceColor::detail);
    for (const auto& piece : face.detailPieces) {
        switch (piece.kind) {
        case CardFaceLayout::DetailPiece::Kind::text:
            drawText(painter, piece.rect, piece.text, m_fonts.detail, detailInk);
            break;
        case CardFaceLayout::DetailPiece::Kind::separator:
            drawText(painter, piece.rect, piece.text, m_fonts.detail, ink.color(CardFaceColor::separator));
            break;
        case CardFaceLayout::DetailPiece::Kind::dot:
            painter.setPen(Qt::NoPen);
            // The dot's colour comes from the swatches, resolved for the current appearance, and
            // not from the face's own colours.
            painter.setBrush(swatchColor(piece.color, ink.look, ink.palette));
            painter.drawEllipse(piece.rect);
            break;
        }
    }
    if (face.trailing != DetailTrailing::none) {
        // A warning takes the action colour too but keeps the detail font, since trailingFont
        // looks only at the kind.
        const QColor trailingInk = face.trailing == DetailTrailing::startFocus || face.trailingIsWarning
                                       ? ink.color(CardFaceColor::action)
                                       : detailInk;
        drawSymbol(ink, face.trailingSymbol, face.trailingSymbolRect, trailingInk);
        drawText(painter, face.trailingTextRect, face.trailingText, trailingFont(m_fonts, face.trailing), trailingInk);
    }
}

void CardFaceDelegate::paintRunningStrip(const Ink& ink, const CardFaceLayout& face) const {
    QPainter& painter = ink.painter;
    // stripRect has to be set, which paintFace checks; the fill goes first so that the border
    // stays visible over it.
    fillRounded(painter, *face.stripRect, 6, ink.color(CardFaceColor::stripFill));
    strokeInside(painter, *face.stripRect, 6, 1, ink.color(CardFaceColor::stripBorder));
    drawSymbol(ink, QStringLiteral("stop.circle"), face.stopRect, ink.color(CardFaceColor::stopSymbol));
    drawText(painter, face.stripTextRect, face.stripText, m_fonts.strip, ink.color(CardFaceColor::trackingText));
}

void CardFaceDelegate::paintChips(const Ink& ink, const CardFaceLayout& face) const {
    QPainter& painter = ink.painter;
    if (face.deadlineChip) {
        const auto& chip = *face.deadlineChip;
        const QColor deadlineInk = ink.color(face.deadlineStyle.ink);
        fillRounded(painter, chip.rect, 5, ink.color(face.deadlineStyle.fill));
        drawSymbol(ink, chip.symbol, chip.symbolRect, deadlineInk);
        // The stronger font is wider, so this choice has to match the one the chip's rectangle was
        // measured with.
        drawText(painter, chip.textRect, chip.text, face.deadlineStyle.semibold ? m_fonts.chipStrong : m_fonts.chip,
                 deadlineInk);
    }
    const QColor tagInk = ink.color(CardFaceColor::tagText);
    const QColor tagBorder = ink.color(CardFaceColor::tagBorder);
    // Tag chips have a border but no fill, and their symbol rectangle holds a dot in the tag's
    // colour, not a symbol.
    for (const auto& chip : face.tagChips) {
        strokeInside(painter, chip.rect, 5, 1, tagBorder);
        painter.setPen(Qt::NoPen);
        painter.setBrush(swatchColor(chip.color, ink.look, ink.palette));
        painter.drawEllipse(chip.symbolRect);
        drawText(painter, chip.textRect, chip.text, m_fonts.chip, tagInk);
    }
}

void CardFaceDelegate::paintProgressRow(const Ink& ink, const CardFaceLayout& face) const {
    // The key-file progress: its track, the share done over it, and the count.
    QPainter& painter = ink.painter;
    const QRectF bar = face.progressBarRect;
    // Half the height as radius gives the bar fully round ends.
    fillRounded(painter, bar, bar.height() / 2, ink.color(face.progress->track));
    // At 0 nothing is drawn over the track. A track 80 wide at 0.25 gets 20 filled; the fraction
    // is used as it comes, so it has to stay within 1.
    if (face.progress->fraction > 0) {
        const QRectF filled(bar.left(), bar.top(), bar.width() * face.progress->fraction, bar.height());
        fillRounded(painter, filled, bar.height() / 2, ink.color(face.progress->fill));
    }
    drawText(painter, face.progressTextRect, face.progress->text, m_fonts.progress, ink.color(face.progress->ink));
}

void CardFaceDelegate::paintRepairChip(const Ink& ink, const CardFaceLayout& face) const {
    QPainter& painter = ink.painter;
    // Both repairRect and repair have to be set; paintFace tests the two together.
    fillRounded(painter, *face.repairRect, 6, ink.color(CardFaceColor::repairFill));
    strokeInside(painter, *face.repairRect, 6, 1, ink.color(CardFaceColor::repairBorder));
    const QColor repairInk = ink.color(CardFaceColor::repairInk);
    drawSymbol(ink, face.repair->symbol, face.repairSymbolRect, repairInk);
    drawText(painter, face.repairTextRect, face.repair->label, m_fonts.repair, repairInk);
}

bool CardFaceDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    // Other events and invalid indexes go to the base class, which also deals with a null event or
    // view.
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QRect face = faceRect(option.rect);
    // Laid out again at the width paint uses, so the rectangles tested are those on screen.
    const CardFaceLayout laidOut = layout(index, face.width());
    // From the view's coordinates to the face's: a pointer at (50, 130) over a face at (10, 108)
    // is tested at (40, 22). In the gap above the face, y is negative.
    const QPointF point = QPointF(event->pos()) - QPointF(face.topLeft());
    const auto* column = qobject_cast<const BoardColumnModel*>(index.model());
    const QString displayPath =
        column && index.row() < column->cards().size() ? column->cards()[index.row()].displayPath : QString();
    // Without a tip for this point the base class takes over and can show the model's own tooltip;
    // true tells the view that the event is dealt with.
    if (const auto tip = laidOut.tooltipAt(point, displayPath)) {
        QToolTip::showText(event->globalPos(), *tip, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace tolvan
