#pragma once

#include <Qt>

class QDropEvent;
class QMimeData;
class QWidget;

namespace tolvan {

class BoardModel;

// What a column's drop targets (its list of cards and its empty hint) share.

// How a drag would be taken by a target of this board (none: refused).
Qt::DropAction proposedDropAction(const QMimeData& data, const BoardModel* board);
// The board of the column the widget is in, or null outside a column.
const BoardModel* boardOfColumn(const QWidget* widget);
// Takes the drop event with that action, or ignores it for none; whether it was taken.
bool takeDrop(QDropEvent* event, Qt::DropAction action);

} // namespace tolvan
