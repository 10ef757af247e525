#pragma once

#include "store/TimeSession.h"

#include <QString>

#include <optional>

namespace tolvan {

// What the floating focus panel shows: a running Focus session, a stopped session waiting for its mood rating, or
// nothing. A plain value; TimerModel changes the one it holds only by feeding an Event to reduce().
class FocusPresentation {
public:
    enum class Stage { running, rating, hidden };

    // Something that happened to the timer's sessions.
    class Event {
    public:
        enum class Kind { sessionStarted, sessionAdopted, ratingRaised, ratingResolved, sessionEndedSilently };

        static Event sessionStarted(TimeSession session) { return Event(Kind::sessionStarted, std::move(session)); }
        static Event sessionAdopted(TimeSession session) { return Event(Kind::sessionAdopted, std::move(session)); }
        static Event ratingRaised(TimeSession session) { return Event(Kind::ratingRaised, std::move(session)); }
        static Event ratingResolved(QString sessionID) { return Event(Kind::ratingResolved, {}, std::move(sessionID)); }
        static Event sessionEndedSilently() { return Event(Kind::sessionEndedSilently); }

        Kind kind() const { return m_kind; }
        // The session of sessionStarted, sessionAdopted and ratingRaised.
        const std::optional<TimeSession>& session() const { return m_session; }
        // The session id of ratingResolved.
        const QString& sessionID() const { return m_sessionID; }

        bool operator==(const Event&) const = default;

    private:
        explicit Event(Kind kind, std::optional<TimeSession> session = {}, QString sessionID = {})
            : m_kind(kind)
            , m_session(std::move(session))
            , m_sessionID(std::move(sessionID)) {}

        Kind m_kind;
        std::optional<TimeSession> m_session;
        QString m_sessionID;
    };

    FocusPresentation() = default; // hidden

    static FocusPresentation running(TimeSession session) { return {Stage::running, std::move(session)}; }
    static FocusPresentation rating(TimeSession session) { return {Stage::rating, std::move(session)}; }
    static FocusPresentation hidden() { return {}; }

    Stage stage() const { return m_stage; }
    bool isHidden() const { return m_stage == Stage::hidden; }
    // The running or rated session; none while hidden.
    const std::optional<TimeSession>& session() const { return m_session; }

    // The next presentation after an event. Adoption never brings the panel up; a rating closes only for an event
    // naming its own session (or a start, another rating, or an end without a rating).
    static FocusPresentation reduce(const FocusPresentation& current, const Event& event);

    bool operator==(const FocusPresentation&) const = default;

private:
    FocusPresentation(Stage stage, std::optional<TimeSession> session)
        : m_stage(stage)
        , m_session(std::move(session)) {}

    Stage m_stage = Stage::hidden;
    std::optional<TimeSession> m_session;
};

} // namespace tolvan
