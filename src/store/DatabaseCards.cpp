// The card operations of Database: each runs as one job on the executor (one statement, or one transaction) and
// posts the change notice as the store's rules say.
#include "store/CardRepository.h"
#include "store/Database.h"

namespace tolvan {

QCoro::Task<QList<Card>> Database::cards() {
    return run([](SQLiteConnection& c) { return CardRepository::cards(c); });
}

// The id is moved into the closure because the job runs later on the database thread, when the
// caller's string may be gone. An empty optional from the repository passes through as a normal
// result; an exception is rethrown where the caller awaits.
QCoro::Task<std::optional<Card>> Database::card(QString id) {
    return run([id = std::move(id)](SQLiteConnection& c) { return CardRepository::card(c, id); });
}

QCoro::Task<> Database::insertCard(Card card) {
    return write([card = std::move(card)](SQLiteConnection& c) { CardRepository::insertCard(c, card); });
}

QCoro::Task<Card> Database::appendCard(Card card) {
    // The lambda is mutable so that the captured card can be moved on to the repository, which is
    // fine because a job runs once. The card that comes back is the repository's result, and the
    // notice is posted before the caller resumes with it.
    return write([card = std::move(card)](SQLiteConnection& c) mutable {
        return CardRepository::appendCard(c, std::move(card));
    });
}

// The value holds for the moment the job ran. Other jobs may run before the caller acts on it, so
// a read here followed by a separate write is not one atomic step.
QCoro::Task<double> Database::maxCardSortOrder(CardStatus status) {
    return run([status](SQLiteConnection& c) { return CardRepository::maxCardSortOrder(c, status); });
}

QCoro::Task<> Database::moveCard(QString id, CardStatus status, qint64 index) {
    return write([id = std::move(id), status, index](SQLiteConnection& c) {
        // The clock is read inside the job, so the time passed on is when the move runs, not when
        // it was requested; a move queued behind a long job gets the later time.
        CardRepository::moveCard(c, id, status, index, QDateTime::currentDateTimeUtc());
    });
}

QCoro::Task<> Database::relocateCard(QString id, QUrl folder, QByteArray bookmark) {
    return write([id = std::move(id), folder = std::move(folder), bookmark = std::move(bookmark)](SQLiteConnection& c) {
        CardRepository::relocateCard(c, id, folder, bookmark);
    });
}

QCoro::Task<int> Database::applyResolutions(QHash<QString, CardRowUpdate> updates) {
    // Posts by hand instead of through write(), so that a pass that wrote nothing stays silent: 0
    // posts no notice, 3 posts one notice, not three. If the repository throws, the post is
    // skipped. Capturing this is sound because the destructor joins the thread after the queued
    // jobs have run, while the members still exist.
    return run([this, updates = std::move(updates)](SQLiteConnection& c) {
        const int written = CardRepository::applyResolutions(c, updates);
        if (written > 0)
            postChange();
        return written;
    });
}

QCoro::Task<> Database::setPriority(QString id, Priority priority) {
    return write([id = std::move(id), priority](SQLiteConnection& c) { CardRepository::setPriority(c, id, priority); });
}

QCoro::Task<> Database::setProject(QString id, std::optional<QString> projectID) {
    return write([id = std::move(id), projectID = std::move(projectID)](SQLiteConnection& c) {
        CardRepository::setProject(c, id, projectID);
    });
}

QCoro::Task<> Database::setDeadline(QString id, std::optional<QDateTime> deadline) {
    return write([id = std::move(id), deadline = std::move(deadline)](SQLiteConnection& c) {
        CardRepository::setDeadline(c, id, deadline);
    });
}

QCoro::Task<> Database::setCardText(QString id, CardTextField field, std::optional<QString> text) {
    return write([id = std::move(id), field, text = std::move(text)](SQLiteConnection& c) {
        CardRepository::setCardText(c, id, field, text);
    });
}

QCoro::Task<> Database::setLastSeenFileCount(QString id, qint64 count) {
    // Bookkeeping of what the card pane last showed: no notice.
    return run(
        [id = std::move(id), count](SQLiteConnection& c) { CardRepository::setLastSeenFileCount(c, id, count); });
}

QCoro::Task<> Database::setFinderTag(QString id, std::optional<QString> tag) {
    // Bookkeeping of the Finder tag mirror: no notice.
    return run(
        [id = std::move(id), tag = std::move(tag)](SQLiteConnection& c) { CardRepository::setFinderTag(c, id, tag); });
}

// As a plain write(), this posts the notice even when no card has the id.
QCoro::Task<> Database::deleteCard(QString id) {
    return write([id = std::move(id)](SQLiteConnection& c) { CardRepository::deleteCard(c, id); });
}

QCoro::Task<QSet<QString>> Database::archiveCards(QStringList ids, QDateTime at) {
    // The notice goes out after every committed archive, also when no card qualified.
    return write([ids = std::move(ids), at = std::move(at)](SQLiteConnection& c) {
        return CardRepository::archiveCards(c, ids, at);
    });
}

QCoro::Task<qint64> Database::unarchiveCards(QStringList ids) {
    // The count decides the notice: if two of five ids changed, the caller gets 2 and one notice
    // goes out; at 0 none does.
    return run([this, ids = std::move(ids)](SQLiteConnection& c) {
        const qint64 changed = CardRepository::unarchiveCards(c, ids);
        if (changed >= 1)
            postChange();
        return changed;
    });
}

QCoro::Task<bool> Database::unarchiveCard(QString id) {
    return run([this, id = std::move(id)](SQLiteConnection& c) {
        const bool changed = CardRepository::unarchiveCard(c, id);
        if (changed)
            postChange();
        return changed;
    });
}

} // namespace tolvan
