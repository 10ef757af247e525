#pragma once

#include "base/Clock.h"

#include <QDialog>
#include <QWidget>

#include <functional>

namespace tolvan {

class BoardModel;
class NewCardModel;

// What the new-card sheet is built with: the model of the card being made, whether a creation runs, and its two
// actions (create starts the creation; cancel closes the sheet, leaving nothing pending).
struct NewCardSheetInputs {
    NewCardModel& card;
    bool isCreating = false;
    std::function<void()> create;
    std::function<void()> cancel;
};

// The parts of the board window body that are made elsewhere, each built by a factory when the body needs it. A
// part without a factory is left out (the due-soon mode shows a plain title in its place). The standard parts are
// those of the app; tests may hand the body their own.
struct BoardBodyFactories {
    // The widget first in the main column, over the bar, built once with the body.
    std::function<QWidget*(QWidget* parent)> top;
    // The bar over the banners (the filter bar), built once with the body; a divider goes under it.
    std::function<QWidget*(BoardModel& board, QWidget* parent)> bar;
    // The update banner: always in the stack under the notice, deciding itself whether it shows.
    std::function<QWidget*(QWidget* parent)> updateBanner;
    // The due-soon mode's content.
    std::function<QWidget*(BoardModel& board, QWidget* parent)> dueSoon;
    // The new-card sheet, shown while the board holds a new-card model.
    std::function<QDialog*(BoardModel& board, NewCardSheetInputs inputs, QWidget* parent)> newCardSheet;
    // The projects-and-tags sheet, shown while the board manages its projects and tags; dismiss closes it.
    std::function<QDialog*(BoardModel& board, std::function<void()> dismiss, QWidget* parent)> projectsAndTagsSheet;

    // The app's own parts; the new-card sheet times its progress line on the clock, which outlives the parts.
    static BoardBodyFactories standard(Clock& clock = SystemClock::shared());
};

} // namespace tolvan
