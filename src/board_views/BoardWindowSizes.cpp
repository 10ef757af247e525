#include "board_views/BoardWindowSizes.h"

#include <QtGlobal>

#include <algorithm>

namespace tolvan {
namespace {
constexpr QSize boardMinimumPoints{940, 500};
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
    const int inspector = std::clamp(room - boardNeeds, 0, std::min(room, inspectorMinimumWidth(scale)));
    return {room - inspector, inspector};
}

} // namespace tolvan
