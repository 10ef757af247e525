#pragma once

#include "base/FileDescriptor.h"
#include "folders/SystemError.h"

#include <QByteArray>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace tolvan {

// An item already at a target that a copy creates (the creating call's EEXIST).
class TargetExistsError : public SystemError {
public:
    explicit TargetExistsError(QByteArray target)
        : SystemError(EEXIST)
        , m_target(std::move(target)) {}
    const QByteArray& target() const { return m_target; }

private:
    QByteArray m_target;
};

// A source that was not the same unchanged file before and after its bytes were read.
class SourceChangedError : public DescribedError {
public:
    SourceChangedError()
        : DescribedError(QStringLiteral("The item changed while it was read.")) {}
};

// Copying and removing trees of files over open descriptors, with plain system calls that never follow a link
// they did not plan for: each entry is reached from its open folder, never by its path again. Every call first asks
// FileSystemFaults about the paths it touches. A failing call throws SystemError with its errno (TargetExistsError
// where an item is already at a target), and a source that changed while it was copied SourceChangedError. From
// any thread.
namespace DescriptorTree {

inline constexpr int maximumDepth = 256;

// Throws SystemError with the errno that FileSystemFaults forces for the path, if any.
void checkFault(const QByteArray& path);

// The names in the directory, "." and ".." left out, read over a descriptor of the listing's own.
std::vector<QByteArray> listNames(int directoryFd);
// The status of entry `name` of an open folder (or a path with AT_FDCWD), a link's own.
struct stat lstatAt(int directoryFd, const char* name);
// Opens entry `name` of an open folder (or a path with AT_FDCWD) as a folder, never through a link.
FileDescriptor openDirectoryAt(int directoryFd, const char* name);
// Opens entry `name` of an open folder (or a path with AT_FDCWD) for reading without following a link, and
// without waiting: an item swapped for a pipe since it was planned is never waited on. Fills in its status.
FileDescriptor openSource(int directory, const char* name, struct stat& status);

// Fails with SourceChangedError unless the open source is still what its status said before its bytes were read
// (device, inode, size, modification and change times). The seam is asked about the source's path first, as before
// every call that reads it.
void checkUnchanged(int fd, const QByteArray& path, const struct stat& before);
// Permission bits (never set-user-ID, set-group-ID or sticky), times and the user's extended attributes of one open
// item onto another. `createdMode` is the mode the target was created with (before the creation mask), when it was.
void copyMetadata(int from, int to, const struct stat& status, std::optional<mode_t> createdMode = std::nullopt);
// One open regular file to a new entry of a folder (or a path with AT_FDCWD): its bytes (in the kernel where the
// file system can) and metadata; fails with SourceChangedError when the file changed while it was read.
void copyOpenFile(const FileDescriptor& in, const struct stat& status, const QByteArray& fromPath, int toDirectory,
                  const QByteArray& toPath, const char* toName);
// The contents of an open folder into an open, empty one: files, folders and links as links; anything else fails
// with EINVAL, a tree deeper than maximumDepth with ELOOP.
void copyTree(int from, const QByteArray& fromPath, int to, const QByteArray& toPath, int depth = 0);

// The sizes of the regular files below an open folder added up, links not followed; what cannot be read counts
// nothing.
std::int64_t regularBytesBelow(int folder, int depth = 0);
// Removes entry `name` of an open folder, depth-first, never following a link: a link goes itself. A folder
// without owner permissions is given them so that it can be emptied.
void removeAt(int folder, const QByteArray& path, const char* name, int depth = 0);

} // namespace DescriptorTree

} // namespace tolvan
