#pragma once

#include "card_detail/CardTask.h"
#include "store/TaskStatusRecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tolvan {

// Which stored task status speaks for which task folder, and whether a status may be written for a task (or its
// briefing copied). A status row holds a bookmark of its task folder, so the status follows the folder when it is
// renamed, but never passes to a copy of it or to another folder that took its name. Reads only: nothing here
// writes to the file system or the database, and nothing throws.
class CardTaskStatuses {
public:
    CardTaskStatuses() = delete;

    // What one stored row says.
    struct Claim {
        QString rowID;
        CardStatus status = CardStatus::notStarted;
        // The index, in the task list, of the task folder the row's bookmark resolves to.
        std::optional<qsizetype> taskIndex;
        // Whether the birth time recorded in the bookmark equals that of the folder it resolves to; absent when
        // either is unknown (a file system that keeps no birth time).
        std::optional<bool> datesAgree;
        bool operator==(const Claim&) const = default;
    };

    // Where a resolved task folder lies relative to the card folder.
    enum class Containment { inside, outside, unknown };

    // What is known about a task folder before its status is written or its briefing copied. Filled in step by step;
    // a field still at its first value means its step did not run or failed.
    struct Facts {
        bool cardFolderResolves = false;
        bool listedFolderIsTask = false;
        std::optional<QByteArray> bookmark; // freshly made for the task folder
        Containment containment = Containment::unknown;
        bool resolvedFolderIsTask = false;
        bool readsBack = false;             // the fresh bookmark, as a row of its own, wins the claim
        std::optional<QString> speakingRow; // the stored row that speaks for the task now
        bool operator==(const Facts&) const = default;
    };

    // Why a request is refused, in the order of their codes.
    enum class Refusal { cardFolderUnreachable = 0, taskMissing = 1, notInCard = 2, unconfirmed = 3 };

    // The go-ahead, with the fresh bookmark to store and the row to update, or the refusal.
    struct Verdict {
        std::optional<Refusal> refusal;
        QByteArray bookmark;
        std::optional<QString> speakingRow;

        static Verdict refused(Refusal reason) { return Verdict{reason, {}, std::nullopt}; }
        static Verdict goAhead(QByteArray bookmark, std::optional<QString> speakingRow) {
            return Verdict{std::nullopt, std::move(bookmark), std::move(speakingRow)};
        }
        bool isGoAhead() const { return !refusal.has_value(); }
        bool operator==(const Verdict&) const = default;
    };

    // One claim per row, in row order. Reads each task's identity once and resolves each row's bookmark once;
    // without rows or tasks it touches nothing.
    static QList<Claim> claims(const QList<TaskStatusRecord>& rows, const QList<CardTask>& tasks);
    // For each claimed task index, the claim that speaks for it: of the claims whose dates do not disagree, the one
    // with the first row id in text order, whatever the order of the rows.
    static QHash<qsizetype, Claim> winningClaims(const QList<Claim>& claims);
    // The tasks with each claimed task's status set from its winning row.
    static QList<CardTask> applyStatuses(const QList<TaskStatusRecord>& rows, QList<CardTask> tasks);
    // The row id of the winning claim for one task.
    static std::optional<QString> claimForTask(const QList<TaskStatusRecord>& rows, const CardTask& task);

    // The facts about one task, given the card's folder bookmark and the stored rows. Blocks for file-system work.
    static Facts gatherFacts(const CardTask& task, const QByteArray& cardBookmark, const QList<TaskStatusRecord>& rows);
    static Verdict verdict(const Facts& facts);

    // The tasks just read, each with the status shown before for the same folder path (when the stored statuses
    // could not be read).
    static QList<CardTask> keepingShownStatuses(const QList<CardTask>& shown, QList<CardTask> fresh);
};

// The sentence shown when a task's status is not changed for that reason.
QString taskStatusRefusalText(CardTaskStatuses::Refusal refusal);

} // namespace tolvan
