/*
 * Exercises the update checker against a transport made up by the test and a defaults file in a
 * temporary directory. Each call builds a new checker over the same file, so what one check
 * learned reaches the next through the stored keys alone. A test sets the answer, runs a check
 * with an explicit running build and time, then compares the verdict, the keys and the number of
 * availability notices. Later tests write the keys directly, to show how stored values are judged
 * when they are read back.
 */
#include "settings/UpdateChecker.h"
#include "settings/UpdateAvailabilityNotice.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>

#include <limits>
#include <vector>

#include <gtest/gtest.h>

using namespace tolvan;
using Verdict = Appcast::Verdict;

namespace {

// The build goes into sparkle:version, the number that is compared, and the version into the short
// string that is stored beside it. Nothing is escaped, so a version holding a quote or an angle
// bracket would change the XML itself.
QByteArray feedOffering(qint64 build, const QByteArray& version) {
    return "<rss><channel><item><enclosure sparkle:version=\"" + QByteArray::number(build) +
           "\" sparkle:shortVersionString=\"" + version + "\"/></item></channel></rss>";
}

// A fixed instant of whole seconds: the last check is stored as a number of seconds, so it reads
// back equal to this value.
const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

class UpdateCheckerTest : public testing::Test {
protected:
    // A checker over the test's own defaults whose transport answers `answer` and counts its calls.
    UpdateChecker checker() {
        UpdateChecker made = UpdateChecker::standard();
        made.defaults = Defaults(path);
        // Captures the fixture by pointer, so a checker made here must not outlive the test.
        made.transport = [this](QUrl url) -> QCoro::Task<std::optional<QByteArray>> {
            ++fetches;
            fetched = url;
            // A copy is handed over, so the same answer serves repeated checks until the test
            // changes it.
            std::optional<QByteArray> body = answer;
            co_return body;
        };
        return made;
    }
    // The temporary checker lives until the whole expression ends, so it is still there while
    // await runs the check to its verdict.
    Verdict check(qint64 running, QDateTime at = start) { return test::await(checker().check(running, at)); }
    Defaults defaults() const { return Defaults(path); }

    QString path = QDir(test::makeTempDirectory(u"updates"_qs)).filePath(u"defaults.json"_qs);
    std::optional<QByteArray> answer;
    int fetches = 0;
    QUrl fetched;
    // The notice object is shared by the whole process. The spy is made with the fixture, so it
    // counts only what is emitted during this test.
    QSignalSpy notices{&UpdateAvailabilityNotice::shared(), &UpdateAvailabilityNotice::availabilityChanged};
};

} // namespace

