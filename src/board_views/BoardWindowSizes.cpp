/*
 * Turns point sizes into least widths and heights at the text scale, shares the width between
 * board and inspector, and fits windows into a screen's free area. The window functions limit the
 * content size: the frame is taken off the area first and added back around the result, with
 * windowMinimumWithin as their common limit.
 */
#include "board_views/BoardWindowSizes.h"

#include <QtGlobal>

#include <algorithm>

namespace tolvan {
namespace {
constexpr QSize boardMinimumPoints{940, 500};
constexpr int columnMinimumPoints = 200;
constexpr int inspectorMinimumPoints = 320;
constexpr int inspectorIdealPoints = 380;
constexpr int inspectorMaximumPoints = 480;

int scaled(int points, double scale) {
    return qRound(points * scale);
}
} // namespace

QSize boardMinimumSize(double scale) {
    return QSize(scaled(boardMinimumPoints.width(), scale), scaled(boardMinimumPoints.height(), scale))
        .boundedTo(largestBoardMinimum);
}

int boardColumnMinimumWidth(int headerWidth, double scale) {
    return std::max(headerWidth, scaled(columnMinimumPoints, scale));
}

int inspectorMinimumWidth(double scale) {
    return scaled(inspectorMinimumPoints, scale);
}

int inspectorIdealWidth(double scale) {
    return scaled(inspectorIdealPoints, scale);
}

int inspectorMaximumWidth(double scale) {
    return scaled(inspectorMaximumPoints, scale);
}

InspectorSplit inspectorSplit(int boardMinimum, int handle, int boardNeeds, double scale) {
    const int room = std::max(0, boardMinimum - handle);
    // With boardMinimum 940, handle 5, boardNeeds 700 and scale 1, room is 935, so the inspector
    // gets 235 and the board keeps 700. The inner min stops the inspector from taking more than
    // room.
    const int inspector = std::clamp(room - boardNeeds, 0, std::min(room, inspectorMinimumWidth(scale)));
    return {room - inspector, inspector};
}

QSize windowMinimumWithin(QSize minimum, const QMargins& frame, const QRect& available) {
    const QSize room = (available.size().shrunkBy(frame)).expandedTo(QSize(0, 0));
    return minimum.expandedTo(QSize(0, 0)).boundedTo(room);
}

QRect openingWindowFrame(QSize size, const QMargins& frame, const QRect& available) {
    QRect opening(QPoint(0, 0), windowMinimumWithin(size, frame, available).grownBy(frame));
    opening.moveCenter(available.center());
    return opening;
}

QRect fittedWindowFrame(const QRect& shown, const QMargins& frame, const QRect& available) {
    QRect fitted(shown.topLeft(), windowMinimumWithin(shown.size().shrunkBy(frame), frame, available).grownBy(frame));
    // QRect::right() is the last pixel inside, hence the + 1: in an area from 0 to 1919 a frame
    // 800 wide starts at 1120 at most.
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() + 1 - fitted.height()));
    return fitted;
}

} // namespace tolvan
