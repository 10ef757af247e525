// The steps the card detail model's operations are made of; included only by the model's own files.
#pragma once

#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "card_detail/CardDetailModel.h"
#include "store/ChecklistItem.h"
#include "store/Link.h"
#include "store/TimeSession.h"

#include <type_traits>

namespace tolvan {

// What every step checks after an await: the model is still there, no newer request of its kind began (loads
// only), and it still shows the card the step began for (no card, for a step begun without one).
class CardDetailModel::StepGuard {
public:
    // For the card the model shows now.
    explicit StepGuard(CardDetailModel* model)
        : m_request(model)
        , m_cardID(model->shownCardID()) {}
    // Within a request of a generation, for the card of that id.
    StepGuard(RequestGuard<CardDetailModel> request, QString cardID)
        : m_request(std::move(request))
        , m_cardID(std::move(cardID)) {}

    bool isCurrent() const { return m_request && m_request->shownCardID() == m_cardID; }
    explicit operator bool() const { return isCurrent(); }
    const std::optional<QString>& cardID() const { return m_cardID; }
    CardDetailModel* model() const { return m_request.get(); }

private:
    RequestGuard<CardDetailModel> m_request;
    std::optional<QString> m_cardID;
};

// The rows of a card that a load reads in one job.
struct CardDetailModel::CardRows {
    QList<ChecklistItem> items;
    QList<TimeSession> sessions;
    LinkLists links;
};

template <typename Read, typename R>
QCoro::Task<CardDetailModel::Step> CardDetailModel::reread(StepGuard guard, Read read,
                                                           void (CardDetailModel::*apply)(R), bool quiet) {
    if (!guard.cardID())
        co_return Step::superseded;
    auto reading = settle(database().run(std::move(read), *guard.cardID()));
    auto result = co_await std::move(reading);
    if (!guard)
        co_return Step::superseded;
    if (!result) {
        if (!quiet)
            setErrorMessage(result.errorText());
        co_return Step::failed;
    }
    (this->*apply)(std::move(*result));
    co_return Step::done;
}

template <typename W, typename Read, typename R>
QCoro::Task<bool> CardDetailModel::writeThenReread(StepGuard guard, QCoro::Task<W> writing, Read read,
                                                   void (CardDetailModel::*apply)(R), EditRules rules) {
    Settled<void> written = Settled<void>::success();
    try {
        co_await std::move(writing);
    } catch (...) {
        written = Settled<void>::failure(std::current_exception());
    }
    if (!guard)
        co_return written.succeeded();
    if (written.failed()) {
        setErrorMessage(rules.writeFailureText ? rules.writeFailureText(written) : written.errorText());
        if (!rules.rereadsAfterFailure)
            co_return false;
    }
    // After a failed write the banner keeps the write's failure.
    auto rereading = reread(guard, std::move(read), apply, written.failed());
    const Step step = co_await std::move(rereading);
    if (written.succeeded() && rules.clearsBanner && step != Step::failed && guard)
        setErrorMessage(std::nullopt);
    co_return written.succeeded();
}

namespace card_detail {

// A name between curly quotes, as the model's sentences quote files and folders.
inline QString quoted(const QString& name) {
    return u'\u201C' + name + u'\u201D';
}

} // namespace card_detail

} // namespace tolvan
