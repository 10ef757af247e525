#include "services/RelocationRunner.h"

#include "base/Text.h"
#include "folders/FileUrl.h"
#include "folders/Paths.h"
#include "folders/SecurityScopedBookmark.h"
#include "services/RelocationError.h"

#include <QRandomGenerator>
#include <QUuid>

#include <array>

namespace tolvan {

namespace {

constexpr std::array<const char*, 6> kStageRawValues = {
    "materialising", "measuringSource", "copying", "verifying", "claimingName", "trashing",
};

QUrl childUrl(const QUrl& folder, const QString& name) {
    return fileUrl(paths::child(paths::withoutTrailingSlashes(folder.toLocalFile()), name));
}

// A fresh UUID (version 4) in its upper-case text form, drawn from the process's seeded generator: a staging name
// needs to be unique, not secret, and this costs no system call per item.
QString newStagingIdentifier() {
    std::array<quint32, 4> words{};
    QRandomGenerator::global()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    bytes[6] = char((bytes[6] & 0x0F) | 0x40);
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}

bool isFileExists(const std::exception_ptr& error) {
    const std::optional<RelocationError> e = exceptionAs<RelocationError>(error);
    return e && e->domain() == u"NSCocoaErrorDomain"_qs && e->code() == RelocationError::fileWriteFileExists;
}

} // namespace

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

RelocationRunner::RelocationRunner(RelocationFileOperations& operations, QUrl destination)
    : m_operations(operations)
    , m_destination(std::move(destination)) {}

QList<RelocationOutcome> RelocationRunner::run(const RelocationPlan& plan) {
    SecurityScopedBookmark::ScopedAccess access(m_destination);
    if (!access.didStart())
        throw RunFailure(RunFailure::Kind::destinationUnavailable);
    sweepStaleStaging();
    QList<RelocationOutcome> outcomes;
    outcomes.reserve(plan.items.size());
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
        try {
            m_operations.removeStagingEntry(entry);
        } catch (...) {
        }
    }
}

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
        m_operations.coordinatedRead(source, [&](const QUrl& url) { expected = m_operations.byteSize(url); });
    } catch (...) {
        return outcome(Result::failed(Stage::measuringSource, describe(std::current_exception())));
    }

    const QUrl staging =
        childUrl(m_destination, QStringView(relocationStagingPrefix).toString() + newStagingIdentifier());
    try {
        m_operations.coordinatedRead(source, [&](const QUrl& url) { m_operations.copyItem(url, staging); });
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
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
    if (actual != expected) {
        const QString text = VerifyMismatch(expected, actual).description();
        return outcome(Result::failed(Stage::verifying, text + cleanupSuffix(staging)));
    }

    try {
        m_operations.moveItem(staging, childUrl(m_destination, destinationName));
    } catch (...) {
        const QString text = describe(std::current_exception());
        return outcome(Result::failed(Stage::claimingName, text + cleanupSuffix(staging)));
    }

    if (mode == RelocationMode::copy)
        return outcome(Result::copied(destinationName));

    try {
        std::optional<QUrl> trashed;
        m_operations.coordinatedDeletion(source, [&](const QUrl& url) { trashed = m_operations.trashItem(url); });
        return outcome(Result::moved(destinationName, trashed));
    } catch (...) {
        return outcome(Result::copiedButNotTrashed(destinationName, describe(std::current_exception())));
    }
}

QString RelocationRunner::describe(const std::exception_ptr& error) {
    if (const std::optional<VerifyMismatch> mismatch = exceptionAs<VerifyMismatch>(error))
        return mismatch->description();
    if (const std::optional<RelocationError> e = exceptionAs<RelocationError>(error))
        return e->domain() + u' ' + QString::number(e->code()) + u": "_qs + e->description();
    return u"NSCocoaErrorDomain 256: "_qs + describeError(error);
}

} // namespace tolvan
