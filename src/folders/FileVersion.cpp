/*
 * Builds the same FileVersion from either stat or statx, so that versions read by the two calls
 * can be compared.
 */
#include "folders/FileVersion.h"

#include <sys/sysmacros.h>

namespace tolvan {

FileVersion FileVersion::of(const struct stat& st) {
    return FileVersion{static_cast<std::uint64_t>(st.st_dev),
                       static_cast<std::uint64_t>(st.st_ino),
                       static_cast<std::uint32_t>(st.st_mode),
                       static_cast<std::int64_t>(st.st_size),
                       st.st_mtim,
                       st.st_ctim};
}

FileVersion FileVersion::of(const struct statx& sx) {
    FileVersion v;
    // statx gives the device as major and minor numbers; makedev joins them into the form of
    // st_dev, which sameItem needs to match a version taken from stat.
    v.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    v.inode = sx.stx_ino;
    v.mode = sx.stx_mode;
    v.size = static_cast<std::int64_t>(sx.stx_size);
    v.modified = {static_cast<time_t>(sx.stx_mtime.tv_sec), static_cast<long>(sx.stx_mtime.tv_nsec)};
    v.changed = {static_cast<time_t>(sx.stx_ctime.tv_sec), static_cast<long>(sx.stx_ctime.tv_nsec)};
    return v;
}

} // namespace tolvan
