/*
 * Checks the analytics model against a second calculation from the same random data. fill() writes
 * cards and sessions to the store and keeps them in memory; the model loads the store, while the
 * expected figures come from the in-memory lists. The test first compares the sums loaded by SQL,
 * then runs expectSameFigures() for each filter under each range. The moment in now must be set
 * before fill() and load(), because the data is spread around it.
 */
#include "AnalyticsStoreFixture.h"

#include "analytics/AnalyticsCharts.h"
#include "base/NaturalOrder.h"

#include <QRandomGenerator>

#include <algorithm>

namespace tolvan {
namespace {

using test::at;
using Source = TimeSession::Source;

// Random sessions across changes of daylight saving time, week and month bounds and a new year: the figures the
// model derives from the sums SQL makes equal the figures of the sessions themselves, and under every filter the
// card options, stuck cards and completions equal those worked out from the cards.
class AnalyticsDifferentialTest : public test::AnalyticsStoreFixture, public testing::WithParamInterface<const char*> {
protected:
    // The same seed gives the same data, so a failure can be repeated. The order of the random
    // draws is part of that: adding or moving one changes everything drawn after it.
    void fill(quint32 seed) {
        QRandomGenerator random(seed);
        const QStringList projects{u"P1"_qs, u"P2"_qs, u"P3"_qs, u"P4"_qs};
        for (const QString& id : projects)
            addProject(id, u"Project "_qs + id);
        for (int i = 0; i < 14; ++i) {
            const QString id = u"C%1"_qs.arg(i, 2, 10, QLatin1Char('0'));
            std::optional<QString> projectID;
            // Cards 0, 3, 6, 9 and 12 have no project; the others go by i % 4, so C01, C05 and C13
            // land in P2 and C04 and C08 in P1.
            if (i % 3 != 0)
                projectID = projects[i % projects.size()];
            Card card = test::card(id, i % 5 == 0 ? CardStatus::complete : CardStatus::waiting, nullptr, projectID);
            // Up to 70 days back, which is longer than the eight weeks of the completions chart
            // and spans both sides of the eight-day limit for stuck cards.
            card.statusChangedAt = now.addSecs(-qint64(random.bounded(70 * 86400)));
            card.sortOrder = i;
            // C00, C04, C08 and C12 share a name. C04 and C08 share P1 as well, and the other two
            // have no project, so even labels with the project added can tie and fall back to
            // board order.
            card.displayName = i % 4 == 0 ? u"Same name"_qs : u"Card "_qs + id;
            addCard(card);
            cards.append(card);
            if (i % 2 == 0)
                addTag(u"T1"_qs, u"Even"_qs, id);
        }
        // Starts range from 80 days before now to 2 days after it, so some sessions lie before the
        // eight weeks and some in the future.
        const qint64 first = now.toSecsSinceEpoch() - 80 * 86400;
        const qint64 span = 82 * 86400;
        QSet<qint64> runningStarts;
        for (int i = 0; i < 700; ++i) {
            TimeSession session;
            session.id = u"S%1"_qs.arg(i);
            session.cardID = cards[random.bounded(cards.size())].id;
            const qint64 start = first + qint64(random.bounded(quint64(span)));
            session.startedAt = QDateTime::fromSecsSinceEpoch(start, Qt::UTC);
            // Out of 100: 5 sessions of no length, 10 under 90 seconds, 75 under three hours and
            // 10 under 50 hours, the last able to cross midnights and week bounds.
            const int shape = random.bounded(100);
            qint64 length = 0;
            if (shape < 5)
                length = 0;
            else if (shape < 15)
                length = random.bounded(90);
            else if (shape < 90)
                length = random.bounded(3 * 3600);
            else
                length = random.bounded(50 * 3600);
            // A running session has no end. It must have started before now, and no two share a
            // start second; a draw that fails either condition becomes an ordinary ended session.
            const bool running = shape >= 98 && start < now.toSecsSinceEpoch() && !runningStarts.contains(start);
            if (running)
                runningStarts.insert(start);
            else
                session.endedAt = session.startedAt.addSecs(length);
            session.source = random.bounded(10) < 3 ? Source::automatic : Source::manual;
            // Two in ten get a 1500 second target, one in ten 60, one in ten 600, and the
            // remaining six none.
            const int target = random.bounded(10);
            if (target < 2)
                session.targetSeconds = 1500;
            else if (target < 3)
                session.targetSeconds = 60;
            else if (target < 4)
                session.targetSeconds = 600;
            if (random.bounded(2) == 0)
                session.mood = allMoods()[random.bounded(5)];
            addSession(session);
            sessions.append(session);
        }
        // The store received the sessions in random order; the list used for the expected figures
        // is in order of start.
        std::stable_sort(sessions.begin(), sessions.end(),
                         [](const TimeSession& a, const TimeSession& b) { return a.startedAt < b.startedAt; });
        for (const Card& card : cards) {
            inputs.projectByCard.insert(card.id, card.projectID);
            inputs.cardNamesByID.insert(card.id, card.name());
        }
        for (const QString& id : projects)
            inputs.projectsByID.insert(id, Project{id, u"Project "_qs + id, u"#2A78D6"_qs});
    }

