/*
 * Drives BoardModel::reload against an SQLite store and folders on disk, and checks what the model
 * then holds, what is written back and who is told. A load reads the cards and resolves their
 * folders, then reads projects and tags, and passes cards and resolutions to the tag mirror near
 * its end; a failed read stops it on the way. Requests queue up and each gets a load of its own.
 * The loading flag changes once on and once off per load, which is how the tests count loads.
 * Several tests change the store or hold the mirror between two requests to decide what each load
 * finds.
 */
#include "support/BoardModelFixture.h"

#include "folders/SecurityScopedBookmark.h"
#include "store/CardRepository.h"
#include "store/TaxonomyRepository.h"

#include <QDir>
#include <QSignalSpy>

namespace tolvan {
namespace {

using test::BoardModelFixture;

class BoardLoadTest : public BoardModelFixture {};

TEST_F(BoardLoadTest, aLoadTakesInTheStoreAndResolvesEveryFolder) {
    const Card plan = addCard(u"Plan"_qs);
    addCard(u"Gone"_qs, CardStatus::waiting, 1);
    // Deleted only after the card is stored, which leaves a card whose bookmark has no folder
    // behind it.
    QDir(folderPath(u"Gone"_qs)).removeRecursively();
    // A card's id is its name in capitals, hence PLAN. Of its two checklist items one has is_done
    // set, which gives the progress of 1 out of 2 expected below.
    execute(u"INSERT INTO projects (id, name, color) VALUES ('P', 'Pilot', '#112233');"
            "INSERT INTO tags (id, name, color) VALUES ('T', 'urgent', '#445566');"
            "INSERT INTO card_tags (card_id, tag_id) VALUES ('PLAN', 'T');"
            "INSERT INTO checklist_items (id, card_id, bookmark, display_name, is_done, is_missing, sort_order) "
            "VALUES ('K1', 'PLAN', x'00', 'notes.md', 1, 0, 0), ('K2', 'PLAN', x'00', 'draft.md', 0, 0, 1);"_qs);
    test::FakeWorkCoordinator coordinator(*timer, workspaces);
    model->setWorkCoordinator(&coordinator);
    QSignalSpy loading(model.get(), &BoardModel::isLoadingChanged);

    EXPECT_TRUE(load());
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(loading.count(), 2);
    ASSERT_EQ(model->cards().size(), 2);
    EXPECT_EQ(model->cards()[0].id, plan.id);
    EXPECT_FALSE(model->cards()[0].isMissing);
    EXPECT_TRUE(model->cards()[1].isMissing); // written back by the load and read again
    EXPECT_EQ(model->resolutions().value(u"PLAN"_qs).availability, CardResolution::Availability::available);
    EXPECT_EQ(model->resolutions().value(u"GONE"_qs).availability, CardResolution::Availability::missing);
    EXPECT_EQ(model->projects().size(), 1);
    EXPECT_EQ(model->tags().size(), 1);
    EXPECT_EQ(model->tagIDsByCard().value(u"PLAN"_qs), QSet<QString>{u"T"_qs});
    EXPECT_EQ(model->checklistProgress().value(u"PLAN"_qs), (ChecklistProgress{1, 2}));
    // The coordinator hears of it with the timer's time and the desktop shown.
    EXPECT_EQ(coordinator.events, (QList<test::FakeWorkCoordinator::Event>{{clock.now(), u"SPACE-1"_qs}}));
    // The coordinator is a local and the model belongs to the fixture, so it has to be detached
    // before the test body ends. The load after that shows that a board without a coordinator
    // works too.
    model->setWorkCoordinator(nullptr);
    EXPECT_TRUE(load());
}

TEST_F(BoardLoadTest, aLargeBoardIsResolvedInPartsAndEveryCardGetsItsOwnResolution) {
    QList<Card> cards;
    for (int i = 0; i < 1100; ++i) {
        const QString name = QStringLiteral("Folder %1").arg(i);
        QDir().mkpath(folderPath(name));
        // The index is also the sort order, so the model lists the cards in the order of this list
        // and the checks below can compare by position.
        Card card = makeCard(name, CardStatus::notStarted, i);
        // Hits 7, 107 and so on up to 1007, eleven cards spread over the whole board. If the
        // results of one part were put in the wrong place, the missing folders would turn up at
        // other cards.
        if (i % 100 == 7)
            QDir(folderPath(name)).removeRecursively();
        cards.push_back(card);
    }
    test::awaitOrThrow(database->run([cards](SQLiteConnection& c) {
        for (const Card& card : cards)
            CardRepository::insertCard(c, card);
    }));
    ASSERT_TRUE(load());
    ASSERT_EQ(model->resolutions().size(), 1100);
    for (int i = 0; i < 1100; ++i) {
        const CardResolution& resolution = model->resolutions()[cards[i].id];
        // Looking up an absent id gives a default-made resolution, so the id is checked before the
        // availability is trusted to be this card's.
        EXPECT_EQ(resolution.cardID, cards[i].id);
        EXPECT_EQ(resolution.availability,
                  i % 100 == 7 ? CardResolution::Availability::missing : CardResolution::Availability::available);
        EXPECT_EQ(model->cards()[i].isMissing, i % 100 == 7);
    }
}

TEST_F(BoardLoadTest, aLoadThatFindsNothingNewTellsNoObserverButTheLoadingFlag) {
    addCard(u"Plan"_qs);
    ASSERT_TRUE(load());
    // The spies are set up after the first load and so count only what the second one sends.
    QSignalSpy cards(model.get(), &BoardModel::cardsChanged);
    QSignalSpy resolutions(model.get(), &BoardModel::resolutionsChanged);
    QSignalSpy projects(model.get(), &BoardModel::projectsChanged);
    QSignalSpy errors(model.get(), &BoardModel::errorMessageChanged);
    QSignalSpy loading(model.get(), &BoardModel::isLoadingChanged);
    ASSERT_TRUE(load());
    // No count can be negative, so a sum of 0 means that each of the four is 0.
    EXPECT_EQ(cards.count() + resolutions.count() + projects.count() + errors.count(), 0);
    EXPECT_EQ(loading.count(), 2);
}

TEST_F(BoardLoadTest, overlappingRequestsRunOneAfterAnotherEachWithALoadOfItsOwn) {
    addCard(u"Plan"_qs);
    QList<bool> loadingSeen;
    QObject::connect(model.get(), &BoardModel::isLoadingChanged, model.get(),
                     [&] { loadingSeen.push_back(model->isLoading()); });
    std::vector<int> finished;
    // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
    // named local that lives until the last request has finished.
    auto request = [&](int n) -> QCoro::Task<> {
        auto reloading = model->reload();
        const bool loaded = co_await std::move(reloading);
        EXPECT_TRUE(loaded);
        finished.push_back(n);
    };
    // A QCoro task starts running when it is called. All three requests are therefore made, in
    // this order, before waitUntil lets the event loop run.
    auto first = request(1);
    auto second = request(2);
    auto third = request(3);
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 3; }));
    EXPECT_EQ(finished, (std::vector<int>{1, 2, 3}));
    // Three full on and off pairs: no load starts before the one ahead of it has ended, and no two
    // requests share one.
    EXPECT_EQ(loadingSeen, (QList<bool>{true, false, true, false, true, false}));
    EXPECT_FALSE(model->isLoading());
}

