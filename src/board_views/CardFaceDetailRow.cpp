#include "board_views/CardFaceDetailRow.h"

#include <QFontMetricsF>

#include <algorithm>

namespace tolvan {
namespace {

namespace Metrics = CardFaceMetrics;
using Piece = CardFaceLayout::DetailPiece;

constexpr double detailSpacing = 6;
constexpr double spacerMinimum = 4;
constexpr double dotSize = 7; // the project's dot

struct DetailItem {
    Piece piece;
    double ideal = 0;
    int priority = 0; // who keeps room longest
    bool shrinks = false;
    Qt::TextElideMode elide = Qt::ElideRight;
    double width = 0; // given
    // The part it belongs to (the title, the project, the location), which is shown whole or left out whole; -1
    // for the trailing badge.
    int part = -1;
};

// The trailing element's look and the room it asks for.
struct Trailing {
    DetailTrailing kind = DetailTrailing::none;
    const QFont* font = nullptr;
    double height = 0;
    double width = 0;
    double symbolSide = 0;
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

// The folder name and the project when they say something, then the location; each part with its separator.
QList<DetailItem> detailItems(const CardFaceInputs& inputs, const CardFaceFonts& fonts, const QString& homePath) {
    const Card& card = inputs.card;
    QList<DetailItem> items;
    int part = 0;
    auto addText = [&](const QString& text, int priority, Qt::TextElideMode elide) {
        DetailItem item;
        item.piece = Piece{Piece::Kind::text, text, {}, {}};
        item.ideal = fonts.width(fonts.detail, text);
        item.priority = priority;
        item.shrinks = true;
        item.elide = elide;
        item.part = part;
        items.append(item);
    };
    auto addSeparator = [&] {
        DetailItem item;
        item.piece = Piece{Piece::Kind::separator, QStringLiteral("/"), {}, {}};
        item.ideal = item.width = fonts.width(fonts.detail, item.piece.text);
        item.part = part;
        items.append(item);
    };
    if (card.hasCustomTitle()) {
        addText(card.displayName, 1, Qt::ElideRight);
        addSeparator();
        ++part;
    }
    if (inputs.project) {
        DetailItem dot;
        dot.piece = Piece{Piece::Kind::dot, {}, {}, inputs.project->color};
        dot.ideal = dot.width = dotSize;
        dot.part = part;
        items.append(dot);
        addText(inputs.project->name, 1, Qt::ElideRight);
        addSeparator();
        ++part;
    }
    addText(cardLocationText(card.displayPath, homePath), 0, Qt::ElideLeft);
    return items;
}

// The trailing element the card shows, its texts written into the layout, and the room it asks for.
Trailing trailingOf(CardFaceLayout& layout, const CardFaceInputs& inputs, const CardFaceFonts& fonts) {
    Trailing trailing;
    trailing.kind = layout.trailing = detailTrailing(inputs);
    const bool startFocus = trailing.kind == DetailTrailing::startFocus;
    trailing.font = startFocus ? &fonts.action : &fonts.detail;
    trailing.height = startFocus ? fonts.actionLine : fonts.detailLine;
    if (startFocus) {
        layout.trailingSymbol = QStringLiteral("play.circle");
        layout.trailingText = startFocusLabel(*inputs.startFocus);
        layout.trailingTooltip = startFocusTooltip(*inputs.startFocus);
    } else if (trailing.kind == DetailTrailing::badge) {
        const WorkspaceBadge badge = *workspaceBadge(inputs.workspaceState);
        layout.trailingSymbol = badge.symbol;
        layout.trailingText = badge.text;
        layout.trailingIsWarning = badge.isWarning;
    }
    if (trailing.kind != DetailTrailing::none) {
        trailing.symbolSide = std::round(trailing.height * 0.8);
        trailing.width = trailing.symbolSide + Metrics::labelSpacing + fonts.width(*trailing.font, layout.trailingText);
    }
    return trailing;
}

// Gives the items their widths in the row, leaving out what does not fit; the width the trailing element keeps.
double fitItems(QList<DetailItem>& items, const Trailing& trailing, const CardFaceFonts& fonts, double contentWidth) {
    if (trailing.kind == DetailTrailing::badge) {
        // The badge gives way after the location and the names, the Start Focus button never.
        DetailItem badge;
        badge.ideal = trailing.width;
        badge.priority = 2;
        badge.shrinks = true;
        items.append(badge);
    }
    // A part keeps at least a few characters, or it is left out whole with its separator and dot, the location
    // first, then the names from the last: the row never shows a bare ellipsis between separators, and nothing
    // runs under the trailing element.
    const double partMinimum = fonts.width(fonts.detail, QStringLiteral("www\u2026"));
    for (;;) {
        double fixed = detailSpacing * double(std::max<qsizetype>(0, items.size() - 1));
        for (const DetailItem& item : items)
            fixed += item.shrinks ? 0 : item.width;
        if (trailing.kind != DetailTrailing::none) {
            fixed += 2 * detailSpacing + spacerMinimum;
            if (trailing.kind == DetailTrailing::startFocus)
                fixed += trailing.width;
        }
        shareRoom(items, std::max(0.0, contentWidth - fixed));
        const bool overflows = fixed > contentWidth;
        qsizetype dropped = -1;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const DetailItem& item = items[i];
            if (item.part < 0 || item.piece.kind != Piece::Kind::text ||
                (!overflows && item.width >= std::min(item.ideal, partMinimum)))
                continue;
            if (dropped < 0 || item.priority < items[dropped].priority ||
                (item.priority == items[dropped].priority && item.part > items[dropped].part))
                dropped = i;
        }
        if (dropped < 0)
            break;
        const int gone = items[dropped].part;
        items.removeIf([gone](const DetailItem& item) { return item.part == gone; });
        // The separator that led to a part left out leads to nothing.
        const auto lastPart =
            std::find_if(items.rbegin(), items.rend(), [](const DetailItem& item) { return item.part >= 0; });
        if (lastPart != items.rend() && lastPart->piece.kind == Piece::Kind::separator)
            items.erase(std::next(lastPart).base());
    }
    if (trailing.kind == DetailTrailing::badge)
        return items.takeLast().width;
    return trailing.width;
}

// The pieces from the left, each centred on the row, texts shortened to the width they were given.
void placePieces(CardFaceLayout& layout, const QList<DetailItem>& items, const CardFaceFonts& fonts, double left,
                 double top, double rowHeight) {
    const QFontMetricsF detail(fonts.detail);
    double x = left;
    for (const DetailItem& item : items) {
        Piece piece = item.piece;
        const double pieceHeight = piece.kind == Piece::Kind::dot ? dotSize : fonts.detailLine;
        piece.rect = QRectF(x, top + (rowHeight - pieceHeight) / 2, item.width, pieceHeight);
        if (piece.kind == Piece::Kind::text && item.width < item.ideal)
            piece.text = detail.elidedText(piece.text, item.elide, item.width);
        layout.detailPieces.append(piece);
        x += item.width + detailSpacing;
    }
}

// The trailing element at the right edge in the width it keeps, its symbol, then its text, shortened to fit.
void placeTrailing(CardFaceLayout& layout, const Trailing& trailing, double given, double right, double top,
                   double rowHeight) {
    layout.trailingRect = QRectF(right - given, top + (rowHeight - trailing.height) / 2, given, trailing.height);
    layout.trailingSymbolRect = QRectF(layout.trailingRect.left(), top + (rowHeight - trailing.symbolSide) / 2,
                                       trailing.symbolSide, trailing.symbolSide);
    const double textLeft = layout.trailingSymbolRect.right() + Metrics::labelSpacing;
    layout.trailingTextRect = QRectF(textLeft, layout.trailingRect.top(),
                                     std::max(0.0, layout.trailingRect.right() - textLeft), trailing.height);
    if (given < trailing.width)
        layout.trailingText = QFontMetricsF(*trailing.font)
                                  .elidedText(layout.trailingText, Qt::ElideRight, layout.trailingTextRect.width());
}

} // namespace

double detailRowHeight(DetailTrailing trailing, const CardFaceFonts& fonts) {
    switch (trailing) {
    case DetailTrailing::startFocus:
        return std::max(fonts.detailLine, fonts.actionLine);
    case DetailTrailing::badge:
    case DetailTrailing::none:
        break;
    }
    return fonts.detailLine;
}

void layOutDetailRow(CardFaceLayout& layout, const CardFaceInputs& inputs, const CardFaceFonts& fonts,
                     const QString& homePath, double left, double right, double top) {
    const double contentWidth = right - left;
    QList<DetailItem> items = detailItems(inputs, fonts, homePath);
    const Trailing trailing = trailingOf(layout, inputs, fonts);
    const double rowHeight = detailRowHeight(trailing.kind, fonts);
    const double trailingGiven = fitItems(items, trailing, fonts, contentWidth);
    layout.detailRect = QRectF(left, top, contentWidth, rowHeight);
    placePieces(layout, items, fonts, left, top, rowHeight);
    if (trailing.kind != DetailTrailing::none)
        placeTrailing(layout, trailing, trailingGiven, right, top, rowHeight);
}

} // namespace tolvan
