/*
 * Reads one small file through descriptors: it opens the folder, takes its status, opens the file
 * relative to it, takes that status and then reads. The fault seam is asked before each of these
 * steps, so each can be made to fail on its own.
 */
#include "folders/FolderFileRead.h"

#include "base/FileDescriptor.h"

#include <cerrno>
#include <cstddef>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {

namespace {

// One buffer per thread, of the largest size read so far: no allocation per file.
char* bufferOf(std::int64_t size) {
    thread_local std::unique_ptr<char[]> buffer;
    thread_local std::int64_t capacity = 0;
    // The new block is allocated before the old one is released and capacity is set last, so a
    // failed allocation leaves both as they were. Growing discards the old bytes.
    if (capacity < size) {
        buffer.reset(new char[static_cast<std::size_t>(size)]);
        capacity = size;
    }
    return buffer.get();
}

} // namespace

std::optional<FolderFileRead> FolderFileRead::read(const FolderPlace& place, RelativePath& folder,
                                                   std::string_view name, std::int64_t limit) {
    if (place.isFaulted(folder.name()))
        return std::nullopt;
    const FileDescriptor directory(
        ::openat(place.directory, folder.name(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!directory.isOpen() || place.isFaulted(folder.name()) || ::fstat(directory.get(), &st) != 0)
        return std::nullopt;
    FolderFileRead result;
    result.folder = FileVersion::of(st);
    if (place.isFaulted(folder.inside(name)))
        return std::nullopt;
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, since the type is checked
    // only afterwards, on the descriptor.
    const FileDescriptor opened(::openat(directory.get(), name.data(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen() || place.isFaulted(folder.inside(name)) || ::fstat(opened.get(), &st) != 0)
        return std::nullopt;
    result.file = FileVersion::of(st);
    if (!result.file.isRegularFileOfAtMost(limit) || place.isFaulted(folder.inside(name)))
        return std::nullopt;
    char* const buffer = bufferOf(limit);
    ssize_t count = 0;
    // Only a read interrupted by a signal is repeated. A file that grew after the check still
    // yields at most limit bytes.
    do {
        count = ::read(opened.get(), buffer, static_cast<std::size_t>(limit));
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return std::nullopt;
    result.text = QString::fromUtf8(buffer, count);
    return result;
}

} // namespace tolvan
