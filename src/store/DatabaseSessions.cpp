// The time-session operations of Database: each runs as one job on the executor and posts the change notice as the
// store's rules say.
#include "store/Database.h"
#include "store/TimeSessionRepository.h"

namespace tolvan {

QCoro::Task<QList<TimeSession>> Database::allSessions() {
    return run([](SQLiteConnection& c) { return TimeSessionRepository::allSessions(c); });
}

// The id is taken by value and moved into the job, so the work on the executor owns its argument
// and does not depend on the caller's string still being alive.
QCoro::Task<QList<TimeSession>> Database::sessions(QString cardID) {
    return run(
        [cardID = std::move(cardID)](SQLiteConnection& c) { return TimeSessionRepository::sessions(c, cardID); });
}

QCoro::Task<QList<TimeSession>> Database::openSessions() {
    return run([](SQLiteConnection& c) { return TimeSessionRepository::openSessions(c); });
}

QCoro::Task<std::optional<TimeSession>> Database::openSession() {
    return run([](SQLiteConnection& c) { return TimeSessionRepository::openSession(c); });
}

// write() posts the change notice once the insert has run, so the job itself has no call to
// postChange().
QCoro::Task<> Database::insertSession(TimeSession session) {
    return write(
        [session = std::move(session)](SQLiteConnection& c) { TimeSessionRepository::insertSession(c, session); });
}

// The flag is captured by value next to the session and handed on unchanged; what it does to the
// stored row is decided in the repository.
QCoro::Task<> Database::updateSession(TimeSession session, bool writeMood) {
    return write([session = std::move(session), writeMood](SQLiteConnection& c) {
        TimeSessionRepository::updateSession(c, session, writeMood);
    });
}

QCoro::Task<> Database::deleteSession(QString sessionID) {
    return write([sessionID = std::move(sessionID)](SQLiteConnection& c) {
        TimeSessionRepository::deleteSession(c, sessionID);
    });
}

QCoro::Task<> Database::setMood(std::optional<Mood> mood, QString sessionID) {
    return write([mood, sessionID = std::move(sessionID)](SQLiteConnection& c) {
        TimeSessionRepository::setMood(c, mood, sessionID);
    });
}

// Uses run() and posts by hand because a call may end nothing, which is known only from the
// repository's result; write() would post a notice regardless.
QCoro::Task<std::optional<TimeSession>>
Database::endOpenSession(QDateTime at, std::optional<QString> startedHereID, std::optional<QDateTime> vouchedAt,
                         std::optional<TimeSession::PendingEnd> pendingEnd, std::optional<QSet<QString>> allowedCardIDs,
                         std::optional<TimeSession::Source> source, std::optional<QString> expectedSessionID) {
    return run([this, at = std::move(at), startedHereID = std::move(startedHereID), vouchedAt = std::move(vouchedAt),
                pendingEnd = std::move(pendingEnd), allowedCardIDs = std::move(allowedCardIDs), source,
                expectedSessionID = std::move(expectedSessionID)](SQLiteConnection& c) {
        // startedHereID and expectedSessionID share the type std::optional<QString>, so swapping
        // them here would still compile.
        std::optional<TimeSession> ended = TimeSessionRepository::endOpenSession(
            c, at, startedHereID, vouchedAt, pendingEnd, allowedCardIDs, source, expectedSessionID);
        // An empty result means no session was ended: no notice goes out, and the caller receives
        // the same empty optional.
        if (ended)
            postChange();
        return ended;
    });
}

} // namespace tolvan
