#pragma once

// A board model over a real store in the test's home, with card folders on disk, fake collaborators and a virtual
// clock. The database posts no change notices unless a test asks for them, so the only loads are the test's own.

#include "support/FakeCollaborators.h"

#include "base/VirtualClock.h"
#include "board/BoardModel.h"
#include "board/BoardViewSettings.h"
#include "folders/NewCardLocationSettings.h"
#include "support/DatabaseFixture.h"
#include "timing/FocusSettings.h"
#include "timing/TimerModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {

class BoardModelFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the database (posting change notices when asked) and the model anew.
    void makeStore(bool postsNotices);
    // Builds the model anew over the same store and defaults.
    void makeModel();

    // A card whose folder exists under the test's card root; addCard stores it without posting a notice.
    Card makeCard(const QString& name, CardStatus status = CardStatus::notStarted, double sortOrder = 0);
    Card addCard(const QString& name, CardStatus status = CardStatus::notStarted, double sortOrder = 0);
    void storeCard(const Card& card);
    // Runs SQL on the database thread.
    void execute(const QString& sql);
    // A full load; its outcome.
    bool load() { return awaitOrThrow(model->reload()); }
    QString folderPath(const QString& name) const { return cardRoot + u'/' + name; }

    QString cardRoot;
    Defaults defaults{QString()};
    DatabaseChangeNotifier notifier = uniqueNotifier();
    std::shared_ptr<Database> database;
    VirtualClock clock{QDateTime::fromString(QStringLiteral("2026-06-10T09:00:00Z"), Qt::ISODate)};
    std::unique_ptr<FocusSettings> focus;
    std::unique_ptr<TimerModel> timer;
    std::unique_ptr<BoardViewSettings> viewSettings;
    FakeWorkspaces workspaces;
    std::unique_ptr<NewCardLocationSettings> newCardLocation;
    std::shared_ptr<FakeTagMirror> mirror;
    std::unique_ptr<BoardModel> model;
};

} // namespace tolvan::test
