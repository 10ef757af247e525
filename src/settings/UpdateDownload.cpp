/*
 * Turns the version text of a newer build into an https address beside the feed, downloads that
 * archive into memory and saves it under the user's data home. The coroutine fetch drives the
 * whole path: it forms address and destination first, so an unusable version costs no network
 * traffic, then awaits download, and reaches the disk through writeArchive only with a complete
 * body in hand. Failures travel as a Failure inside the variants and end the run at once. Once a
 * folder is open, the file work goes through its descriptor, so swapping its path cannot redirect
 * the writes.
 */
#include "settings/UpdateDownload.h"

#include "base/FileDescriptor.h"
#include "platform/BundleInfo.h"
#include "platform/XdgDirectories.h"
#include "settings/UpdateChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan::UpdateDownload {

namespace {

constexpr qint64 archiveByteLimit = 209'715'200;
// Set aside before the first byte arrives, so the body does not regrow through its early sizes; a
// larger archive still grows past it, up to the limit.
constexpr qint64 reservedBytes = 2'097'152;

std::optional<HttpsFetch::Limits>& limitsOverride() {
    static std::optional<HttpsFetch::Limits> value;
    return value;
}

std::optional<int>& sourcePort() {
    static std::optional<int> value;
    return value;
}

// Forms the file name for both the address and the destination, so the two agree. It checks
// nothing itself: its callers pass text that usableVersion let through, which holds no slash and
// so cannot add a path component. "1.4.2" with the suffix ".tar.gz" gives "Tolvan-1.4.2.tar.gz".
QString archiveName(const QString& version) {
    return QStringLiteral("Tolvan-") + version + BundleInfo::main().updateArchiveSuffix();
}

// Closes the descriptor when it goes.
// Opens the folder "Updates" inside the open parent, made when missing: a real folder of this user, never a link.
std::variant<int, Failure> openUpdatesFolder(int parent) {
    // A folder that is already there is fine at this step; whether it is a link, and whose it is,
    // is settled below.
    if (::mkdirat(parent, "Updates", 0700) != 0 && errno != EEXIST)
        return Failure::couldNotWrite;
    struct stat status {};
    if (::fstatat(parent, "Updates", &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Failure::couldNotWrite;
    if (S_ISLNK(status.st_mode))
        return Failure::linkInTheWay;
    // The look at the name above tells a link apart for the user's message; O_NOFOLLOW refuses one
    // put there since.
    const int folder = ::openat(parent, "Updates", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return errno == ELOOP ? Failure::linkInTheWay : Failure::couldNotWrite;
    // Asked of the open descriptor rather than the name, so the answer is about the very folder
    // the caller will write into. Another user's folder is refused, since its owner could change
    // what is put there.
    if (::fstat(folder, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(folder);
        return Failure::couldNotWrite;
    }
    // The caller owns the descriptor from here; writeArchive hands it to a FileDescriptor.
    return folder;
}

// Writes the bytes as the regular file `name` of the folder: whole into a new file of its own beside it (created
// exclusively, no link followed, no execute bit) that then takes the name. An existing archive of that name is
// replaced; a link or anything but a regular file there is refused and left as it is.
std::optional<Failure> writeArchive(const QString& folderPath, const QByteArray& name, const QByteArray& bytes) {
    const QByteArray parentPath = QFile::encodeName(QFileInfo(folderPath).absolutePath());
    // Makes only the levels above "Updates"; the folder itself is left to openUpdatesFolder, which
    // creates it with mode 0700.
    if (!QDir().mkpath(QFile::decodeName(parentPath)))
        return Failure::couldNotWrite;
    const FileDescriptor parent(::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        return Failure::couldNotWrite;
    const std::variant<int, Failure> opened = openUpdatesFolder(parent.get());
    if (const Failure* failure = std::get_if<Failure>(&opened))
        return *failure;
    const FileDescriptor folder(std::get<int>(opened));

    // No failure means that the name is free or held by a regular file, which the rename may
    // replace. The first call refuses before any bytes are written.
    const auto present = [&]() -> std::optional<Failure> {
        struct stat status {};
        if (::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? std::nullopt : std::optional<Failure>(Failure::couldNotWrite);
        if (S_ISLNK(status.st_mode))
            return Failure::linkInTheWay;
        if (!S_ISREG(status.st_mode))
            return Failure::couldNotWrite;
        return std::nullopt;
    };
    if (const std::optional<Failure> failure = present())
        return failure;

    // The 64 random bits, at most 13 characters in base 36, keep two downloads of one version from
    // meeting in the same temporary file. If the name is taken all the same, O_EXCL makes the open
    // fail instead of sharing it.
    const QByteArray temporary =
        '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
    const FileDescriptor file(
        ::openat(folder.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.get() < 0)
        return Failure::couldNotWrite;
    // Needed on each failing way out from here on; after a successful rename the temporary name no
    // longer exists.
    const auto dropTemporary = [&] { ::unlinkat(folder.get(), temporary.constData(), 0); };
    // Never executable, whatever the creation mask leaves.
    if (!writeAll(file.get(), bytes.constData(), std::size_t(bytes.size())) || ::fchmod(file.get(), 0644) != 0 || ::fsync(file.get()) != 0) {
        dropTemporary();
        return Failure::couldNotWrite;
    }
    // Checked again just before the rename, which itself replaces only the name: a link put there in between is
    // replaced, never followed.
    if (const std::optional<Failure> failure = present()) {
        dropTemporary();
        return failure;
    }
    // The contents were synced first, so a crash cannot leave the final name on a half-written
    // file. Both names lie in one folder, which lets the rename swap them in a single step.
    if (::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0) {
        dropTemporary();
        return Failure::couldNotWrite;
    }
    return std::nullopt;
}

} // namespace

QString failureText(Failure failure) {
    switch (failure) {
    case Failure::unusableVersion:
        return QStringLiteral("The offered version is not one Tolvan can download.");
    case Failure::couldNotReach:
        return QStringLiteral("The update could not be downloaded.");
    case Failure::tooLarge:
        return QStringLiteral("The update is larger than Tolvan downloads, so it was not saved.");
    case Failure::couldNotWrite:
        return QStringLiteral("The update could not be saved in the Updates folder of Tolvan's data folder.");
    case Failure::linkInTheWay:
        return QStringLiteral("The update was not saved: the Updates folder of Tolvan's data folder, or the "
                              "archive's name in it, is a symbolic link, which Tolvan does not follow.");
    }
    return {};
}

// Compares with '0' to '9' directly, so digits of other scripts fail too. "1.4.10" passes; "1..4",
// ".4", "4." and "1.4-beta" do not. This is narrower than UpdateChecker::isPlainVersion, which
// admits letters and an empty text, so a version that may be shown is not necessarily one that can
// be downloaded.
std::optional<QString> usableVersion(const QString& version) {
    if (version.isEmpty() || version.size() > 32)
        return std::nullopt;
    for (const QChar c : version) {
        if (c != u'.' && (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    if (version.startsWith(u'.') || version.endsWith(u'.') || version.contains(QStringLiteral("..")))
        return std::nullopt;
    return version;
}

std::optional<QUrl> sourceURL(const QString& version) {
    const std::optional<QString> usable = usableVersion(version);
    if (!usable)
        return std::nullopt;
    // Starts from the feed's address to inherit its scheme and host, then replaces the path:
    // ".../appcast.xml" becomes ".../Tolvan-1.4.2.tar.gz".
    QUrl source = UpdateChecker::feedURL();
    source.setPath(QStringLiteral("/") + archiveName(*usable));
    source.setQuery(QString());
    source.setFragment(QString());
    if (sourcePort())
        source.setPort(*sourcePort());
    if (!source.isValid())
        return std::nullopt;
    return source;
}

std::optional<QString> destinationPath(const QString& version) {
    const std::optional<QString> usable = usableVersion(version);
    const std::optional<QString> dataHome = XdgDirectories::dataHome();
    if (!usable || !dataHome)
        return std::nullopt;
    return QDir(*dataHome).filePath(QStringLiteral("Tolvan/Updates/") + archiveName(*usable));
}

HttpsFetch::Limits limits() {
    if (limitsOverride())
        return *limitsOverride();
    HttpsFetch::Limits bounds;
    bounds.maxBytes = archiveByteLimit;
    bounds.reservedBytes = reservedBytes;
    bounds.transferTimeout = std::chrono::seconds(30);
    bounds.wholeTimeout = std::chrono::seconds(600);
    return bounds;
}

void setLimitsForTesting(std::optional<HttpsFetch::Limits> bounds) {
    limitsOverride() = bounds;
}

void setSourcePortForTesting(std::optional<int> port) {
    sourcePort() = port;
}

QCoro::Task<std::variant<QByteArray, Failure>> download(QUrl source) {
    const QString host = UpdateChecker::feedURL().host();
    // Scheme and host are compared but not the port, which lets a test port through. The empty
    // host needs its own test, as a source without a host would otherwise match it.
    if (source.scheme() != u"https" || source.host() != host || host.isEmpty())
        co_return Failure::unusableVersion;
    auto fetching = HttpsFetch::get(source, host, limits());
    HttpsFetch::Result result = co_await std::move(fetching);
    switch (result.outcome) {
    case HttpsFetch::Outcome::received:
        co_return std::move(result.body);
    case HttpsFetch::Outcome::tooLarge:
        co_return Failure::tooLarge;
    case HttpsFetch::Outcome::failed:
        break;
    }
    co_return Failure::couldNotReach;
}

QCoro::Task<std::variant<QString, Failure>> fetch(QString version) {
    const std::optional<QUrl> source = sourceURL(version);
    if (!source)
        co_return Failure::unusableVersion;
    const std::optional<QString> destination = destinationPath(version);
    if (!destination)
        co_return Failure::unusableVersion;
    auto downloading = download(*source);
    std::variant<QByteArray, Failure> downloaded = co_await std::move(downloading);
    if (const Failure* failure = std::get_if<Failure>(&downloaded))
        co_return *failure;
    const QByteArray& bytes = std::get<QByteArray>(downloaded);
    // Holds the size against the limit once more before anything is written, whatever the
    // transport counted.
    if (bytes.size() > limits().maxBytes)
        co_return Failure::tooLarge;
    // The folder only after a complete download; the file written whole, then given its name.
    const QString folder = QFileInfo(*destination).absolutePath();
    if (const std::optional<Failure> failure =
            writeArchive(folder, QFile::encodeName(QFileInfo(*destination).fileName()), bytes))
        co_return *failure;
    co_return *destination;
}

} // namespace tolvan::UpdateDownload
