// The card's time sessions: the time they add up to, and adding, editing and deleting them by hand.
#include "card_detail/CardDetailModel.h"

#include "base/Text.h"
#include "card_detail/CardDetailModelSteps.h"
#include "store/RepositoryError.h"
#include "store/TimeSessionRepository.h"

namespace tolvan {

namespace {

// When no edit check refuses the times: nothing; else the sentence. Compared as given, before the cut to seconds.
std::optional<QString> sessionTimesProblem(const QDateTime& start, const QDateTime& end, const QDateTime& now) {
    if (end <= start)
        return QStringLiteral("A session has to end after it starts.");
    if (end > now)
        return QStringLiteral("A session cannot end later than now.");
    return std::nullopt;
}

} // namespace

QCoro::Task<> CardDetailModel::addSession(QDateTime start, QDateTime end, std::optional<Mood> mood) {
    // Without a card there is nothing to record against, and nothing to say.
    if (!m_card)
        co_return;
    if (const std::optional<QString> problem = sessionTimesProblem(start, end, m_clock.now())) {
        setErrorMessage(problem);
        co_return;
    }
    const TimeSession session(text::newIdentifier(), m_card->id, start, end, TimeSession::Source::manual, 1.0,
                              std::nullopt, std::nullopt, mood);
    auto editing = writeThenReread(StepGuard(this), database().write(&TimeSessionRepository::insertSession, session),
                                   &TimeSessionRepository::sessions, &CardDetailModel::setSessions);
    co_await std::move(editing);
}

QCoro::Task<> CardDetailModel::updateSession(TimeSession session) {
    if (!m_card)
        co_return;
    if (!session.endedAt) {
        setErrorMessage(QStringLiteral("A session has to end after it starts."));
        co_return;
    }
    if (const auto problem = sessionTimesProblem(session.startedAt, *session.endedAt, m_clock.now())) {
        setErrorMessage(problem);
        co_return;
    }
    // A session deleted meanwhile has its own sentence, and leaves the list once it is read again.
    EditRules rules;
    rules.writeFailureText = [](const Settled<void>& written) {
        const auto repository = written.errorAs<RepositoryError>();
        return repository && repository->kind() == RepositoryError::Kind::notFound
                   ? QStringLiteral("That session has already been deleted.")
                   : written.errorText();
    };
    rules.rereadsAfterFailure = true;
    auto editing =
        writeThenReread(StepGuard(this), database().write(&TimeSessionRepository::updateSession, session, true),
                        &TimeSessionRepository::sessions, &CardDetailModel::setSessions, std::move(rules));
    co_await std::move(editing);
}

QCoro::Task<> CardDetailModel::deleteSession(TimeSession session) {
    if (!m_card)
        co_return;
    auto editing = writeThenReread(StepGuard(this), database().write(&TimeSessionRepository::deleteSession, session.id),
                                   &TimeSessionRepository::sessions, &CardDetailModel::setSessions);
    co_await std::move(editing);
}

} // namespace tolvan
