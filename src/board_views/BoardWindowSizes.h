#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace tolvan {

// The least sizes of the board window's main area and of the inspector column beside it, apart from any widget.
// Sizes are in points at the standard text size; `scale` is the one size scale of the views (platform/SizeScale).

// The most the board's least size ever asks, in logical pixels: what an ordinary 1280 by 800 screen holds beside
// the window's frame, a panel and the menu bar.
inline constexpr QSize largestBoardMinimum{1200, 640};

// The board's least size: 940 by 500 points at the user's font size, bounded by `largestBoardMinimum`, so that
// a large font never makes the window larger than the screen.
QSize boardMinimumSize(double scale);

// A status column's least width: 200 points, or what its header (`headerWidth`) needs to show its title whole.
// Where the board cannot give every column that much, it scrolls sideways.
int boardColumnMinimumWidth(int headerWidth, double scale);

// The inspector column's width: at least 320, ideally 380, at most 480 points.
int inspectorMinimumWidth(double scale);
int inspectorIdealWidth(double scale);
int inspectorMaximumWidth(double scale);

// How the board and the open inspector column share the board's least width `boardMinimum`, the splitter's handle
// taking `handle` of it: the two never ask more than the board alone. The column keeps its least width where the
// board's controls leave room for it (`boardNeeds`: the least width at which the board shows all of them), and
// yields the rest to the board otherwise. Neither width is negative.
struct InspectorSplit {
    int board = 0;
    int inspector = 0;
    friend bool operator==(const InspectorSplit&, const InspectorSplit&) = default;
};
InspectorSplit inspectorSplit(int boardMinimum, int handle, int boardNeeds, double scale);

// A window on a screen whose free area is `available`, its frame (title bar and borders) taking `frame` around it.
// Its least size: the least size its content asks, except where the area cannot hold that with the frame; there it
// is what the area holds. Never negative.
QSize windowMinimumWithin(QSize minimum, const QMargins& frame, const QRect& available);
// The frame (the window with its title bar and borders) of a window opening at `size` on that screen: no larger than
// the area holds, centred on it.
QRect openingWindowFrame(QSize size, const QMargins& frame, const QRect& available);
// The window's frame `shown` fitted into that area: no larger than the area holds, and moved as little as it takes
// to lie inside it.
QRect fittedWindowFrame(const QRect& shown, const QMargins& frame, const QRect& available);

} // namespace tolvan
