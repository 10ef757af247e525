/*
 * Packs a bookmark into a flat byte record and reads it back, accepting nothing but a well-formed
 * record. The encoder appends the fields in order through put, while parse reads them at fixed
 * offsets through take, so the two must change together. All checks sit in parse, which returns
 * views into the caller's bytes; decode calls it and copies those views into a bookmark that owns
 * its data.
 */
#include "folders/BookmarkData.h"

#include <QtEndian>

#include <cstring>

namespace tolvan {

namespace {

constexpr char kMagic[4] = {'T', 'L', 'V', 'B'};
// 4 bytes of magic, 2 of version, 2 of flags, three 8-byte numbers and three 4-byte numbers make
// 44.
constexpr qsizetype kHeaderSize = 44;
constexpr std::uint16_t kFlagFolder = 1;
constexpr std::uint16_t kFlagBirthTime = 2;
constexpr std::uint32_t kNanosecondsPerSecond = 1'000'000'000;

// T alone fixes the width of the field, so callers name it explicitly rather than leave it to the
// argument's type.
template <typename T> void put(QByteArray& out, T value) {
    char buffer[sizeof(T)];
    qToLittleEndian(value, buffer);
    out.append(buffer, sizeof(T));
}

template <typename T> T take(const char* at) {
    return qFromLittleEndian<T>(at);
}

// Absolute, free of empty, "." and ".." components, no trailing slash (except the root itself), no NUL.
bool isNormalisedAbsolutePath(QByteArrayView path) {
    if (path.isEmpty() || path.size() > BookmarkData::maximumPathLength || path.front() != '/')
        return false;
    if (std::memchr(path.data(), '\0', static_cast<size_t>(path.size())))
        return false;
    // The root is let through here because the trailing-slash test below would refuse it.
    if (path.size() == 1)
        return true;
    if (path.back() == '/')
        return false;
    const char* component = path.data() + 1;
    const char* const end = path.data() + path.size();
    while (true) {
        const auto* slash = static_cast<const char*>(std::memchr(component, '/', static_cast<size_t>(end - component)));
        const qsizetype length = (slash ? slash : end) - component;
        // "/a//b" fails on the empty component and "/a/../b" on the two dots, while "/..." and
        // "/.x" pass.
        if (length == 0 || (component[0] == '.' && (length == 1 || (length == 2 && component[1] == '.'))))
            return false;
        if (!slash)
            return true;
        component = slash + 1;
    }
}

} // namespace

QByteArray BookmarkData::encode() const {
    QByteArray out;
    out.reserve(kHeaderSize + path.size() + volumeRoot.size());
    out.append(kMagic, sizeof kMagic);
    // The version member is not consulted: the layout written is the current one.
    put<std::uint16_t>(out, currentVersion);
    std::uint16_t flags = 0;
    if (isFolder)
        flags |= kFlagFolder;
    if (birthTime)
        flags |= kFlagBirthTime;
    put<std::uint16_t>(out, flags);
    put<std::uint64_t>(out, device);
    put<std::uint64_t>(out, inode);
    // Without a birth time both numbers must be 0, or parse refuses the record.
    put<std::int64_t>(out, birthTime ? birthTime->seconds : 0);
    put<std::uint32_t>(out, birthTime ? birthTime->nanoseconds : 0);
    put<std::uint32_t>(out, static_cast<std::uint32_t>(path.size()));
    put<std::uint32_t>(out, static_cast<std::uint32_t>(volumeRoot.size()));
    out.append(path);
    out.append(volumeRoot);
    return out;
}

std::optional<BookmarkData::View> BookmarkData::parse(QByteArrayView bytes) {
    // The size is tested first so that the reads at fixed offsets below stay within the bytes.
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArrayView(kMagic, sizeof kMagic)))
        return std::nullopt;
    const char* at = bytes.data();
    View view;
    view.version = take<std::uint16_t>(at + 4);
    if (view.version != currentVersion)
        return std::nullopt;
    const auto flags = take<std::uint16_t>(at + 6);
    if (flags & ~(kFlagFolder | kFlagBirthTime))
        return std::nullopt;
    view.isFolder = (flags & kFlagFolder) != 0;
    view.device = take<std::uint64_t>(at + 8);
    view.inode = take<std::uint64_t>(at + 16);
    const auto seconds = take<std::int64_t>(at + 24);
    const auto nanoseconds = take<std::uint32_t>(at + 32);
    if (flags & kFlagBirthTime) {
        if (nanoseconds >= kNanosecondsPerSecond)
            return std::nullopt;
        view.birthTime = FileStatus::BirthTime{seconds, nanoseconds};
    } else if (seconds != 0 || nanoseconds != 0) {
        return std::nullopt;
    }
    const auto pathLength = take<std::uint32_t>(at + 36);
    const auto rootLength = take<std::uint32_t>(at + 40);
    if (pathLength > maximumPathLength || rootLength > maximumPathLength)
        return std::nullopt;
    // A path "/a/b" with the root "/" needs exactly 44 + 4 + 1 = 49 bytes. The match also keeps
    // both slices below within range.
    if (static_cast<std::uint64_t>(bytes.size()) != kHeaderSize + std::uint64_t{pathLength} + rootLength)
        return std::nullopt;
    view.path = bytes.sliced(kHeaderSize, pathLength);
    view.volumeRoot = bytes.sliced(kHeaderSize + pathLength, rootLength);
    if (!isNormalisedAbsolutePath(view.path) || !isNormalisedAbsolutePath(view.volumeRoot))
        return std::nullopt;
    return view;
}

std::optional<BookmarkData> BookmarkData::decode(const QByteArray& bytes) {
    const std::optional<View> view = parse(bytes);
    if (!view)
        return std::nullopt;
    BookmarkData data;
    // Copied, so the result stays valid after the bytes given are gone.
    data.path = view->path.toByteArray();
    data.volumeRoot = view->volumeRoot.toByteArray();
    data.device = view->device;
    data.inode = view->inode;
    data.birthTime = view->birthTime;
    data.isFolder = view->isFolder;
    data.version = view->version;
    return data;
}

} // namespace tolvan
