// A task's briefing copied for an agent, and the mark that it was copied.
#include "card_detail/CardDetailModel.h"

#include "base/InBackground.h"
#include "card_detail/CardBriefing.h"
#include "card_detail/CardDetailModelSteps.h"
#include "card_detail/TaskBriefing.h"
#include "platform/Pasteboard.h"
#include "store/CardRepository.h"

#include <QPointer>

namespace tolvan {

// Gets its text or its refusal from prepareTaskBriefing. A refusal has already been shown by
// refuseBriefingCopy, so it is passed straight back. Text goes on the pasteboard first and the
// mark is set after it, so the mark never stands for a copy still being prepared.
QCoro::Task<CardDetailModel::BriefingCopy> CardDetailModel::copyTaskBriefing(CardTask task, QString cardID,
                                                                             Pasteboard& pasteboard) {
    const QPointer<CardDetailModel> self(this);
    // Read before the wait, so the clearing below works from the refusals as they stood when the
    // copy began.
    const qint64 startingSerial = m_taskRefusalSerial;
    auto preparing = prepareTaskBriefing(task, cardID);
    BriefingCopy outcome = co_await std::move(preparing);
    if (!self || !outcome.copied)
        co_return outcome;
    pasteboard.setText(outcome.text);
    const QDateTime at = m_clock.now();
    // The mark carries its own card and task ids and is set even if another card came up during
    // the wait. Only the clearing of the refusal depends on which card is shown.
    setTaskBriefingCopied(TaskBriefingCopied{cardID, task.id(), at});
    if (shows(cardID))
        clearTaskRefusal(startingSerial);
    // Not awaited, so the caller has its outcome at once while the timer runs on by itself.
    clearCopiedMarkLater(at);
    co_return outcome;
}

QCoro::Task<> CardDetailModel::clearCopiedMarkLater(QDateTime at) {
    const QPointer<CardDetailModel> self(this);
    auto sleeping = m_clock.sleep(copiedMarkDuration, *this);
    try {
        co_await std::move(sleeping);
    } catch (...) {
        // A cancelled sleep still ends the mark.
    }
    // The time tells one mark from the next. If a task is copied at 10:00:00 and again before that
    // mark ends, the first timer finds the later time and leaves the mark for the second timer to
    // end.
    if (self && m_taskBriefingCopied && m_taskBriefingCopied->copiedAt == at)
        setTaskBriefingCopied(std::nullopt);
}

// Reads the card's row again instead of relying on what the pane holds, then gathers the status
// facts and folder path in the background. The pasteboard is left to the caller.
QCoro::Task<CardDetailModel::BriefingCopy> CardDetailModel::prepareTaskBriefing(CardTask task, QString cardID) {
    if (!shows(cardID))
        co_return refuseBriefingCopy(QStringLiteral("The pane moved to another card before this briefing was copied, "
                                                    "so nothing was copied. Copy it again on the card you mean."));
    const QPointer<CardDetailModel> self(this);
    auto reading = settle(database().run(&CardRepository::card, cardID));
    auto row = co_await std::move(reading);
    // With the model gone there is nowhere to show a refusal, so an empty outcome is returned
    // instead of calling refuseBriefingCopy.
    if (!self)
        co_return BriefingCopy{};
    if (!row)
        co_return refuseBriefingCopy(QStringLiteral("Tolvan could not read this card, so no briefing was copied."));
    // The read worked but found no row, which is a different case from the failed read above and
    // has its own sentence.
    if (!row->has_value())
        co_return refuseBriefingCopy(
            QStringLiteral("This card has been removed from the board, so no briefing was copied."));
    const Card card = **row;

    struct Gathered {
        CardTaskStatuses::Facts facts;
        std::optional<QString> folderPath;
    };
    // The closure is copied into the lambda and the task and card are passed as arguments, so the
    // background work does not touch the model.
    auto gathering = inBackground(
        [gather = m_closures.gatherStatusFacts](const CardTask& forTask, const Card& ofCard) {
            Gathered gathered{gather(forTask, ofCard.bookmark, {}), std::nullopt};
            const CardResolution resolution = CardResolution::resolve(ofCard);
            if (resolution.locationURL)
                gathered.folderPath = resolution.locationURL->toLocalFile();
            return gathered;
        },
        task, card);
    const Gathered gathered = co_await std::move(gathering);
    if (!self)
        co_return BriefingCopy{};
    const CardTaskStatuses::Verdict verdict = CardTaskStatuses::verdict(gathered.facts);
    // Judged before the folder path, so a task with both problems reports the one about its
    // status.
    if (verdict.refusal)
        co_return refuseBriefingCopy(briefingRefusalText(*verdict.refusal));
    if (!gathered.folderPath)
        co_return refuseBriefingCopy(QStringLiteral(
            "Tolvan cannot reach this card's folder, so no briefing was copied. Its disk may not be connected, or the "
            "folder may have been deleted."));
    const auto markdown = CardBriefing::taskMarkdown(CardBriefing::TaskInput{card, *gathered.folderPath, task.name});
    if (const auto* unsafe = std::get_if<CardBriefing::UnsafeField>(&markdown))
        co_return refuseBriefingCopy(briefingHazardText(*unsafe));
    co_return BriefingCopy{true, std::get<QString>(markdown)};
}

CardDetailModel::BriefingCopy CardDetailModel::refuseBriefingCopy(const QString& sentence) {
    showTaskRefusal(sentence);
    return BriefingCopy{false, sentence};
}

} // namespace tolvan