TEST_F(BoardLoadTest, eachCallerLearnsTheOutcomeOfALoadThatBeganAfterItsRequest) {
    addCard(u"Plan"_qs);
    // Makes the mirror wait inside its reconcile until finish() is called, which stops the first
    // load at a known point.
    mirror->hold.emplace(model.get());
    std::optional<bool> firstOutcome;
    std::optional<bool> secondOutcome;
    auto request = [&](std::optional<bool>& outcome) -> QCoro::Task<> {
        auto reloading = model->reload();
        outcome = co_await std::move(reloading);
    };
    auto first = request(firstOutcome);
    // The first load has read everything and waits in its last step when the store breaks and a second is asked.
    ASSERT_TRUE(test::waitUntil([&] { return mirror->reconciles.size() == 1; }));
    // The first load has already read the projects, so only the second can run into the missing
    // table.
    execute(u"ALTER TABLE projects RENAME TO projects_elsewhere"_qs);
    auto second = request(secondOutcome);
    // The second load has to wait for the first to end, so letting the mirror go sets both in
    // motion.
    mirror->hold->finish();
    ASSERT_TRUE(test::waitUntil([&] { return firstOutcome && secondOutcome; }));
    EXPECT_TRUE(*firstOutcome);
    EXPECT_FALSE(*secondOutcome);
    EXPECT_TRUE(model->errorMessage()->startsWith(u"SQLite error 1 (no such table: projects)"_qs));
}

