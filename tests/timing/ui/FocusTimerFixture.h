/*
 * Builds a timer from a migrated database, settings backed by a temporary JSON file, and a virtual
 * clock set to 10:00 UTC, so tests move time by hand. Cards go in through the repository and moods
 * come back by direct SQL, which lets a test check what was stored and not just what the timer
 * reports. Database work is awaited before the helpers return.
 */
#pragma once

#include "base/Text.h"
#include "base/VirtualClock.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"
#include "timing/TimerModel.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>

namespace tolvan::test {

// A timer over a migrated store on virtual time, with cards to time and the stored moods to read back.
class FocusTimerFixture : public testing::Test {
protected:
    void SetUp() override {
        database = makeMigratedDatabase();
        defaults = std::make_unique<Defaults>(makeTempDirectory(u"focus"_qs) + u"/standard.json"_qs);
        focus = std::make_unique<FocusSettings>(*defaults);
        clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
        timer = std::make_unique<TimerModel>(*database, *focus, clock);
    }
    void TearDown() override {
        // The timer was built from the database, settings and clock, so it goes while they still
        // exist; the database is closed after it.
        timer.reset();
        clock.advance(std::chrono::seconds(61));
        database.reset();
    }

    Card addCard(const QString& name, bool archived = false) {
        // The pre-increment gives each card its own number in a test: 1.0 for the first, 2.0 for
        // the second.
        Card card(text::newIdentifier(), QByteArray("bookmark"), u"/cards/"_qs + name, name,
                  archived ? CardStatus::complete : CardStatus::inProgress, Priority::today, std::nullopt, std::nullopt,
                  static_cast<double>(++cards), false, clock.now(), clock.now());
        if (archived)
            card.archivedAt = clock.now();
        awaitOrThrow(database->run([card](SQLiteConnection& c) { CardRepository::insertCard(c, card); }));
        return card;
    }

    // The stored mood of the session; "" when it has none.
    QString storedMood(const QString& sessionID) {
        // A NULL mood and a missing value both come back as an empty string, so the result does
        // not tell them apart.
        return awaitOrThrow(database->run([sessionID](SQLiteConnection& c) {
            return c
                .scalarText(u"SELECT coalesce(mood, '') FROM time_sessions WHERE id = ?"_qs,
                            {SQLiteValue::text(sessionID)})
                .value_or(QString());
        }));
    }

    // Lets posted work (syncs, tasks) run.
    static void settle() {
        // Handling one event can post another, hence several passes. The count is fixed, so slower
        // work needs a wait on its condition instead.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<Database> database;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FocusSettings> focus;
    VirtualClock clock;
    std::unique_ptr<TimerModel> timer;
    int cards = 0;
};

} // namespace tolvan::test
