#pragma once

#include "card_detail/CardTask.h"
#include "store/CardStatus.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tolvan {

// The mark the card detail model keeps for a few seconds after a task's briefing was copied: the card, the task
// (its folder path) and the time of the copy.
struct TaskBriefingCopied {
    QString cardID;
    QString taskID;
    QDateTime copiedAt;
    bool operator==(const TaskBriefingCopied&) const = default;
};

// Everything the task cards of the Tasks pane and the pane's header write, and the actions of a task's menu. Pure
// functions; numbers are written in plain decimal without grouping.
class TaskCardText {
public:
    TaskCardText() = delete;

    // An action of a task's menu.
    struct Action {
        enum class Kind { setStatus, copyBriefing, openFolder, openBriefing, revealInFinder };
        Kind kind = Kind::copyBriefing;
        CardStatus status = CardStatus::notStarted; // the status set, for setStatus only

        static Action setStatus(CardStatus status) { return {Kind::setStatus, status}; }
        static Action copyBriefing() { return {Kind::copyBriefing}; }
        static Action openFolder() { return {Kind::openFolder}; }
        static Action openBriefing() { return {Kind::openBriefing}; }
        static Action revealInFinder() { return {Kind::revealInFinder}; }

        bool operator==(const Action& other) const {
            return kind == other.kind && (kind != Kind::setStatus || status == other.status);
        }
    };

    // "Mark as In Progress", "Copy Briefing", "Open Folder", "Open Briefing", "Reveal in Finder".
    static QString title(const Action& action);
    // The task's display title: the folder name without its number and the separators after it, hyphens read as
    // blanks ("03-write-report" gives "write report"); the whole name when nothing is left.
    static QString taskTitle(const QString& folderName);
    // As many "0" as the widest task number written with at least two digits has digits.
    static QString widestNumber(const QList<CardTask>& tasks);
    // "2 of 5 steps", "1 of 1 step"; nothing without steps.
    static std::optional<QString> stepCount(const std::optional<CardTask::Steps>& steps);
    // "5", or "5 · 2 complete"; nothing without tasks.
    static std::optional<QString> completionSummary(const QList<CardTask>& tasks);
    // The accessibility summary: the status title, and the step count after a comma when there is one.
    static QString summary(const CardTask& task);
    // The menu's actions in order: the four status actions when the card can be edited, then the others.
    static QList<Action> actions(bool isEditable);
    // Whether the task shows its "Copied" mark.
    static bool showsCopiedMark(const std::optional<TaskBriefingCopied>& copied, const QUrl& taskURL,
                                const QString& cardID);
};

inline size_t qHash(const TaskCardText::Action& action, size_t seed = 0) noexcept {
    const bool setsStatus = action.kind == TaskCardText::Action::Kind::setStatus;
    return qHashMulti(seed, static_cast<int>(action.kind), setsStatus ? static_cast<int>(action.status) : -1);
}

} // namespace tolvan
