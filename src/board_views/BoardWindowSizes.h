#pragma once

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

} // namespace tolvan
