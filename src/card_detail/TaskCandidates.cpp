/*
 * Packs possible task folders into lists that grow together, so one index serves both tasks and
 * locations.
 */
#include "card_detail/TaskCandidates.h"

#include "folders/NativePath.h"
#include "folders/TaskFolderNumber.h"

namespace tolvan {

void TaskCandidates::reserve(qsizetype count) {
    tasks.reserve(count);
    // The 24 bytes a name are only a starting size; names grows past it when needed.
    locations.reserve(static_cast<size_t>(count));
    names.reserve(count * 24);
}

bool TaskCandidates::add(const FolderEntry& entry) {
    if (!entry.isDirectory)
        return false;
    const std::optional<std::int64_t> number = TaskFolderNumber::leadingNumber(entry.name);
    return number && add(entry, *number);
}

bool TaskCandidates::add(const FolderEntry& entry, std::int64_t number) {
    const QString path = entry.url.toLocalFile(); // empty for a URL that is no file's
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0 || slash + 1 == path.size())
        return false;
    const qsizetype nameOffset = names.size();
    if (!NativePath::appendName(QStringView(path).sliced(slash + 1), names))
        return false;
    // A folder directly under the root has its slash at 0 and gets "/". Only the last path is
    // compared, so neighbours from one folder share an entry.
    const QStringView folder = slash == 0 ? QStringView(u"/") : QStringView(path).first(slash);
    if (folders.isEmpty() || folders.constLast() != folder)
        folders.append(folder.toString());
    // The length leaves out the NUL: "12 a" takes five bytes and gives 4.
    locations.push_back({folders.size() - 1, nameOffset, names.size() - nameOffset - 1});
    tasks.emplaceBack(entry.url, entry.name, number, std::nullopt, CardStatus::notStarted);
    return true;
}

} // namespace tolvan
