#pragma once

#include <QByteArray>

#include <functional>

namespace tolvan {

// A seam through which tests make the folder layer meet failures that cannot be produced for real (the tests run
// as root, so a chmod never refuses anything). While a fault function is installed, every file-system call of
// this layer first asks it about the path (native bytes) it is about to touch; a non-zero errno that it returns
// becomes the result of that call, without touching the file system. Installed for the whole process.
class FileSystemFaults {
public:
    using Function = std::function<int(const QByteArray& nativePath)>;

    static void install(Function function);
    static void clear();

    // The errno forced for the path, or 0 when nothing is forced.
    static int forcedErrno(const QByteArray& nativePath);
    // Whether a fault function is installed (a cheap test before building a path to ask about).
    static bool isActive();
};

// Installs a fault function for the lifetime of the object.
class ScopedFileSystemFault {
public:
    explicit ScopedFileSystemFault(FileSystemFaults::Function function) {
        FileSystemFaults::install(std::move(function));
    }
    ~ScopedFileSystemFault() { FileSystemFaults::clear(); }
    ScopedFileSystemFault(const ScopedFileSystemFault&) = delete;
    ScopedFileSystemFault& operator=(const ScopedFileSystemFault&) = delete;
};

} // namespace tolvan
