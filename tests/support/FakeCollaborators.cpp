/*
 * Answers the board's calls from plain fields that a test sets, and records calls for it to check.
 * The tag mirror logs its arguments first and only then waits, stores or throws, so a call that
 * hangs or fails is still on record. The workspaces keep a map from card id to desktop, which
 * assigning and unbinding change and the state and switch calls read, together with the current
 * desktop and the set of those that exist.
 */
#include "support/FakeCollaborators.h"

#include "store/CardRepository.h"

#include <stdexcept>

namespace tolvan::test {

QCoro::Task<bool> FakeTagMirror::reconcile(QList<Card> cards, CardResolution::Map resolutions, bool force) {
    reconciles.push_back({cards, resolutions, force});
    if (hold) {
        // A copy, so the wait does not depend on the field, which a test may reset meanwhile.
        const Completion<> waiting = *hold;
        co_await waiting;
    }
    if (!tagToStore || !database)
        co_return false;
    QStringList ids;
    for (const Card& card : cards)
        ids.push_back(card.id);
    // The job takes its own copies of the ids and the tag, as it runs on the database thread.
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

QCoro::Task<> FakeTagMirror::writeTag(std::optional<QString> newTag, std::optional<QString> replacing, QUrl folder) {
    tagWrites.push_back({std::move(newTag), std::move(replacing), std::move(folder)});
    if (tagWriteFailure)
        throw std::runtime_error(tagWriteFailure->toStdString());
    co_return;
}

WorkspaceState FakeWorkspaces::workspaceState(const QString& cardID) const {
    if (!available)
        return WorkspaceState::unavailable;
    const auto bound = bindings.constFind(cardID);
    if (bound == bindings.constEnd())
        return WorkspaceState::unbound;
    // Checked before the set of existing desktops, so the current one counts as here even if it is
    // not in spaces; with no current desktop this never matches.
    if (*bound == current)
        return WorkspaceState::onThisDesktop;
    return spaces.contains(*bound) ? WorkspaceState::onAnotherDesktop : WorkspaceState::desktopMissing;
}

DesktopAssignment FakeWorkspaces::assignToCurrentDesktop(const QString& cardID, const QSet<QString>& activeCardIDs) {
    if (!available)
        return {DesktopAssignment::Kind::unavailable, {}};
    if (!current)
        return {DesktopAssignment::Kind::noCurrentDesktop, {}};
    // Cards to displace are only collected here and removed after the loop, so an occupied answer
    // leaves the bindings as they were. With two other cards on SPACE-1, one of them active, the
    // answer is occupied; with neither active, both are unbound and returned.
    QStringList displaced;
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it) {
        if (it.value() != *current || it.key() == cardID)
            continue;
        if (activeCardIDs.contains(it.key()))
            return {DesktopAssignment::Kind::occupied, {}};
        displaced.append(it.key());
    }
    // QHash has no fixed order, so sorting gives tests a stable list.
    displaced.sort();
    for (const QString& id : displaced)
        bindings.remove(id);
    bindings.insert(cardID, *current);
    return {DesktopAssignment::Kind::assigned, displaced};
}

QCoro::Task<bool> FakeWorkspaces::goToDesktop(QString cardID) {
    const auto bound = bindings.constFind(cardID);
    if (!available || bound == bindings.constEnd())
        co_return false;
    // Recorded before the outcome is known, so failed switches and those to the current desktop
    // count too.
    wentTo.append(*bound);
    if (*bound == current)
        co_return true;
    if (!switchSucceeds || !spaces.contains(*bound))
        co_return false;
    if (switchMovesCurrent)
        current = *bound;
    co_return true;
}

// An empty set removes nothing, rather than every binding.
void FakeWorkspaces::unbindCards(const QSet<QString>& keptCardIDs) {
    if (keptCardIDs.isEmpty())
        return;
    for (auto it = bindings.begin(); it != bindings.end();) {
        if (keptCardIDs.contains(it.key()))
            ++it;
        else
            it = bindings.erase(it);
    }
}

} // namespace tolvan::test
