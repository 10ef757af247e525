#pragma once

#include "store/Card.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>
#include <span>
#include <vector>

namespace tolvan {

// The resolved state of one card's folder: where it is, what to call it, a refreshed bookmark to store, and, when
// the folder cannot be used, a sentence for the user saying why.
struct CardResolution {
    enum class Availability {
        available,   // the bookmark resolved, outside the Trash, to a readable folder
        missing,     // the bookmark did not resolve, or the location is in the Trash, or nothing usable is there
        unreachable, // something is there but cannot be used: a file, or no permission to read
    };

    QString cardID;
    std::optional<QUrl> locationURL; // present when available or unreachable
    Availability availability = Availability::missing;
    QString displayName;
    QString displayPath; // file-system path, not percent-encoded
    std::optional<QByteArray> refreshedBookmark;
    std::optional<QString> failure; // absent when available

    bool operator==(const CardResolution&) const = default;

    using Map = QHash<QString, CardResolution>;

    static QString inTrashFailure();       // "This folder is in the Trash."
    static QString noLongerThereFailure(); // "The folder is no longer at this location."

    // Resolves and classifies one card's folder; never fails. Does file-system work: call it off the main thread.
    static CardResolution resolve(const Card& card);
    // One resolution per card in list order; of two cards with the same id the later one's result stays.
    static Map resolveAll(std::span<const Card> cards);
    // resolveAll on the shared thread pool (inBackground), with the cards taken by value; await it on the main
    // thread.
    static QCoro::Task<Map> resolveAllInBackground(std::vector<Card> cards);

    // Whether the card's row must be rewritten after this resolution: its missing flag (an unreachable folder
    // counts as not missing), name or path differ, or there is a refreshed bookmark to store.
    static bool needsRowUpdate(const Card& card, const CardResolution& resolution);
};

} // namespace tolvan
