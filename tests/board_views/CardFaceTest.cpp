/*
 * Tests the rules that decide what a card's face shows, apart from any measuring or layout: the
 * location text, colours, priority marker, desktop badge, trailing control, chips, progress and
 * repair chip. The functions are called with a card, a state or a CardFaceInputs and answer with a
 * plain value that is compared whole or by field. Where several conditions meet, such as complete,
 * missing, overdue and running, the tests fix which one wins.
 */
#include "board_views/CardFace.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

struct LocationCase {
    const char* name;
    const char* displayPath;
    // Empty means that no home folder is known; a trailing slash is allowed.
    const char* home;
    const char* location;
};

class CardLocationTest : public testing::TestWithParam<LocationCase> {};

// The text names the folder that holds the card. Two paths stand for themselves instead: /Acme
// stays /Acme, and the home folder is a tilde and not /home.
TEST_P(CardLocationTest, theFolderAboveTheCardRelativeToHome) {
    EXPECT_EQ(cardLocationText(QString::fromUtf8(GetParam().displayPath), QString::fromUtf8(GetParam().home)),
              QString::fromUtf8(GetParam().location));
}

// Home has to match whole components: /home/anna starts with the letters of /home/ann but stays as
// written. A home of / is ignored, as otherwise every absolute path would start with a tilde.
// Doubled slashes are reduced, so /srv//cards//Acme gives /srv/cards.
INSTANTIATE_TEST_SUITE_P(
    Paths, CardLocationTest,
    testing::Values(
        LocationCase{"outsideHome", "/Volumes/Archive/Clients/Acme", "/home/ann", "/Volumes/Archive/Clients"},
        LocationCase{"outsideHomeKeepsItsFirstComponent", "/Volumes/Archive/Acme", "/home/ann", "/Volumes/Archive"},
        LocationCase{"oneComponentKeepsItsSlash", "/Acme", "/home/ann", "/Acme"},
        LocationCase{"insideHome", "/home/ann/Work/Clients/Acme", "/home/ann", "~/Work/Clients"},
        LocationCase{"directlyInHome", "/home/ann/Acme", "/home/ann", "~/Acme"},
        LocationCase{"theHomeFolderItself", "/home/ann", "/home/ann", "~"},
        // A longer name that begins with the home folder's is not inside it.
        LocationCase{"homeIsAPrefixOfAnotherName", "/home/anna/Work", "/home/ann", "/home/anna"},
        LocationCase{"homeWrittenWithTrailingSlash", "/home/ann/Work/Acme", "/home/ann/", "~/Work"},
        LocationCase{"noHome", "/home/ann/Work/Acme", "", "/home/ann/Work"},
        LocationCase{"theRootIsNoHome", "/srv/projects/Work/Site", "/", "/srv/projects/Work"},
        LocationCase{"projectsOutsideHome", "/srv/projects/Work/Site", "/home/ann", "/srv/projects/Work"},
        LocationCase{"doubledSlashes", "/srv//cards//Acme", "/home/ann", "/srv/cards"}),
    [](const auto& info) { return std::string(info.param.name); });

Card card(CardStatus status, bool missing = false) {
    Card c;
    c.id = u"C"_qs;
    c.displayName = u"Acme"_qs;
    c.displayPath = u"/srv/Acme"_qs;
    c.status = status;
    c.isMissing = missing;
    return c;
}

struct BorderCase {
    const char* name;
    CardStatus status;
    bool missing;
    // Passed in by the caller and not worked out from the card's deadline, so a case can pair any
    // urgency with any status.
    DeadlineUrgency urgency;
    bool running;
    DynamicColor border;
};

class CardBorderTest : public testing::TestWithParam<BorderCase> {};

TEST_P(CardBorderTest, firstMatchWinsMutedThenOverdueThenRunning) {
    const BorderCase& c = GetParam();
    EXPECT_EQ(cardBorder(card(c.status, c.missing), c.urgency, c.running), c.border);
}

