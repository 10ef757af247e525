#pragma once

#include "store/TimeSession.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tolvan {

// The sheet the Time pane shows: the editor for one recorded session or visit, or the editor of a session recorded
// by hand. Its identity decides when a shown sheet is replaced: the session's id, or "add".
class SessionSheet {
public:
    static SessionSheet edit(TimeSession session) { return SessionSheet(std::move(session)); }
    static SessionSheet add() { return SessionSheet(std::nullopt); }

    // The session edited; none for an add.
    const std::optional<TimeSession>& session() const { return m_session; }
    QString id() const;
    bool operator==(const SessionSheet&) const = default;

private:
    explicit SessionSheet(std::optional<TimeSession> session)
        : m_session(std::move(session)) {}
    std::optional<TimeSession> m_session;
};

// What the session editor opens with.
struct SessionEditorSetup {
    QString title;
    bool asksForMood = true;
    QDateTime start;
    QDateTime end;
    std::optional<Mood> mood;
    bool operator==(const SessionEditorSetup&) const = default;
};

// The Time pane's rules, without widgets.
namespace SessionsSectionRules {

// The pane's summary: "No time yet" without sessions, else the length of the ended ones ("—" while only running
// ones are recorded).
QString summary(const QList<TimeSession>& sessions, double trackedSeconds);

// The editor for a sheet: a visit (automatic, without a target) is edited without the mood question; an edit
// opens with the session's times (now as the end of a running one), an add with the last hour and no mood.
SessionEditorSetup editorSetup(const SessionSheet& sheet, const QDateTime& now);

// What Save of an edit writes: the session with the start floored to whole seconds, the end floored likewise and
// the mood replaced; its id, card, source, confidence, note and target stay.
TimeSession editedCopy(const TimeSession& session, const QDateTime& start, const QDateTime& end,
                       std::optional<Mood> mood);

// The sheet a request to edit opens: none while the session is running.
std::optional<SessionSheet> editRequest(const TimeSession& session);

// Whether the row menu's "Edit…" and "Delete…" are enabled: only for a session that has ended.
inline bool offersEditing(const TimeSession& session) {
    return !session.isOpen();
}

// The delete confirmation's message.
QString deletionMessage();

} // namespace SessionsSectionRules

} // namespace tolvan
