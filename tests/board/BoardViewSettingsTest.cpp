/*
 * Checks how BoardViewSettings reads and writes the board's view choices through a Defaults store.
 * Reading is tested by putting raw values under the settings' keys and building a settings object
 * over them. Writing is tested by calling the setters, looking at the arrays that reach the store,
 * and building a second settings object on the same store to see what it makes of them.
 */
#include "board/BoardViewSettings.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Called anew for each case and each test. The expectations for absent values hold only if the
// directory starts out without a standard.json.
Defaults freshDefaults() {
    return Defaults(test::makeTempDirectory(QStringLiteral("view-settings")) + QStringLiteral("/standard.json"));
}

// Each entry becomes a QVariant holding a QString, so the result equals a stored array only if
// that array holds the same texts in the same order.
QVariantList texts(std::initializer_list<const char*> values) {
    QVariantList list;
    for (const char* value : values)
        list.push_back(QString::fromLatin1(value));
    return list;
}

using Statuses = QSet<CardStatus>;
// Expected when no usable hidden status is stored, and also when all four are hidden.
const Statuses every{CardStatus::notStarted, CardStatus::inProgress, CardStatus::waiting, CardStatus::complete};

TEST(BoardViewSettings, readsWhatItCanUseAndSkipsTheRest) {
    const struct {
        const char* name;
        QVariant priorities;
        QVariant hidden;
        QSet<Priority> expectedPriorities;
        // The complement of hidden: the store names the statuses to hide, the getter returns those
        // left. Hiding "waiting" leaves the other three.
        Statuses expectedVisible;
    } cases[] = {
        {"nothing stored", QVariant(), QVariant(), {}, every},
        {"known values",
         texts({"later", "now"}),
         texts({"waiting"}),
         {Priority::later, Priority::now},
         {CardStatus::notStarted, CardStatus::inProgress, CardStatus::complete}},
        {"texts that are no stored value are skipped",
         texts({"soon", "today"}),
         texts({"complete", "done"}),
         {Priority::today},
         {CardStatus::notStarted, CardStatus::inProgress, CardStatus::waiting}},
        {"hiding all four shows all four",
         QVariant(),
         texts({"not_started", "in_progress", "waiting", "complete"}),
         {},
         every},
        {"a value of another type counts as absent", QVariant(QStringLiteral("now")), QVariant(true), {}, every},
        {"an array holding a number is no array of texts",
         QVariantList{QStringLiteral("now"), qint64(3)},
         QVariantList{QStringLiteral("waiting"), qint64(1)},
         {},
         every},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Defaults defaults = freshDefaults();
        defaults.set(BoardViewSettings::prioritiesKey, c.priorities);
        defaults.set(BoardViewSettings::hiddenStatusesKey, c.hidden);
        // Built after both values are in the store, so the case holds whether the settings read at
        // construction or at each call.
        const BoardViewSettings settings(defaults);
        EXPECT_EQ(settings.priorities(), c.expectedPriorities);
        EXPECT_EQ(settings.visibleStatuses(), c.expectedVisible);
    }
}

TEST(BoardViewSettings, readsTheBooleansOnlyWhenTheyAreBooleans) {
    Defaults defaults = freshDefaults();
    EXPECT_FALSE(BoardViewSettings(defaults).sortByPriority());
    defaults.setBool(BoardViewSettings::sortByPriorityKey, true);
    // A text under a boolean's key must read as false, whatever the text says.
    defaults.setString(BoardViewSettings::groupByProjectKey, QStringLiteral("yes"));
    const BoardViewSettings settings(defaults);
    EXPECT_TRUE(settings.sortByPriority());
    EXPECT_FALSE(settings.groupByProject());
}

TEST(BoardViewSettings, writesSortedStoredValuesSoOneSetAlwaysWritesOneArray) {
    Defaults defaults = freshDefaults();
    BoardViewSettings settings(defaults);
    settings.setPriorities({Priority::thisWeek, Priority::now, Priority::later});
    // The array is ordered by stored text, not by urgency or by the order given here. A QSet has
    // no fixed iteration order, so without the sorting the same set could be written in different
    // ways.
    EXPECT_EQ(defaults.arrayValue(BoardViewSettings::prioritiesKey), texts({"later", "now", "this_week"}));

    settings.setVisibleStatuses({CardStatus::notStarted, CardStatus::complete});
    // The setter takes the visible statuses but stores the others: showing not_started and
    // complete writes in_progress and waiting.
    EXPECT_EQ(defaults.arrayValue(BoardViewSettings::hiddenStatusesKey), texts({"in_progress", "waiting"}));

    // Hiding everything is stored as showing everything, so the next launch shows all four.
    settings.setVisibleStatuses({});
    EXPECT_EQ(settings.visibleStatuses(), every);
    EXPECT_EQ(defaults.arrayValue(BoardViewSettings::hiddenStatusesKey), QVariantList());
    EXPECT_EQ(BoardViewSettings(defaults).visibleStatuses(), every);

    settings.setSortByPriority(true);
    settings.setGroupByProject(true);
    // A second object over the same store shows that the values went through the store and were
    // not just kept in the first object.
    const BoardViewSettings reread(defaults);
    EXPECT_TRUE(reread.sortByPriority());
    EXPECT_TRUE(reread.groupByProject());
    EXPECT_EQ(reread.priorities(), (QSet<Priority>{Priority::thisWeek, Priority::now, Priority::later}));
}

} // namespace
} // namespace tolvan
