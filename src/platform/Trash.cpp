#include "platform/Trash.h"

#include "base/FileDescriptor.h"

#include "platform/XdgDirectories.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {

namespace {

// Every trashed name that a trash already holds is tried with a number at most this often; then the item fails.
constexpr int kNameAttempts = 1000;
constexpr char kInfoSuffix[] = ".trashinfo";
constexpr int kInfoSuffixLength = sizeof kInfoSuffix - 1;

QString systemSentence(int code) {
    if (const char* description = ::strerrordesc_np(code))
        return QString::fromUtf8(description);
    return QStringLiteral("Unknown error %1").arg(code);
}

[[noreturn]] void fail(const QString& what, int code) {
    throw TrashError(what + QStringLiteral(": ") + systemSentence(code));
}

QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The folder `name` inside the open folder, made (0700) when missing; never a link, always a folder of this user.
FileDescriptor openOwnFolder(int parent, const char* name, const QByteArray& path) {
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        fail(QStringLiteral("The trash folder %1 could not be made").arg(QFile::decodeName(path)), errno);
    FileDescriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen())
        fail(QStringLiteral("The trash folder %1 could not be opened").arg(QFile::decodeName(path)), errno);
    struct stat status {};
    if (::fstat(folder.get(), &status) != 0)
        fail(QStringLiteral("The trash folder %1 could not be read").arg(QFile::decodeName(path)), errno);
    if (status.st_uid != ::geteuid())
        fail(QStringLiteral("The trash folder %1 belongs to another user").arg(QFile::decodeName(path)), EPERM);
    return folder;
}

// A trash folder made ready: its files/ and info/ folders open, and how the info file names the item's place.
struct TrashFolder {
    QByteArray path;
    FileDescriptor files{-1};
    FileDescriptor info{-1};
    QByteArray topFolder; // for a volume's trash: the paths in its info files are relative to this folder
};

void openParts(TrashFolder& trash, int folder) {
    trash.files = openOwnFolder(folder, "files", trash.path + "/files");
    trash.info = openOwnFolder(folder, "info", trash.path + "/info");
}

