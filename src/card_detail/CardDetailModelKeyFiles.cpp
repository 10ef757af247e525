// The folder's entries and the card's key files: adding, ticking and removing them, checking which are missing,
// previewing, opening and revealing them.
#include "card_detail/CardDetailModel.h"

#include "base/DescribedError.h"
#include "base/InBackground.h"
#include "base/Text.h"
#include "card_detail/CardDetailModelSteps.h"
#include "platform/Workspace.h"
#include "store/KeyFileRepository.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace tolvan {

namespace {

// Whether each key file is missing from the disk, by id. Runs on a pool thread. A key file is missing only when its
// bookmark does not resolve or nothing is at its path; the wrong kind of item or no permission count as present.
QHash<QString, bool> checkKeyFiles(const QList<ChecklistItem>& items) {
    QHash<QString, bool> missing;
    for (const ChecklistItem& item : items) {
        bool isMissing = true;
        try {
            // A stale bookmark is made again by the resolution; the new bytes are only for this check.
            const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(item.bookmark);
            const bool started = SecurityScopedBookmark::startAccessing(resolved.url);
            const auto problem = SecurityScopedBookmark::accessProblem(resolved.url, false);
            if (started)
                SecurityScopedBookmark::stopAccessing(resolved.url);
            isMissing = problem && problem->kind == SecurityScopedBookmark::AccessProblem::Kind::missing;
        } catch (...) {
            isMissing = true;
        }
        missing.insert(item.id, isMissing);
    }
    return missing;
}

// Resolves a key file's bookmark; nothing when it does not resolve.
std::optional<QUrl> resolveKeyFile(const ChecklistItem& item) {
    try {
        return SecurityScopedBookmark::resolve(item.bookmark).url;
    } catch (...) {
        return std::nullopt;
    }
}

// The new key file goes after the card's current highest, in the same job as its insert.
void appendChecklistItem(SQLiteConnection& connection, ChecklistItem item) {
    item.sortOrder = KeyFileRepository::maxChecklistSortOrder(connection, item.cardID);
    KeyFileRepository::insertChecklistItem(connection, item);
}

} // namespace

CardDetailModel::FolderListing CardDetailModel::folderListing() const {
    if (!m_folderURL || m_didFindFolderUnreadable)
        return {FolderListing::State::unreadable, {}};
    if (m_entries.isEmpty())
        return {FolderListing::State::empty, {}};
    return {FolderListing::State::entries, m_entries};
}

bool CardDetailModel::isKeyFile(const FolderEntry& entry) const {
    const QString name = entry.name.normalized(QString::NormalizationForm_C);
    return std::any_of(m_items.cbegin(), m_items.cend(), [&](const ChecklistItem& item) {
        return item.displayName.normalized(QString::NormalizationForm_C) == name;
    });
}

bool CardDetailModel::isAddingKeyFile(const FolderEntry& entry) const {
    return m_keyFileAdds.contains(entry.identity());
}

QCoro::Task<> CardDetailModel::addKeyFile(FolderEntry entry) {
    if (entry.isDirectory || !m_card || isAddingKeyFile(entry))
        co_return;
    ChecklistItem item;
    try {
        item.bookmark = SecurityScopedBookmark::create(entry.url);
    } catch (...) {
        setErrorMessage(describeError(std::current_exception()));
        co_return;
    }
    item.id = text::newIdentifier();
    item.cardID = m_card->id;
    item.displayName = entry.name;
    const QString path = entry.identity();
    m_keyFileAdds.insert(path);
    emit keyFileAddsChanged();
    const QPointer<CardDetailModel> self(this);
    auto editing = writeThenReread(StepGuard(this), database().write(&appendChecklistItem, item),
                                   &KeyFileRepository::checklistItems, &CardDetailModel::setItems);
    co_await std::move(editing);
    // Once the key files are read back (or the add failed) the entry answers for itself again.
    if (!self)
        co_return;
    m_keyFileAdds.remove(path);
    emit keyFileAddsChanged();
}

QCoro::Task<> CardDetailModel::toggleKeyFile(ChecklistItem item) {
    auto editing = writeThenReread(StepGuard(this),
                                   database().write(&KeyFileRepository::setChecklistItemDone, !item.isDone, item.id),
                                   &KeyFileRepository::checklistItems, &CardDetailModel::setItems);
    co_await std::move(editing);
}

QCoro::Task<> CardDetailModel::removeKeyFile(ChecklistItem item) {
    auto editing = writeThenReread(StepGuard(this), database().write(&KeyFileRepository::deleteChecklistItem, item.id),
                                   &KeyFileRepository::checklistItems, &CardDetailModel::setItems);
    co_await std::move(editing);
}

QCoro::Task<> CardDetailModel::syncMissingKeyFiles() {
    if (m_items.isEmpty() || !m_card)
        co_return;
    const QPointer<CardDetailModel> self(this);
    const QString cardID = m_card->id;
    const QList<ChecklistItem> checked = m_items;
    auto checking = inBackground(&checkKeyFiles, checked);
    const QHash<QString, bool> missing = co_await std::move(checking);
    if (!self)
        co_return;
    for (const ChecklistItem& item : checked) {
        const bool found = missing.value(item.id, item.isMissing);
        if (found == item.isMissing)
            continue;
        // Bookkeeping without a change notice; a failed write is not reported and the flag found still shows.
        auto writing = settle(database().run(&KeyFileRepository::setChecklistItemMissing, found, item.id));
        co_await std::move(writing);
        if (!self)
            co_return;
    }
    // The flags go into the current list by id, and only while the card checked is still shown.
    if (!shows(cardID))
        co_return;
    QList<ChecklistItem> merged = m_items;
    for (ChecklistItem& item : merged) {
        if (const auto it = missing.constFind(item.id); it != missing.cend())
            item.isMissing = *it;
    }
    setItems(std::move(merged));
}

void CardDetailModel::previewSelectedKeyFile() {
    if (!m_selectedItemID)
        return;
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                 [&](const ChecklistItem& item) { return item.id == *m_selectedItemID; });
    if (it == m_items.cend())
        return;
    setPreviewURL(resolveKeyFile(*it));
}

void CardDetailModel::previewKeyFile(const ChecklistItem& item) {
    setPreviewURL(resolveKeyFile(item));
}

void CardDetailModel::openKeyFile(const ChecklistItem& item) {
    if (const auto url = resolveKeyFile(item))
        m_workspace.open(*url);
}

QCoro::Task<> CardDetailModel::revealKeyFile(ChecklistItem item) {
    if (const auto url = resolveKeyFile(item)) {
        auto revealing = m_workspace.reveal({*url});
        co_await std::move(revealing);
    }
}

} // namespace tolvan
