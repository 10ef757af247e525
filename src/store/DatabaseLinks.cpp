// The link operations of Database: each runs as one job on the executor and posts the change notice after its
// write; adding a link whose address is already stored writes nothing and posts nothing.
#include "store/Database.h"
#include "store/LinkRepository.h"

namespace tolvan {

QCoro::Task<Link> Database::addLink(QString label, QString address, std::optional<QString> notes) {
    return run(
        [this, label = std::move(label), address = std::move(address), notes = std::move(notes)](SQLiteConnection& c) {
            LinkRepository::Added added = LinkRepository::addLink(c, label, address, notes);
            if (added.inserted)
                postChange();
            return std::move(added.link);
        });
}

QCoro::Task<> Database::updateLink(Link link) {
    return write([link = std::move(link)](SQLiteConnection& c) { LinkRepository::updateLink(c, link); });
}

QCoro::Task<> Database::deleteLink(QString linkID) {
    return write([linkID = std::move(linkID)](SQLiteConnection& c) { LinkRepository::deleteLink(c, linkID); });
}

QCoro::Task<> Database::attachLink(QString linkID, QString cardID) {
    return write([linkID = std::move(linkID), cardID = std::move(cardID)](SQLiteConnection& c) {
        LinkRepository::attachLink(c, linkID, cardID);
    });
}

QCoro::Task<> Database::detachLink(QString linkID, QString cardID) {
    return write([linkID = std::move(linkID), cardID = std::move(cardID)](SQLiteConnection& c) {
        LinkRepository::detachLink(c, linkID, cardID);
    });
}

QCoro::Task<qint64> Database::linkUsageCount(QString linkID) {
    return run([linkID = std::move(linkID)](SQLiteConnection& c) { return LinkRepository::linkUsageCount(c, linkID); });
}

QCoro::Task<QList<Link>> Database::cardLinks(QString cardID) {
    return run([cardID = std::move(cardID)](SQLiteConnection& c) { return LinkRepository::cardLinks(c, cardID); });
}

QCoro::Task<QList<Link>> Database::allLinks() {
    return run([](SQLiteConnection& c) { return LinkRepository::allLinks(c); });
}

} // namespace tolvan
