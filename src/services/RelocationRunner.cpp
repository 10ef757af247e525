/*
 * Carries out a relocation plan item by item and turns what happens to each into an outcome
 * instead of an exception. A run opens access to the destination, clears stale staging entries,
 * and then takes the accepted items through a fixed chain of steps. A step that throws ends that
 * item with the stage it reached and the error's text, and the next item goes on. The source is
 * not put in the Trash until its copy has been measured and holds its final name.
 */
#include "services/RelocationRunner.h"

#include "base/Text.h"
#include "folders/FileUrl.h"
#include "folders/Paths.h"
#include "folders/SecurityScopedBookmark.h"
#include "services/RelocationError.h"

#include <QRandomGenerator>

#include <array>
#include <cstring>

namespace tolvan {

namespace {

// Indexed by the numeric value of the stage, so the order must match the Stage enumerators. The
// texts are stored values: changing one would make values already stored under it unreadable.
constexpr std::array<const char*, 6> kStageRawValues = {
    "materialising", "measuringSource", "copying", "verifying", "claimingName", "trashing",
};

// The entry of the folder (its path without trailing "/") with the name.
QUrl childUrl(const QString& folderPath, const QString& name) {
    return fileUrl(paths::child(folderPath, name));
}

// A fresh UUID (version 4) in its upper-case text form, drawn from the process's seeded generator: a staging name
// needs to be unique, not secret, and this costs no system call per item. Written out digit by digit in the
// standard grouping (8-4-4-4-12).
QString newStagingIdentifier() {
    std::array<quint32, 4> words{};
    QRandomGenerator::global()->fillRange(words.data(), words.size());
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), words.data(), bytes.size());
    // Sets the version digit to 4 and keeps the low four bits: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // Sets the top two bits to the standard variant, binary 10, and keeps the other six: 0xFF
    // becomes 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    // 32 hexadecimal digits and 4 hyphens. The text starts uninitialized, so the loop has to fill
    // exactly these 36 places.
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = u'-';
        *out++ = digits[bytes[i] >> 4];
        *out++ = digits[bytes[i] & 0x0F];
    }
    return text;
}

const QString& stagingPrefix() {
    static const QString prefix = QStringView(relocationStagingPrefix).toString();
    return prefix;
}

// True just for a file error that says the target exists. The answer decides whether a staging
// path may be cleaned up, so an error of another type counts as false.
bool isFileExists(const std::exception_ptr& error) {
    const std::optional<RelocationError> e = exceptionAs<RelocationError>(error);
    return e && e->domain() == RelocationError::fileDomain() && e->code() == RelocationError::fileWriteFileExists;
}

} // namespace

// A value outside the table makes at() throw std::out_of_range.
QString rawValue(RelocationOutcome::Stage stage) {
    return QString::fromLatin1(kStageRawValues.at(static_cast<std::size_t>(stage)));
}

std::optional<RelocationOutcome::Stage> relocationStageFromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < kStageRawValues.size(); ++i) {
        if (raw == QLatin1String(kStageRawValues[i]))
            return static_cast<RelocationOutcome::Stage>(i);
    }
    return std::nullopt;
}

// The path is taken from m_destination, not from the parameter, which has been moved from by then;
// this relies on m_destination being declared before m_destinationPath. The operations are held by
// reference and must outlive the runner.
RelocationRunner::RelocationRunner(RelocationFileOperations& operations, QUrl destination)
    : m_operations(operations)
    , m_destination(std::move(destination))
    , m_destinationPath(paths::withoutTrailingSlashes(m_destination.toLocalFile())) {}

QList<RelocationOutcome> RelocationRunner::run(const RelocationPlan& plan) {
    // Held until run() returns, as the sweep and every item work inside the destination.
    SecurityScopedBookmark::ScopedAccess access(m_destination);
    if (!access.didStart())
        throw RunFailure(RunFailure::Kind::destinationUnavailable);
    sweepStaleStaging();
    QList<RelocationOutcome> outcomes;
    outcomes.reserve(plan.items.size());
    // Gives every item a slot first, so that the second loop can put its outcome at the item's own
    // index. Slots of accepted items hold a default result until then.
    for (const RelocationPlan::Item& item : plan.items) {
        if (const std::optional<RelocationRefusal> refusal = item.decision.refusal())
            outcomes.append({item.source, RelocationOutcome::Result::refused(*refusal)});
        else
            outcomes.append({item.source, {}});
    }
    for (qsizetype i = 0; i < plan.items.size(); ++i) {
        const RelocationPlan::Item& item = plan.items[i];
        if (item.decision.isRelocate())
            outcomes[i] = relocate(item.source, item.decision.destinationName(), plan.mode);
    }
    return outcomes;
}

