#pragma once

#include <QWidget>

#include <functional>

namespace tolvan {

class BoardModel;

// What later parts of the app put into the board window's body, handed to it by the shell: the body links nothing
// above the board's views, so each slot is a factory the shell fills.
struct BoardWindowSlots {
    // The inspector's detail pane: made when a card becomes selected, kept while one card after another is, and
    // deleted once no card is. The pane follows the board's selected card by itself. Without a factory the column
    // shows placeholderDetailPane.
    std::function<QWidget*(BoardModel& board, QWidget* parent)> detailPane = {};
    // The widget first in the main column, above the filter bar (the update banner); none when there is no factory
    // or it makes nothing.
    std::function<QWidget*(QWidget* parent)> top = {};

    // The column's pane until the card detail pane fills it: the selected card's name and folder, centred.
    static QWidget* placeholderDetailPane(BoardModel& board, QWidget* parent);
};

} // namespace tolvan
