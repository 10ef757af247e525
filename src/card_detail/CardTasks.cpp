#include "card_detail/CardTasks.h"

#include "base/NaturalOrder.h"
#include "card_detail/StepCountMemory.h"
#include "card_detail/TaskCandidates.h"
#include "folders/FolderFileRead.h"
#include "folders/FolderPlace.h"
#include "folders/PackageExtensions.h"
#include "folders/ParentFolder.h"
#include "folders/RelativePath.h"
#include "folders/TaskFolderNumber.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace tolvan {

namespace {

// The names of the two files of a task folder, with their lengths known when compiling.
constexpr std::string_view workingFile{CardTasks::workingFileName};
constexpr std::string_view briefingFile{CardTasks::briefingFileName};

// This platform has no dataless items (contents kept elsewhere until opened): that test always passes.
bool isReadableWorkingFile(const FileVersion& version) {
    return version.isRegularFileOfAtMost(CardTasks::workingFileLimit);
}

// The package test of a native name (a name without a "." has no extension).
bool isPackage(const QByteArray& name) {
    return name.contains('.') && PackageExtensions::packageExtension(QFile::decodeName(name)).has_value();
}

std::optional<CardTask::Steps> stepsOf(const QString& text) {
    const CardTasks::StepCount count = CardTasks::countSteps(text);
    if (count.total == 0)
        return std::nullopt;
    return CardTask::Steps{count.done, count.total};
}

// A candidate whose folder passed its checks on disk: the folder's status, the moment taken before it was read, and
// the working file's status, read right after the folder's.
struct Probe {
    FileVersion folder;
    StepCountMemory::Moment moment{};
    std::optional<FileVersion> workingFile;
};

// The checks of a candidate on disk before its briefing: a real folder and no package.
bool examine(const FolderPlace& place, const RelativePath& path, Probe& probe) {
    probe.moment = StepCountMemory::now();
    const std::optional<FileVersion> folder = place.statusOf(path.name());
    if (!folder || !folder->isDirectory())
        return false;
    if (path.holdsDot() && isPackage(QByteArray(path.name())))
        return false;
    probe.folder = *folder;
    return true;
}

bool holdsBriefing(const FolderPlace& place, RelativePath& path) {
    const std::optional<FileVersion> briefing = place.statusOf(path.inside(briefingFile));
    return briefing && briefing->isRegularFile();
}

// A task folder's steps, and whether it is a task at all (its BRIEFING.md, unless the unchanged folder is known to
// hold one). The steps of an unchanged working file come from memory: then the folder's and the working file's
// status are all that is read.
std::optional<std::optional<CardTask::Steps>> readTaskFolder(const FolderPlace& place, RelativePath& path,
                                                             const Probe& probe,
                                                             const std::optional<StepCountMemory::Kept>& kept) {
    if (!kept && !holdsBriefing(place, path))
        return std::nullopt;

    const std::optional<FileVersion>& listed = probe.workingFile;
    if (!listed || !isReadableWorkingFile(*listed))
        return std::optional<CardTask::Steps>();
    if (kept && kept->workingFile == *listed)
        return kept->steps;

    const std::optional<FolderFileRead> read =
        FolderFileRead::read(place, path, workingFile, CardTasks::workingFileLimit);
    if (!read)
        return std::optional<CardTask::Steps>();
    const std::optional<CardTask::Steps> steps = stepsOf(read->text);
    // Kept only when the folder read is the folder examined, whose BRIEFING.md was checked after its status was read.
    if (read->folder == probe.folder)
        StepCountMemory::remember(probe.folder, read->file, steps, probe.moment);
    return steps;
}

// The look-ups of the candidates from first to end, which lie in one folder, a batch at a time. First each task's two
// status calls, one right after the other (the second one walks through the folder the first one has just looked
// up), with little in between; then what is remembered of the whole batch, under one lock; then what is left to read.
void lookUp(TaskCandidates& candidates, size_t first, size_t end, const FolderPlace& place, std::vector<bool>& isTask) {
    constexpr size_t batch = 32;
    std::array<Probe, batch> probes;
    std::array<const FileVersion*, batch> examined{};
    std::array<std::optional<StepCountMemory::Kept>, batch> kept;
    RelativePath path;
    const auto pathOf = [&](size_t k) {
        return path.assign(candidates.nameAt(k), static_cast<size_t>(candidates.locations[k].nameLength));
    };
    for (size_t from = first; from < end; from += batch) {
        const size_t count = std::min(batch, end - from);
        for (size_t i = 0; i < count; ++i) {
            examined[i] = nullptr;
            if (pathOf(from + i) && examine(place, path, probes[i])) {
                probes[i].workingFile = place.statusOf(path.inside(workingFile));
                examined[i] = &probes[i].folder;
            }
        }
        StepCountMemory::recall(std::span(examined.data(), count), std::span(kept.data(), count));
        for (size_t i = 0; i < count; ++i) {
            if (!examined[i] || !pathOf(from + i))
                continue;
            if (const std::optional<std::optional<CardTask::Steps>> steps =
                    readTaskFolder(place, path, probes[i], kept[i])) {
                isTask[from + i] = true;
                candidates.tasks[static_cast<qsizetype>(from + i)].steps = *steps;
            }
        }
    }
}

// Which candidates are tasks: the look-ups over the compact list, a run of candidates in one folder at a time.
std::vector<bool> lookUpAll(TaskCandidates& candidates) {
    const auto count = static_cast<size_t>(candidates.size());
    std::vector<bool> isTask(count, false);
    ParentFolder parent;
    for (size_t first = 0; first < count;) {
        const qsizetype folder = candidates.locations[first].folder;
        size_t end = first + 1;
        while (end < count && candidates.locations[end].folder == folder)
            ++end;
        if (const FolderPlace* place = parent.open(candidates.folders, folder))
            lookUp(candidates, first, end, *place, isTask);
        first = end;
    }
    return isTask;
}

// A directory entry with a leading number, by its index among the entries.
struct Numbered {
    qsizetype index;
    std::int64_t number;
};

// The numbered directories among the entries, from their names alone. The loop asks for the name it reads next a
// few entries ahead: names lie elsewhere on the heap and are seldom still in the caches when a reading starts.
std::vector<Numbered> numberedDirectories(const QList<FolderEntry>& entries) {
    std::vector<Numbered> numbered;
    constexpr qsizetype ahead = 8;
    const qsizetype size = entries.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (i + ahead < size && entries.at(i + ahead).isDirectory)
            __builtin_prefetch(entries.at(i + ahead).name.constData());
        const FolderEntry& entry = entries.at(i);
        if (!entry.isDirectory)
            continue;
        if (const std::optional<std::int64_t> number = TaskFolderNumber::leadingNumber(entry.name))
            numbered.push_back({i, *number});
    }
    return numbered;
}

