/*
 * Gives the fake tag mirror its behaviour: calls are recorded, and a reconcile can be held open or
 * made to write tags into card rows.
 */
#include "FakeCollaborators.h"

#include "store/CardRepository.h"

namespace tolvan::test {

QCoro::Task<bool> FakeTagMirror::reconcile(QList<Card> cards, CardResolution::Map resolutions, bool force) {
    // Recorded before the wait, so a test can see the call while it is still held.
    reconciles.push_back({cards, resolutions, force});
    if (hold) {
        const Completion<> waiting = *hold;
        co_await waiting;
    }
    if (!tagToStore || !database)
        co_return false;
    QStringList ids;
    for (const Card& card : cards)
        ids.push_back(card.id);
    auto storing = database->run([ids, tag = *tagToStore](SQLiteConnection& c) {
        for (const QString& id : ids)
            CardRepository::setFinderTag(c, id, tag);
    });
    co_await std::move(storing);
    co_return true;
}

QCoro::Task<> FakeTagMirror::setEnabled(bool enabled, QList<Card> cards, CardResolution::Map resolutions) {
    switches.push_back({enabled, std::move(cards), std::move(resolutions)});
    co_return;
}

} // namespace tolvan::test
