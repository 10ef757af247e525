#pragma once

#include "folders/CardResolution.h"
#include "store/Card.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tolvan {

// What the board needs of the mirroring of card status into the folders' file tags: bringing the tags in line after
// each load, and the settings switch. The real mirror (the "Tolvan: <status>" tag in the folders' file tags) belongs
// to the file-manager services; the board owns whichever mirror start-up gives it. A mirror may outlive the board
// while one of its operations is under way.
class FinderTagMirroring {
public:
    virtual ~FinderTagMirroring() = default;

    // Leaves the wanted status tag as the only status tag on every available folder (read from the folder itself,
    // whatever the card's stored tag says), and stores the tag in the card's row. Does nothing and answers false when
    // mirroring is off and the call is not forced. Answers whether it stored a changed tag for some card. Throws
    // nothing: failures stay in the mirror.
    virtual QCoro::Task<bool> reconcile(QList<Card> cards, CardResolution::Map resolutions, bool force) = 0;

    // Stores the setting, switches mirroring on or off and rewrites (or removes) the status tags of all cards,
    // forced. Throws nothing.
    virtual QCoro::Task<> setEnabled(bool enabled, QList<Card> cards, CardResolution::Map resolutions) = 0;

    // ---- Card commands.
    // Takes the status tags off the folder's file tags but `newTag`, which is added when given and absent (the
    // user's own tags stay, also one named `replacing`); writes only when the names change. With no new tag it only
    // removes. The caller holds access to the folder. Throws when the new tag holds a line break or the folder's tags
    // cannot be read or written.
    virtual QCoro::Task<> writeTag(std::optional<QString> newTag, std::optional<QString> replacing, QUrl folder) = 0;
};

} // namespace tolvan
