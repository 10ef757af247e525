#pragma once

#include "store/Mood.h"
#include "store/SQLiteValue.h"
#include "store/TimeSession.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

class SQLiteConnection;
class SQLiteStatement;

// The statements on `time_sessions`, run synchronously on a connection; code that already runs inside its own job or
// transaction on the executor (the focus timer's start, the automatic start) calls them directly and posts after its
// COMMIT. None of them posts anything. Failures throw SQLiteError or RepositoryError.
//
// Through Database: the reads go through run(); endOpenSession through writeIfChanged() (notice only when it ended a
// session); every other write through write() (updateSession and setMood throw notFound instead when the session is
// gone, so they post nothing then).
//
// startedHereID is the session this run of the app opened itself; vouchedAt the latest moment the desktop timing
// confirmed that the user was at the machine.
class TimeSessionRepository {
public:
    // The columns of `time_sessions` in table order, joined with ", ": every session query selects them in this
    // order. placeholders(): nine "?" joined the same way, for inserts.
    static const QString& columns();
    static const QString& placeholders();

    // The nine values of a session in column order: id, card id, start and end as whole seconds since 1970 (NULL
    // while open), "manual" or "auto", confidence, note, target and the mood's stored value (NULL when absent).
    static std::vector<SQLiteValue> sqlValues(const TimeSession& session);

    // Steps a prepared session query (columns as columns()) to its end and reads every row. A source that is
    // neither "manual" nor "auto" stops the read with RepositoryError (malformedRow) for "time_sessions"; a mood
    // that is none of the five stored values reads as no mood. expectedRows, when known, sizes the list at once.
    static QList<TimeSession> decodeSessions(SQLiteStatement& statement, qsizetype expectedRows = 0);

    // Every session, oldest start first.
    static QList<TimeSession> allSessions(SQLiteConnection& connection);
    // The card's sessions, newest start first.
    static QList<TimeSession> sessions(SQLiteConnection& connection, const QString& cardID);
    // Every open session, in the order SQLite returns them.
    static QList<TimeSession> openSessions(SQLiteConnection& connection);
    // The newest open session.
    static std::optional<TimeSession> openSession(SQLiteConnection& connection);

    static void insertSession(SQLiteConnection& connection, const TimeSession& session);
    // Writes start, end and note, and the mood when writeMood. RepositoryError::notFound when no row changed.
    static void updateSession(SQLiteConnection& connection, const TimeSession& session, bool writeMood);
    // Silent when the session is gone.
    static void deleteSession(SQLiteConnection& connection, const QString& sessionID);
    // RepositoryError::notFound when no row changed.
    static void setMood(SQLiteConnection& connection, const std::optional<Mood>& mood, const QString& sessionID);

    // The end written for an open session asked to end at `requested`, in whole seconds, never before its start:
    // - the session this run started: a manual one ends at `requested`; an automatic one at the vouched presence
    //   when that lies 300 s or more before `requested`, else at `requested`, and without a vouched presence at its
    //   start + 300 s;
    // - any other: at its start + its target (when at least 1 s), else a manual one at `requested` and an automatic
    //   one at its start + 300 s;
    // whichever of that and `requested` is earlier.
    static QDateTime cappedEnd(const TimeSession& session, const QDateTime& requested,
                               const std::optional<QString>& startedHereID, const std::optional<QDateTime>& vouchedAt);

    // Inside the caller's transaction: ends every open session at `at` by cappedEnd (a session closed meanwhile is
    // left alone). The first failing statement throws and stops.
    static void closeOpenSessions(SQLiteConnection& connection, const QDateTime& at,
                                  const std::optional<QString>& startedHereID,
                                  const std::optional<QDateTime>& vouchedAt);

    // Inside the caller's transaction, the automatic start: none, writing nothing, when the card is archived or a
    // manual session is open; otherwise closes the open sessions at `at` and opens an automatic session on the card
    // at `at`, or at the latest recorded end when that is later. A card id without a row fails at the insert
    // (foreign key, code 19).
    static std::optional<TimeSession> startSession(SQLiteConnection& connection, const QString& cardID,
                                                   const QDateTime& at, const std::optional<QString>& startedHereID,
                                                   const std::optional<QDateTime>& vouchedAt);

    // What ending the open session asks for: the time, this run's own session and the vouched presence (for
    // cappedEnd), a pending end, and the filters the session must pass (absent: no filter).
    struct EndRequest {
        QDateTime at;
        std::optional<QString> startedHereID = std::nullopt;
        std::optional<QDateTime> vouchedAt = std::nullopt;
        std::optional<TimeSession::PendingEnd> pendingEnd = std::nullopt;
        std::optional<QSet<QString>> allowedCardIDs = std::nullopt;
        std::optional<TimeSession::Source> source = std::nullopt;
        std::optional<QString> expectedSessionID = std::nullopt;
    };

    // In its own transaction ("BEGIN IMMEDIATE" … "COMMIT", "ROLLBACK" and rethrow on failure): ends the newest open
    // session when it passes each filter given (its card in allowedCardIDs, its source, its id), at `at` or at the
    // pending end of that same session when that is earlier, capped by cappedEnd. Returns the ended session, or none
    // when there was none, a filter refused it or it was closed meanwhile. The caller posts the change notice only
    // when a session came back.
    static std::optional<TimeSession> endOpenSession(SQLiteConnection& connection, const EndRequest& request);
};

} // namespace tolvan
