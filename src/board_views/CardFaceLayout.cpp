#include "board_views/CardFaceLayout.h"

#include "base/Calendar.h"
#include "board_views/FlowLayout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

namespace M = CardFaceMetrics;

constexpr double titleSpacing = 7;
constexpr double detailSpacing = 6;
constexpr double spacerMinimum = 4;
constexpr double labelSpacing = 4;  // between a label's symbol and its text
constexpr double dotSize = 7;       // the project's dot
constexpr double tagDotSize = 6;    // a tag's dot
constexpr double chipPaddingX = 7;
constexpr double chipPaddingY = 2;

// A font of the application's family at a size in points, where a point is a logical pixel.
QFont sized(const QFont& base, double points, QFont::Weight weight) {
    QFont font = base;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(points * 72.0 / dpi);
    font.setWeight(weight);
    return font;
}

double textWidth(const QFontMetricsF& metrics, const QString& text) {
    return std::ceil(metrics.horizontalAdvance(text));
}

// The name in at most two lines of the width: broken between words where it can, the second line shortened at
// its end when the name needs more.
QStringList nameLines(const QString& name, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(name) <= width)
        return {name};
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return {name};
    }
    first.setLineWidth(width);
    const int firstEnd = first.textStart() + first.textLength();
    layout.endLayout();
    const QString head = name.left(firstEnd).trimmed();
    const QString tail = name.mid(firstEnd).trimmed();
    if (tail.isEmpty())
        return {head};
    return {head, metrics.elidedText(tail, Qt::ElideRight, width)};
}

struct DetailItem {
    CardFaceLayout::DetailPiece piece;
    double ideal = 0;
    int priority = 0;   // who keeps room longest
    bool shrinks = false;
    Qt::TextElideMode elide = Qt::ElideRight;
    double width = 0;   // given
};

// Gives the shrinking items their room, the highest priority first; items of one priority share what is left.
void shareRoom(QList<DetailItem>& items, double room) {
    QList<int> priorities;
    for (const DetailItem& item : items) {
        if (item.shrinks && !priorities.contains(item.priority))
            priorities.append(item.priority);
    }
    std::sort(priorities.begin(), priorities.end(), std::greater<>());
    for (int priority : priorities) {
        QList<DetailItem*> group;
        double wanted = 0;
        for (DetailItem& item : items) {
            if (item.shrinks && item.priority == priority) {
                group.append(&item);
                wanted += item.ideal;
            }
        }
        if (wanted <= room) {
            for (DetailItem* item : group)
                item->width = item->ideal;
            room -= wanted;
            continue;
        }
        // Not enough for all of them: the narrow ones keep their ideal, the rest share equally.
        std::sort(group.begin(), group.end(), [](auto* a, auto* b) { return a->ideal < b->ideal; });
        for (qsizetype i = 0; i < group.size(); ++i) {
            const double share = std::max(0.0, room / double(group.size() - i));
            group[i]->width = std::min(group[i]->ideal, share);
            room -= group[i]->width;
        }
        room = 0;
    }
}

} // namespace

CardFaceFonts CardFaceFonts::from(const QFont& base) {
    CardFaceFonts fonts;
    fonts.name = sized(base, 13.5, QFont::DemiBold);
    fonts.marker = sized(base, 10, QFont::DemiBold);
    fonts.marker.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    fonts.detail = sized(base, 11, QFont::Normal);
    fonts.action = sized(base, 11, QFont::Medium);
    fonts.strip = sized(base, 11.5, QFont::DemiBold);
    fonts.chip = sized(base, 11, QFont::Normal);
    fonts.chipStrong = sized(base, 11, QFont::DemiBold);
    fonts.progress = sized(base, 11, QFont::Medium);
    fonts.repair = sized(base, 11, QFont::Medium);
    return fonts;
}

