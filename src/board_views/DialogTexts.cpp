/*
 * Composes the titles, messages and button labels of the board's confirmations, with wording that
 * depends on a count or a name, and leaves showing them and acting on the answer to the caller.
 */
#include "board_views/DialogTexts.h"

#include <QFileInfo>

namespace tolvan {

// An empty list leaves the title as it was constructed, while the message and button are still
// filled in.
ConfirmationTexts droppedFilesConfirmation(const QList<PendingFileDrop>& drops) {
    ConfirmationTexts texts;
    if (drops.size() == 1) {
        const QString path = drops.first().folder.path();
        // QFileInfo gives an empty file name for a path ending in a slash, so one trailing slash
        // is cut first: "/home/Plans/" becomes "/home/Plans" and yields "Plans". The root "/" is
        // kept whole, since cutting it would leave nothing.
        const QString name = QFileInfo(path.endsWith(u'/') && path.size() > 1 ? path.chopped(1) : path).fileName();
        texts.title = QStringLiteral("Add \u201C") + name + QStringLiteral("\u201D to the board?");
    } else if (drops.size() > 1) {
        texts.title = QStringLiteral("Add %1 folders to the board?").arg(drops.size());
    }
    texts.message = QStringLiteral("Tolvan tracks folders, not files. The enclosing folder can be added instead, with "
                                   "the dropped file(s) as its key files.\n\nChoose the folder yourself, so Tolvan "
                                   "adds the one you mean.");
    texts.confirmButton = QStringLiteral("Choose Folder\u2026");
    return texts;
}

ConfirmationTexts bulkArchiveConfirmation(qsizetype count) {
    ConfirmationTexts texts;
    if (count == 1) {
        texts.title = QStringLiteral("Archive 1 completed card?");
        texts.confirmButton = QStringLiteral("Archive 1 Card");
        texts.message =
            QStringLiteral("It leaves the board and stays under Archived. Time and completion history are kept.");
    } else {
        // A count of zero or less gives an empty title; the button and message still use the
        // plural form.
        texts.title = count > 0 ? QStringLiteral("Archive %1 completed cards?").arg(count) : QString();
        texts.confirmButton = QStringLiteral("Archive %1 Cards").arg(count);
        texts.message =
            QStringLiteral("They leave the board and stay under Archived. Time and completion history are kept.");
    }
    return texts;
}

ConfirmationTexts removalConfirmation(const Card& card) {
    ConfirmationTexts texts;
    texts.title = QStringLiteral("Remove \u201C") + card.displayName + QStringLiteral("\u201D from the board?");
    texts.message = QStringLiteral("The folder stays exactly where it is. Tolvan only stops tracking it.");
    texts.confirmButton = QStringLiteral("Remove");
    texts.cancelIsDefault = true;
    return texts;
}

} // namespace tolvan
