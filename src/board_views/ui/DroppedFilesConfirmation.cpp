/*
 * Builds the dropped-files question on top of makeConfirmation, keeping the list of drops inside
 * the confirm callback so that it lasts as long as the callback does.
 */
#include "board_views/ui/DroppedFilesConfirmation.h"

#include "board_views/DialogTexts.h"

namespace tolvan {

QMessageBox* makeDroppedFilesConfirmation(QWidget* parent, QList<PendingFileDrop> drops,
                                          std::function<void(QList<PendingFileDrop>)> chooseFolders,
                                          std::function<void()> dismissed) {
    // The texts must be made first, because the list is moved into the callback below.
    const ConfirmationTexts texts = droppedFilesConfirmation(drops);
    return makeConfirmation(
        parent, texts, false,
        [drops = std::move(drops), chooseFolders = std::move(chooseFolders)] {
            if (chooseFolders)
                chooseFolders(drops);
        },
        std::move(dismissed));
}

} // namespace tolvan
