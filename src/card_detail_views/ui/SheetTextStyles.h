#pragma once

#include <QColor>
#include <QFont>

class QPalette;

namespace tolvan {

// The text styles the card detail pane's sheets share: the look's sized application font at the system's text
// sizes in points, and the label colours below the primary text as that text at a lower alpha.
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
// The palette's text colour at alpha 0.5, 0.26 and 0.1.
QColor secondaryLabel(const QPalette& palette);
QColor tertiaryLabel(const QPalette& palette);
QColor quaternaryLabel(const QPalette& palette);
} // namespace SheetText

} // namespace tolvan
