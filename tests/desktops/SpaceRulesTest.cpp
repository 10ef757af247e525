/*
 * Pins down the rules that turn a raw description of displays and desktops into answers: whether a
 * switch has arrived, which desktop is active, and where a desktop lives. The inputs are built by
 * hand with the small helpers below, so no window system takes part. Many cases turn on incomplete
 * data, such as a desktop without UUID or number or a display without identifier, and on which of
 * two matches wins.
 */
#include "desktops/SpaceDescription.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using namespace spaces;

// Leaving the type out gives 0; passing an empty value gives a desktop whose type is absent, which
// is a different case for parseDisplay.
DescribedSpace space(const char* uuid, std::optional<std::uint64_t> number, std::optional<qint64> type = 0) {
    return DescribedSpace{QString::fromLatin1(uuid), number, type};
}
// Has a number but no UUID, so it can be matched by number and still give no name.
DescribedSpace unnamed(std::uint64_t number) {
    return DescribedSpace{std::nullopt, number, 0};
}

SpaceDisplay display(const char* id, QStringList uuids, std::optional<QString> current) {
    SpaceDisplay d;
    d.displayID = QString::fromLatin1(id);
    d.spaceUUIDs = std::move(uuids);
    d.currentSpaceUUID = std::move(current);
    return d;
}

// Two displays with desktops of their own: D1 shows A (the active desktop), D2 shows C.
const QList<SpaceDisplay> twoDisplays{display("D1", {"A", "B"}, QStringLiteral("A")),
                                      display("D2", {"C", "D"}, QStringLiteral("C"))};

TEST(SpaceRules, arrival) {
    struct Case {
        const char* name;
        const char* target;
        std::optional<QString> active;
        QList<SpaceDisplay> displays;
        bool arrived;
    };
    // Arrival holds when the target is the active desktop, listed or not, or when it is the
    // current desktop of a display other than the one holding the active desktop. With A active, C
    // has arrived because D2 shows it, while D has not. If the active desktop is in no list, as
    // with Z, even C is refused.
    const Case cases[] = {
        {"noActiveDesktop", "A", std::nullopt, twoDisplays, false},
        {"targetIsActive", "A", QStringLiteral("A"), twoDisplays, true},
        {"targetIsActiveEvenUnlisted", "Z", QStringLiteral("Z"), {}, true},
        {"otherDesktopOfTheActiveDisplay", "B", QStringLiteral("A"), twoDisplays, false},
        {"otherDisplayShowsTarget", "C", QStringLiteral("A"), twoDisplays, true},
        {"otherDisplayShowsAnotherDesktop", "D", QStringLiteral("A"), twoDisplays, false},
        {"targetUnlisted", "Q", QStringLiteral("A"), twoDisplays, false},
        {"activeUnlisted", "C", QStringLiteral("Z"), twoDisplays, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasArrived(QString::fromLatin1(c.target), c.active, c.displays), c.arrived) << c.name;
}

TEST(SpaceRules, arrivalLooksAtTheFirstDisplayThatListsTheTarget) {
    // A desktop listed twice belongs to the first display that lists it; that display also has the active one.
    const QList<SpaceDisplay> displays{display("D1", {"A", "B"}, QStringLiteral("A")),
                                       display("D2", {"B"}, QStringLiteral("B"))};
    // D2 does show B, but D1 lists B first and D1 also holds the active desktop A, so B would have
    // to be active itself.
    EXPECT_FALSE(hasArrived(QStringLiteral("B"), QStringLiteral("A"), displays));
}

TEST(SpaceRules, parseDisplayLeavesOutWhatHasNoName) {
    DescribedDisplay d;
    d.identifier = QStringLiteral("Main");
    // The desktop without a UUID drops out of the list, while the repeated A stays in twice. The
    // type map has one entry per UUID and the later one wins, so A ends with 2 and not 0. C has no
    // type and gets no entry.
    d.spaces = {space("A", 1, 0), unnamed(2), space("B", 3, 4), space("A", 5, 2), space("C", 6, std::nullopt)};
    d.currentSpace = space("B", 3);
    const std::optional<SpaceDisplay> parsed = parseDisplay(d);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->displayID, QStringLiteral("Main"));
    EXPECT_EQ(parsed->spaceUUIDs, (QStringList{"A", "B", "A", "C"}));
    EXPECT_EQ(parsed->spaceTypes, (QMap<QString, qint64>{{"A", 2}, {"B", 4}}));
    EXPECT_EQ(parsed->currentSpaceUUID, QStringLiteral("B"));
    EXPECT_EQ(parsed->screenNumber, std::nullopt);

    // A display without an identifier gives no result, and parseDisplays leaves it out instead of
    // failing the whole list.
    EXPECT_FALSE(parseDisplay(DescribedDisplay{}));
    const SpaceDescription description{DescribedDisplay{}, d};
    EXPECT_EQ(parseDisplays(description), QList<SpaceDisplay>{*parsed});
}

