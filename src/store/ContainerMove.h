#pragma once

#include "store/AppGroupContainer.h"

#include <QString>

#include <functional>
#include <optional>

namespace tolvan {

// Brings what earlier builds kept in "<XDG data home>/<identifier>" to this build's places, at start-up: the folder
// whole to "<XDG data home>/Tolvan" by one rename that never replaces, only while nothing is there yet (update
// downloads that earlier builds kept there join the folder first), and the settings shared with the badge companion
// out of it into the config folder (TolvanSettings). A folder that cannot
// be moved (another file system, the new place taken) is used where it is, and the container says why.
//
// A stop at any moment leaves a state the next run takes up, losing nothing: the folder's rename is one atomic
// step; the settings file is renamed, or across file systems copied beside its new place, synced and renamed
// there, before the earlier file goes; an earlier file left beside a placed one is removed only when it holds the
// same bytes, and is otherwise left alone.
struct ContainerMove {
    // The steps that change the disk, in order.
    enum class Step {
        downloadsJoinedEarlierFolder,
        emptyNewPlaceRemoved,
        folderRenamed,
        settingsCopied,
        settingsPlaced,
        earlierSettingsRemoved,
        earlierFoldersRemoved,
    };

    // The calls a move makes that tests replace: the rename that never replaces (0, else -1 with errno set) and a
    // hook run after each step.
    struct System {
        std::function<int(const char* from, const char* to)> renameNoReplace;
        std::function<void(Step)> afterStep;
    };
    // renameat2(RENAME_NOREPLACE) and no hook.
    static System system();

    // The configured container (AppGroupContainer::resolve(), throwing what it throws), with any earlier folder and
    // settings brought to their places; the container to use.
    static AppGroupContainer settle();
    // The same for a resolved container, given the data directory it was resolved with.
    static AppGroupContainer settle(AppGroupContainer container, const std::optional<QString>& dataDirectory,
                                    const System& system);
};

} // namespace tolvan
