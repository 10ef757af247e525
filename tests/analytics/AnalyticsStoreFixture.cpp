/*
 * Fills a store file for the analytics tests and drives the model that reads it. Rows go in
 * through the writer connection, and the model, given only the path, sees them at the next load()
 * or show(), both of which wait for the reload to finish.
 */
#include "AnalyticsStoreFixture.h"

#include "store/CardRepository.h"
#include "store/SQLiteStatement.h"
#include "store/TimeSessionRepository.h"

namespace tolvan::test {

void AnalyticsStoreFixture::SetUp() {
    path = freshDatabasePath();
    writer = openStoreFile(path);
    // Made after the store has been opened, so that the file is already there for the model.
    model = std::make_unique<AnalyticsModel>(path);
}

void AnalyticsStoreFixture::addCard(const Card& card) {
    // Works on a copy to fill in a bookmark and a path where the test gave none.
    Card row = card;
    if (row.bookmark.isEmpty())
        row.bookmark = QByteArrayLiteral("bookmark");
    if (row.displayPath.isEmpty())
        row.displayPath = QStringLiteral("/cards/") + row.id;
    CardRepository::insertCard(*writer, row);
}

void AnalyticsStoreFixture::addProject(const QString& id, const QString& name, const QString& color) {
    writer
        ->prepare(QStringLiteral("INSERT INTO projects (id, name, color) VALUES (?, ?, ?)"),
                  {SQLiteValue::text(id), SQLiteValue::text(name), SQLiteValue::text(color)})
        .step();
}

void AnalyticsStoreFixture::addTag(const QString& id, const QString& name, const QString& cardID) {
    // A tag already there is left as it is, so one tag can be put on several cards by repeated
    // calls.
    writer
        ->prepare(QStringLiteral("INSERT OR IGNORE INTO tags (id, name, color) VALUES (?, ?, '#1BAF7A')"),
                  {SQLiteValue::text(id), SQLiteValue::text(name)})
        .step();
    writer
        ->prepare(QStringLiteral("INSERT INTO card_tags (card_id, tag_id) VALUES (?, ?)"),
                  {SQLiteValue::text(cardID), SQLiteValue::text(id)})
        .step();
}

void AnalyticsStoreFixture::addSession(const TimeSession& session) {
    TimeSessionRepository::insertSession(*writer, session);
}

void AnalyticsStoreFixture::load() {
    // A load the model reports as failed does not throw here; tests read errorMessage()
    // afterwards.
    awaitOrThrow(model->reload(now, calendar, QStringLiteral("en_GB")));
}

void AnalyticsStoreFixture::show() {
    awaitOrThrow(model->resetAndReload(now, calendar));
}

} // namespace tolvan::test