TEST_F(UpdateCheckerTest, aCheckIsDueUntilOneIsUnderstoodFromThisBuildAndAgainSixHoursLater) {
    EXPECT_TRUE(checker().isDue(57, start));
    // Build 50 is older than the running 57, yet the feed was understood, and that is enough to
    // store the time and the build it was checked from.
    answer = feedOffering(50, "0.5");
    EXPECT_EQ(check(57), Verdict::upToDate());
    EXPECT_FALSE(checker().isDue(57, start));
    EXPECT_TRUE(checker().isDue(58, start)); // the app was replaced
    // Six hours are 21,600 s, and the bound is inclusive: one second less is not due, exactly that
    // much is.
    EXPECT_FALSE(checker().isDue(57, start.addSecs(21'599)));
    EXPECT_TRUE(checker().isDue(57, start.addSecs(21'600)));
    // A last check stored in the future is not due until 21,600 s after it.
    const QDateTime future = start.addSecs(100'000);
    defaults().setDouble(u"tolvan.update.lastSuccessfulCheck"_qs, double(future.toSecsSinceEpoch()));
    EXPECT_FALSE(checker().isDue(57, start));
    EXPECT_FALSE(checker().isDue(57, future.addSecs(21'599)));
    EXPECT_TRUE(checker().isDue(57, future.addSecs(21'600)));
    EXPECT_EQ(checker().lastSuccessfulCheck(), future);
    // A stored build of the wrong type counts as none.
    defaults().setString(u"tolvan.update.lastCheckedFromBuild"_qs, u"57"_qs);
    // The stored time still lies 100,000 s ahead, which by itself would keep a check from being
    // due. The build that cannot be read as an integer is what makes it due.
    EXPECT_TRUE(checker().isDue(57, start));
}

TEST_F(UpdateCheckerTest, aNewerBuildIsStoredAndNoticedOnceAndNothingNewerRemovesItWithANotice) {
    answer = feedOffering(120, "1.6");
    EXPECT_EQ(check(119), Verdict::updateAvailable({120, u"1.6"_qs}));
    EXPECT_EQ(fetched, UpdateChecker::feedURL());
    EXPECT_EQ(defaults().integerValue(u"tolvan.update.availableBuild"_qs), 120);
    EXPECT_EQ(defaults().stringValue(u"tolvan.update.availableVersion"_qs), u"1.6"_qs);
    // The build that ran the check is stored, not the one offered. isDue compares against it to
    // notice that the app was replaced.
    EXPECT_EQ(defaults().integerValue(u"tolvan.update.lastCheckedFromBuild"_qs), 119);
    EXPECT_EQ(checker().lastSuccessfulCheck(), start);
    EXPECT_EQ(notices.count(), 1);
    // The same build again: stored again, no notice.
    EXPECT_EQ(check(119, start.addSecs(60)), Verdict::updateAvailable({120, u"1.6"_qs}));
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(checker().lastSuccessfulCheck(), start.addSecs(60));
    // A different newer build: a notice again; an empty version is stored as it is.
    answer = feedOffering(121, "");
    check(119);
    EXPECT_EQ(notices.count(), 2);
    EXPECT_EQ(defaults().stringValue(u"tolvan.update.availableVersion"_qs), QString());
    // Nothing newer: both keys go, with a notice; a second time there was nothing stored, so no notice.
    answer = feedOffering(119, "1.5");
    EXPECT_EQ(check(119), Verdict::upToDate());
    EXPECT_FALSE(defaults().contains(u"tolvan.update.availableBuild"_qs));
    EXPECT_FALSE(defaults().contains(u"tolvan.update.availableVersion"_qs));
    // The count so far is one for build 120, one for build 121 and one for the removal.
    EXPECT_EQ(notices.count(), 3);
    check(119);
    EXPECT_EQ(notices.count(), 3);
}

TEST_F(UpdateCheckerTest, noBytesOrAnUnreadableFeedEndUnknownWritingNothing) {
    // In turn no reply at all, a reply of zero bytes, and XML that breaks off before its elements
    // are closed.
    for (const std::optional<QByteArray>& body : {std::optional<QByteArray>(), std::optional<QByteArray>(QByteArray()),
                                                  std::optional<QByteArray>("<rss><channel><item>")}) {
        answer = body;
        EXPECT_EQ(check(3), Verdict::unknown());
        // An empty store also means that no time of a last check was written, so a failed check
        // leaves the next one due.
        EXPECT_TRUE(defaults().dictionaryRepresentation().isEmpty());
        EXPECT_EQ(notices.count(), 0);
    }
    // One fetch for each of the three checks: a failure is not retried within the same check.
    EXPECT_EQ(fetches, 3);
}

TEST_F(UpdateCheckerTest, theStoredBuildIsOfferedOnlyAboveTheRunningAndTheDismissedBuild) {
    EXPECT_EQ(checker().available(119), std::nullopt);
    defaults().setInteger(u"tolvan.update.availableBuild"_qs, 120);
    EXPECT_EQ(checker().available(119), std::nullopt); // no version stored
    defaults().setString(u"tolvan.update.availableVersion"_qs, u"1.6"_qs);
    const UpdateChecker::Offer offer{120, u"1.6"_qs};
    EXPECT_EQ(checker().available(119), offer);
    // Build 120 is not above itself, so an app that has since been updated stops offering it
    // without the key being removed.
    EXPECT_EQ(checker().available(120), std::nullopt);
    // Dismissing 119 does not hide 120: a dismissal covers its own build and those below it.
    defaults().setInteger(u"tolvan.update.dismissedBuild"_qs, 119);
    EXPECT_EQ(checker().available(119), offer);
    // Read as a number, 200 would hide the offer of 120. The offer stays because the string counts
    // as 0.
    defaults().setString(u"tolvan.update.dismissedBuild"_qs, u"200"_qs); // not an integer: 0
    EXPECT_EQ(checker().available(119), offer);
    defaults().setInteger(u"tolvan.update.dismissedBuild"_qs, 120);
    EXPECT_EQ(checker().available(119), std::nullopt);
    defaults().setInteger(u"tolvan.update.dismissedBuild"_qs, 121);
    EXPECT_EQ(checker().available(119), std::nullopt);
}

// Zero stands for text that cannot be used as well as for none. The range ends are both accepted,
// and 9223372036854775808, one past the upper end, gives 0 instead of wrapping round to a negative
// build.
TEST(UpdateCheckerRunningBuild, anOptionalSignThenAsciiDigitsInRangeElseZero) {
    struct Case {
        std::optional<QString> text;
        qint64 build;
    };
    const std::vector<Case> cases = {
        {u"57"_qs, 57},
        {u"+57"_qs, 57},
        {u"-3"_qs, -3},
        {u"0012"_qs, 12},
        {u"9223372036854775807"_qs, 9223372036854775807LL},
        {u"-9223372036854775808"_qs, std::numeric_limits<qint64>::min()},
        {u"9223372036854775808"_qs, 0},
        {u" 57"_qs, 0},
        {u"5.7"_qs, 0},
        {u"+"_qs, 0},
        {u""_qs, 0},
        {std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(u"(none)"_qs).toStdString());
        EXPECT_EQ(UpdateChecker::buildFromText(c.text), c.build);
    }
}

TEST_F(UpdateCheckerTest, aStoredTimeOutsideTheRepresentableRangeReadsAsNoneAndMakesACheckDue) {
    struct Case {
        const char* name;
        double seconds;
        bool readsAsTime;
    };
    // The limit comes from milliseconds in a signed 64-bit integer, at most about 9.22e18. 9.3e15
    // s would be 9.3e18 ms and does not fit, while 3.2e15 s is 3.2e18 ms and does.
    const std::vector<Case> cases = {
        {"1e300 seconds", 1e300, false},
        {"-1e300 seconds", -1e300, false},
        {"just past 64-bit milliseconds", 9.3e15, false},
        {"before 64-bit milliseconds", -9.3e15, false},
        {"infinity", std::numeric_limits<double>::infinity(), false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
        {"a hundred million years ahead", 3.2e15, true},
        {"the epoch", 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The build matches the one passed to isDue below, so the stored time alone decides.
        defaults().setInteger(u"tolvan.update.lastCheckedFromBuild"_qs, 57);
        // A store that cannot hold the number (JSON has no infinity or NaN) leaves something that is no number.
        defaults().setDouble(u"tolvan.update.lastSuccessfulCheck"_qs, c.seconds);
        const std::optional<QDateTime> read = checker().lastSuccessfulCheck();
        EXPECT_EQ(read.has_value(), c.readsAsTime);
        if (read) {
            EXPECT_EQ(double(read->toMSecsSinceEpoch()), c.seconds * 1000.0);
        }
        // Comparing with start is enough because no case lies within six hours of it: the epoch is
        // 1,700,000,000 s back, so a check is due, and 3.2e15 s is far ahead, so none is.
        EXPECT_EQ(checker().isDue(57, start), !c.readsAsTime || c.seconds < double(start.toSecsSinceEpoch()));
    }
}

TEST_F(UpdateCheckerTest, aStoredVersionIsOfferedOnlyAsAPlainVersionTextOfAtMostThirtyTwoCharacters) {
    struct Case {
        const char* name;
        QString version;
        bool offered;
    };
    const std::vector<Case> cases = {
        {"digits and dots", u"1.6.2"_qs, true},
        {"a pre-release", u"2.0-beta.1+build.7"_qs, true},
        {"none given", QString(), true},
        {"thirty-two characters", QString(32, u'1'), true},
        {"thirty-three characters", QString(33, u'1'), false},
        {"a hundred thousand characters", QString(100'000, u'9'), false},
        {"a right-to-left override", u"1.6\u202E.exe"_qs, false},
        {"a directional isolate", u"\u20681.6\u2069"_qs, false},
        {"a blank", u"1.6 now"_qs, false},
        {"a new line", u"1.6\nDownload"_qs, false},
        {"another script's digits", u"\u0661.\u0662"_qs, false},
        {"a leading dot", u".1"_qs, false},
        {"a NUL", u"1.6"_qs + QChar(0), false},
    };
    // Build 120 is above the running 119 and nothing is dismissed, so whether there is an offer
    // depends on the version text alone.
    defaults().setInteger(u"tolvan.update.availableBuild"_qs, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setString(u"tolvan.update.availableVersion"_qs, c.version);
        EXPECT_EQ(checker().available(119).has_value(), c.offered);
        // The rule is asked directly as well, so that it and the stored offer cannot drift apart.
        // An empty text passes both.
        EXPECT_EQ(UpdateChecker::isPlainVersion(c.version), c.offered);
    }
}
