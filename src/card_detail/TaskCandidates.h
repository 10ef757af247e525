#pragma once

#include "card_detail/CardTask.h"
#include "folders/FolderEntry.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tolvan {

// The entries of a card folder that may be task folders (listed as directories, with a leading number), gathered
// before anything is looked up on disk, so that the look-ups then run over this compact list alone. Each has its
// task made at once, while the entry is at hand; its steps are filled in later. A detail of CardTasks.
struct TaskCandidates {
    struct Location {
        qsizetype folder = 0;     // the index of the local path of the folder it lies in
        qsizetype nameOffset = 0; // where its native name starts in names
        qsizetype nameLength = 0;
    };
    QList<CardTask> tasks;
    std::vector<Location> locations;
    QStringList folders;
    QByteArray names; // native names, each followed by a NUL

    qsizetype size() const { return tasks.size(); }
    // The native name of the candidate at the index, NUL-terminated.
    const char* nameAt(size_t index) const { return names.constData() + locations[index].nameOffset; }

    void reserve(qsizetype count);

    // Whether the entry may be a task folder: then it is added.
    bool add(const FolderEntry& entry);
    // Adds the directory entry with that leading number when its URL is a local file's.
    bool add(const FolderEntry& entry, std::int64_t number);
};

} // namespace tolvan
