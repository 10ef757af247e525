/*
 * Reads and writes recorded sessions and ends open ones under a cap. Whole sessions are read and
 * inserted with the column list of columns(), and decodeSessions turns the rows into records. To
 * end an open session, cappedEnd works out the time and endSession writes it only while the row
 * has no end. startSession closes the open automatic sessions before it inserts its own. It and
 * closeOpenSessions run several statements without beginning a transaction, whereas endOpenSession
 * wraps its steps in one.
 */
#include "store/TimeSessionRepository.h"

#include "store/RawText.h"
#include "store/RepositoryError.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"
#include "store/StoredTime.h"
#include "store/TextArena.h"
#include "store/Transaction.h"

#include "base/Text.h"

#include <QStringList>

#include <sqlite3.h>

#include <vector>

namespace tolvan {

namespace {

const QString table = QStringLiteral("time_sessions");

// Automatic time, and time of an earlier run nobody vouched for, counts at most this long.
constexpr qint64 unvouchedLimitSeconds = 300;

// This text and the ones below are joined on first use and then kept. columns() is built inside a
// function too, so it is ready whichever of them is called first.
const QString& selectAllSQL() {
    static const QString sql = QStringLiteral("SELECT ") + TimeSessionRepository::columns() +
                               QStringLiteral(" FROM time_sessions ORDER BY started_at");
    return sql;
}

const QString& selectCardSQL() {
    static const QString sql = QStringLiteral("SELECT ") + TimeSessionRepository::columns() +
                               QStringLiteral(" FROM time_sessions\nWHERE card_id = ? ORDER BY started_at DESC");
    return sql;
}

const QString& selectOpenSQL() {
    static const QString sql = QStringLiteral("SELECT ") + TimeSessionRepository::columns() +
                               QStringLiteral(" FROM time_sessions WHERE ended_at IS NULL");
    return sql;
}

const QString& selectNewestOpenSQL() {
    static const QString sql =
        QStringLiteral("SELECT ") + TimeSessionRepository::columns() +
        QStringLiteral(" FROM time_sessions\nWHERE ended_at IS NULL ORDER BY started_at DESC LIMIT 1");
    return sql;
}

const QString& insertSQL() {
    static const QString sql = QStringLiteral("INSERT INTO time_sessions (") + TimeSessionRepository::columns() +
                               QStringLiteral(")\nVALUES (") + TimeSessionRepository::placeholders() +
                               QStringLiteral(")");
    return sql;
}

// Fills a session (default-made, in place in the list) from a row.
void decodeSessionRow(sqlite3_stmt* handle, TextArena& texts, RepeatedTexts& cardIDs, TimeSession& session) {
    session.id = texts.text(rawText(handle, 0));
    const RawText source = rawText(handle, 4);
    // The source decides the cap in cappedEnd, so a NULL or unknown one fails the read instead of
    // leaving the default, manual. A stored "timer" gives the message "unknown source 'timer'".
    const auto sourceValue = source.isNull() ? std::nullopt : sessionSourceFromStored(source.bytes());
    if (!sourceValue) {
        const QString found = source.isNull() ? QStringLiteral("NULL") : source.toString();
        throw RepositoryError::malformedRow(table, session.id,
                                            QStringLiteral("unknown source '") + found + QStringLiteral("'"));
    }
    session.source = *sourceValue;
    session.cardID = cardIDs.get(rawText(handle, 1));
    setFromStoredSeconds(session.startedAt, sqlite3_column_int64(handle, 2));
    // NULL columns are simply not assigned, which is right only because the session is new:
    // filling a used one would keep its old end, note or mood.
    if (const auto ended = optionalInteger(handle, 3))
        setFromStoredSeconds(session.endedAt, *ended);
    session.confidence = sqlite3_column_double(handle, 5);
    if (const RawText note = rawText(handle, 6); !note.isNull())
        session.note = texts.text(note);
    session.targetSeconds = optionalInteger(handle, 7);
    if (const RawText mood = rawText(handle, 8); !mood.isNull())
        session.mood = moodFromStored(mood.bytes());
}

QList<TimeSession> readSessions(SQLiteConnection& connection, const QString& sql,
                                const std::vector<SQLiteValue>& arguments = {}) {
    SQLiteStatement statement = connection.prepare(sql, arguments);
    return TimeSessionRepository::decodeSessions(statement);
}

// Ends one open session at the capped end; true when the row was still open and got its end.
bool endSession(SQLiteConnection& connection, const QString& sql, const TimeSession& session, const QDateTime& end) {
    // Both callers' sql must take the end first and the id second, and must carry "ended_at IS
    // NULL": that condition keeps an end already written from being replaced and makes the change
    // count meaningful.
    SQLiteStatement statement =
        connection.prepare(sql, {SQLiteValue::integer(storedSeconds(end)), SQLiteValue::text(session.id)});
    statement.step();
    return connection.changes() > 0;
}

} // namespace

// The order is shared: decodeSessionRow reads these columns by number (id is 0, source 4, mood 8)
// and sqlValues lists its values the same way. A column added or moved here has to change there
// too.
const QString& TimeSessionRepository::columns() {
    static const QString columns =
        QStringLiteral("id, card_id, started_at, ended_at, source, confidence, note, target_seconds, mood");
    return columns;
}

// Nine marks for the nine names in columns(); with any other number SQLite refuses to prepare the
// INSERT.
const QString& TimeSessionRepository::placeholders() {
    static const QString placeholders = QStringList(9, QStringLiteral("?")).join(QStringLiteral(", "));
    return placeholders;
}

// storedSeconds floors again, so a date assigned directly with a fraction is still stored as whole
// seconds. Absent optionals become NULL.
std::vector<SQLiteValue> TimeSessionRepository::sqlValues(const TimeSession& session) {
    return {
        SQLiteValue::text(session.id),
        SQLiteValue::text(session.cardID),
        SQLiteValue::integer(storedSeconds(session.startedAt)),
        SQLiteValue::optionalInteger(storedSeconds(session.endedAt)),
        SQLiteValue::text(storedValue(session.source)),
        SQLiteValue::real(session.confidence),
        SQLiteValue::optionalText(session.note),
        SQLiteValue::optionalInteger(session.targetSeconds),
        session.mood ? SQLiteValue::text(storedValue(*session.mood)) : SQLiteValue::null(),
    };
}

QList<TimeSession> TimeSessionRepository::decodeSessions(SQLiteStatement& statement, qsizetype expectedRows) {
    QList<TimeSession> sessions;
    // Only a size hint: with 0 or less nothing is reserved, and the list still grows to hold every
    // row.
    if (expectedRows > 0)
        sessions.reserve(expectedRows);
    // The arena may go before the list does, since each text holds its own reference to the block
    // it lies in.
    TextArena texts;
    RepeatedTexts cardIDs; // a card's sessions share one copy of its id
    while (statement.step()) {
        // A row that fails throws, and the list goes with it.
        decodeSessionRow(statement.handle(), texts, cardIDs, sessions.emplace_back());
    }
    return sessions;
}

// Reads.

QList<TimeSession> TimeSessionRepository::allSessions(SQLiteConnection& connection) {
    // Every row comes back, so the list is sized once: the largest rowid is at least the number of rows, read without
    // a scan. When deletions left it far above the rows read, the spare room is given back.
    const qint64 rowBound = connection.scalarInt(QStringLiteral("SELECT max(rowid) FROM time_sessions")).value_or(0);
    SQLiteStatement statement = connection.prepare(selectAllSQL());
    QList<TimeSession> sessions = decodeSessions(statement, rowBound);
    // With 1000 rows read, a capacity of 5000 is above 2 * 1000 + 64 = 2064 and is given back. The
    // 64 leaves short lists alone: 3 rows in room for 40 stay as they are.
    if (sessions.capacity() > 2 * sessions.size() + 64)
        sessions.squeeze();
    return sessions;
}

QList<TimeSession> TimeSessionRepository::sessions(SQLiteConnection& connection, const QString& cardID) {
    return readSessions(connection, selectCardSQL(), {SQLiteValue::text(cardID)});
}

QList<TimeSession> TimeSessionRepository::openSessions(SQLiteConnection& connection) {
    return readSessions(connection, selectOpenSQL());
}

std::optional<TimeSession> TimeSessionRepository::openSession(SQLiteConnection& connection) {
    // At most one row comes back. If several sessions are open, the one with the latest start is
    // taken and the others are not reported.
    QList<TimeSession> newest = readSessions(connection, selectNewestOpenSQL());
    if (newest.isEmpty())
        return std::nullopt;
    return newest.takeFirst();
}

// Writes by hand.

void TimeSessionRepository::insertSession(SQLiteConnection& connection, const TimeSession& session) {
    connection.prepare(insertSQL(), sqlValues(session)).step();
}

void TimeSessionRepository::updateSession(SQLiteConnection& connection, const TimeSession& session, bool writeMood) {
    // Only the start, end, note and, on request, the mood are written; card, source, confidence
    // and target keep their stored values. The end is taken as given, without cappedEnd.
    QStringList clauses{QStringLiteral("started_at = ?"), QStringLiteral("ended_at = ?"), QStringLiteral("note = ?")};
    std::vector<SQLiteValue> values{SQLiteValue::integer(storedSeconds(session.startedAt)),
                                    SQLiteValue::optionalInteger(storedSeconds(session.endedAt)),
                                    SQLiteValue::optionalText(session.note)};
    // Clause and value are added together because the marks bind by position: start, end, note,
    // mood, then the id. Without writeMood the stored mood stays, whatever the session holds.
    if (writeMood) {
        clauses << QStringLiteral("mood = ?");
        values.push_back(session.mood ? SQLiteValue::text(storedValue(*session.mood)) : SQLiteValue::null());
    }
    values.push_back(SQLiteValue::text(session.id));
    const QString sql = QStringLiteral("UPDATE time_sessions\nSET ") + clauses.join(QStringLiteral(", ")) +
                        QStringLiteral("\nWHERE id = ?");
    connection.prepare(sql, values).step();
    if (connection.changes() == 0)
        throw RepositoryError::notFound(table, session.id);
}

void TimeSessionRepository::deleteSession(SQLiteConnection& connection, const QString& sessionID) {
    // Deleting an id that is not there passes silently, unlike updateSession and setMood, which
    // throw notFound.
    connection.prepare(QStringLiteral("DELETE FROM time_sessions WHERE id = ?"), {SQLiteValue::text(sessionID)}).step();
}

void TimeSessionRepository::setMood(SQLiteConnection& connection, const std::optional<Mood>& mood,
                                    const QString& sessionID) {
    connection
        .prepare(QStringLiteral("UPDATE time_sessions SET mood = ? WHERE id = ?"),
                 {mood ? SQLiteValue::text(storedValue(*mood)) : SQLiteValue::null(), SQLiteValue::text(sessionID)})
        .step();
    if (connection.changes() == 0)
        throw RepositoryError::notFound(table, sessionID);
}

// Ending under the time rules.

QDateTime TimeSessionRepository::cappedEnd(const TimeSession& session, const QDateTime& requested,
                                           const std::optional<QString>& startedHereID,
                                           const std::optional<QDateTime>& vouchedAt) {
    // The branches below only propose a candidate; the last line keeps it between the start and
    // the requested time.
    const QDateTime& start = session.startedAt;
    const bool automatic = session.source == TimeSession::Source::automatic;
    QDateTime candidate;
    if (startedHereID && *startedHereID == session.id) {
        // The target plays no part for this session. A manual one runs to the requested time. An
        // automatic one vouched for at 10:00:00 ends as requested at 10:04:59, but a request at
        // 10:05:00 or later (300 s) falls back to 10:00:00. With no vouching it gets 300 s from
        // its start.
        if (!automatic)
            candidate = requested;
        else if (vouchedAt)
            candidate = vouchedAt->msecsTo(requested) >= unvouchedLimitSeconds * 1000 ? *vouchedAt : requested;
        else
            candidate = start.addSecs(unvouchedLimitSeconds);
    } else if (session.targetSeconds && *session.targetSeconds >= 1) {
        // Applies to both sources, so a target can carry an automatic session past 300 s: 1500 s
        // from 9:00:00 proposes 9:25:00. A target of 0 or less falls through to the next branch.
        candidate = start.addSecs(*session.targetSeconds);
    } else {
        candidate = automatic ? start.addSecs(unvouchedLimitSeconds) : requested;
    }
    // The order of min and max matters. For a start at 10:00:00 and a request at 9:59:50, min
    // gives 9:59:50 and max lifts it to 10:00:00, a session of no length rather than a negative
    // one. The same lift covers a vouched time before the start. Flooring cannot undo it while the
    // start is a whole second.
    return floorToSecond(std::max(start, std::min(requested, candidate)));
}

void TimeSessionRepository::closeOpenSessions(SQLiteConnection& connection, const QDateTime& at,
                                              const std::optional<QString>& startedHereID,
                                              const std::optional<QDateTime>& vouchedAt) {
    static const QString sql =
        QStringLiteral("UPDATE time_sessions SET ended_at = ? WHERE id = ? AND ended_at IS NULL");
    // openSessions has read all rows into a list before the first update, so the updates do not
    // disturb the read. A session that got its end in between is left as it is, and the result is
    // ignored.
    for (const TimeSession& session : openSessions(connection))
        endSession(connection, sql, session, cappedEnd(session, at, startedHereID, vouchedAt));
}

std::optional<TimeSession> TimeSessionRepository::startSession(SQLiteConnection& connection, const QString& cardID,
                                                               const QDateTime& at,
                                                               const std::optional<QString>& startedHereID,
                                                               const std::optional<QDateTime>& vouchedAt) {
    // The row itself is the answer: one exists only for an archived card. An unknown card gives
    // none and passes this check.
    if (connection.scalarInt(QStringLiteral("SELECT 1 FROM cards WHERE id = ? AND archived_at IS NOT NULL"),
                             {SQLiteValue::text(cardID)}))
        return std::nullopt;
    // The whole list is checked before anything is closed, so a refusal because of a manual
    // session writes nothing. Past this loop the sessions found open are all automatic.
    for (const TimeSession& open : openSessions(connection)) {
        if (open.source == TimeSession::Source::manual)
            return std::nullopt;
    }
    // Has to come before the MAX below, which then counts the ends just written.
    closeOpenSessions(connection, at, startedHereID, vouchedAt);

    QDateTime start = at;
    // Looks at the sessions of every card, so that the new one does not overlap recorded time:
    // asked to start at 10:00:00 with a latest end of 10:02:00, it starts at 10:02:00.
    if (const auto latestEnd = connection.scalarInt(QStringLiteral("SELECT MAX(ended_at) FROM time_sessions"))) {
        const QDateTime latest = dateFromStoredSeconds(*latestEnd);
        if (latest > start)
            start = latest;
    }
    // No end makes it open. The constructor floors the start, so the returned session carries the
    // same second as the stored row.
    const TimeSession session(text::newIdentifier(), cardID, start, std::nullopt, TimeSession::Source::automatic);
    insertSession(connection, session);
    return session;
}

std::optional<TimeSession> TimeSessionRepository::endOpenSession(SQLiteConnection& connection,
                                                                 const EndRequest& request) {
    return inTransaction(connection, [&](SQLiteConnection& c) -> std::optional<TimeSession> {
        std::optional<TimeSession> open = openSession(c);
        if (!open)
            return std::nullopt;
        // A condition counts only when it is set, and those set must all hold for the newest open
        // session. On a mismatch no older open session is tried.
        if ((request.allowedCardIDs && !request.allowedCardIDs->contains(open->cardID)) ||
            (request.source && open->source != *request.source) ||
            (request.expectedSessionID && open->id != *request.expectedSessionID))
            return std::nullopt;
        QDateTime requested = request.at;
        const auto& pendingEnd = request.pendingEnd;
        // A pending end for this session can only bring the end forward: with a request at 11:00,
        // a pending 10:40 is used and a pending 11:10 is ignored. The cap applies to the result
        // either way.
        if (pendingEnd && pendingEnd->sessionID == open->id && pendingEnd->end < requested)
            requested = pendingEnd->end;
        const QDateTime end = cappedEnd(*open, requested, request.startedHereID, request.vouchedAt);
        static const QString sql =
            QStringLiteral("UPDATE time_sessions SET ended_at = ?\nWHERE id = ? AND ended_at IS NULL");
        if (!endSession(c, sql, *open, end))
            return std::nullopt;
        // Brings the copy in memory in line with the row; end is floored already, so both hold the
        // same second.
        open->setEndedAt(end);
        return open;
    });
}

} // namespace tolvan