CardFaceLayout layoutCardFace(const CardFaceInputs& inputs, double width, const CardFaceFonts& fonts,
                              const QDateTime& now, const Calendar& calendar, const QString& homePath) {
    using Piece = CardFaceLayout::DetailPiece;
    const Card& card = inputs.card;
    CardFaceLayout layout;
    layout.urgency = deadlineUrgency(card, now, calendar);
    layout.fill = cardFill(card);
    layout.border = cardBorder(card, layout.urgency, inputs.isTimerRunning);
    layout.nameColor = cardNameColor(card);
    layout.shadowOpacity = cardShadowOpacity(card);

    const double left = M::paddingLeading;
    const double right = std::max(left, width - M::paddingTrailing);
    const double contentWidth = right - left;
    double y = M::paddingTop;

    // Title row: the name, then the priority marker, top-aligned.
    layout.marker = priorityMarker(card.priority);
    double markerWidth = 0;
    double markerHeight = 0;
    if (layout.marker.kind == PriorityMarker::Kind::chip) {
        const QFontMetricsF metrics(fonts.marker);
        const double textW = textWidth(metrics, layout.marker.text);
        const double textH = std::ceil(metrics.height());
        markerHeight = std::max(8.0, textH) + 4;
        markerWidth = 5 + 8 + 3 + textW + 5;
        layout.markerRect = QRectF(right - markerWidth, y, markerWidth, markerHeight);
        layout.markerSymbolRect = QRectF(layout.markerRect.left() + 5, y + (markerHeight - 8) / 2, 8, 8);
        layout.markerTextRect = QRectF(layout.markerSymbolRect.right() + 3, y + 2, textW, markerHeight - 4);
    } else if (layout.marker.kind == PriorityMarker::Kind::symbol) {
        markerWidth = 10;
        markerHeight = 12;
        layout.markerRect = QRectF(right - markerWidth, y, markerWidth, markerHeight);
        layout.markerSymbolRect = QRectF(right - 10, y + 2, 10, 10);
    }
    const double nameWidth = std::max(0.0, contentWidth - (markerWidth > 0 ? markerWidth + titleSpacing : 0));
    layout.nameLines = nameLines(card.name(), fonts.name, nameWidth);
    layout.nameLineHeight = std::ceil(QFontMetricsF(fonts.name).lineSpacing());
    layout.nameRect = QRectF(left, y, nameWidth, layout.nameLineHeight * double(layout.nameLines.size()));
    y += std::max(layout.nameRect.height(), markerHeight) + M::partSpacing;

    // Detail row: folder name and project when they say something, the location, and the trailing element.
    const QFontMetricsF detail(fonts.detail);
    const double detailHeight = std::ceil(detail.height());
    QList<DetailItem> items;
    auto addText = [&](const QString& text, int priority, Qt::TextElideMode elide) {
        DetailItem item;
        item.piece = Piece{Piece::Kind::text, text, {}, {}};
        item.ideal = textWidth(detail, text);
        item.priority = priority;
        item.shrinks = true;
        item.elide = elide;
        items.append(item);
    };
    auto addSeparator = [&] {
        DetailItem item;
        item.piece = Piece{Piece::Kind::separator, QStringLiteral("/"), {}, {}};
        item.ideal = item.width = textWidth(detail, item.piece.text);
        items.append(item);
    };
    if (card.hasCustomTitle()) {
        addText(card.displayName, 1, Qt::ElideRight);
        addSeparator();
    }
    if (inputs.project) {
        DetailItem dot;
        dot.piece = Piece{Piece::Kind::dot, {}, {}, inputs.project->color};
        dot.ideal = dot.width = dotSize;
        items.append(dot);
        addText(inputs.project->name, 1, Qt::ElideRight);
        addSeparator();
    }
    addText(cardLocationText(card.displayPath, homePath), 0, Qt::ElideLeft);

    layout.trailing = detailTrailing(inputs);
    double trailingWidth = 0;
    double trailingHeight = 0;
    double trailingSymbolSide = 0;
    double trailingTextWidth = 0;
    QFont trailingFont = fonts.detail;
    if (layout.trailing == DetailTrailing::startFocus) {
        trailingFont = fonts.action;
        layout.trailingSymbol = QStringLiteral("play.circle");
        layout.trailingText = startFocusLabel(*inputs.startFocus);
        layout.trailingTooltip = startFocusTooltip(*inputs.startFocus);
    } else if (layout.trailing == DetailTrailing::badge) {
        const WorkspaceBadge badge = *workspaceBadge(inputs.workspaceState);
        layout.trailingSymbol = badge.symbol;
        layout.trailingText = badge.text;
        layout.trailingIsWarning = badge.isWarning;
    }
    if (layout.trailing != DetailTrailing::none) {
        const QFontMetricsF metrics(trailingFont);
        trailingSymbolSide = std::round(metrics.height() * 0.8);
        trailingTextWidth = textWidth(metrics, layout.trailingText);
        trailingWidth = trailingSymbolSide + labelSpacing + trailingTextWidth;
        trailingHeight = std::ceil(metrics.height());
    }
    const double rowHeight = std::max(detailHeight, trailingHeight);

    double fixed = detailSpacing * double(items.size() - 1);
    for (const DetailItem& item : items)
        fixed += item.shrinks ? 0 : item.width;
    double trailingGiven = trailingWidth;
    if (layout.trailing != DetailTrailing::none) {
        fixed += 2 * detailSpacing + spacerMinimum;
        if (layout.trailing == DetailTrailing::badge) {
            // The badge gives way after the location and the names, the Start Focus button never.
            DetailItem badge;
            badge.ideal = trailingWidth;
            badge.priority = 2;
            badge.shrinks = true;
            items.append(badge);
        } else {
            fixed += trailingWidth;
        }
    }
    shareRoom(items, std::max(0.0, contentWidth - fixed));
    if (layout.trailing == DetailTrailing::badge) {
        trailingGiven = items.takeLast().width;
    }

    layout.detailRect = QRectF(left, y, contentWidth, rowHeight);
    double x = left;
    for (DetailItem& item : items) {
        Piece piece = item.piece;
        const double pieceHeight = piece.kind == Piece::Kind::dot ? dotSize : detailHeight;
        piece.rect = QRectF(x, y + (rowHeight - pieceHeight) / 2, item.width, pieceHeight);
        if (piece.kind == Piece::Kind::text && item.width < item.ideal)
            piece.text = detail.elidedText(piece.text, item.elide, item.width);
        layout.detailPieces.append(piece);
        x += item.width + detailSpacing;
    }
    if (layout.trailing != DetailTrailing::none) {
        layout.trailingRect = QRectF(right - trailingGiven, y + (rowHeight - trailingHeight) / 2, trailingGiven,
                                     trailingHeight);
        layout.trailingSymbolRect =
            QRectF(layout.trailingRect.left(), y + (rowHeight - trailingSymbolSide) / 2, trailingSymbolSide,
                   trailingSymbolSide);
        const double textLeft = layout.trailingSymbolRect.right() + labelSpacing;
        layout.trailingTextRect = QRectF(textLeft, layout.trailingRect.top(),
                                         std::max(0.0, layout.trailingRect.right() - textLeft), trailingHeight);
        if (trailingGiven < trailingWidth)
            layout.trailingText =
                QFontMetricsF(trailingFont).elidedText(layout.trailingText, Qt::ElideRight, layout.trailingTextRect.width());
    }
    y += rowHeight;

    // The running-session strip.
    if (showsRunningSession(inputs)) {
        y += M::partSpacing;
        const QFontMetricsF metrics(fonts.strip);
        const double textH = std::ceil(metrics.height());
        const double inner = std::max(12.0, textH);
        const double height = inner + 10;
        layout.stripRect = QRectF(left, y, contentWidth, height);
        layout.stopRect = QRectF(left + 7, y + 5 + (inner - 12) / 2, 12, 12);
        layout.stripText = runningSessionText(inputs.elapsed);
        const double textLeft = layout.stopRect.right() + 6;
        layout.stripTextRect = QRectF(textLeft, y + 5 + (inner - textH) / 2,
                                      std::max(0.0, right - 7 - textLeft), textH);
        y += height;
    }

    // The chips: the deadline, then the tags, wrapped by the flow layout.
    if (showsChips(inputs)) {
        y += M::partSpacing;
        QList<CardFaceLayout::Chip> chips;
        QList<QSizeF> sizes;
        if (card.deadline) {
            layout.deadlineStyle = deadlineChipStyle(layout.urgency);
            const QFont& font = layout.deadlineStyle.semibold ? fonts.chipStrong : fonts.chip;
            const QFontMetricsF metrics(font);
            CardFaceLayout::Chip chip;
            chip.text = deadlineText(*card.deadline, now, calendar);
            chip.symbol = layout.deadlineStyle.symbol;
            chip.tooltip = deadlineTooltip(*card.deadline);
            const double textW = textWidth(metrics, chip.text);
            const double textH = std::ceil(metrics.height());
            const double symbolW = chip.symbol.isEmpty() ? 0 : 9 + labelSpacing;
            const double inner = std::max(textH, chip.symbol.isEmpty() ? 0.0 : 9.0);
            chip.rect = QRectF(0, 0, chipPaddingX + symbolW + textW + chipPaddingX, inner + 2 * chipPaddingY);
            if (!chip.symbol.isEmpty())
                chip.symbolRect = QRectF(chipPaddingX, chipPaddingY + (inner - 9) / 2, 9, 9);
            chip.textRect = QRectF(chipPaddingX + symbolW, chipPaddingY + (inner - textH) / 2, textW, textH);
            chips.append(chip);
        }
        const QFontMetricsF tagMetrics(fonts.chip);
        const double tagTextH = std::ceil(tagMetrics.height());
        for (const Tag& tag : inputs.tags) {
            CardFaceLayout::Chip chip;
            chip.text = tag.name;
            chip.color = tag.color;
            const double textW = textWidth(tagMetrics, chip.text);
            chip.rect = QRectF(0, 0, chipPaddingX + tagDotSize + labelSpacing + textW + chipPaddingX,
                               tagTextH + 2 * chipPaddingY);
            chip.symbolRect = QRectF(chipPaddingX, chipPaddingY + (tagTextH - tagDotSize) / 2, tagDotSize, tagDotSize);
            chip.textRect = QRectF(chipPaddingX + tagDotSize + labelSpacing, chipPaddingY, textW, tagTextH);
            chips.append(chip);
        }
        for (const auto& chip : chips)
            sizes.append(chip.rect.size());
        const FlowLayout flow{M::chipSpacing};
        const QSizeF flowSize = flow.sizeThatFits(sizes, contentWidth);
        const QList<QPointF> corners = flow.place(sizes, QRectF(left, y, contentWidth, flowSize.height()));
        for (qsizetype i = 0; i < chips.size(); ++i) {
            const QPointF offset = corners[i];
            chips[i].rect.translate(offset);
            chips[i].symbolRect.translate(offset);
            chips[i].textRect.translate(offset);
        }
        if (card.deadline)
            layout.deadlineChip = chips.takeFirst();
        layout.tagChips = std::move(chips);
        y += flowSize.height();
    }

    // The key-file progress line.
    if (inputs.progress) {
        y += M::partSpacing;
        layout.progress = progressRow(*inputs.progress);
        const QFontMetricsF metrics(fonts.progress);
        const double textW = textWidth(metrics, layout.progress->text);
        const double textH = std::ceil(metrics.height());
        const double height = std::max(4.0, textH);
        layout.progressRect = QRectF(left, y, contentWidth, height);
        layout.progressTextRect = QRectF(right - textW, y + (height - textH) / 2, textW, textH);
        layout.progressBarRect = QRectF(left, y + (height - 4) / 2, std::max(0.0, contentWidth - textW - 8), 4);
        y += height;
    }

    // The repair chip.
    layout.repair = repairChip(card, inputs.resolution);
    if (layout.repair) {
        y += M::partSpacing;
        const QFontMetricsF metrics(fonts.repair);
        const double textH = std::ceil(metrics.height());
        const double inner = std::max(10.0, textH);
        const double height = inner + 10;
        layout.repairRect = QRectF(left, y, contentWidth, height);
        layout.repairSymbolRect = QRectF(left + 7, y + 5 + (inner - 10) / 2, 10, 10);
        const double textLeft = layout.repairSymbolRect.right() + 5;
        layout.repairTextRect = QRectF(textLeft, y + 5 + (inner - textH) / 2,
                                       std::max(0.0, right - 7 - textLeft), textH);
        y += height;
    }

    y += M::paddingBottom;
    layout.face = QRectF(0, 0, width, std::ceil(y));
    return layout;
}

CardFaceLayout::Control CardFaceLayout::controlAt(const QPointF& point) const {
    if (trailing == DetailTrailing::startFocus && trailingRect.adjusted(-2, -2, 2, 2).contains(point))
        return Control::startFocus;
    if (stripRect && stopRect.adjusted(-3, -3, 3, 3).contains(point))
        return Control::stopFocus;
    return Control::none;
}

std::optional<QString> CardFaceLayout::tooltipAt(const QPointF& point, const QString& displayPath) const {
    if (!face.contains(point))
        return std::nullopt;
    if (marker.kind != PriorityMarker::Kind::none && markerRect.contains(point))
        return marker.tooltip;
    if (trailing == DetailTrailing::startFocus && trailingRect.contains(point))
        return trailingTooltip;
    if (detailRect.contains(point))
        return displayPath;
    if (stripRect && stopRect.adjusted(-3, -3, 3, 3).contains(point))
        return stopFocusTooltip();
    if (deadlineChip && deadlineChip->rect.contains(point))
        return deadlineChip->tooltip;
    if (progressRect && progressRect->contains(point))
        return progress->tooltip;
    if (repairRect && repairRect->contains(point))
        return repair->help;
    return std::nullopt;
}

} // namespace tolvan
