#pragma once

#include "folders/FileVersion.h"
#include "folders/FolderPlace.h"
#include "folders/RelativePath.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvan {

// A small file read through its folder: the folder is opened without following a link and the file relative to it,
// so a folder swapped for a link after it was checked is not followed. The descriptor's status is checked again
// before the one read.
struct FolderFileRead {
    QString text;       // decoded as UTF-8, invalid sequences becoming U+FFFD
    FileVersion folder; // the folder opened
    FileVersion file;   // the file read, as its descriptor showed it before the read

    // Reads the file `name` (NUL-terminated) in the folder at the relative path: a regular file of at most limit
    // bytes, opened without blocking and read in one call. Nothing when any step fails or the fault seam forces it.
    static std::optional<FolderFileRead> read(const FolderPlace& place, RelativePath& folder, std::string_view name,
                                              std::int64_t limit);
};

} // namespace tolvan