bool comesBefore(const CardTask& a, const CardTask& b) {
    if (a.number != b.number)
        return a.number < b.number;
    return NaturalOrder::compare(a.name, b.name) < 0;
}

// The tasks of the candidates that are tasks, in order.
QList<CardTask> tasksAmong(TaskCandidates& candidates, const std::vector<bool>& isTask) {
    QList<CardTask> tasks = std::move(candidates.tasks);
    if (std::find(isTask.begin(), isTask.end(), false) != isTask.end()) {
        qsizetype next = 0;
        for (size_t k = 0; k < isTask.size(); ++k) {
            if (isTask[k])
                tasks[next++] = std::move(tasks[static_cast<qsizetype>(k)]);
        }
        tasks.resize(next);
    }
    // Listings come in the file manager's order, which mostly is this one already.
    if (!std::is_sorted(tasks.cbegin(), tasks.cend(), comesBefore))
        std::stable_sort(tasks.begin(), tasks.end(), comesBefore);
    return tasks;
}

} // namespace

std::optional<std::int64_t> CardTasks::leadingNumber(QStringView name) {
    return TaskFolderNumber::leadingNumber(name);
}

bool CardTasks::isPlainFolder(const QUrl& url) {
    if (!url.isLocalFile())
        return false;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    const std::optional<FileVersion> folder = FolderPlace().statusOf(path.constData());
    return folder && folder->isDirectory() && !isPackage(path.mid(path.lastIndexOf('/') + 1));
}

std::optional<std::int64_t> CardTasks::taskNumber(const FolderEntry& entry) {
    TaskCandidates candidates;
    if (!candidates.add(entry))
        return std::nullopt;
    ParentFolder parent;
    const FolderPlace* place = parent.open(candidates.folders, 0);
    RelativePath path;
    Probe probe;
    if (!place || !path.assign(candidates.nameAt(0), static_cast<size_t>(candidates.locations[0].nameLength)) ||
        !examine(*place, path, probe) || !holdsBriefing(*place, path))
        return std::nullopt;
    return candidates.tasks.constFirst().number;
}

QList<CardTask> CardTasks::readTasks(const QList<FolderEntry>& entries) {
    // First the numbers, from the names of the directories alone; then the paths of the numbered ones from their
    // URLs, into a compact list that the look-ups on disk run over.
    const std::vector<Numbered> numbered = numberedDirectories(entries);
    TaskCandidates candidates;
    candidates.reserve(static_cast<qsizetype>(numbered.size()));
    for (const Numbered& entry : numbered)
        candidates.add(entries.at(entry.index), entry.number);
    const std::vector<bool> isTask = lookUpAll(candidates);
    return tasksAmong(candidates, isTask);
}

std::optional<QString> CardTasks::readWorkingFile(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    const qsizetype slash = path.lastIndexOf('/');
    // A path holding a NUL names nothing (cut at it, it would name another file).
    if (slash < 0 || slash + 1 == path.size() || path.contains('\0'))
        return std::nullopt;
    const std::optional<FileVersion> listed = FolderPlace().statusOf(path.constData());
    if (!listed || !isReadableWorkingFile(*listed))
        return std::nullopt;
    const QByteArray folderPath = slash == 0 ? QByteArray("/") : path.left(slash);
    RelativePath folder;
    if (!folder.assign(folderPath))
        return std::nullopt;
    std::optional<FolderFileRead> read = FolderFileRead::read(
        FolderPlace(), folder,
        std::string_view(path.constData() + slash + 1, static_cast<size_t>(path.size() - slash - 1)), workingFileLimit);
    if (!read)
        return std::nullopt;
    return std::move(read->text);
}

void CardTasks::forgetStepCounts() {
    StepCountMemory::forget();
}

} // namespace tolvan
