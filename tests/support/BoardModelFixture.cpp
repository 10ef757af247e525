/*
 * Builds a board model from the bottom up: directories and defaults, then database, focus settings
 * and timer, then the settings and services the model takes. makeStore replaces that whole stack
 * and ends in makeModel, while makeModel alone keeps the database, timer and tag mirror, so a test
 * can see what a new model reads back from them. The helpers that touch the store wait for their
 * database job, so a card is stored once they return.
 */
#include "support/BoardModelFixture.h"

#include "folders/SecurityScopedBookmark.h"
#include "store/CardRepository.h"

#include <QDir>

namespace tolvan::test {

void BoardModelFixture::SetUp() {
    cardRoot = makeTempDirectory(QStringLiteral("cards"));
    defaults = Defaults(makeTempDirectory(QStringLiteral("defaults")) + QStringLiteral("/standard.json"));
    makeStore(false);
}

void BoardModelFixture::TearDown() {
    // The model goes before the timer it was built on.
    model.reset();
    timer.reset();
    // Tickers still asleep on the virtual clock wake, find the timer gone and end.
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(clock.sleepers(), 0u);
    // Let work the model left behind (a load dropped half way) finish against the store before it goes.
    QCoreApplication::processEvents();
}

void BoardModelFixture::makeStore(bool postsNotices) {
    // Model and timer were built on the database and focus settings replaced below, so they go
    // first; on the call from SetUp both are still null.
    model.reset();
    timer.reset();
    database = makeMigratedDatabase(postsNotices ? std::optional(notifier) : std::nullopt);
    focus = std::make_unique<FocusSettings>(defaults);
    timer = std::make_unique<TimerModel>(*database, *focus, clock);
    // A new mirror starts with empty records and no hold or tag set by the test.
    mirror = std::make_shared<FakeTagMirror>();
    mirror->database = database;
    makeModel();
}

void BoardModelFixture::makeModel() {
    model.reset();
    viewSettings = std::make_unique<BoardViewSettings>(defaults);
    // The location question is answered with no folder at once, so nothing waits for a user.
    newCardLocation = std::make_unique<NewCardLocationSettings>(
        defaults, [](std::optional<QUrl>) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; });
    TolvanServices services{AppGroupContainer{}, database, notifier, MigrationOutcome{}};
    BoardModel::NewCardCreator creator = [](QString, QByteArray, QSet<QString>) -> QCoro::Task<NewCardFolder::Created> {
        co_return NewCardFolder::Created{};
    };
    model = std::make_unique<BoardModel>(std::move(services), *timer, *viewSettings, workspaces, *newCardLocation,
                                         std::move(creator), mirror);
}

Card BoardModelFixture::makeCard(const QString& name, CardStatus status, double sortOrder) {
    const QString path = folderPath(name);
    // The folder must exist before the bookmark to it is made.
    QDir().mkpath(path);
    return Card(name.toUpper(), SecurityScopedBookmark::create(QUrl::fromLocalFile(path)), path, name, status,
                Priority::later, std::nullopt, std::nullopt, sortOrder, false, clock.now(), clock.now());
}

Card BoardModelFixture::addCard(const QString& name, CardStatus status, double sortOrder) {
    const Card card = makeCard(name, status, sortOrder);
    storeCard(card);
    return card;
}

void BoardModelFixture::storeCard(const Card& card) {
    awaitOrThrow(database->run(&CardRepository::insertCard, card));
}

void BoardModelFixture::execute(const QString& sql) {
    awaitOrThrow(database->run([sql](SQLiteConnection& c) { c.execute(sql); }));
}

} // namespace tolvan::test
