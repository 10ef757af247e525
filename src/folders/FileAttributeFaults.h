#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

namespace tolvan {

// A seam beside FileSystemFaults for facts that a test cannot produce for real: the tests run as root, where every
// file is the user's own and `chattr +i` may be refused by the file system underneath. While installed, the code
// that reads an item's owner or its immutable attribute asks here first, and the account the process runs as can
// be replaced. Installed for the whole process.
class FileAttributeFaults {
public:
    struct Forced {
        std::optional<unsigned> owner;   // the owner's account ID to report for the path
        std::optional<bool> isImmutable; // the immutable attribute to report for the path
    };
    using Function = std::function<Forced(const QByteArray& nativePath)>;

    static void install(Function function, std::optional<unsigned> processUser = std::nullopt);
    static void clear();

    // What is forced for the path (nothing forced when no seam is installed).
    static Forced forced(const QByteArray& nativePath);
    // The effective account ID of the process, or the one installed in its place.
    static unsigned processUser();
};

// Installs the seam for the lifetime of the object.
class ScopedFileAttributeFault {
public:
    explicit ScopedFileAttributeFault(FileAttributeFaults::Function function,
                                      std::optional<unsigned> processUser = std::nullopt) {
        FileAttributeFaults::install(std::move(function), processUser);
    }
    ~ScopedFileAttributeFault() { FileAttributeFaults::clear(); }
    ScopedFileAttributeFault(const ScopedFileAttributeFault&) = delete;
    ScopedFileAttributeFault& operator=(const ScopedFileAttributeFault&) = delete;
};

} // namespace tolvan
