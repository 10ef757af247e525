/*
 * Drives the real analytics page over a filled store and checks what its widgets show, saving
 * screenshots in both looks along the way. The usual path is `fillWeek`, then `showPage`, which
 * waits for the reload that showing the page starts, and then lookups of child widgets by object
 * name. Because that reload uses the current time, all data is placed relative to the present week
 * and not to fixed dates.
 */
#include "AnalyticsStoreFixture.h"

#include "analytics/ui/AnalyticsBarChart.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"
#include "analytics/ui/AnalyticsView.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QLegend>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedBarSeries>

namespace tolvan {
namespace {

using Source = TimeSession::Source;

// The page over a store filled around the real present (each showing reloads at the current moment).
class AnalyticsViewTest : public test::AnalyticsStoreFixture {
protected:
    // The base set-up runs first; the moment and the calendar are then replaced by the real ones,
    // and the week's start is taken from them. `at` and `fillWeek` depend on these values.
    void SetUp() override {
        AnalyticsStoreFixture::SetUp();
        now = QDateTime::currentDateTimeUtc();
        calendar = Calendar::current();
        weekStart = calendar.weekInterval(now)->start;
    }
    // Saving both looks changes the application's palette. A default palette here keeps one test's
    // look out of the next.
    void TearDown() override { QApplication::setPalette(QPalette()); }

    // Builds an ended session whose hours count from the start of the week, not from now. Negative
    // hours reach into earlier weeks. The running number keeps the ids unique within a test.
    TimeSession at(const QString& cardID, qint64 hoursIntoWeek, qint64 minutes, Source source = Source::manual,
                   std::optional<qint64> target = std::nullopt, std::optional<Mood> mood = std::nullopt) {
        TimeSession session;
        session.id = u"S%1"_qs.arg(++sessionCount);
        session.cardID = cardID;
        session.startedAt = weekStart.addSecs(hoursIntoWeek * 3600);
        session.endedAt = session.startedAt.addSecs(minutes * 60);
        session.source = source;
        session.targetSeconds = target;
        session.mood = mood;
        return session;
    }

    void fillWeek(bool withOnDesktop) {
        // The markup in this name and in the card "Website <img src=x>" shows whether the page
        // displays names as plain text.
        addProject(u"P1"_qs, u"<b>Alpha</b>"_qs, u"#2A78D6"_qs);
        addProject(u"P2"_qs, u"Beta"_qs, u"#E87BA4"_qs);
        Card report = test::card(u"A"_qs, CardStatus::inProgress, nullptr, u"P1"_qs);
        report.displayName = u"Quarterly report"_qs;
        addCard(report);
        Card site = test::card(u"B"_qs, CardStatus::waiting, nullptr, u"P2"_qs);
        site.displayName = u"Website <img src=x>"_qs;
        // 31 days of waiting is past the 30 at which a stuck card's days start to warn.
        site.statusChangedAt = now.addDays(-31);
        site.sortOrder = 1;
        addCard(site);
        Card loose = test::card(u"C"_qs, CardStatus::complete, nullptr);
        loose.displayName = u"Loose ends"_qs;
        loose.statusChangedAt = now.addDays(-8);
        loose.sortOrder = 2;
        addCard(loose);
        addTag(u"T"_qs, u"Urgent"_qs, u"A"_qs);
        // The eight sessions start four hours apart and last 25 to 95 minutes, so each reaches its
        // target of 1500 seconds. The first six are rated and the last two are not, which gives
        // both the mood ladder and the unrated block something to show.
        const Mood moods[] = {Mood::deep, Mood::focused, Mood::ok, Mood::scattered};
        for (int i = 0; i < 8; ++i)
            addSession(at(i % 2 ? u"A"_qs : u"B"_qs, 2 + 4 * i, 25 + 10 * i, Source::manual, 1500,
                          i < 6 ? std::optional(moods[i % 4]) : std::nullopt));
        addSession(at(u"C"_qs, 30, 50));
        // Automatic and without a target: the one kind of session that makes the recording split
        // appear.
        if (withOnDesktop)
            addSession(at(u"C"_qs, 40, 45, Source::automatic));
        // Earlier weeks for the weekly chart.
        for (int w = 1; w < 6; ++w)
            addSession(at(w % 2 ? u"A"_qs : u"B"_qs, -24 * 7 * w + 10, 60 + 20 * w));
    }

