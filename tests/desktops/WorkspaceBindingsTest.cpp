/*
 * Checks the list that ties cards to desktops, both in memory and as stored in Defaults. Most
 * tests build a WorkspaceBindings on the fixture's own defaults file, change it, and then build a
 * second one on the same defaults to see what was really saved. Others write raw bytes under the
 * key first and look at what loading makes of them. Together they fix the order of the list, the
 * rule of one binding per card and per desktop, the stored JSON form, and the tolerance for
 * damaged data.
 */
#include "desktops/WorkspaceBindings.h"
#include "support/TestEnvironment.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolvan {
namespace {

const QString C1 = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString C2 = QStringLiteral("22222222-2222-2222-2222-222222222222");
const QString C3 = QStringLiteral("33333333-3333-3333-3333-333333333333");
const QString S1 = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
const QString S2 = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000002");
const QString S3 = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000003");

QDateTime at(qint64 seconds) {
    // Whole seconds after a fixed origin in UTC, so dates compare exactly after they have been
    // stored and read back.
    return QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, Qt::UTC);
}

class WorkspaceBindingsTest : public ::testing::Test {
protected:
    // A settings file in a temporary directory. GoogleTest builds a new fixture for each test, and
    // objects built on this member within one test share what is stored.
    Defaults defaults{test::makeTempDirectory(QStringLiteral("bindings")) + QStringLiteral("/suite.json")};

    std::optional<QByteArray> stored() const { return defaults.dataValue(WorkspaceBindings::defaultsKey); }
    // A failed assertion here leaves only this helper; the test is marked as failed but carries
    // on.
    void store(const QByteArray& json) { ASSERT_TRUE(defaults.setData(WorkspaceBindings::defaultsKey, json)); }

    // Three cards on three desktops, bound in order.
    WorkspaceBindings threeBound() {
        WorkspaceBindings b(defaults);
        b.bind(C1, S1, at(1));
        b.bind(C2, S2, at(2));
        b.bind(C3, S3, at(3));
        return b;
    }
};

TEST_F(WorkspaceBindingsTest, startsEmptyWithoutStoredDataAndLoadingWritesNothing) {
    // Construction loads. The key must still be absent afterwards, so merely looking at the
    // bindings leaves no trace in the settings.
    WorkspaceBindings b(defaults);
    EXPECT_TRUE(b.all().isEmpty());
    EXPECT_FALSE(defaults.contains(WorkspaceBindings::defaultsKey));
}

TEST_F(WorkspaceBindingsTest, bindingACardElsewhereMovesItWithoutDisplacingItself) {
    WorkspaceBindings b = threeBound();
    // C1 gives up S1 and goes to the end of the list with its new date. Its own old binding is not
    // reported; the result names only other cards that lost their desktop.
    const QList<WorkspaceBinding> displaced = b.bind(C1, QStringLiteral("NEW"), at(10));
    EXPECT_TRUE(displaced.isEmpty());
    const QList<WorkspaceBinding> expected{{C2, S2, at(2)}, {C3, S3, at(3)}, {C1, QStringLiteral("NEW"), at(10)}};
    EXPECT_EQ(b.all(), expected);
    // Loading a second object from the same defaults shows that bind has already saved, with no
    // separate step.
    EXPECT_EQ(WorkspaceBindings(defaults).all(), expected);
}

TEST_F(WorkspaceBindingsTest, bindingToAnOccupiedDesktopDisplacesItsHolder) {
    WorkspaceBindings b = threeBound();
    // C1 moves from S1 to S2, where C2 sits. C2 is returned with its original date, at(2), so the
    // caller can tell what was replaced.
    const QList<WorkspaceBinding> displaced = b.bind(C1, S2, at(10));
    EXPECT_EQ(displaced, (QList<WorkspaceBinding>{{C2, S2, at(2)}}));
    // C1's own binding went too: one binding per card and one per desktop.
    EXPECT_EQ(b.all(), (QList<WorkspaceBinding>{{C3, S3, at(3)}, {C1, S2, at(10)}}));
    EXPECT_EQ(b.cardBoundToSpace(S2), C1);
    EXPECT_EQ(b.cardBoundToSpace(S1), std::nullopt);
}

TEST_F(WorkspaceBindingsTest, bindingAgainToTheSameDesktopRenewsTheDate) {
    WorkspaceBindings b = threeBound();
    // Nobody is displaced, but the binding is removed and added again: C2 moves from the middle to
    // the end and carries at(50).
    EXPECT_TRUE(b.bind(C2, S2, at(50)).isEmpty());
    EXPECT_EQ(b.all(), (QList<WorkspaceBinding>{{C1, S1, at(1)}, {C3, S3, at(3)}, {C2, S2, at(50)}}));
}