    // The model's filters applied to the sessions.
    QList<TimeSession> filteredSessions() const {
        QList<TimeSession> kept;
        for (const TimeSession& session : sessions) {
            // The card filter is tested separately, as passesFilters() is given no say in it here.
            if (model->passesFilters(session.cardID, inputs.projectByCard.value(session.cardID)) &&
                (!model->cardFilter() || *model->cardFilter() == session.cardID))
                kept.append(session);
        }
        return kept;
    }

    bool admitted(const Card& card) const {
        return model->passesFilters(card.id, card.projectID) &&
               (!model->cardFilter() || *model->cardFilter() == card.id);
    }

    // Tracked cards the project and tag filters admit, a name that several of them bear told apart by the project,
    // in natural order of the label (board order among equals).
    QList<FilterOption> expectedCardOptions() const {
        // One ended session is enough, even of no length; a card with only a running one isn't
        // offered.
        QSet<QString> tracked;
        for (const TimeSession& session : sessions) {
            if (session.endedAt)
                tracked.insert(session.cardID);
        }
        QList<const Card*> candidates;
        QHash<QString, int> nameCounts;
        for (const Card& card : cards) {
            // The card filter is deliberately absent: choosing C04 must not shrink the list it was
            // chosen from.
            if (tracked.contains(card.id) && model->passesFilters(card.id, card.projectID)) {
                candidates.append(&card);
                nameCounts[card.name()] += 1;
            }
        }
        QList<FilterOption> options;
        for (const Card* card : candidates) {
            QString label = card->name();
            // Names are counted among the candidates only, so a name whose other bearers are
            // filtered out stays plain.
            if (nameCounts.value(label) > 1)
                label += u" \u2014 "_qs + (card->projectID ? u"Project "_qs + *card->projectID : u"No Project"_qs);
            options.append({card->id, label});
        }
        std::stable_sort(options.begin(), options.end(), [](const FilterOption& a, const FilterOption& b) {
            return NaturalOrder::lessThan(a.name, b.name);
        });
        return options;
    }

