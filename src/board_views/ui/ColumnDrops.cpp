/*
 * Decides how a drag is answered and applies that answer to the drop event. The drag's data is
 * reduced to a DragOrigin, proposeDrop rules on it, and takeDrop then accepts or ignores the event
 * accordingly.
 */
#include "board_views/ui/ColumnDrops.h"

#include "board/BoardModel.h"
#include "board_views/BoardViewRules.h"
#include "board_views/CardDragging.h"
#include "board_views/ui/BoardColumnView.h"

#include <QDropEvent>
#include <QMimeData>

namespace tolvan {

Qt::DropAction proposedDropAction(const QMimeData& data, const BoardModel* board) {
    DragOrigin origin;
    origin.carriesCard = data.hasFormat(cardDragType());
    if (origin.carriesCard) {
        // Only a drag started in this process carries this process's token.
        const std::optional<QString> id = draggedCardID(data);
        origin.fromThisProcess = id.has_value();
        origin.namesKnownCard = id && board && board->picture().card(*id) != nullptr;
    } else {
        // Files are looked for only when the card format is absent, so a drag that carries both is
        // judged as a card.
        origin.carriesFiles = !readDroppedItems(data).locations.isEmpty();
    }
    switch (proposeDrop(origin)) {
    case DropProposal::move:
        return Qt::MoveAction;
    case DropProposal::copy:
        return Qt::CopyAction;
    case DropProposal::refuse:
        break;
    }
    return Qt::IgnoreAction;
}

const BoardModel* boardOfColumn(const QWidget* widget) {
    // The search starts with the widget itself, so a column passed in finds its own board.
    for (; widget; widget = widget->parentWidget()) {
        if (auto* column = qobject_cast<const BoardColumnView*>(widget))
            return column->board();
    }
    return nullptr;
}

bool takeDrop(QDropEvent* event, Qt::DropAction action) {
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

} // namespace tolvan