TEST_F(WorkspaceBindingsTest, unbindRemovesAndSavesOnlyWhenSomethingWent) {
    WorkspaceBindings b = threeBound();
    const std::optional<QByteArray> before = stored();
    // An unknown card gives false and leaves the stored bytes as they were.
    EXPECT_FALSE(b.unbind(QStringLiteral("unknown")));
    EXPECT_EQ(stored(), before);

    EXPECT_TRUE(b.unbind(C2));
    EXPECT_EQ(b.all(), (QList<WorkspaceBinding>{{C1, S1, at(1)}, {C3, S3, at(3)}}));
    EXPECT_EQ(WorkspaceBindings(defaults).all(), b.all());
}

TEST_F(WorkspaceBindingsTest, unbindCardsKeepsOnlyTheGivenCards) {
    WorkspaceBindings b = threeBound();
    // A hand-written stored value shows whether a write happened: a save would rewrite it in compact form.
    const QByteArray handWritten = WorkspaceBindings::encode(b.all()).replace(",", ", ");
    store(handWritten);

    // An empty list of cards does not mean that all bindings go: the three stay, and nothing is
    // written.
    b.unbindCards({});
    EXPECT_EQ(b.all().size(), 3);
    EXPECT_EQ(stored(), handWritten);

    // All bound cards are in the list, so nothing changes and the spaced-out bytes survive. An id
    // without a binding is simply ignored.
    b.unbindCards({C1, C2, C3, QStringLiteral("not bound")});
    EXPECT_EQ(b.all().size(), 3);
    EXPECT_EQ(stored(), handWritten);

    // C1 and C2 are missing from the list and lose their bindings; this time the result is saved.
    b.unbindCards({C3, QStringLiteral("not bound")});
    EXPECT_EQ(b.all(), (QList<WorkspaceBinding>{{C3, S3, at(3)}}));
    EXPECT_EQ(WorkspaceBindings(defaults).all(), b.all());
}

TEST_F(WorkspaceBindingsTest, storesCompactJsonDataWithSecondsSince2001) {
    // 700'000'000.25 s after the start of 2001, which is 978'307'200 s after 1970, gives
    // 1'678'307'200.25 s. A quarter of a second is exact in binary, so the equality checks further
    // down need no tolerance.
    const QDateTime boundAt = *WorkspaceBinding::dateFromReferenceSeconds(700'000'000.25);
    EXPECT_EQ(boundAt, QDateTime::fromMSecsSinceEpoch(1'678'307'200'250, Qt::UTC));
    WorkspaceBindings b(defaults);
    b.bind(C1, S1, boundAt);

    const std::optional<QByteArray> data = stored();
    ASSERT_TRUE(data.has_value()) << "stored as data, not as text or array";
    // The ids used here hold no spaces, so any blank in the bytes would come from indented output.
    EXPECT_FALSE(data->contains(' '));
    EXPECT_FALSE(data->contains('\n'));
    const QJsonArray array = QJsonDocument::fromJson(*data).array();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject object = array.at(0).toObject();
    EXPECT_EQ(object.value(u"cardID").toString(), C1);
    EXPECT_EQ(object.value(u"spaceUUID").toString(), S1);
    EXPECT_EQ(object.value(u"boundAt").toDouble(), 700'000'000.25);

    const WorkspaceBindings reloaded(defaults);
    ASSERT_EQ(reloaded.all().size(), 1);
    EXPECT_EQ(reloaded.all().at(0), (WorkspaceBinding{C1, S1, boundAt}));
}