// Muted comes first: a complete card passed as overdue and a missing card with its timer running
// both get the muted pair. Of the urgencies only overdue has a border; urgent with a running timer
// shows the running one, and urgent or soon alone leaves the plain pair.
INSTANTIATE_TEST_SUITE_P(
    Borders, CardBorderTest,
    testing::Values(
        // Complete and overdue (the urgency a caller might pass): the muted border, not the overdue one.
        BorderCase{
            "completeOverdue", CardStatus::complete, false, DeadlineUrgency::overdue, false, {u"#302E29", u"#E1E5DF"}},
        BorderCase{
            "missingRunning", CardStatus::inProgress, true, DeadlineUrgency::none, true, {u"#302E29", u"#E1E5DF"}},
        // Running and overdue: the overdue border, not the running one.
        BorderCase{
            "runningOverdue", CardStatus::inProgress, false, DeadlineUrgency::overdue, true, {u"#4E2F2A", u"#F0D3CF"}},
        BorderCase{"running", CardStatus::inProgress, false, DeadlineUrgency::urgent, true, {u"#4A3C22", u"#EBDDC2"}},
        BorderCase{"urgentHasNoBorderOfItsOwn",
                   CardStatus::waiting,
                   false,
                   DeadlineUrgency::urgent,
                   false,
                   {u"#383530", u"#E6E3DD"}},
        BorderCase{"soonHasNoBorderOfItsOwn",
                   CardStatus::notStarted,
                   false,
                   DeadlineUrgency::soon,
                   false,
                   {u"#383530", u"#E6E3DD"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardFace, mutedCardsHaveTheQuietFillNameAndShadow) {
    // One card of each muted kind. The second is waiting, the status of the plain card below, so
    // being missing is enough by itself.
    for (const Card& muted : {card(CardStatus::complete), card(CardStatus::waiting, true)}) {
        EXPECT_EQ(cardFill(muted), (DynamicColor{u"#211F1B", u"#FBFAF8"}));
        EXPECT_EQ(cardNameColor(muted), (DynamicColor{u"#B2ACA2", u"#6B675F"}));
        EXPECT_EQ(cardShadowOpacity(muted), 0.03);
    }
    const Card plain = card(CardStatus::waiting);
    EXPECT_EQ(cardFill(plain), (DynamicColor{u"#26241F", u"#FFFFFF"}));
    EXPECT_EQ(cardNameColor(plain), (DynamicColor{u"#EFECE6", u"#1A1917"}));
    EXPECT_EQ(cardShadowOpacity(plain), 0.06);
}

TEST(CardFace, priorityMarkersByPriority) {
    using Kind = PriorityMarker::Kind;
    // Only this priority is a chip with words; the next three are a bare symbol, and later gives
    // no marker, so only its kind is compared.
    EXPECT_EQ(priorityMarker(Priority::now),
              (PriorityMarker{Kind::chip, u"flag.fill"_qs, u"NOW"_qs, u"Priority: Now"_qs}));
    EXPECT_EQ(priorityMarker(Priority::next), (PriorityMarker{Kind::symbol, u"flag"_qs, {}, u"Priority: Next"_qs}));
    EXPECT_EQ(priorityMarker(Priority::today),
              (PriorityMarker{Kind::symbol, u"sun.max"_qs, {}, u"Priority: Today"_qs}));
    EXPECT_EQ(priorityMarker(Priority::thisWeek),
              (PriorityMarker{Kind::symbol, u"calendar"_qs, {}, u"Priority: This Week"_qs}));
    EXPECT_EQ(priorityMarker(Priority::later).kind, Kind::none);
}

TEST(CardFace, desktopBadgesAndStartFocusTexts) {
    // No state, an unavailable one and an unbound card look the same: no badge. A value comes back
    // only where the card has a desktop to speak of.
    EXPECT_EQ(workspaceBadge(std::nullopt), std::nullopt);
    EXPECT_EQ(workspaceBadge(WorkspaceState::unavailable), std::nullopt);
    EXPECT_EQ(workspaceBadge(WorkspaceState::unbound), std::nullopt);
    EXPECT_EQ(workspaceBadge(WorkspaceState::onThisDesktop),
              (WorkspaceBadge{u"here"_qs, u"macwindow"_qs, u"on this desktop"_qs, false}));
    EXPECT_EQ(workspaceBadge(WorkspaceState::onAnotherDesktop),
              (WorkspaceBadge{u"desktop"_qs, u"macwindow.on.rectangle"_qs, u"assigned to another desktop"_qs, false}));
    EXPECT_EQ(workspaceBadge(WorkspaceState::desktopMissing),
              (WorkspaceBadge{u"desktop gone"_qs, u"exclamationmark.triangle"_qs,
                              u"its desktop is gone \u2014 assign this card again"_qs, true}));

    using Arrival = StartFocus::Arrival;
    // start() only tracks time, so its texts speak of no folder; focus() opens the folder and
    // words its tooltip by the arrival.
    EXPECT_EQ(startFocusLabel(StartFocus::start()), u"Start"_qs);
    EXPECT_EQ(startFocusLabel(StartFocus::focus(Arrival::alreadyThere())), u"Start Focus"_qs);
    EXPECT_EQ(startFocusTooltip(StartFocus::start()), u"Start tracking time on this card"_qs);
    EXPECT_EQ(startFocusTooltip(StartFocus::focus(Arrival::alreadyThere())),
              u"Open this card's folder here and start Focus."_qs);
    EXPECT_EQ(startFocusTooltip(StartFocus::focus(Arrival::goToBoundDesktop())),
              u"Go to this card's desktop, open its folder there and start Focus."_qs);
    // The flag tells why the card stays here: true when its desktop is gone, false when the card
    // is just not assigned to this one.
    EXPECT_EQ(startFocusTooltip(StartFocus::focus(Arrival::stayHere(true))),
              u"This card's desktop is gone. Open its folder here and start Focus."_qs);
    EXPECT_EQ(startFocusTooltip(StartFocus::focus(Arrival::stayHere(false))),
              u"Open this card's folder here and start Focus. The card is not assigned to this desktop."_qs);
}

TEST(CardFace, hoverShowsStartFocusInPlaceOfTheBadgeOnlyWithSomewhereToStart) {
    CardFaceInputs inputs;
    inputs.workspaceState = WorkspaceState::onThisDesktop;
    // Three things are switched on one at a time: hovering, something to start and an action to
    // perform. Only with the third does the button replace the badge.
    EXPECT_EQ(detailTrailing(inputs), DetailTrailing::badge);
    inputs.isHovering = true;
    EXPECT_EQ(detailTrailing(inputs), DetailTrailing::badge); // no startFocus: the badge stays
    inputs.startFocus = StartFocus::focus(StartFocus::Arrival::alreadyThere());
    EXPECT_EQ(detailTrailing(inputs), DetailTrailing::badge); // and no action to perform
    inputs.canStartFocus = true;
    EXPECT_EQ(detailTrailing(inputs), DetailTrailing::startFocus);
    inputs.isHovering = false;
    EXPECT_EQ(detailTrailing(inputs), DetailTrailing::badge);
    inputs.workspaceState = WorkspaceState::unbound;
    EXPECT_EQ(detailTrailing(inputs), DetailTrailing::none);
}

TEST(CardFace, theRunningStripNeedsItsStopActionAndTheChipsADeadlineOrATag) {
    CardFaceInputs inputs;
    inputs.isTimerRunning = true;
    // Running is not enough: the strip carries the stop button and is left out without an action
    // for it.
    EXPECT_FALSE(showsRunningSession(inputs));
    inputs.canToggleTimer = true;
    EXPECT_TRUE(showsRunningSession(inputs));

    EXPECT_FALSE(showsChips(inputs));
    inputs.tags = {Tag{u"T"_qs, u"t"_qs, u"#1E8A5B"_qs}};
    EXPECT_TRUE(showsChips(inputs));
    inputs.tags.clear();
    // Second 0 of the epoch is still a deadline: what counts is that one is set, not its value.
    inputs.card.deadline = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    EXPECT_TRUE(showsChips(inputs));
}

TEST(CardFace, runningTextHasHoursFromTheFirstHour) {
    // 3599 is 59 * 60 + 59. One second more opens the hours field and pads the minutes to two
    // digits.
    EXPECT_EQ(runningSessionText(3599), u"Tracking \u00B7 59:59"_qs);
    EXPECT_EQ(runningSessionText(3600), u"Tracking \u00B7 1:00:00"_qs);
    EXPECT_EQ(stopFocusTooltip(), u"Stop Focus on this card"_qs);
}

TEST(CardFace, deadlineChipStylesByUrgency) {
    // None and soon share their colours and differ in the symbol alone. The last field is the
    // semibold flag, set for overdue only.
    EXPECT_EQ(deadlineChipStyle(DeadlineUrgency::none),
              (DeadlineChipStyle{QString(), {u"#E5C07B", u"#7A5B12"}, {u"#2B2418", u"#F7EFDD"}, false}));
    EXPECT_EQ(deadlineChipStyle(DeadlineUrgency::soon),
              (DeadlineChipStyle{u"calendar"_qs, {u"#E5C07B", u"#7A5B12"}, {u"#2B2418", u"#F7EFDD"}, false}));
    EXPECT_EQ(deadlineChipStyle(DeadlineUrgency::urgent),
              (DeadlineChipStyle{
                  u"clock.badge.exclamationmark"_qs, {u"#F2A06B", u"#A03A12"}, {u"#3B2419", u"#FBE9DE"}, false}));
    EXPECT_EQ(deadlineChipStyle(DeadlineUrgency::overdue),
              (DeadlineChipStyle{
                  u"exclamationmark.triangle.fill"_qs, {u"#FFFFFF", u"#FFFFFF"}, {u"#D9503F", u"#C0392B"}, true}));
    // Midnight local time keeps the date at 12 June in the zone of the machine; the locale is
    // passed in so that the wording does not depend on the machine either.
    const QDateTime deadline(QDate(2026, 6, 12), QTime(0, 0), Qt::LocalTime);
    EXPECT_EQ(deadlineTooltip(deadline, QLocale(QLocale::English, QLocale::UnitedKingdom)), u"Friday, 12 June 2026"_qs);
}

TEST(CardFace, progressLines) {
    const ProgressRowContent complete = progressRow({3, 3});
    EXPECT_TRUE(complete.complete);
    EXPECT_EQ(complete.fraction, 1.0);
    EXPECT_EQ(complete.text, u"3/3"_qs);
    EXPECT_EQ(complete.fill, (DynamicColor{u"#46B584", u"#1E8A5B"}));
    EXPECT_EQ(complete.ink, (DynamicColor{u"#62C89B", u"#166743"}));

    const ProgressRowContent none = progressRow({0, 3});
    EXPECT_FALSE(none.complete);
    EXPECT_EQ(none.fraction, 0.0);
    EXPECT_EQ(none.track, (DynamicColor{u"#35322B", u"#EBE7DF"}));

    // Zero of zero must not divide by zero, nor count as complete although done equals total:
    // there is nothing to have finished.
    const ProgressRowContent empty = progressRow({0, 0});
    EXPECT_FALSE(empty.complete);
    EXPECT_EQ(empty.fraction, 0.0);
    EXPECT_EQ(empty.text, u"0/0"_qs);

    EXPECT_EQ(progressRow({2, 5}).tooltip, u"2 of 5 key files done"_qs);
    EXPECT_DOUBLE_EQ(progressRow({2, 5}).fraction, 0.4);
}

TEST(CardFace, repairChipsForMissingAndUnreachableFolders) {
    CardResolution unreachable;
    unreachable.availability = CardResolution::Availability::unreachable;
    CardResolution missing;
    missing.availability = CardResolution::Availability::missing;
    missing.failure = u"This folder is in the Trash."_qs;

    // The card's own flag is enough; without a resolution the help falls back to the general
    // sentence. The next check has a failure text, which takes its place whole.
    EXPECT_EQ(
        repairChip(card(CardStatus::waiting, true), std::nullopt),
        (RepairChipContent{u"questionmark.folder"_qs, u"Folder missing"_qs, u"The folder could not be found."_qs}));
    EXPECT_EQ(repairChip(card(CardStatus::waiting, true), missing)->help, u"This folder is in the Trash."_qs);
    EXPECT_EQ(repairChip(card(CardStatus::waiting), unreachable),
              (RepairChipContent{u"lock.slash"_qs, u"No access"_qs,
                                 u"Tolvan cannot read this folder right now. Choose Locate\u2026 to pick it again and "
                                 u"restore access."_qs}));
    unreachable.failure = u"Tolvan does not currently have permission to read this folder."_qs;
    // A failure text replaces the first sentence only; the advice to choose Locate is still added
    // after it.
    EXPECT_EQ(repairChip(card(CardStatus::waiting), unreachable)->help,
              u"Tolvan does not currently have permission to read this folder. Choose Locate\u2026 to pick it again "
              u"and restore access."_qs);
    // A missing resolution while the row is not missing, and an available folder, show none.
    EXPECT_EQ(repairChip(card(CardStatus::waiting), missing), std::nullopt);
    CardResolution available;
    available.availability = CardResolution::Availability::available;
    EXPECT_EQ(repairChip(card(CardStatus::waiting), available), std::nullopt);
}

} // namespace
} // namespace tolvan
