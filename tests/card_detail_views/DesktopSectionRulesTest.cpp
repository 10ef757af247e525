/*
 * Checks the rules behind a card's Desktop section without a widget, model or database: plain
 * states, names, flags and sessions go in, and the full list of actions or the exact text comes
 * out. The tests share no state, so they can run in any order. Actions are compared as ordered
 * lists and texts word for word, so a change of order or wording fails here.
 */
#include "card_detail_views/DesktopSectionAction.h"
#include "card_detail_views/SessionList.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

using Action = DesktopSectionAction;
using Arrival = StartFocus::Arrival;

TEST(DesktopSectionRulesTest, choicesFollowTheStateAndOnlyAFocusingStartGivesStartFocus) {
    // The flag is the one difference between the two values: false goes with an unbound card
    // below, true with a card whose desktop is missing.
    const StartFocus here = StartFocus::focus(Arrival::stayHere(false));
    const StartFocus gone = StartFocus::focus(Arrival::stayHere(true));
    struct Case {
        WorkspaceState state;
        std::optional<StartFocus> start;
        QList<Action> expected;
    };
    // Start Focus needs a start made by focus(): no value and StartFocus::start() both leave it
    // out. A focusing start is not enough either, since the two states with a live desktop never
    // offer it, and an unavailable one offers nothing.
    const QList<Case> cases{
        {WorkspaceState::unavailable, StartFocus::start(), {}},
        {WorkspaceState::unbound, here, {Action::startFocus(here), Action::bindHere()}},
        {WorkspaceState::unbound, std::nullopt, {Action::bindHere()}},
        {WorkspaceState::unbound, StartFocus::start(), {Action::bindHere()}},
        {WorkspaceState::onThisDesktop, StartFocus::focus(Arrival::alreadyThere()), {Action::unbind()}},
        {WorkspaceState::onAnotherDesktop,
         StartFocus::focus(Arrival::goToBoundDesktop()),
         {Action::goTo(), Action::unbind()}},
        {WorkspaceState::desktopMissing, gone, {Action::startFocus(gone), Action::bindHereInstead(), Action::unbind()}},
        {WorkspaceState::desktopMissing, std::nullopt, {Action::bindHereInstead(), Action::unbind()}},
    };
    // The state is printed as a number because the loop has one assertion line for all rows, and a
    // failure would not say which state it met.
    for (const Case& c : cases)
        EXPECT_EQ(Action::choices(c.state, c.start), c.expected) << static_cast<int>(c.state);
    // The start value is part of the action.
    EXPECT_NE(Action::startFocus(here), Action::startFocus(gone));

    QStringList titles;
    for (const Action& a :
         {Action::startFocus(gone), Action::goTo(), Action::bindHere(), Action::bindHereInstead(), Action::unbind()})
        titles << a.title();
    EXPECT_EQ(titles, (QStringList{u"Start Focus"_qs, u"Go to It"_qs, u"Assign to This Desktop"_qs,
                                   u"Assign to This Desktop Instead"_qs, u"Unassign"_qs}));
}

TEST(DesktopSectionRulesTest, theSummaryAndTheDesktopNameCountEveryDesktopFromOne) {
    // B is listed twice to show that the first match counts: it sits at index 1 and gives Desktop
    // 2, not Desktop 4.
    const QStringList all{u"A"_qs, u"B"_qs, u"C"_qs, u"B"_qs};
    EXPECT_EQ(DesktopSectionTexts::desktopName(u"C"_qs, all), u"Desktop 3"_qs);
    EXPECT_EQ(DesktopSectionTexts::desktopName(u"B"_qs, all), u"Desktop 2"_qs);
    EXPECT_EQ(DesktopSectionTexts::desktopName(u"Z"_qs, all), std::nullopt);
    EXPECT_EQ(DesktopSectionTexts::desktopName(std::nullopt, all), std::nullopt);

    using DesktopSectionTexts::summary;
    // An unavailable state wins over a name that is passed in.
    EXPECT_EQ(summary(WorkspaceState::unavailable, u"Desktop 1"_qs), u"Unavailable"_qs);
    EXPECT_EQ(summary(WorkspaceState::unbound, std::nullopt), u"None"_qs);
    EXPECT_EQ(summary(WorkspaceState::onThisDesktop, u"Desktop 3"_qs), u"Desktop 3"_qs);
    // A bound card without a known desktop name still has to read as bound, so it gets a word of
    // its own instead of None.
    EXPECT_EQ(summary(WorkspaceState::onAnotherDesktop, std::nullopt), u"Assigned"_qs);
    EXPECT_EQ(summary(WorkspaceState::desktopMissing, std::nullopt), u"Unavailable"_qs);
}