TEST_F(WorkspaceBindingsTest, readsWhatEarlierVersionsWrote) {
    // Keys come in another order, an unknown key is skipped, and ids need not look like UUIDs. A
    // negative date is valid: -5 lies five seconds before 2001, at 978'307'195 s.
    store(R"([{"spaceUUID":"S-1","boundAt":700000000.25,"cardID":"C-1","note":"ignored"},)"
          R"({"cardID":"C-2","spaceUUID":"S-2","boundAt":-5}])");
    const WorkspaceBindings b(defaults);
    EXPECT_EQ(
        b.all(),
        (QList<WorkspaceBinding>{
            {QStringLiteral("C-1"), QStringLiteral("S-1"), QDateTime::fromMSecsSinceEpoch(1'678'307'200'250, Qt::UTC)},
            {QStringLiteral("C-2"), QStringLiteral("S-2"), QDateTime::fromMSecsSinceEpoch(978'307'195'000, Qt::UTC)},
        }));
}

TEST_F(WorkspaceBindingsTest, aMalformedElementIsLeftOutAndTheOthersSurviveTheNextSave) {
    // Four bad elements sit between two good ones: a missing date, a numeric card id, a date given
    // as text, and a plain string in place of an object. Each is left out by itself, without
    // giving up the list.
    const QByteArray damaged = R"([{"cardID":"C-1","spaceUUID":"S-1","boundAt":10},)"
                               R"({"cardID":"C-X","spaceUUID":"S-X"},)"
                               R"({"cardID":7,"spaceUUID":"S-Y","boundAt":1},)"
                               R"({"cardID":"C-Z","spaceUUID":"S-Z","boundAt":"yesterday"},)"
                               R"("not an object",)"
                               R"({"cardID":"C-2","spaceUUID":"S-2","boundAt":20}])";
    store(damaged);
    WorkspaceBindings b(defaults);
    const QList<WorkspaceBinding> wellFormed{
        {QStringLiteral("C-1"), QStringLiteral("S-1"), *WorkspaceBinding::dateFromReferenceSeconds(10)},
        {QStringLiteral("C-2"), QStringLiteral("S-2"), *WorkspaceBinding::dateFromReferenceSeconds(20)}};
    EXPECT_EQ(b.all(), wellFormed);
    EXPECT_EQ(stored(), damaged) << "loading never writes";

    // Saving writes the list held in memory. The damaged elements disappear from storage at this
    // point, while C-1 and C-2 are kept alongside the new binding.
    b.bind(C3, S3, at(3));
    QList<WorkspaceBinding> expected = wellFormed;
    expected.append({C3, S3, at(3)});
    EXPECT_EQ(WorkspaceBindings(defaults).all(), expected);
}

TEST_F(WorkspaceBindingsTest, unreadableStoredValuesCountAsNoBindings) {
    // Here the value as a whole yields nothing, for example because the top level is an object
    // instead of an array, or because the only element is a number too large for a double.
    const QByteArray cases[] = {"not json", R"({"cardID":"C","spaceUUID":"S","boundAt":1})", "", "[1e999]"};
    for (const QByteArray& data : cases) {
        store(data);
        EXPECT_TRUE(WorkspaceBindings(defaults).all().isEmpty()) << data.constData();
    }
    // Stored as text instead of data.
    ASSERT_TRUE(defaults.setString(WorkspaceBindings::defaultsKey, QStringLiteral("[]")));
    EXPECT_TRUE(WorkspaceBindings(defaults).all().isEmpty());
}

TEST_F(WorkspaceBindingsTest, datesOutsideTheRepresentableRangeAreMalformed) {
    // The conversion returns an empty optional for such values instead of a wrapped or clamped
    // date, which is what lets loading leave the element out.
    EXPECT_FALSE(WorkspaceBinding::dateFromReferenceSeconds(1e300));
    EXPECT_FALSE(WorkspaceBinding::dateFromReferenceSeconds(std::numeric_limits<double>::infinity()));
    // Dates before 2001 are negative and keep their fraction both ways.
    EXPECT_EQ(WorkspaceBinding::referenceSeconds(*WorkspaceBinding::dateFromReferenceSeconds(-12.5)), -12.5);
}

TEST_F(WorkspaceBindingsTest, cardBoundToSpaceGivesTheFirstHolderOfAHandWrittenList) {
    // Both cards claim desktop S. Loading keeps both, since one binding per desktop is enforced by
    // bind and not by reading. The lookup takes the first in list order, C-1, although C-2 has the
    // later date.
    store(R"([{"cardID":"C-1","spaceUUID":"S","boundAt":1},{"cardID":"C-2","spaceUUID":"S","boundAt":2}])");
    const WorkspaceBindings b(defaults);
    EXPECT_EQ(b.all().size(), 2) << "a stored list is not tested against the invariants";
    EXPECT_EQ(b.cardBoundToSpace(QStringLiteral("S")), QStringLiteral("C-1"));
    EXPECT_EQ(b.cardBoundToSpace(QStringLiteral("other")), std::nullopt);
}

TEST_F(WorkspaceBindingsTest, livesInTheStandardSuite) {
    // Two separate objects are used, so the second can know C1 only through the standard settings.
    WorkspaceBindings(Defaults::standard()).bind(C1, S1, at(1));
    EXPECT_EQ(WorkspaceBindings(Defaults::standard()).cardBoundToSpace(S1), C1);
    // The key is spelled out here instead of taken from defaultsKey: if the constant changed,
    // bindings already stored under the old name would no longer be found, and this line would
    // fail.
    EXPECT_TRUE(Defaults::standard().dataValue(QStringLiteral("workspaceBindings")).has_value());
}

} // namespace
} // namespace tolvan
