#pragma once

#include "board/Deadline.h"
#include "board/StartFocus.h"
#include "folders/CardResolution.h"
#include "look/ThemeColor.h"
#include "store/Card.h"
#include "store/ChecklistProgress.h"
#include "store/Priority.h"
#include "store/Project.h"
#include "store/Tag.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace tolvan {

// The card face: the block that stands for one card in a status column. Everything it shows, and every rule of
// what it shows, comes from the plain values below; the column's painter only draws them.

// What the column hands the face of one card.
struct CardFaceInputs {
    Card card;
    std::optional<Project> project;
    QList<Tag> tags; // in the order shown
    std::optional<ChecklistProgress> progress;
    std::optional<CardResolution> resolution;
    bool isSelected = false;
    bool isTimerRunning = false; // the open focus session belongs to this card
    double elapsed = 0;          // seconds of that session
    std::optional<WorkspaceState> workspaceState;
    bool canToggleTimer = false; // the face has a stop action
    std::optional<StartFocus> startFocus;
    bool canStartFocus = false; // the face has a start action
    bool isHovering = false;    // the pointer is over the face
};

// ---- The face's colours, dark first, light second.
namespace CardFaceColor {
inline constexpr DynamicColor fill = ThemeColor::surface;
inline constexpr DynamicColor mutedFill = ThemeColor::mutedSurface;
inline constexpr DynamicColor mutedBorder = ThemeColor::mutedRule;
inline constexpr DynamicColor overdueBorder{u"#4E2F2A", u"#F0D3CF"};
inline constexpr DynamicColor runningBorder{u"#4A3C22", u"#EBDDC2"};
inline constexpr DynamicColor border = ThemeColor::cardRule;
inline constexpr DynamicColor name = ThemeColor::text;
inline constexpr DynamicColor mutedName = ThemeColor::secondaryText;
inline constexpr DynamicColor detail = ThemeColor::faintText;
inline constexpr DynamicColor separator{u"#4E4A42", u"#B4AFA5"};
inline constexpr DynamicColor action = ThemeColor::secondaryText;
inline constexpr DynamicColor nowInk{u"#F2A06B", u"#B0400C"};
inline constexpr DynamicColor nowFill{u"#3B2419", u"#FBEADF"};
inline constexpr DynamicColor prioritySymbol = ThemeColor::faintText;
// The running-session strip.
inline constexpr DynamicColor stopSymbol{u"#D9503F", u"#C0392B"};
inline constexpr DynamicColor trackingText{u"#E8B860", u"#8A5A08"};
inline constexpr DynamicColor stripFill{u"#2B2418", u"#FDF4E4"};
inline constexpr DynamicColor stripBorder{u"#4A3C22", u"#F0E1C4"};
// Tag chips.
inline constexpr DynamicColor tagText{u"#ACA69C", u"#7A756C"};
inline constexpr DynamicColor tagBorder = ThemeColor::chip;
// The repair chip, in the warning colours.
inline constexpr DynamicColor repairInk = ThemeColor::warningText;
inline constexpr DynamicColor repairFill = ThemeColor::warningFill;
inline constexpr DynamicColor repairBorder = ThemeColor::warningRule;
} // namespace CardFaceColor

// A complete card and a card whose folder is missing are drawn muted.
bool isMuted(const Card& card);
DynamicColor cardFill(const Card& card);
DynamicColor cardNameColor(const Card& card);
// The border, first match wins: muted, overdue, running, else the plain border. Soon and urgent deadlines give no
// border of their own.
DynamicColor cardBorder(const Card& card, DeadlineUrgency urgency, bool isTimerRunning);
// The opacity of the face's black shadow.
double cardShadowOpacity(const Card& card);

// ---- Title row.
struct PriorityMarker {
    enum class Kind { none, chip, symbol };
    Kind kind = Kind::none;
    QString symbol;
    QString text; // the chip's text
    QString tooltip;
    bool operator==(const PriorityMarker&) const = default;
};
PriorityMarker priorityMarker(Priority priority);

// ---- Detail row.
// The folder shown in the detail row, from the display path and the home folder: the home folder is taken off the
// front only when the path is the home folder or lies inside it (home /home/ann leaves /home/anna/Work alone) and
// "~" stands in its place; of what remains, every component but the last (the one component itself when there is
// only one), joined with "/" after the "~" or the root: ~/Work/Clients, ~/Acme, ~ for the home folder itself,
// /srv/projects/Work.
QString cardLocationText(const QString& displayPath, const QString& homePath);

struct WorkspaceBadge {
    QString text;
    QString symbol;
    QString spoken;
    bool isWarning = false;
    bool operator==(const WorkspaceBadge&) const = default;
};
// None without desktops, without a binding or with no state at all.
std::optional<WorkspaceBadge> workspaceBadge(std::optional<WorkspaceState> state);

QString startFocusLabel(const StartFocus& startFocus);
QString startFocusTooltip(const StartFocus& startFocus);

// What the end of the detail row shows: the Start Focus button while hovered with somewhere to start, else the
// desktop badge, else nothing.
enum class DetailTrailing { none, startFocus, badge };
DetailTrailing detailTrailing(const CardFaceInputs& inputs);

// ---- Parts under the detail row.
bool showsRunningSession(const CardFaceInputs& inputs);
bool showsChips(const CardFaceInputs& inputs);

// "Tracking · " and the clock of the running time.
QString runningSessionText(double elapsed);
QString stopFocusTooltip();

struct DeadlineChipStyle {
    QString symbol; // empty: the text stands alone
    DynamicColor ink;
    DynamicColor fill;
    bool semibold = false;
    bool operator==(const DeadlineChipStyle&) const = default;
};
DeadlineChipStyle deadlineChipStyle(DeadlineUrgency urgency);
// The deadline as a date in the locale's complete style (weekday, day, month and year), without a time.
QString deadlineTooltip(const QDateTime& deadline, const QLocale& locale = QLocale());

struct ProgressRowContent {
    QString text;    // "2/5"
    QString tooltip; // "2 of 5 key files done"
    bool complete = false;
    double fraction = 0; // of the bar that is filled
    DynamicColor track;
    DynamicColor fill;
    DynamicColor ink;
    bool operator==(const ProgressRowContent&) const = default;
};
ProgressRowContent progressRow(const ChecklistProgress& progress);

struct RepairChipContent {
    QString symbol;
    QString label;
    QString help;
    bool operator==(const RepairChipContent&) const = default;
};
// A missing folder, else an unreachable one, else none.
std::optional<RepairChipContent> repairChip(const Card& card, const std::optional<CardResolution>& resolution);

} // namespace tolvan