    // Shows the page and waits for its reload.
    std::unique_ptr<AnalyticsView> showPage() {
        auto view = std::make_unique<AnalyticsView>(*model);
        view->resize(720, 1900);
        // Read before showing, as showing starts the reload. Waiting for "not loading" alone could
        // succeed before the reload has begun, so the load time must have changed as well.
        const QDateTime before = model->loadedAt();
        view->show();
        EXPECT_TRUE(test::waitUntil([&] { return !model->isLoading() && model->loadedAt() != before; }));
        return view;
    }

    void saveBothLooks(AnalyticsView& view, const QString& name) {
        // Each look gets its own file, named after the page's state and the look.
        test::inBothLooks([&](Appearance appearance) {
            QTest::qWait(50); // the page redraws once every child has the new palette
            test::saveScreenshot(view.widget()->grab(), u"analytics-"_qs + name + u'-' + test::lookName(appearance));
        });
    }

    QDateTime weekStart;
    int sessionCount = 0;
};

TEST_F(AnalyticsViewTest, aPageWithNothingTracked) {
    auto view = showPage();
    // The smallest size follows the size scale, so the test scales its figures too instead of
    // comparing plain pixels.
    EXPECT_GE(view->minimumWidth(), scaledPixels(700));
    EXPECT_GE(view->minimumHeight(), scaledPixels(560));
    auto* weekly = view->findChild<AnalyticsBarChart*>(u"analytics.weeklyChart"_qs);
    ASSERT_NE(weekly, nullptr);
    // `isVisibleTo` tells whether the chart itself is hidden, whatever the state of the window
    // around it.
    EXPECT_FALSE(weekly->isVisibleTo(view.get()));
    auto* tags = view->findChild<QComboBox*>(u"analytics.filter.tag"_qs);
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->count(), 1); // "All Tags", no separator
    EXPECT_EQ(tags->itemText(0), u"All Tags"_qs);
    EXPECT_EQ(tags->accessibleName(), u"Tag"_qs);
    saveBothLooks(*view, u"empty"_qs);
}

TEST_F(AnalyticsViewTest, aLoadedWeekShowsNamesVerbatimAndNoRecordingSplitWithoutOnDesktopTime) {
    fillWeek(false);
    auto view = showPage();
    ASSERT_GT(model->snapshot().totalSeconds, 0);
    auto* recording = view->findChild<QWidget*>(u"analytics.recording"_qs);
    ASSERT_NE(recording, nullptr);
    // All of this week's sessions are manual, so the section must stay hidden although there is
    // time to show.
    EXPECT_FALSE(recording->isVisibleTo(view.get()));

    auto* projects = view->findChild<QComboBox*>(u"analytics.filter.project"_qs);
    ASSERT_NE(projects, nullptr);
    // Index 2, because the separator takes up index 1 in the combo box.
    EXPECT_EQ(projects->itemText(2), u"<b>Alpha</b>"_qs);
    auto* rows = view->findChild<RowsView*>(u"analytics.projects"_qs);
    ASSERT_NE(rows, nullptr);
    QStringList names;
    for (const auto& row : rows->rows())
        names.append(row.name);
    EXPECT_TRUE(names.contains(u"<b>Alpha</b>"_qs));
    auto* weekly = view->findChild<AnalyticsBarChart*>(u"analytics.weeklyChart"_qs);
    ASSERT_NE(weekly, nullptr);
    // The chart's first series holds one bar set for each project, and their labels are what the
    // legend shows.
    const auto sets = qobject_cast<QStackedBarSeries*>(weekly->chart()->series().value(0))->barSets();
    QStringList labels;
    for (const QBarSet* set : sets)
        labels.append(set->label());
    // Here the name is escaped, unlike in the rows and the combo box: the legend reads its labels
    // as rich text, and the raw name would turn bold and lose its tags.
    EXPECT_TRUE(labels.contains(u"&lt;b&gt;Alpha&lt;/b&gt;"_qs)) << labels.join(u", "_qs).toStdString();
    auto* stuck = view->findChild<RowsView*>(u"analytics.stuck"_qs);
    ASSERT_NE(stuck, nullptr);
    // Of the three cards only the one waiting for 31 days is listed.
    ASSERT_EQ(stuck->rows().size(), 1);
    EXPECT_EQ(stuck->rows()[0].name, u"Website <img src=x>"_qs);
    EXPECT_TRUE(stuck->rows()[0].trailingWarns);
    saveBothLooks(*view, u"week"_qs);

    // Goes through the button, so the link from the click to the model's range is checked as well.
    view->findChild<QPushButton*>(u"analytics.range.month"_qs)->click();
    EXPECT_EQ(model->range(), StatsRange::month);
    saveBothLooks(*view, u"month"_qs);
}

TEST_F(AnalyticsViewTest, onDesktopTimeShowsTheRecordingSplit) {
    fillWeek(true);
    auto view = showPage();
    auto* recording = view->findChild<QWidget*>(u"analytics.recording"_qs);
    EXPECT_TRUE(recording->isVisibleTo(view.get()));
    saveBothLooks(*view, u"on-desktop"_qs);
}

TEST_F(AnalyticsViewTest, anErrorShowsTheBannerAboveTheFilters) {
    fillWeek(false);
    auto view = showPage();
    // Taking away a table the model reads makes the next reload fail. The wait below does not
    // throw; the failure arrives as the model's error message.
    writer->execute(u"ALTER TABLE tags RENAME TO tags_away"_qs);
    test::awaitOrThrow(model->resetAndReload(QDateTime::currentDateTimeUtc(), Calendar::current()));
    ASSERT_TRUE(model->errorMessage().has_value());
    // Lets the page handle pending events, so that the banner is laid out before the screenshots.
    QCoreApplication::processEvents();
    saveBothLooks(*view, u"error"_qs);
    model->setErrorMessage(std::nullopt);
    writer->execute(u"ALTER TABLE tags_away RENAME TO tags"_qs);
}

TEST_F(AnalyticsViewTest, pickersApplyOnlyAChangedChoiceAndEachShowingStartsOver) {
    fillWeek(false);
    auto view = showPage();
    auto* projects = view->findChild<QComboBox*>(u"analytics.filter.project"_qs);
    // The signal stands for an applied choice, so a count of 0 shows that choosing the current
    // item did no work.
    QSignalSpy applied(model.get(), &AnalyticsModel::cardOptionsChanged);
    // Qt emits `activated` for a user's choice and not when code sets the index, so the test emits
    // it itself. Doing so does not move the box's current item; the text checked below changes
    // because the page follows the model.
    emit projects->activated(0); // "All Projects", already chosen
    EXPECT_EQ(model->projectFilter(), ProjectFilter::any());
    EXPECT_EQ(applied.count(), 0);
    emit projects->activated(2); // the separator sits at 1: "<b>Alpha</b>"
    EXPECT_EQ(model->projectFilter(), ProjectFilter::project(u"P1"_qs));
    EXPECT_EQ(projects->currentText(), u"<b>Alpha</b>"_qs);

    // Range, project and card are all moved off their defaults, so the reset after the next
    // showing has something to undo.
    model->setRange(StatsRange::month);
    auto* cards = view->findChild<QComboBox*>(u"analytics.filter.card"_qs);
    // "All Cards" is at 0 and the separator at 1, so 2 is the first card.
    emit cards->activated(2);
    ASSERT_TRUE(model->cardFilter().has_value());
    view->hide();
    // Taken while the page is hidden, for the same reason as in `showPage`: only a load after this
    // moment counts.
    const QDateTime before = model->loadedAt();
    view->show();
    ASSERT_TRUE(test::waitUntil([&] { return !model->isLoading() && model->loadedAt() != before; }));
    // Both sides must start over: the model's range is the week again, and the combo boxes and the
    // range button show it.
    EXPECT_EQ(model->range(), StatsRange::week);
    EXPECT_EQ(projects->currentIndex(), 0);
    EXPECT_EQ(cards->currentIndex(), 0);
    EXPECT_EQ(view->findChild<QComboBox*>(u"analytics.filter.tag"_qs)->currentIndex(), 0);
    EXPECT_TRUE(view->findChild<QPushButton*>(u"analytics.range.week"_qs)->isChecked());
}

} // namespace
} // namespace tolvan