TEST_F(BoardLoadTest, aLoadClearsOnlyTheErrorsWrittenBeforeItWasRequested) {
    addCard(u"Plan"_qs);
    model->setErrorMessage(u"Tolvan could not save that status. Nothing was changed."_qs);
    EXPECT_TRUE(load());
    EXPECT_FALSE(model->errorMessage().has_value());

    // Written while the load is under way (after its request): it survives.
    auto reloading = model->reload();
    // The request was made by the call to reload(), not by the await below, so this text is newer
    // than the request.
    model->setErrorMessage(u"Written while loading."_qs);
    EXPECT_TRUE(test::awaitOrThrow(std::move(reloading)));
    EXPECT_EQ(model->errorMessage(), u"Written while loading."_qs);

    // Dismissing counts as a write too: the load asked for before it clears nothing more.
    model->setErrorMessage(u"Old."_qs);
    auto again = model->reload();
    const qint64 writes = model->errorMessageWrites();
    model->dismissError();
    EXPECT_EQ(model->errorMessageWrites(), writes + 1);
    EXPECT_TRUE(test::awaitOrThrow(std::move(again)));
    // With n writes before the dismissal, the count is n + 1 after it and stays there. A load that
    // cleared once more would make it n + 2.
    EXPECT_EQ(model->errorMessageWrites(), writes + 1);
    EXPECT_FALSE(model->errorMessage().has_value());

    // Assigning the same text or none still counts, and tells observers nothing.
    QSignalSpy changes(model.get(), &BoardModel::errorMessageChanged);
    model->dismissError();
    // The second dismissal adds one to the count although the message was already empty.
    EXPECT_EQ(model->errorMessageWrites(), writes + 2);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(BoardLoadTest, aFailedReadKeepsWhatWasLoadedShowsTheErrorAndStopsThere) {
    addCard(u"Plan"_qs);
    execute(u"INSERT INTO tags (id, name, color) VALUES ('T', 'urgent', '#445566')"_qs);
    test::FakeWorkCoordinator coordinator(*timer, workspaces);
    ASSERT_TRUE(load());
    // Attached after the good load, so any event it records would come from the failed one.
    model->setWorkCoordinator(&coordinator);
    addCard(u"Later"_qs, CardStatus::notStarted, 1);
    // The two changes show where the load stops. Cards are read before projects, so the new card
    // appears; tags are read after them, so the deleted tag is still held.
    execute(u"DELETE FROM tags; ALTER TABLE projects RENAME TO projects_elsewhere"_qs);

    EXPECT_FALSE(load());
    EXPECT_EQ(model->cards().size(), 2);       // read before the failure
    EXPECT_EQ(model->resolutions().size(), 2); // resolved before the failure
    EXPECT_EQ(model->tags().size(), 1);        // the previous load's
    EXPECT_EQ(*model->errorMessage(),
              u"SQLite error 1 (no such table: projects) while preparing SELECT id, name, color FROM projects ORDER "
              "BY name COLLATE NOCASE"_qs);
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(coordinator.events.isEmpty());
    // The mirror comes after the reads and is not reached by a load that fails in one of them.
    EXPECT_TRUE(mirror->reconciles.size() == 1); // only the first load's

    // The next load runs in full and clears the error, since nothing was written after its request.
    execute(u"ALTER TABLE projects_elsewhere RENAME TO projects"_qs);
    EXPECT_TRUE(load());
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_TRUE(model->tags().isEmpty());
    EXPECT_EQ(coordinator.events.size(), 1);
    model->setWorkCoordinator(nullptr);
}

TEST_F(BoardLoadTest, aFolderLocatedWhileALoadResolvesKeepsTheFolderTheUserChose) {
    // The card's folder was renamed, so the load finds it under its new name with a refreshed bookmark ...
    const Card card = addCard(u"Draft"_qs);
    ASSERT_TRUE(QDir(cardRoot).rename(u"Draft"_qs, u"Draft renamed"_qs));
    const QString chosen = folderPath(u"Chosen"_qs);
    QDir().mkpath(chosen);
    const QByteArray chosenBookmark = SecurityScopedBookmark::create(QUrl::fromLocalFile(chosen));

    // ... while the user locates the card in another folder, committed between the load's reads.
    auto reloading = model->reload();
    // Started before anything is awaited, so the load and this write are under way together.
    auto locating =
        database->write(&CardRepository::relocateCard, card.id, QUrl::fromLocalFile(chosen), chosenBookmark);
    test::awaitOrThrow(std::move(locating));
    EXPECT_TRUE(test::awaitOrThrow(std::move(reloading)));

    // The load has a refreshed bookmark of its own to write back, for the renamed folder. It must
    // not land on top of the newer choice, neither in the store nor in the model's cards.
    const auto stored = test::awaitOrThrow(database->run(&CardRepository::card, card.id));
    EXPECT_EQ(stored->bookmark, chosenBookmark);
    EXPECT_EQ(stored->displayPath, chosen);
    EXPECT_EQ(model->cards().front().displayPath, chosen);

    // The next load resolves the chosen folder.
    EXPECT_TRUE(load());
    EXPECT_EQ(model->resolutions().value(card.id).displayPath, chosen);
}

TEST_F(BoardLoadTest, theTagMirrorSeesEveryLoadAndAChangedTagIsReadBack) {
    addCard(u"Plan"_qs);
    ASSERT_TRUE(load());
    ASSERT_EQ(mirror->reconciles.size(), 1);
    EXPECT_FALSE(mirror->reconciles[0].force);
    // The mirror is given the same cards and resolutions that the model shows once the load is
    // over.
    EXPECT_EQ(mirror->reconciles[0].cards, model->cards());
    EXPECT_EQ(mirror->reconciles[0].resolutions, model->resolutions());

    // A mirror that stores a tag: the cards are read a third time.
    mirror->tagToStore = u"Tolvan: Not Started"_qs;
    ASSERT_TRUE(load());
    EXPECT_EQ(model->cards().front().finderTag, u"Tolvan: Not Started"_qs);

    // The switch in the settings: the mirror gets the cards and resolutions, then the board loads.
    mirror->tagToStore.reset();
    auto switching = model->setMirrorsStatusToFinderTags(true);
    test::awaitOrThrow(std::move(switching));
    ASSERT_EQ(mirror->switches.size(), 1);
    EXPECT_TRUE(mirror->switches[0].enabled);
    EXPECT_EQ(mirror->switches[0].cards, model->cards());
    // Two loads asked for by the test and one started by the switch make three. The switch itself
    // is recorded in its own list.
    EXPECT_EQ(mirror->reconciles.size(), 3);
}

TEST_F(BoardLoadTest, aBoardWithoutMirrorStillLoads) {
    mirror.reset();
    // The model from the set-up was made with a mirror, so a new one is needed after the mirror is
    // gone.
    makeModel();
    addCard(u"Plan"_qs);
    EXPECT_TRUE(load());
    EXPECT_EQ(model->cards().size(), 1);
    // Without a mirror the switch still has to come to an end, or its caller would wait forever.
    auto switching = model->setMirrorsStatusToFinderTags(true);
    test::awaitOrThrow(std::move(switching));
}

TEST_F(BoardLoadTest, aLoadDropsASelectionThatIsGone) {
    addCard(u"Plan"_qs);
    addCard(u"Other"_qs, CardStatus::notStarted, 1);
    ASSERT_TRUE(load());
    model->setSelectedCardID(u"OTHER"_qs);
    // Deleted in the store behind the model's back, so the model can only learn of it from the
    // next load.
    execute(u"DELETE FROM cards WHERE id = 'OTHER'"_qs);
    ASSERT_TRUE(load());
    EXPECT_FALSE(model->selectedCardID().has_value());
}

TEST_F(BoardLoadTest, aModelReleasedBeforeItsLoadBeginsEndsThatLoadWithFalse) {
    addCard(u"Plan"_qs);
    std::optional<bool> first;
    std::optional<bool> second;
    auto request = [&](std::optional<bool>& outcome) -> QCoro::Task<> {
        auto reloading = model->reload();
        outcome = co_await std::move(reloading);
    };
    auto a = request(first);
    auto b = request(second);
    // Both requests are made but the event loop has not run since, so neither load has begun. The
    // lambda uses the model only up to its co_await, so nothing in the test touches it after this
    // line.
    model.reset();
    // A caller whose model is gone must still get an answer; without one this wait would run out.
    ASSERT_TRUE(test::waitUntil([&] { return first && second; }));
    EXPECT_FALSE(*first);
    EXPECT_FALSE(*second);
}

TEST_F(BoardLoadTest, changeNoticesReloadTheBoardAndABurstCostsAtMostTwoLoads) {
    makeStore(/*postsNotices=*/true);
    // The flag is added as 0 or 1, so only changes to true count, one for each load.
    int loadsBegun = 0;
    QObject::connect(model.get(), &BoardModel::isLoadingChanged, model.get(),
                     [&] { loadsBegun += model->isLoading(); });
    // Another writer adds a card: the board hears of it and loads.
    test::awaitOrThrow(database->write(&CardRepository::insertCard, makeCard(u"Plan"_qs)));
    ASSERT_TRUE(test::waitUntil([&] { return model->cards().size() == 1 && !model->isLoading(); }));
    EXPECT_GE(loadsBegun, 1);

    loadsBegun = 0;
    for (int i = 0; i < 20; ++i)
        database->postChange();
    // The flag may still be false right after the burst because no notice has been handled yet.
    // Without this pause the wait below could end before the first load begins.
    QTest::qWait(300);
    ASSERT_TRUE(test::waitUntil([&] { return !model->isLoading(); }));
    EXPECT_GE(loadsBegun, 1);
    // One load may already be running when later notices arrive, and a single further load covers
    // all of those. Twenty notices therefore cost one load or two.
    EXPECT_LE(loadsBegun, 2);
}

} // namespace
} // namespace tolvan
