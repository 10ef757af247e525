#pragma once

#include "board/BoardModel.h"
#include "store/Card.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMimeData>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace tolvan {

// How a card travels in a drag, and how the board reads back whatever was dropped on it.
//
// A card's drag carries its id as UTF-8, nothing before or after, under the card type. The type is offered to this
// process only: the drag's data answers with the id (and with this process's drag token beside it) only while
// this process reads a drop, so another application that asks for it during the drag gets nothing. A drop is read
// as a card only when its token is this process's own.

// The drag type of a card, and the type of the token of the process that started the drag.
QString cardDragType();
QString cardDragTokenType();
// The token of this process: random, made once, never shown.
QByteArray cardDragToken();

// The drag data of a card: the card type with its id and the token type with this process's token.
std::unique_ptr<QMimeData> cardDragData(const Card& card);

// The card id of a drag of this process: present when the data carries the card type with a non-empty UTF-8 text
// and this process's token. Reading it is a read of a drop by this process.
std::optional<QString> draggedCardID(const QMimeData& data);

// A dropped location as the board takes it: a file URL of this machine (no host, "localhost" or this machine's
// name) without query or fragment, whose path is absolute, holds no NUL and no "." or ".." component; returned
// cleaned (doubled and trailing "/" removed). Anything else, such as a web address, gives nothing.
std::optional<QUrl> droppedFileLocation(const QUrl& url);

// Everything of one drop, copied out of the drop's data while the drop event lasts (the data is gone after it):
// the card id of a card dragged in this process, else the local file locations in the order of the drop. A drop
// carrying a card yields only its id, also when it carries files too.
BoardModel::DroppedItems readDroppedItems(const QMimeData& data);

// The items as the board model's drop path awaits them.
QCoro::Task<BoardModel::DroppedItems> droppedItemsReady(BoardModel::DroppedItems items);

} // namespace tolvan