    // The admitted cards waiting eight elapsed days or more (id, days), longest first, then in board order.
    QList<std::pair<QString, qint64>> expectedStuck() const {
        QList<std::pair<QString, qint64>> stuck;
        for (const Card& card : cards) {
            // Whole spans of 86400 seconds, not calendar days: 7 days and 23 hours count as 7 and
            // stay out, exactly 8 days are in.
            const qint64 days = card.statusChangedAt.secsTo(now) / 86400;
            if (admitted(card) && card.status == CardStatus::waiting && days >= 8)
                stuck.append({card.id, days});
        }
        // The cards were created in board order, so a stable sort by days alone leaves equals in
        // that order.
        std::stable_sort(stuck.begin(), stuck.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        return stuck;
    }

    // The admitted cards completed in each of the eight weeks.
    QList<CompletionRow> expectedCompletions() const {
        const QList<QDateTime> weekStarts = TimeAggregation::weekStarts(now, 8, calendar);
        QList<CompletionRow> rows;
        for (const QDateTime& start : weekStarts) {
            const auto count = std::count_if(cards.begin(), cards.end(), [&](const Card& card) {
                // A card belongs to the week whose start equals that of its own week. One
                // completed before the eight weeks matches no row, and a week without completions
                // still gets a row with 0.
                return admitted(card) && card.status == CardStatus::complete &&
                       calendar.weekInterval(card.statusChangedAt)->start == start;
            });
            rows.append({model->weekLabel(start), qint64(count)});
        }
        return rows;
    }

    // Compares what the model shows under its present filters and range with the same figures
    // built from the sessions. The caller must have applied the filters; the text names the
    // combination in a failure.
    void expectSameFigures(const std::string& what) {
        SCOPED_TRACE(what);
        const StatsDateLabels labels(calendar, u"en_GB"_qs);
        AnalyticsSnapshot::Inputs filtered = inputs;
        filtered.sessions = filteredSessions();
        EXPECT_EQ(model->snapshot(), AnalyticsSnapshot::build(filtered, model->range(), now, calendar, labels));

        const QList<DateInterval> days = AnalyticsCharts::chartDays(model->range(), now, calendar);
        // The names come from the model's own options, which are checked against the cards further
        // down, so a wrong label shows there and not here.
        QHash<QString, QString> names;
        for (const FilterOption& option : model->cardOptions())
            names.insert(option.id, option.name);
        EXPECT_EQ(model->daily(),
                  AnalyticsCharts::dailyChart(days, AnalyticsCharts::daySeconds(filtered.sessions, days), names));

        const QList<QDateTime> weekStarts = TimeAggregation::weekStarts(now, 8, calendar);
        // Runs to the end of the current week, not to now, so a session later this week still
        // counts.
        const DateInterval eightWeeks{weekStarts.first(), calendar.weekInterval(now)->end};
        const auto perProject = StatsAggregation::secondsByProject(TimeAggregation::clip(filtered.sessions, eightWeeks),
                                                                   inputs.projectByCard);
        const WeeklyChart weekly = AnalyticsCharts::weeklyChart(
            weekStarts, TimeAggregation::weeklyTotals(filtered.sessions, inputs.projectByCard, now, 8, calendar),
            perProject, inputs.projectsByID, [this](const QDateTime& start) { return model->weekLabel(start); });
        EXPECT_EQ(model->weeklyRows(), weekly.rows);
        EXPECT_EQ(model->seriesNames(), weekly.seriesNames);
        EXPECT_EQ(model->seriesColors(), weekly.seriesColors);
        // Neither age nor length matters here: one ended session that passes the filters is
        // enough.
        EXPECT_EQ(model->hasAnyTrackedTime(), std::any_of(filtered.sessions.begin(), filtered.sessions.end(),
                                                          [](const TimeSession& s) { return s.endedAt.has_value(); }));

        EXPECT_EQ(model->cardOptions(), expectedCardOptions());
        QList<std::pair<QString, qint64>> stuck;
        for (const StuckCard& card : model->stuckInWaiting())
            stuck.append({card.card.id, card.days});
        EXPECT_EQ(stuck, expectedStuck());
        EXPECT_EQ(model->completions(), expectedCompletions());
    }

    QList<Card> cards;
    QList<TimeSession> sessions;
    AnalyticsSnapshot::Inputs inputs;
};

TEST_P(AnalyticsDifferentialTest, theSumsOfSqlGiveTheFiguresOfTheSessions) {
    now = at(GetParam());
    // Seeded from the moment, so each parameter gets its own data, the same at every run.
    fill(quint32(now.toSecsSinceEpoch()));
    load();
    ASSERT_FALSE(model->errorMessage().has_value()) << model->errorMessage()->toStdString();
    // These checks guard against a hollow pass, in which both sides agree because there is nothing
    // to compare.
    ASSERT_GT(model->snapshot().settledSessionCount, 10); // the week holds enough to tell
    ASSERT_FALSE(model->dailyEmptyText().has_value());
    ASSERT_FALSE(model->weeklyEmptyText().has_value());

    const AnalyticsBounds bounds = AnalyticsBounds::at(now, calendar);
    const auto expected = AnalyticsQueries::sumsOf(sessions, bounds, calendar);
    const auto reader = SQLiteConnection::openReadOnly(path);
    const AnalyticsLoad load = AnalyticsQueries::load(*reader, bounds);
    // The loop below visits expected keys only, so a surplus key from SQL would show in this count
    // alone.
    EXPECT_EQ(load.sums.keys().size(), expected.keys().size());
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        EXPECT_EQ(load.sums.value(it.key()), it.value()) << it.key().toStdString();

    // By the way fill() deals them out, the cards in P2 are all odd and the tagged ones all even,
    // so "a tag in one project" covers the case where no card has both.
    const struct {
        const char* name;
        ProjectFilter project;
        std::optional<QString> tag;
        std::optional<QString> card;
    } filters[] = {
        {"no filter", ProjectFilter::any(), std::nullopt, std::nullopt},
        {"one project", ProjectFilter::project(u"P2"_qs), std::nullopt, std::nullopt},
        {"without a project", ProjectFilter::unassigned(), std::nullopt, std::nullopt},
        {"a tag", ProjectFilter::any(), u"T1"_qs, std::nullopt},
        {"a tag in one project", ProjectFilter::project(u"P2"_qs), u"T1"_qs, std::nullopt},
        {"a card", ProjectFilter::any(), std::nullopt, u"C04"_qs},
    };
    for (const auto& filter : filters) {
        // All three are set on each pass, so nothing lingers from the filter before.
        model->setProjectFilter(filter.project);
        model->setTagFilter(filter.tag);
        model->setCardFilter(filter.card);
        model->applyFilters();
        for (StatsRange range : allStatsRanges()) {
            model->setRange(range);
            expectSameFigures(std::string(filter.name) + ", " + rawValue(range).toStdString());
        }
        // Each filter is thus applied with the week range in force, as the first one was.
        model->setRange(StatsRange::week);
    }
}

// The day after Europe's clocks go forward, three days after they go back, and a New Year's Day in
// the middle of a week, so that week belongs to two years.
INSTANTIATE_TEST_SUITE_P(Moments, AnalyticsDifferentialTest,
                         testing::Values("2025-03-31T10:00:00Z", "2025-10-29T10:00:00Z", "2026-01-01T12:00:00Z"));

} // namespace
} // namespace tolvan
