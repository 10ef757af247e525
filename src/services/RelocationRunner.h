#pragma once

#include "services/RelocationFileOperations.h"
#include "services/RelocationPlan.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace tolvan {

// What became of one plan item.
struct RelocationOutcome {
    // The stages a relocated item goes through, in order.
    enum class Stage { materialising, measuringSource, copying, verifying, claimingName, trashing };

    struct Result {
        enum class Kind { copied, moved, refused, failed, copiedButNotTrashed };
        Kind kind = Kind::copied;
        QString destinationName;            // copied, moved, copiedButNotTrashed
        std::optional<QUrl> trashedTo;      // moved: the item in the Trash when the system reported it
        RelocationRefusal refusal = {};     // refused
        Stage stage = Stage::materialising; // failed
        QString reason;                     // failed, copiedButNotTrashed

        static Result copied(QString name) { return {Kind::copied, std::move(name), {}, {}, {}, {}}; }
        static Result moved(QString name, std::optional<QUrl> trashedTo) {
            return {Kind::moved, std::move(name), std::move(trashedTo), {}, {}, {}};
        }
        static Result refused(RelocationRefusal refusal) { return {Kind::refused, {}, {}, refusal, {}, {}}; }
        static Result failed(Stage stage, QString reason) {
            return {Kind::failed, {}, {}, {}, stage, std::move(reason)};
        }
        static Result copiedButNotTrashed(QString name, QString reason) {
            return {Kind::copiedButNotTrashed, std::move(name), {}, {}, {}, std::move(reason)};
        }
        bool operator==(const Result&) const = default;
    };

    QUrl source;
    Result result;
    bool operator==(const RelocationOutcome&) const = default;
};

// The stored raw value of a stage (its own name), and the stage a raw value names.
QString rawValue(RelocationOutcome::Stage stage);
std::optional<RelocationOutcome::Stage> relocationStageFromRawValue(const QString& raw);

// Carries out a plan against one destination folder: leftover staging entries swept first, then each relocated
// item made local, measured, copied under a staging name inside the destination, measured again, renamed to its
// final name without replacing anything, and in move mode its source put in the Trash. A failure leaves the source
// untouched and removes the staged copy where it can. Synchronous; all file work goes through the operations.
class RelocationRunner {
public:
    // The whole run failed before any item was touched.
    class RunFailure : public std::exception {
    public:
        enum class Kind { destinationUnavailable };
        explicit RunFailure(Kind kind)
            : m_kind(kind) {}
        Kind kind() const { return m_kind; }
        const char* what() const noexcept override { return "destinationUnavailable"; }
        bool operator==(const RunFailure& other) const { return m_kind == other.m_kind; }

    private:
        Kind m_kind;
    };

    RelocationRunner(RelocationFileOperations& operations, QUrl destination);

    // One outcome per plan item, in plan order. Throws RunFailure when the destination cannot be accessed.
    QList<RelocationOutcome> run(const RelocationPlan& plan);
    // The outcome of relocating one source under a name.
    RelocationOutcome relocate(const QUrl& source, const QString& destinationName, RelocationMode mode);
    // Removes the staging entries of the destination that are more than two minutes old; failures are ignored.
    void sweepStaleStaging();

    // An error's text for an outcome: its own sentence (a failed system call's is the system's text for its errno).
    static QString describe(const std::exception_ptr& error);

private:
    QString cleanupSuffix(const QUrl& staging);

    RelocationFileOperations& m_operations;
    QUrl m_destination;
    QString m_destinationPath; // its local path without trailing "/"
};

} // namespace tolvan