// The home trash ($XDG_DATA_HOME/Trash) when the item lies on the data home's file system.
bool openHomeTrash(dev_t device, TrashFolder& trash) {
    const std::optional<QString> dataHome = XdgDirectories::dataHome();
    if (!dataHome)
        return false;
    const QByteArray home = QFile::encodeName(*dataHome);
    QDir().mkpath(*dataHome); // a new account's data home may not be there yet
    struct stat status {};
    if (::stat(home.constData(), &status) != 0 || status.st_dev != device)
        return false;
    FileDescriptor homeFolder(::open(home.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!homeFolder.isOpen())
        return false;
    trash.path = home + "/Trash";
    const FileDescriptor folder = openOwnFolder(homeFolder.get(), "Trash", trash.path);
    openParts(trash, folder.get());
    return true;
}

// The top folder of the item's mount: the highest folder above it on the same device.
QByteArray topFolderOf(const QByteArray& itemPath, dev_t device) {
    QByteArray top = parentOf(itemPath);
    while (top != "/") {
        const QByteArray up = parentOf(top);
        struct stat status {};
        if (::stat(up.constData(), &status) != 0 || status.st_dev != device)
            break;
        top = up;
    }
    return top;
}

// A volume's trash: $top/.Trash/$uid when the administrator made $top/.Trash (a sticky folder, not a link), else
// $top/.Trash-$uid.
void openVolumeTrash(const QByteArray& itemPath, dev_t device, TrashFolder& trash) {
    const QByteArray top = topFolderOf(itemPath, device);
    const QByteArray prefix = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(::geteuid());
    FileDescriptor topFolder(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder.isOpen())
        fail(QStringLiteral("The top folder %1 of its file system could not be opened").arg(QFile::decodeName(top)),
             errno);
    trash.topFolder = top;
    struct stat shared {};
    if (::fstatat(topFolder.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        FileDescriptor sharedFolder(::openat(topFolder.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sharedFolder.isOpen()) {
            try {
                trash.path = prefix + "/.Trash/" + uid;
                const FileDescriptor folder = openOwnFolder(sharedFolder.get(), uid.constData(), trash.path);
                openParts(trash, folder.get());
                return;
            } catch (const TrashError&) {
                // Fall back to this user's own trash folder.
            }
        }
    }
    const QByteArray own = ".Trash-" + uid;
    trash.path = prefix + '/' + own;
    const FileDescriptor folder = openOwnFolder(topFolder.get(), own.constData(), trash.path);
    openParts(trash, folder.get());
}

// The byte length of the longest start of the text that ends on a whole UTF-8 character, at most `limit`.
qsizetype cutAt(const QByteArray& text, qsizetype limit) {
    if (limit >= text.size())
        return text.size();
    qsizetype cut = std::max<qsizetype>(limit, 0);
    while (cut > 0 && (static_cast<unsigned char>(text.at(cut)) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// The trashed name of the attempt: the item's name, from the second attempt on with ".<n>" before its extension,
// shortened so that the name with ".trashinfo" fits the file system's limit (the extension kept where it fits).
QByteArray trashedName(const QByteArray& name, int attempt, long nameLimit) {
    const qsizetype dot = name.lastIndexOf('.');
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    QByteArray stem = hasExtension ? name.left(dot) : name;
    QByteArray extension = hasExtension ? name.mid(dot) : QByteArray();
    const QByteArray number = attempt > 1 ? '.' + QByteArray::number(attempt) : QByteArray();
    const qsizetype room = qsizetype(nameLimit) - kInfoSuffixLength;
    if (stem.size() + number.size() + extension.size() <= room)
        return stem + number + extension;
    if (number.size() + extension.size() < room) {
        stem.truncate(cutAt(stem, room - number.size() - extension.size()));
        if (!stem.isEmpty())
            return stem + number + extension;
    }
    // An extension too long to keep: the whole name shortened.
    QByteArray whole = name;
    whole.truncate(cutAt(whole, room - number.size()));
    return whole + number;
}

QByteArray infoText(const QByteArray& storedPath) {
    // The path percent-encoded (every byte but the unreserved ones and "/"), the date in local time.
    return "[Trash Info]\nPath=" + storedPath.toPercentEncoding("/") +
           "\nDeletionDate=" + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
           '\n';
}

// Renames the item into the folder without replacing anything there; false with errno set on failure.
bool renameNoReplace(const QByteArray& from, int folder, const QByteArray& name) {
    if (::renameat2(AT_FDCWD, from.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: the name is checked first.
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(AT_FDCWD, from.constData(), folder, name.constData()) == 0;
}

// The freedesktop trash: files/ and info/ in the trash of the item's file system. Each trashed name is claimed by
// creating its info file exclusively, then the item is renamed into files/ without replacing anything.
class FreedesktopTrash final : public Trash {
public:
    std::optional<QString> moveToTrash(const QString& path) override {
        const QByteArray native = QFile::encodeName(path);
        const QString shown = QFile::decodeName(native);
        if (!native.startsWith('/') || native.endsWith('/'))
            fail(QStringLiteral("%1 is not a path of an item").arg(shown), EINVAL);
        struct stat item {};
        if (::lstat(native.constData(), &item) != 0)
            fail(QStringLiteral("%1 could not be read").arg(shown), errno);

        TrashFolder trash;
        if (!openHomeTrash(item.st_dev, trash))
            openVolumeTrash(native, item.st_dev, trash);
        const QByteArray stored =
            trash.topFolder.isEmpty() ? native : native.mid(trash.topFolder == "/" ? 1 : trash.topFolder.size() + 1);

        long nameLimit = ::fpathconf(trash.info.get(), _PC_NAME_MAX);
        if (nameLimit <= kInfoSuffixLength + 1)
            nameLimit = 255;
        const QByteArray name = native.mid(native.lastIndexOf('/') + 1);
        for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
            const QByteArray candidate = trashedName(name, attempt, nameLimit);
            const QByteArray infoName = candidate + kInfoSuffix;
            FileDescriptor info(::openat(trash.info.get(), infoName.constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!info.isOpen()) {
                if (errno == EEXIST)
                    continue;
                fail(QStringLiteral("The Trash could not record %1").arg(shown), errno);
            }
            const auto dropInfo = [&] { ::unlinkat(trash.info.get(), infoName.constData(), 0); };
            const QByteArray text = infoText(stored);
            if (!writeAll(info.get(), text.constData(), std::size_t(text.size())) || ::close(info.release()) != 0) {
                const int error = errno;
                dropInfo();
                fail(QStringLiteral("The Trash could not record %1").arg(shown), error);
            }
            if (!renameNoReplace(native, trash.files.get(), candidate)) {
                const int error = errno;
                dropInfo();
                if (error == EEXIST)
                    continue; // an item without its info file holds that name
                fail(QStringLiteral("%1 could not be moved to the Trash").arg(shown), error);
            }
            return QFile::decodeName(trash.path + "/files/" + candidate);
        }
        fail(QStringLiteral("The Trash has no free name for %1").arg(shown), EEXIST);
    }
};

} // namespace

Trash& Trash::system() {
    static FreedesktopTrash trash;
    return trash;
}

} // namespace tolvan
