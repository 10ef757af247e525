#include "services/BoardRelocationEnvironment.h"

#include "base/DirectoryListing.h"
#include "base/FileDescriptor.h"
#include "folders/FileAttributeFaults.h"
#include "folders/FileSystemError.h"
#include "folders/FileSystemFaults.h"
#include "folders/FileUrl.h"
#include "folders/NativePath.h"
#include "folders/PackageExtensions.h"
#include "folders/Paths.h"
#include "folders/SecurityScopedBookmark.h"

#include <QDir>
#include <QFile>
#include <QVarLengthArray>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {

namespace {

int forcedErrno(const QByteArray& path) {
    return FileSystemFaults::isActive() ? FileSystemFaults::forcedErrno(path) : 0;
}

// statx of one item without following a link, with the attributes and the owner.
int readItem(int directoryFd, const QByteArray& path, const char* name, struct statx& out) {
    if (const int forced = forcedErrno(path))
        return forced;
    const int flags = AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW;
    if (::statx(directoryFd, name, flags, STATX_TYPE | STATX_MODE | STATX_UID, &out) != 0)
        return errno;
    return 0;
}

bool isImmutable(const QByteArray& path, const struct statx& status) {
    const FileAttributeFaults::Forced forced = FileAttributeFaults::forced(path);
    if (forced.isImmutable)
        return *forced.isImmutable;
    return (status.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (status.stx_attributes & STATX_ATTR_IMMUTABLE);
}

unsigned ownerOf(const QByteArray& path, const struct statx& status) {
    const FileAttributeFaults::Forced forced = FileAttributeFaults::forced(path);
    return forced.owner ? *forced.owner : status.stx_uid;
}

// The scan of a package's contents: every entry below it, links not followed, at most the limit examined.
struct PackageScan {
    bool locked = false;
    bool notDownloaded = false;
    int count = 0;
    bool overLimit = false;

    bool done() const { return overLimit || (locked && notDownloaded); }

    // Scans the open directory; false when its contents cannot all be listed.
    bool scan(int directoryFd, const QByteArray& path, int depth) {
        if (depth > 256)
            return false;
        DirectoryListing directory = DirectoryListing::copyOf(directoryFd);
        if (!directory.isOpen())
            return false;
        bool complete = true;
        while (!done()) {
            const dirent* entry = directory.next();
            if (!entry) {
                complete = errno == 0;
                break;
            }
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            if (++count > BoardRelocationEnvironment::packageScanLimit) {
                overLimit = true;
                break;
            }
            const QByteArray childPath = paths::child(path, name);
            struct statx status {};
            if (readItem(directoryFd, childPath, entry->d_name, status) != 0) {
                // Attributes that cannot be read count as locked, a failed request as not downloaded.
                locked = true;
                notDownloaded = true;
                continue;
            }
            if (!locked && isImmutable(childPath, status))
                locked = true;
            if (S_ISDIR(status.stx_mode)) {
                FileDescriptor child(
                    forcedErrno(childPath)
                        ? -1
                        : ::openat(directoryFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (!child.isOpen() || !scan(child.get(), childPath, depth + 1))
                    complete = false;
            }
        }
        return complete;
    }
};

// Whether the path is absolute and already clean: no empty, "." or ".." component and no trailing "/" (a lone "/"
// is clean). One pass over the text.
bool isCleanPath(QStringView path) {
    const qsizetype size = path.size();
    if (size == 0 || path[0] != u'/')
        return false;
    if (size == 1)
        return true;
    for (qsizetype i = 0; i < size; ++i) {
        if (path[i] != u'/')
            continue;
        const qsizetype start = i + 1; // the component after this "/"
        if (start == size || path[start] == u'/')
            return false;
        if (path[start] == u'.') {
            const qsizetype next = start + 1;
            if (next == size || path[next] == u'/')
                return false;
            if (path[next] == u'.' && (next + 1 == size || path[next + 1] == u'/'))
                return false;
        }
    }
    return true;
}

// The path cleaned of "//", "." and ".." components and of a trailing "/"; most paths are clean already.
QString cleanedPath(const QString& path) {
    return isCleanPath(path) ? path : QDir::cleanPath(path);
}

// The path with the links in it resolved, as far as it exists; cleaned text otherwise.
QString resolvedPath(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (char* resolved = ::realpath(native.constData(), nullptr)) {
        QString result = QFile::decodeName(resolved);
        std::free(resolved);
        return result;
    }
    return cleanedPath(path);
}

} // namespace

BoardRelocationEnvironment::BoardRelocationEnvironment(QUrl destination)
    : m_destination(std::move(destination)) {}

SourceFacts BoardRelocationEnvironment::facts(const QUrl& source) const {
    SourceFacts facts;
    facts.url = source;
    if (!source.isLocalFile())
        return facts;
    // A name that does not survive as text is unreadable here: its text path would name another item.
    const QString local = source.toLocalFile();
    if (!localPathKeepsItsBytes(source, local))
        return facts;
    const QString path = cleanedPath(local);
    const QByteArray native = QFile::encodeName(path);

    facts.isReadable = forcedErrno(native) == 0 && ::access(native.constData(), R_OK) == 0;

    struct statx status {};
    if (readItem(AT_FDCWD, native, native.constData(), status) != 0) {
        return facts; // the kind facts are all false: unclassified, or unreadable first
    }
    facts.isSystemOwned = ownerOf(native, status) == 0 && FileAttributeFaults::processUser() != 0;
    facts.isSymbolicLink = S_ISLNK(status.stx_mode);
    facts.isRegularFile = S_ISREG(status.stx_mode);
    facts.isDirectory = S_ISDIR(status.stx_mode);
    // This platform has no Finder aliases and no cloud items that are not downloaded.
    facts.isAliasFile = false;
    facts.isDataless = false;
    if (facts.isDirectory) {
        const std::optional<QString> extension = PackageExtensions::packageExtension(paths::lastComponent(path));
        facts.isPackage = extension.has_value();
        facts.isApplication = facts.isPackage && extension->compare(u"app"_qs, Qt::CaseInsensitive) == 0;
    }
    facts.isImmutable = isImmutable(native, status);

    if (facts.isPackage) {
        PackageScan scan;
        FileDescriptor directory(
            forcedErrno(native) ? -1 : ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const bool complete = directory.isOpen() && scan.scan(directory.get(), native, 0);
        const bool unknown = !complete || scan.overLimit;
        facts.containsImmutableDescendant = unknown || scan.locked;
        facts.containsDatalessDescendant = unknown || scan.notDownloaded;
    }
    return facts;
}

namespace {

// Hands the name of every entry of the folder ("." and ".." left out) to `each` as native bytes; throws
// FileSystemError when the folder cannot be listed.
template <typename Each> void listFolder(const QString& path, Each&& each) {
    const QByteArray native = QFile::encodeName(path);
    if (const int forced = forcedErrno(native))
        throw FileSystemError(forced, path, FileSystemError::Subject::folder);
    DirectoryListing directory = DirectoryListing::open(native.constData());
    if (!directory.isOpen())
        throw FileSystemError(errno, path, FileSystemError::Subject::folder);
    while (const dirent* entry = directory.next()) {
        if (!isDotOrDotDot(entry->d_name))
            each(entry->d_name, std::strlen(entry->d_name));
    }
    if (errno != 0)
        throw FileSystemError(errno, path, FileSystemError::Subject::folder);
}

} // namespace

QStringList BoardRelocationEnvironment::destinationNames() const {
    QStringList names;
    listFolder(m_destination.toLocalFile(),
               [&](const char* name, std::size_t length) { names.append(QString::fromUtf8(name, qsizetype(length))); });
    return names;
}

void BoardRelocationEnvironment::addDestinationKeys(RelocationNameKeys& keys) const {
    // An ASCII name's key is its bytes lower-cased, built in place; any other name goes through its text.
    QVarLengthArray<char16_t, 256> key;
    listFolder(m_destination.toLocalFile(), [&](const char* name, std::size_t length) {
        key.clear();
        for (std::size_t i = 0; i < length; ++i) {
            const auto byte = static_cast<unsigned char>(name[i]);
            if (byte >= 0x80) {
                keys.insertKeyOf(QString::fromUtf8(name, qsizetype(length)));
                return;
            }
            key.append(byte >= 'A' && byte <= 'Z' ? char16_t(byte + ('a' - 'A')) : char16_t(byte));
        }
        keys.insert(QStringView(key.constData(), key.size()));
    });
}

const BoardRelocationEnvironment::Folder& BoardRelocationEnvironment::sourceFolder(const QString& parentPath) const {
    auto found = m_sourceFolders.constFind(parentPath);
    if (found != m_sourceFolders.constEnd())
        return *found;
    Folder folder;
    folder.comparisonPath = resolvedPath(parentPath);
    SecurityScopedBookmark::ScopedAccess access(fileUrl(folder.comparisonPath));
    folder.identity = FolderIdentity::of(access.url());
    return *m_sourceFolders.insert(parentPath, folder);
}

bool BoardRelocationEnvironment::hasDestinationPrefix(const QString& comparison) const {
    // Lower-cased on both sides; for ASCII text a case-blind comparison is the same test without a copy.
    const auto isAscii = [](QStringView text) {
        for (const QChar c : text) {
            if (c.unicode() >= 0x80)
                return false;
        }
        return true;
    };
    if (isAscii(comparison) && isAscii(m_destinationPrefix))
        return comparison.startsWith(m_destinationPrefix, Qt::CaseInsensitive);
    return comparison.toLower().startsWith(m_destinationPrefix);
}

bool BoardRelocationEnvironment::isInsideDestination(const QUrl& source) const {
    if (!m_destinationFolder) {
        Folder folder;
        folder.comparisonPath = resolvedPath(m_destination.toLocalFile());
        SecurityScopedBookmark::ScopedAccess access(m_destination);
        folder.identity = FolderIdentity::of(m_destination);
        m_destinationFolder = folder;
        m_destinationPrefix = folder.comparisonPath.toLower();
        if (!m_destinationPrefix.endsWith(u'/'))
            m_destinationPrefix += u'/';
    }
    // The source's comparison path: the links in the path of its folder resolved (remembered per folder). The item's
    // own name is kept as it is: a link is judged where it lies, and links never get this far in a plan.
    const QString path = cleanedPath(source.toLocalFile());
    const auto holds = [&](const Folder& folder, const QString& comparison) {
        if (m_destinationFolder->identity && folder.identity &&
            FolderIdentity::sameFolder(*m_destinationFolder->identity, *folder.identity))
            return true;
        return hasDestinationPrefix(comparison);
    };

    // An item named without "/" has its folder's answer: the prefix ends in "/", so it matches the folder's comparison
    // path followed by "/" and the name exactly when it matches that path followed by "/". Sources come folder by
    // folder, so the last folder's answer is kept.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash > 0 && slash < path.size() - 1) {
        const QStringView folderPath = QStringView(path).left(slash);
        if (!m_lastSourceFolder || m_lastSourceFolder->path != folderPath) {
            QString parentPath = folderPath.toString();
            const Folder& folder = sourceFolder(parentPath);
            QString comparison = folder.comparisonPath;
            if (!comparison.endsWith(u'/'))
                comparison += u'/';
            m_lastSourceFolder = LastSourceFolder{std::move(parentPath), holds(folder, comparison)};
        }
        return m_lastSourceFolder->holdsDestination;
    }
    const Folder& sourceParent = sourceFolder(paths::parent(path));
    return holds(sourceParent, paths::child(sourceParent.comparisonPath, paths::lastComponent(path)));
}

RelocationPlan BoardRelocationEnvironment::plan(const QList<SourceFacts>& facts, RelocationMode mode,
                                                const RelocationEnvironment& environment) {
    RelocationPlan plan;
    plan.mode = mode;
    plan.items.reserve(facts.size());
    RelocationNameKeys taken;
    try {
        environment.addDestinationKeys(taken);
    } catch (...) {
        for (const SourceFacts& item : facts)
            plan.items.append({item.url, RelocationDecision::refuse(RelocationRefusal::destinationUnreadable)});
        return plan;
    }
    for (const SourceFacts& item : facts)
        plan.items.append({item.url, decide(item, mode, environment, taken)});
    return plan;
}

RelocationDecision BoardRelocationEnvironment::decide(const SourceFacts& facts, RelocationMode mode,
                                                      const RelocationEnvironment& environment,
                                                      RelocationNameKeys& takenKeys) {
    using Refusal = RelocationRefusal;
    if (!facts.isReadable)
        return RelocationDecision::refuse(Refusal::unreadable);
    if (facts.isSystemOwned)
        return RelocationDecision::refuse(Refusal::systemOwned);
    if (facts.isSymbolicLink)
        return RelocationDecision::refuse(Refusal::symbolicLink);
    if (facts.isAliasFile)
        return RelocationDecision::refuse(Refusal::finderAlias);
    if (facts.isDirectory) {
        if (!facts.isPackage)
            return RelocationDecision::refuse(Refusal::plainFolder);
        if (facts.isApplication)
            return RelocationDecision::refuse(Refusal::application);
    } else if (!facts.isRegularFile) {
        return RelocationDecision::refuse(Refusal::unclassified);
    }
    if (facts.isDataless)
        return RelocationDecision::refuse(Refusal::notMaterialised);
    if (facts.isPackage && facts.containsDatalessDescendant)
        return RelocationDecision::refuse(Refusal::packageContainsDatalessDescendant);
    if (mode == RelocationMode::move) {
        if (facts.isImmutable)
            return RelocationDecision::refuse(Refusal::immutableSourceInMoveMode);
        if (facts.isPackage && facts.containsImmutableDescendant)
            return RelocationDecision::refuse(Refusal::packageContainsImmutableDescendant);
    }
    try {
        if (environment.isInsideDestination(facts.url))
            return RelocationDecision::refuse(Refusal::alreadyInsideDestination);
    } catch (...) {
        return RelocationDecision::refuse(Refusal::containmentUnknown);
    }
    const QString name = facts.url.fileName(QUrl::FullyDecoded);
    if (takenKeys.insert(relocationNameKey(name)))
        return RelocationDecision::relocate(name);
    if (mode == RelocationMode::move)
        return RelocationDecision::refuse(Refusal::nameCollisionInMoveMode);
    if (std::optional<QString> free = takenKeys.freeName(name)) {
        takenKeys.insert(relocationNameKey(*free));
        return RelocationDecision::relocate(*free);
    }
    return RelocationDecision::refuse(Refusal::noFreeNameInCopyMode);
}

} // namespace tolvan