void RelocationRunner::sweepStaleStaging() {
    QList<QUrl> stale;
    try {
        stale = m_operations.staleStagingEntries(m_destination);
    } catch (...) {
        return;
    }
    for (const QUrl& entry : stale) {
        // Caught per entry, so one that cannot be removed does not keep the others from being
        // swept.
        try {
            m_operations.removeStagingEntry(entry);
        } catch (...) {
        }
    }
}

// Removes the staged copy and returns text to append to a failure's reason: nothing when it
// worked, otherwise a note naming the entry left behind.
QString RelocationRunner::cleanupSuffix(const QUrl& staging) {
    try {
        m_operations.removeStagingEntry(staging);
        return {};
    } catch (...) {
        return u"; a staged copy could not be removed and remains at "_qs + paths::lastComponent(staging);
    }
}

RelocationOutcome RelocationRunner::relocate(const QUrl& source, const QString& destinationName, RelocationMode mode) {
    using Result = RelocationOutcome::Result;
    using Stage = RelocationOutcome::Stage;
    SecurityScopedBookmark::ScopedAccess access(source);
    const auto outcome = [&](Result result) { return RelocationOutcome{source, std::move(result)}; };

    try {
        m_operations.downloadIfNeeded(source);
    } catch (...) {
        return outcome(Result::failed(Stage::materialising, describe(std::current_exception())));
    }

    std::int64_t expected = 0;
    try {
        // The callback uses the URL it is handed, which need not be the one that was asked for.
        m_operations.coordinatedRead(source, [&](const QUrl& url) { expected = m_operations.byteSize(url); });
    } catch (...) {
        return outcome(Result::failed(Stage::measuringSource, describe(std::current_exception())));
    }

    // Staging inside the destination makes the last step a move within one folder, and the partial
    // copy never shows under the final name.
    const QUrl staging = childUrl(m_destinationPath, stagingPrefix() + newStagingIdentifier());
    // Identifies the file that was actually copied; the trashing step compares against it.
    SourceIdentity copied;
    try {
        m_operations.coordinatedRead(source, [&](const QUrl& url) { copied = m_operations.copyItem(url, staging); });
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // If the staging path was already taken, the entry there is not this item's copy, and
        // removing it would delete something else.
        const QString suffix = isFileExists(error)
                                   ? u"; something was already at the staging path, so it was left alone"_qs
                                   : cleanupSuffix(staging);
        return outcome(Result::failed(Stage::copying, describe(error) + suffix));
    }

    std::int64_t actual = 0;
    try {
        actual = m_operations.byteSize(staging);
    } catch (...) {
        const QString text = describe(std::current_exception());
        return outcome(Result::failed(Stage::verifying, text + cleanupSuffix(staging)));
    }
    // Compares sizes, not contents. A source that grew from 1000 to 1200 bytes between measuring
    // and copying fails here as well.
    if (actual != expected) {
        const QString text = VerifyMismatch(expected, actual).description();
        return outcome(Result::failed(Stage::verifying, text + cleanupSuffix(staging)));
    }

    try {
        // The name was chosen when the plan was made, so another file may have taken it since; the
        // move then fails and does not replace that file.
        m_operations.moveItem(staging, childUrl(m_destinationPath, destinationName));
    } catch (...) {
        const QString text = describe(std::current_exception());
        return outcome(Result::failed(Stage::claimingName, text + cleanupSuffix(staging)));
    }

    if (mode == RelocationMode::copy)
        return outcome(Result::copied(destinationName));

    try {
        std::optional<QUrl> trashed;
        m_operations.coordinatedDeletion(source,
                                         [&](const QUrl& url) { trashed = m_operations.trashItem(url, copied); });
        return outcome(Result::moved(destinationName, trashed));
    } catch (const SourceReplaced&) {
        // Not the file that was copied: it stays, and the copy is what was sent.
        return outcome(Result::copied(destinationName));
    } catch (...) {
        // The copy already has its final name, so it is kept and there is no staging entry to
        // clean up.
        return outcome(Result::copiedButNotTrashed(destinationName, describe(std::current_exception())));
    }
}

QString RelocationRunner::describe(const std::exception_ptr& error) {
    return describeError(error);
}

} // namespace tolvan
