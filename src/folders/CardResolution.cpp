/*
 * Works out where a card's folder is now and whether it can be used. The public resolving
 * functions end in resolveWith, which resolves the bookmark, compares the path with the Trash and
 * then asks about access. A bookmark that does not resolve becomes a missing result, not an
 * exception. needsRowUpdate afterwards compares a result with the card it came from.
 */
#include "folders/CardResolution.h"

#include "base/InBackground.h"
#include "folders/BookmarkError.h"
#include "folders/BookmarkResolver.h"
#include "folders/Paths.h"
#include "folders/SecurityScopedBookmark.h"
#include "folders/TrashLocations.h"

namespace tolvan {

namespace {

// Keeps the card's own names, so needsRowUpdate sees no change of name or path and a failed
// resolution does not overwrite them. locationURL stays empty.
CardResolution missingWithStoredNames(const Card& card, QString failure) {
    CardResolution result;
    result.cardID = card.id;
    result.availability = CardResolution::Availability::missing;
    result.displayName = card.displayName;
    result.displayPath = card.displayPath;
    result.failure = std::move(failure);
    return result;
}

// The name of the folder at a resolved path: the stored name, shared, when it still is that, else a new one.
QString folderName(const QString& path, const QString& storedName) {
    // For the path "/home/a/Photos" and the stored name "Photos", start is 14 - 6 = 8 and the
    // character at 7 is the slash before the name. Requiring start > 0 keeps that index valid. A
    // stored name with a slash in it could match the end of the path without being its last
    // component.
    const qsizetype start = path.size() - storedName.size();
    if (!storedName.isEmpty() && start > 0 && path.at(start - 1) == u'/' && path.endsWith(storedName) &&
        !storedName.contains(u'/'))
        return storedName;
    return paths::lastComponent(path);
}

CardResolution resolveWith(const Card& card, const TrashLocations& trash,
                           SecurityScopedBookmark::AccessBackend& access) {
    BookmarkResolver::Resolved resolved;
    try {
        // The stored path is usually still right: the resolved one then shares its text.
        resolved = BookmarkResolver::resolve(card.bookmark, card.displayPath);
    } catch (const BookmarkError& error) {
        return missingWithStoredNames(card, error.description());
    }
    const QString& path = resolved.location.path;
    // A folder in the Trash still exists and could pass the access question, so this comes first.
    // The stored names stay, but a refreshed bookmark is still handed on for storing.
    if (trash.contains(path)) {
        CardResolution result = missingWithStoredNames(card, CardResolution::inTrashFailure());
        result.refreshedBookmark = std::move(resolved.bookmark.refreshedData);
        return result;
    }

    const QUrl& location = resolved.bookmark.url;
    // A refused start is not a failure by itself: the access question decides. It is asked before
    // stopAccessing because it reads the file system again when the status is absent.
    const bool granted = access.startAccessing(location);
    // Resolution has just read the location; the access question is answered from what it saw.
    auto problem = BookmarkResolver::accessProblem(path, resolved.location.status, /*expectsFolder=*/true);
    if (granted)
        access.stopAccessing(location);

    // The resolved path and URL move into the result: nothing of the resolution is used after this.
    CardResolution result;
    result.cardID = card.id;
    // Comes before the move below, which takes the string that `path` refers to.
    result.displayName = folderName(path, card.displayName);
    result.displayPath = std::move(resolved.location.path);
    result.refreshedBookmark = std::move(resolved.bookmark.refreshedData);
    if (!problem) {
        result.availability = CardResolution::Availability::available;
        result.locationURL = std::move(resolved.bookmark.url);
    } else if (problem->kind == SecurityScopedBookmark::AccessProblem::Kind::missing) {
        result.availability = CardResolution::Availability::missing;
        result.failure = CardResolution::noLongerThereFailure();
    } else {
        result.availability = CardResolution::Availability::unreachable;
        result.locationURL = std::move(resolved.bookmark.url);
        result.failure = std::move(problem->reason);
    }
    return result;
}

} // namespace

QString CardResolution::inTrashFailure() {
    return QStringLiteral("This folder is in the Trash.");
}

QString CardResolution::noLongerThereFailure() {
    return QStringLiteral("The folder is no longer at this location.");
}

CardResolution CardResolution::resolve(const Card& card) {
    return resolveWith(card, TrashLocations::current(), *SecurityScopedBookmark::accessBackend());
}

CardResolution::Map CardResolution::resolveAll(std::span<const Card> cards) {
    const TrashLocations trash = TrashLocations::current();
    const auto access = SecurityScopedBookmark::accessBackend();
    Map resolutions;
    resolutions.reserve(static_cast<qsizetype>(cards.size()));
    // QHash::emplace replaces the value of a key already present, which is why the later of two
    // equal ids wins.
    for (const Card& card : cards)
        resolutions.emplace(card.id, resolveWith(card, trash, *access));
    return resolutions;
}

QCoro::Task<CardResolution::Map> CardResolution::resolveAllInBackground(std::vector<Card> cards) {
    return inBackground([](const std::vector<Card>& given) { return resolveAll(given); }, std::move(cards));
}

bool CardResolution::needsRowUpdate(const Card& card, const CardResolution& resolution) {
    if (card.isMissing != (resolution.availability == Availability::missing))
        return true;
    if (card.displayName != resolution.displayName)
        return true;
    if (card.displayPath != resolution.displayPath)
        return true;
    // A card already marked missing whose bookmark fails again gets this far with no refreshed
    // bookmark, so its row is left alone.
    return resolution.refreshedBookmark.has_value();
}

} // namespace tolvan
