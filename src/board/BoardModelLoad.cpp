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

#include <algorithm>
#include <vector>

namespace tolvan {

namespace {

// Cards resolved by one piece of background work; a large board is split over a few, which run side by side.
constexpr qsizetype resolutionShare = 512;
constexpr qsizetype resolutionWorkers = 4;

CardResolution::Map resolveRange(const QList<Card>& cards, qsizetype begin, qsizetype end) {
    return CardResolution::resolveAll(std::span<const Card>(cards.constData() + begin, std::size_t(end - begin)));
}

// Resolves every card's folder off the main thread; of two cards with the same id the later one's result stays.
QCoro::Task<CardResolution::Map> resolveInBackground(QList<Card> cards) {
    const qsizetype count = cards.size();
    const qsizetype workers = std::clamp<qsizetype>(count / resolutionShare, 1, resolutionWorkers);
    std::vector<QCoro::Task<CardResolution::Map>> parts;
    for (qsizetype w = 0; w < workers; ++w)
        parts.push_back(inBackground(&resolveRange, cards, count * w / workers, count * (w + 1) / workers));
    CardResolution::Map resolutions = co_await std::move(parts.front());
    for (std::size_t w = 1; w < parts.size(); ++w) {
        CardResolution::Map resolved = co_await std::move(parts[w]);
        for (auto it = resolved.begin(); it != resolved.end(); ++it)
            resolutions.insert(it.key(), std::move(it.value()));
    }
    co_return resolutions;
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

// The projects, tags, tag links and key-file progress, read in this order in one job; a failed read ends the job
// with what was read before it and the error.
struct PictureRest {
    std::optional<QList<Project>> projects;
    std::optional<QList<Tag>> tags;
    std::optional<QHash<QString, QSet<QString>>> tagIDsByCard;
    std::optional<QHash<QString, ChecklistProgress>> checklistProgress;
    std::exception_ptr error;
};

PictureRest readRestOfPicture(SQLiteConnection& connection) {
    PictureRest rest;
    try {
        rest.projects = TaxonomyRepository::projects(connection);
        rest.tags = TaxonomyRepository::tags(connection);
        rest.tagIDsByCard = TaxonomyRepository::cardTagIDs(connection);
        rest.checklistProgress = KeyFileRepository::checklistProgress(connection);
    } catch (...) {
        rest.error = std::current_exception();
    }
    return rest;
}

// Writes the resolutions back (posting the change notice only when a row changed) and reads the cards again.
QList<Card> writeBackAndReread(SQLiteConnection& connection, Database* database,
                               QHash<QString, CardRowUpdate> updates) {
    if (!updates.isEmpty() && CardRepository::applyResolutions(connection, updates) > 0)
        database->postChange();
    return CardRepository::cards(connection);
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

    // Resolution reads every card's folder, on the thread pool (it cannot fail); the executor reads the rest of the
    // picture meanwhile. What they bring is stored in the load's order once both are done.
    auto resolving = resolveInBackground(*cards);
    auto readingRest = database->run(&readRestOfPicture);
    const CardResolution::Map resolutions = co_await std::move(resolving);
    const PictureRest rest = co_await std::move(readingRest);
    if (!guard)
        co_return false;
    setCards(*cards);
    setResolutions(resolutions);
    if (rest.projects && m_picture.setProjects(*rest.projects))
        emit projectsChanged();
    if (rest.tags && m_picture.setTags(*rest.tags))
        emit tagsChanged();
    if (rest.tagIDsByCard && m_picture.setTagIDsByCard(*rest.tagIDsByCard))
        emit tagIDsByCardChanged();
    if (rest.checklistProgress && m_picture.setChecklistProgress(*rest.checklistProgress))
        emit checklistProgressChanged();
    if (rest.error)
        co_return failLoad(describeError(rest.error));

    // An error written since this load was asked for is newer than what the load saw: it stays.
    if (m_errorMessageWrites == errorWritesAtRequest)
        setErrorMessage(std::nullopt);

    auto writingBack = settle(database->run(&writeBackAndReread, database.get(), rowUpdates(*cards, resolutions)));
    auto reread = co_await std::move(writingBack);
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
