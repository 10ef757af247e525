/*
 * Keeps the folder in which new cards' folders are made as two values, a bookmark and a display
 * path, each held in memory and under its own key in the defaults. The constructor loads both. A
 * picked folder enters through chooseRoot and adoptRoot; a stored one is resolved in the
 * background by validateRoot, which hands the outcome to replaceRoot. The setters change memory
 * and emit signals but leave the defaults alone, so adoptRoot and replaceRoot write the defaults
 * themselves.
 */
#include "folders/NewCardLocationSettings.h"

#include "base/InBackground.h"
#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "folders/Paths.h"
#include "folders/SecurityScopedBookmark.h"

#include <QHash>

namespace tolvan {

NewCardLocationSettings::PanelRequest NewCardLocationSettings::panelRequest(const std::optional<QUrl>& startIn) {
    PanelRequest request;
    request.prompt = QStringLiteral("Choose");
    request.message = QStringLiteral("Choose where new cards go. Each new card gets its own empty folder here. You "
                                     "can change this in Settings.");
    request.directory = startIn;
    return request;
}

NewCardLocationSettings::NewCardLocationSettings(Defaults defaults, FolderPicker pickFolder, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_pickFolder(std::move(pickFolder)) {
    m_rootBookmark = m_defaults.dataValue(rootBookmarkKey);
    m_rootDisplayPath = m_defaults.stringValue(rootDisplayPathKey);
}

// The sheet checks the root whenever this bookmark changes, and such a check can itself store a
// refreshed bookmark. Without the early return, storing an equal value would start another round.
void NewCardLocationSettings::setRootBookmark(std::optional<QByteArray> bookmark) {
    if (m_rootBookmark == bookmark)
        return;
    m_rootBookmark = std::move(bookmark);
    emit rootBookmarkChanged();
}

void NewCardLocationSettings::setRootDisplayPath(std::optional<QString> path) {
    if (m_rootDisplayPath == path)
        return;
    m_rootDisplayPath = std::move(path);
    emit rootDisplayPathChanged();
}

std::optional<QString> NewCardLocationSettings::rootName() const {
    if (!m_rootDisplayPath)
        return std::nullopt;
    return paths::lastComponent(*m_rootDisplayPath);
}

// Counts cards per parent folder. For /a/x, /a/y and /b/z the counts are 2 for /a and 1 for /b, so
// /a is proposed.
std::optional<QUrl> NewCardLocationSettings::suggestedRoot(const QStringList& displayPaths) {
    QHash<QString, int> counts;
    for (const QString& path : displayPaths) {
        if (path.isEmpty() || path == u"/")
            continue;
        if (NewCardFolder::isInTrash(path))
            continue;
        counts[paths::parent(path)] += 1;
    }
    std::optional<QString> best;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // A QHash is walked in no fixed order, so equal counts are settled by the smaller path:
        // with /a and /b at 2 each, /a wins whichever comes up first.
        if (!best || it.value() > bestCount || (it.value() == bestCount && it.key() < *best)) {
            best = it.key();
            bestCount = it.value();
        }
    }
    if (!best)
        return std::nullopt;
    return QUrl::fromLocalFile(*best);
}

QCoro::Task<NewCardLocationSettings::RootChoice> NewCardLocationSettings::chooseRoot(std::optional<QUrl> startIn) {
    if (!m_pickFolder)
        co_return RootChoice::cancelled();
    // This object may be destroyed while the chooser is open. After the await, members are reached
    // through the guard, and only once it has tested true.
    const RequestGuard guard(this);
    // The picker is kept in this frame: a coroutine picker's captures must outlive its run, whatever happens to us.
    const FolderPicker pick = m_pickFolder;
    auto picking = pick(startIn);
    const std::optional<QUrl> picked = co_await std::move(picking);
    if (!picked || !guard)
        co_return RootChoice::cancelled();
    if (std::optional<NewCardFolder::Failure> failure = guard->adoptRoot(*picked))
        co_return RootChoice::failed(std::move(*failure), paths::lastComponent(*picked));
    co_return RootChoice::chosen();
}

// Nothing is stored until the folder has passed the Trash test and has a bookmark, so a refused
// folder leaves the previous root in place.
std::optional<NewCardFolder::Failure> NewCardLocationSettings::adoptRoot(const QUrl& location) {
    const QString resolved = NewCardFolder::resolvingSymlinks(location.toLocalFile());
    if (NewCardFolder::isInTrash(NewCardFolder::resolvingSymlinks(resolved)))
        return NewCardFolder::Failure::rootInTrash();
    QByteArray bookmark;
    try {
        bookmark = SecurityScopedBookmark::create(QUrl::fromLocalFile(resolved));
    } catch (...) {
        return NewCardFolder::Failure::rootUnavailable();
    }
    setRootBookmark(bookmark);
    setRootDisplayPath(resolved);
    m_defaults.setData(rootBookmarkKey, bookmark);
    m_defaults.setString(rootDisplayPathKey, resolved);
    return std::nullopt;
}

void NewCardLocationSettings::replaceRoot(const std::optional<QByteArray>& newBookmark, const QString& displayPath,
                                          const std::optional<QByteArray>& expectedBookmark) {
    if (m_rootBookmark != expectedBookmark)
        return; // the root was replaced since the caller read it
    // Without a new bookmark the stored one stays, but the path is stored either way, since the
    // folder may have been moved or renamed.
    if (newBookmark) {
        setRootBookmark(*newBookmark);
        m_defaults.setData(rootBookmarkKey, *newBookmark);
    }
    setRootDisplayPath(displayPath);
    m_defaults.setString(rootDisplayPathKey, displayPath);
}

QCoro::Task<std::optional<NewCardFolder::Failure>> NewCardLocationSettings::validateRoot() {
    if (!m_rootBookmark)
        co_return std::nullopt;
    // Kept out of the awaited expression: temporaries there are not safe with every compiler's coroutines.
    const QByteArray expected = *m_rootBookmark;
    const RequestGuard guard(this);
    auto resolution = settle(inBackground(&NewCardFolder::resolveRoot, expected));
    const Settled<NewCardFolder::Root> root = co_await std::move(resolution);

    // An error that is not a Failure is reported as rootUnavailable.
    if (!root)
        co_return root.errorAs<NewCardFolder::Failure>().value_or(NewCardFolder::Failure::rootUnavailable());
    // The bookmark copied before the await goes along as the expected one, which lets replaceRoot
    // notice a root chosen meanwhile.
    if (guard)
        guard->replaceRoot(root->refreshedBookmark, root->url.toLocalFile(), expected);
    co_return std::nullopt;
}

} // namespace tolvan