TEST(DesktopSectionRulesTest, theNoteNeedsACoordinatorALiveDesktopAndACardThatCollectsTime) {
    Card open;
    open.id = u"C"_qs;
    Card complete = open;
    complete.status = CardStatus::complete;
    const QString recording = u"Tolvan records time on this card while you work on its desktop."_qs;
    using DesktopSectionTexts::onDesktopNote;
    // The last argument has three values: false is recording, true is paused, and nullopt, where
    // there is no coordinator, gives no note at all.
    EXPECT_EQ(onDesktopNote(WorkspaceState::onThisDesktop, open, false), recording);
    EXPECT_EQ(onDesktopNote(WorkspaceState::onAnotherDesktop, open, true), u"On-desktop time is paused."_qs);
    EXPECT_EQ(onDesktopNote(WorkspaceState::onThisDesktop, open, std::nullopt), std::nullopt);
    EXPECT_EQ(onDesktopNote(WorkspaceState::desktopMissing, open, false), std::nullopt);
    EXPECT_EQ(onDesktopNote(WorkspaceState::onThisDesktop, complete, false), std::nullopt);
}

TEST(DesktopSectionRulesTest, theMissingTextNamesTheRecordedTimeOnlyWhenThereIsSome) {
    const QString first = u"It may have been closed, or be on a display that is not connected."_qs;
    EXPECT_EQ(DesktopSectionTexts::missingText(false, 0), first);
    // 5400 s is one hour of 3600 s plus 1800 s, hence 1h 30m. The next two checks keep the flag
    // true, so the flag alone does not add the sentence.
    EXPECT_EQ(DesktopSectionTexts::missingText(true, 5400),
              first + u" Its 1h 30m is still recorded against this card."_qs);
    // Only running or sub-second sessions: no "Its —".
    EXPECT_EQ(DesktopSectionTexts::missingText(true, 0), first);
    EXPECT_EQ(DesktopSectionTexts::missingText(true, 0.4), first);
}

TEST(DesktopSectionRulesTest, theSessionSummarySplitsFocusAndOnDesktopTime) {
    const QDateTime at = QDateTime::fromString(u"2026-06-10T09:00:00Z"_qs, Qt::ISODate);
    // A length of 0 leaves the session out instead of adding an empty one, so a case can have one
    // kind of time only.
    const auto sessions = [&](qint64 focus, qint64 onDesktop) {
        QList<TimeSession> list;
        if (focus)
            list << TimeSession(u"f"_qs, u"C"_qs, at, at.addSecs(focus), TimeSession::Source::manual);
        if (onDesktop)
            list << TimeSession(u"d"_qs, u"C"_qs, at, at.addSecs(onDesktop), TimeSession::Source::automatic);
        return list;
    };
    const auto sessionSummary = [](const QList<TimeSession>& list) { return SessionList::summary(list); };
    EXPECT_EQ(sessionSummary({}), u"No time recorded on this card yet."_qs);
    // The parts add up to the total shown: 135 s in all reads 2m, the 90 s of focus read 1m, and
    // on-desktop time gets the remaining 1m although it is just 45 s.
    EXPECT_EQ(sessionSummary(sessions(90, 45)), u"2m recorded on this card · Focus 1m · On desktop 1m"_qs);
    EXPECT_EQ(sessionSummary(sessions(30, 40)), u"1m recorded on this card · Focus <1m · On desktop 1m"_qs);
    // Under a minute in total, the total and both parts change to seconds.
    EXPECT_EQ(sessionSummary(sessions(20, 25)), u"45s recorded on this card · Focus 20s · On desktop 25s"_qs);
    EXPECT_EQ(sessionSummary(sessions(0, 3900)), u"1h 5m recorded on this card · Focus — · On desktop 1h 5m"_qs);
    // Without on-desktop time there is nothing to split, so the total stands alone; the case above
    // shows that missing focus time keeps the split, with a dash.
    EXPECT_EQ(sessionSummary(sessions(1500, 0)), u"25m recorded on this card"_qs);
    // A running session and an automatic one with a target (focus time).
    QList<TimeSession> mixed{
        TimeSession(u"r"_qs, u"C"_qs, at, std::nullopt, TimeSession::Source::manual),
        TimeSession(u"t"_qs, u"C"_qs, at, at.addSecs(600), TimeSession::Source::automatic, 1.0, std::nullopt, 600)};
    // The running session adds nothing to the 600 s, and the target keeps the automatic session
    // out of on-desktop time, so no split appears.
    EXPECT_EQ(sessionSummary(mixed), u"10m recorded on this card"_qs);
    // The list is not empty, so the text is a dash for the total and not the sentence for a card
    // without sessions.
    EXPECT_EQ(sessionSummary({mixed.first()}), u"— recorded on this card"_qs);
}

} // namespace
} // namespace tolvan::test
