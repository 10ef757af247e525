#pragma once

#include "board/PendingFileDrop.h"
#include "look/ConfirmationTexts.h"
#include "store/Card.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tolvan {

// Loose files dropped on the board: the name of the one folder they came from, or the number of folders.
ConfirmationTexts droppedFilesConfirmation(const QList<PendingFileDrop>& drops);

// Archiving every completed card of the board.
ConfirmationTexts bulkArchiveConfirmation(qsizetype count);

// Removing a card from the board names its folder (not its title); Return cancels, since the removal takes the
// card's recorded time with it.
ConfirmationTexts removalConfirmation(const Card& card);

} // namespace tolvan
