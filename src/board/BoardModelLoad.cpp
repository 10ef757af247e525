// The load of the board's picture and the order in which loads run.
#include "board/BoardModel.h"

#include "base/InBackground.h"
#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "board/FinderTagMirroring.h"
#include "board/WorkCoordinating.h"
#include "board/WorkspaceProviding.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "store/KeyFileRepository.h"
#include "store/TaxonomyRepository.h"
#include "timing/TimerModel.h"

#include <QCoreApplication>

namespace tolvan {

namespace {

CardResolution::Map resolveAll(const QList<Card>& cards) {
    return CardResolution::resolveAll(std::span<const Card>(cards.constData(), std::size_t(cards.size())));
}

// The row updates of the resolutions that change their cards' rows, each naming the bookmark that was resolved, so
// that a card located elsewhere in the meantime keeps its new folder.
QHash<QString, CardRowUpdate> rowUpdates(const QList<Card>& cards, const CardResolution::Map& resolutions) {
    QHash<QString, CardRowUpdate> updates;
    for (const Card& card : cards) {
        const auto found = resolutions.constFind(card.id);
        if (found == resolutions.cend() || !CardResolution::needsRowUpdate(card, *found))
            continue;
        updates.insert(card.id,
                       CardRowUpdate{card.id, found->availability == CardResolution::Availability::missing,
                                     found->displayName, found->displayPath, found->refreshedBookmark, card.bookmark});
    }
    return updates;
}

} // namespace

QCoro::Task<bool> BoardModel::reload() {
    Completion<bool> done(QCoreApplication::instance());
    m_loadChain = done;
    // The load starts now and waits at the gate for the loads asked for before it.
    runLoad(QPointer<BoardModel>(this), m_loadGate, m_errorMessageWrites, done);
    const bool loaded = co_await done;
    co_return loaded;
}

QCoro::Task<> BoardModel::runLoad(QPointer<BoardModel> model, std::shared_ptr<AsyncGate> gate, qint64 snapshot,
                                  Completion<bool> done) {
    const AsyncGate::Lease turn = co_await gate->acquire();
    bool loaded = false;
    if (model) {
        auto loading = model->load(snapshot);
        loaded = co_await std::move(loading);
    }
    done.finish(loaded);
}

QCoro::Task<> BoardModel::reloadForNotice() {
    auto reloading = reload();
    co_await std::move(reloading);
}

bool BoardModel::failLoad(const QString& message) {
    setErrorMessage(message);
    validateSelection();
    setLoading(false);
    return false;
}

QCoro::Task<bool> BoardModel::load(qint64 errorWritesAtRequest) {
    const RequestGuard guard(this);
    const std::shared_ptr<Database> database = m_services.database;
    const std::shared_ptr<FinderTagMirroring> mirror = m_tagMirror;
    setLoading(true);

    auto readingCards = settle(database->run(&CardRepository::cards));
    auto cards = co_await std::move(readingCards);
    if (!guard)
        co_return false;
    if (!cards)
        co_return failLoad(cards.errorText());

    // Resolution reads every card's folder: never on the main thread. It cannot fail.
    auto resolving = inBackground(&resolveAll, *cards);
    const CardResolution::Map resolutions = co_await std::move(resolving);
    if (!guard)
        co_return false;
    setCards(*cards);
    setResolutions(resolutions);

    auto readingProjects = settle(database->run(&TaxonomyRepository::projects));
    auto projects = co_await std::move(readingProjects);
    if (!guard)
        co_return false;
    if (!projects)
        co_return failLoad(projects.errorText());
    if (m_picture.setProjects(std::move(*projects)))
        emit projectsChanged();

    auto readingTags = settle(database->run(&TaxonomyRepository::tags));
    auto tags = co_await std::move(readingTags);
    if (!guard)
        co_return false;
    if (!tags)
        co_return failLoad(tags.errorText());
    if (m_picture.setTags(std::move(*tags)))
        emit tagsChanged();

    auto readingTagLinks = settle(database->run(&TaxonomyRepository::cardTagIDs));
    auto tagLinks = co_await std::move(readingTagLinks);
    if (!guard)
        co_return false;
    if (!tagLinks)
        co_return failLoad(tagLinks.errorText());
    if (m_picture.setTagIDsByCard(std::move(*tagLinks)))
        emit tagIDsByCardChanged();

    auto readingProgress = settle(database->run(&KeyFileRepository::checklistProgress));
    auto progress = co_await std::move(readingProgress);
    if (!guard)
        co_return false;
    if (!progress)
        co_return failLoad(progress.errorText());
    if (m_picture.setChecklistProgress(std::move(*progress)))
        emit checklistProgressChanged();

    // An error written since this load was asked for is newer than what the load saw: it stays.
    if (m_errorMessageWrites == errorWritesAtRequest)
        setErrorMessage(std::nullopt);

    const QHash<QString, CardRowUpdate> updates = rowUpdates(*cards, resolutions);
    if (!updates.isEmpty()) {
        auto applying = settle(database->writeIfChanged(&CardRepository::applyResolutions, updates));
        auto applied = co_await std::move(applying);
        if (!guard)
            co_return false;
        if (!applied)
            co_return failLoad(applied.errorText());
    }

    auto rereadingCards = settle(database->run(&CardRepository::cards));
    auto reread = co_await std::move(rereadingCards);
    if (!guard)
        co_return false;
    if (!reread)
        co_return failLoad(reread.errorText());
    setCards(std::move(*reread));

    if (mirror) {
        auto reconciling = mirror->reconcile(m_picture.cards(), resolutions, false);
        const bool retagged = co_await std::move(reconciling);
        if (!guard)
            co_return false;
        if (retagged) {
            auto readingTagged = settle(database->run(&CardRepository::cards));
            auto tagged = co_await std::move(readingTagged);
            if (!guard)
                co_return false;
            if (!tagged)
                co_return failLoad(tagged.errorText());
            setCards(std::move(*tagged));
        }
    }

    m_archivedAwaitingReload.clear();
    validateSelection();
    if (m_workCoordinator)
        m_workCoordinator->boardReloaded(m_workCoordinator->timer().now(),
                                         m_workCoordinator->workspaces().currentSpaceUUID());
    setLoading(false);
    co_return true;
}

QCoro::Task<> BoardModel::setMirrorsStatusToFinderTags(bool mirrors) {
    const RequestGuard guard(this);
    if (const std::shared_ptr<FinderTagMirroring> mirror = m_tagMirror) {
        auto switching = mirror->setEnabled(mirrors, m_picture.cards(), m_picture.resolutions());
        co_await std::move(switching);
        if (!guard)
            co_return;
    }
    auto reloading = reload();
    co_await std::move(reloading);
}

} // namespace tolvan
