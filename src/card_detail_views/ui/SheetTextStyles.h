#pragma once

#include <QFont>

namespace tolvan {

// The text styles the card detail pane's sheets share: the look's sized application font at the system's text
// sizes in points (their colours below the primary text are the look's faded texts).
namespace SheetText {
// 13 points, semibold.
QFont headline();
// 13 points.
QFont body();
// 12 points.
QFont callout();
// 11 points.
QFont caption();
// 10 points.
QFont smallCaption();
} // namespace SheetText

} // namespace tolvan