TEST(SpaceRules, activeDesktopIsFoundOnlyInTheDesktopLists) {
    DescribedDisplay first;
    first.identifier = QStringLiteral("D1");
    first.spaces = {space("A", 1)};
    // Number 9 occurs only as a current desktop, never in a list, so that a search of current
    // desktops would show up.
    first.currentSpace = space("X", 9);
    DescribedDisplay second;
    second.identifier = QStringLiteral("D2");
    // Number 2 occurs twice, first without a UUID. The search stops there and does not go on to B.
    second.spaces = {unnamed(2), space("B", 2), space("C", 3)};
    const SpaceDescription description{first, second};

    EXPECT_EQ(activeSpaceUUID(description, 1), QStringLiteral("A"));
    EXPECT_EQ(activeSpaceUUID(description, 3), QStringLiteral("C"));
    EXPECT_EQ(activeSpaceUUID(description, 9), std::nullopt) << "current desktops are not searched";
    EXPECT_EQ(activeSpaceUUID(description, 2), std::nullopt) << "the first desktop with the number has no UUID";
    EXPECT_EQ(activeSpaceUUID(description, std::nullopt), std::nullopt);
}

TEST(SpaceRules, locatingNumbersAndListing) {
    DescribedDisplay anonymous;
    anonymous.spaces = {space("A", 1)};
    DescribedDisplay first;
    first.identifier = QStringLiteral("D1");
    // B is listed twice, without a number here and with 4 on D2, which tells the two lookups
    // apart: locateSpace goes on to D2, while spaceNumber stops at this entry and gives nothing.
    first.spaces = {space("B", std::nullopt), space("C", 3)};
    DescribedDisplay second;
    second.identifier = QStringLiteral("D2");
    second.spaces = {space("B", 4), space("D", 5)};
    const SpaceDescription description{anonymous, first, second};

    EXPECT_EQ(locateSpace(description, QStringLiteral("A")), std::nullopt) << "its display has no identifier";
    EXPECT_EQ(locateSpace(description, QStringLiteral("B")), (SpaceLocation{QStringLiteral("D2"), 4}))
        << "a match without a number is passed over";
    EXPECT_EQ(locateSpace(description, QStringLiteral("C")), (SpaceLocation{QStringLiteral("D1"), 3}));
    EXPECT_EQ(locateSpace(description, QStringLiteral("Q")), std::nullopt);

    EXPECT_EQ(spaceNumber(description, QStringLiteral("A")), 1u) << "any display counts";
    EXPECT_EQ(spaceNumber(description, QStringLiteral("B")), std::nullopt) << "the first match decides";
    EXPECT_EQ(spaceNumber(description, QStringLiteral("D")), 5u);
    EXPECT_EQ(spaceNumber(description, QStringLiteral("Q")), std::nullopt);

    // The numbers come in listing order across the displays, including the one without an
    // identifier; the B without a number adds nothing.
    EXPECT_EQ(allSpaceNumbers(description), (QList<std::uint64_t>{1, 3, 4, 5}));
}

} // namespace
} // namespace tolvan
