#pragma once

#include "platform/Defaults.h"
#include "store/Mood.h"
#include "store/TimeSession.h"
#include "timing/FocusPresentation.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>

#include <chrono>
#include <optional>

namespace tolvan {

class TimerModel;

// What the focus panel shows and how its window behaves, as plain values: the panel's widgets only draw these and
// forward clicks. Screen rectangles are in Qt's screen coordinates (y grows downwards).
namespace FocusPanelRules {

// The card name line: the trimmed name when names are shown and the name is not blank.
std::optional<QString> nameLine(bool showsCardNames, const std::optional<QString>& cardName);

// The running stage's clock and target line.
struct RunningFace {
    QString clock;
    // The target has been reached: the clock is drawn in orange and counts the time beyond it.
    bool overTarget = false;
    QString targetLine;
    bool operator==(const RunningFace&) const = default;
};
// remaining: target minus elapsed when the session has a target (TimerModel::remaining).
RunningFace runningFace(const TimeSession& session, std::optional<double> remaining, double elapsed);

// "Logged 1h 30m — how was it?" for the session's length (up to now while it has no end).
QString ratingHeadline(const TimeSession& session, const QDateTime& now);
// "Completed" when the session ran at least its target, else "Ended early".
QString outcomeText(const TimeSession& session);
// Whether the rating stage takes clicks: not within the double-click interval after the rating was raised, so the
// click that stopped the session cannot also pick a mood.
bool acceptsInput(const std::optional<QDateTime>& ratingRaisedAt, const QDateTime& now,
                  std::chrono::milliseconds doubleClickInterval);

// The rating stage gives up after this long without a mood.
inline constexpr std::chrono::seconds ratingTimeout{60};

// Everything the panel shows for the timer now.
struct Content {
    FocusPresentation::Stage stage = FocusPresentation::Stage::hidden;
    std::optional<QString> nameLine;
    RunningFace running; // running stage
    QString headline;    // rating stage
    QString outcome;     // rating stage
    QString sessionID;   // the shown session's id
    std::optional<QString> errorMessage;
    bool operator==(const Content&) const = default;
};
Content contentOf(const TimerModel& timer);

// Window behaviour by stage: only the rating stage floats above other windows, and it always comes forward; the
// running stage is brought forward only when it is not on screen (a running panel sent behind stays there).
bool floats(FocusPresentation::Stage stage);
bool ordersFront(FocusPresentation::Stage stage, bool isVisible);

// The height of the title strip that has to stay on some screen, and how much of it must be visible there.
inline constexpr double titleStripHeight = 28;
inline constexpr double minimumVisibleStrip = 80;
// The frame (window frame including the title bar) kept when its title strip shows at least 80 wide on one of the
// visible screen areas, else of the same size centred on the first area; unchanged without screens.
QRectF reachableFrame(const QRectF& frame, const QList<QRectF>& visibleAreas);

// The panel's frame kept between runs in the standard defaults under "TolvanFocusPanel" (as "x y width height":
// the window's position with its frame, and the size of its content).
inline const QString frameKey = QStringLiteral("TolvanFocusPanel");
// The saved frame; none when the key is absent or its value is not four numbers with a positive size. A saved
// origin of 0,0 is a real position.
std::optional<QRectF> savedFrame(const Defaults& defaults);
void saveFrame(Defaults& defaults, const QRectF& frame);

} // namespace FocusPanelRules

} // namespace tolvan
