#pragma once

#include "AnalyticsFixture.h"
#include "analytics/AnalyticsModel.h"
#include "store/SQLiteConnection.h"
#include "support/DatabaseFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {

// A migrated store file, a writer connection to fill it, and an analytics model over it in Berlin (en_GB).
class AnalyticsStoreFixture : public testing::Test {
protected:
    void SetUp() override;

    // A card row (its folder name is the id unless given).
    void addCard(const Card& card);
    void addProject(const QString& id, const QString& name, const QString& color = QStringLiteral("#2A78D6"));
    void addTag(const QString& id, const QString& name, const QString& cardID);
    void addSession(const TimeSession& session);
    // Loads the model at now and waits for it; true when it succeeded.
    void load();
    // The reset and reload a showing of the window makes.
    void show();

    QString path;
    std::shared_ptr<SQLiteConnection> writer;
    Calendar calendar = berlin();
    QDateTime now = at("2025-03-12T11:00:00Z");
    std::unique_ptr<AnalyticsModel> model;
};

} // namespace tolvan::test
