#pragma once

#include "store/Card.h"
#include "store/Project.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tolvan {

// What a desktop row's menu offers.
struct WorkspaceRowMenu {
    enum class TimerItem { start, stop };
    struct ProjectColorItem {
        QString title;
        QString explanation;
        bool operator==(const ProjectColorItem&) const = default;
    };
    struct ProjectChoice {
        QString id;
        QString name;
        bool isCurrent = false;
        bool operator==(const ProjectChoice&) const = default;
    };

    bool offersCard = false;
    std::optional<TimerItem> timer;
    bool offersFolder = false;
    bool offersUnassign = false;
    bool offersRename = false;
    std::optional<ProjectColorItem> projectColor;
    QList<ProjectChoice> projects;

    bool operator==(const WorkspaceRowMenu&) const = default;

    // The menu of a desktop without a card: it offers to put one there.
    static WorkspaceRowMenu unbound();
    // A menu that offers nothing (the row then shows no menu control).
    static WorkspaceRowMenu empty() { return {}; }
};

// The square at the start of a desktop row.
struct DesktopMark {
    enum class Kind { swatch, noProject, unbound };
    Kind kind = Kind::unbound;
    QString hex;       // swatch only
    QString colorName; // swatch only
    bool operator==(const DesktopMark&) const = default;
};

// One desktop of the switcher.
struct WorkspaceRow {
    QString spaceUUID;
    QString label;
    std::optional<QString> cardName;
    bool isCurrent = false;
    bool isTiming = false;
    std::optional<QString> colorHex;
    bool isBound = false;
    WorkspaceRowMenu menu;

    bool operator==(const WorkspaceRow&) const = default;

    // The spoken name of the row's colour: "Gray" for the fallback grey, a palette slot's name for its light
    // colour, else "Custom"; none without a colour.
    std::optional<QString> colorName() const;
    DesktopMark mark() const;
};

// One card of the shortlist.
struct ShortlistRow {
    QString cardID;
    QString label;
    bool isTiming = false;
    bool operator==(const ShortlistRow&) const = default;
};

enum class ShortlistAction { assignHere, startFocus };
QString shortlistActionTitle(ShortlistAction action);

// The Focus block: all none while no Focus session runs.
struct TimerBlock {
    std::optional<QString> tracking;
    std::optional<QString> elapsed;
    std::optional<QString> clock;
    bool operator==(const TimerBlock&) const = default;
};

struct SwitcherFooter {
    struct Timing {
        enum class Kind { offered, absent };
        Kind kind = Kind::absent;
        bool isPaused = false;         // offered only
        std::optional<QString> status; // offered only
        bool operator==(const Timing&) const = default;
    };
    bool showsNames = true;
    Timing timing;
    bool operator==(const SwitcherFooter&) const = default;
};

// The rules that make the switcher's content from the models' values. They read no model and change nothing.
namespace SwitcherContent {

// The grey of a project whose colour is no colour text.
inline const QString fallbackGray = QStringLiteral("#8E8E93");

// One row per desktop, in the order given; positions count every listed desktop of every display.
QList<WorkspaceRow> rows(const QStringList& spaceUUIDs, const std::optional<QString>& currentSpaceUUID,
                         const QHash<QString, QString>& cardBySpace, const QList<Card>& cards,
                         const QList<Project>& projects, const std::optional<QString>& timingCardID, bool showsNames);

// The cards in progress or of priority Now that no listed desktop holds, most urgent first, then by name.
QList<ShortlistRow> shortlist(const QList<Card>& cards, const QSet<QString>& boundCardIDs,
                              const std::optional<QString>& timingCardID, bool showsNames);

// The footer for an on-desktop timing status code (9: the app has no work coordinator).
SwitcherFooter footer(bool showsNames, int status, bool isPaused);

// The Focus block of the running Focus session's card (none: no Focus session).
TimerBlock timerBlock(const std::optional<QString>& focusCardID, const QList<Card>& cards,
                      const std::optional<QString>& focusCardName, double elapsedSeconds, bool showsNames);

// The switcher's note on on-desktop time, five lines.
QString onDesktopExplanation();

} // namespace SwitcherContent

} // namespace tolvan
