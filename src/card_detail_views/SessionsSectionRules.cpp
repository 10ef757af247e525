/*
 * Decides the texts and values the Time pane's sheets show, and builds the session that saving an
 * edit writes. These are pure functions that take the present time as a parameter.
 */
#include "card_detail_views/SessionsSectionRules.h"

#include "base/DurationText.h"
#include "card_detail_views/SessionList.h"
#include "store/StoredTime.h"

namespace tolvan {

QString SessionSheet::id() const {
    return m_session ? m_session->id : QStringLiteral("add");
}

namespace SessionsSectionRules {

// The list is tested only for emptiness; the duration comes from trackedSeconds, so the caller has
// to pass a figure that matches the sessions.
QString summary(const QList<TimeSession>& sessions, double trackedSeconds) {
    if (sessions.isEmpty())
        return QStringLiteral("No time yet");
    return durationText(trackedSeconds);
}

// An add at 10:30 opens with 9:30 to 10:30; an edit of a session still running shows now as its
// end.
SessionEditorSetup editorSetup(const SessionSheet& sheet, const QDateTime& now) {
    const std::optional<TimeSession>& session = sheet.session();
    if (!session)
        return {QStringLiteral("Add Session"), true, now.addSecs(-3600), now, std::nullopt};
    const bool visit = SessionList::isOnDesktopVisit(*session);
    return {visit ? QStringLiteral("Edit Visit") : QStringLiteral("Edit Session"), !visit, session->startedAt,
            session->endedAt.value_or(now), session->mood};
}

TimeSession editedCopy(const TimeSession& session, const QDateTime& start, const QDateTime& end,
                       std::optional<Mood> mood) {
    // Starting from a full copy keeps every field that is not assigned below.
    TimeSession copy = session;
    copy.startedAt = floorToSecond(start);
    copy.setEndedAt(end);
    copy.mood = mood;
    return copy;
}

std::optional<SessionSheet> editRequest(const TimeSession& session) {
    if (session.isOpen())
        return std::nullopt;
    return SessionSheet::edit(session);
}

QString deletionMessage() {
    return QStringLiteral("Tracked time cannot be recovered once it is deleted.");
}

} // namespace SessionsSectionRules

} // namespace tolvan
