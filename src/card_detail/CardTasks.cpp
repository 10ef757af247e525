#include "card_detail/CardTasks.h"

#include "base/NaturalOrder.h"
#include "card_detail/StepCountMemory.h"
#include "folders/FileStatus.h"
#include "folders/FileSystemFaults.h"
#include "folders/PackageExtensions.h"
#include "folders/TaskFolderNumber.h"

#include <QFile>

#include <unicode/uchar.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {

namespace {

// Text scanning. Characters are compared as whole characters: a scalar that continues the character before it
// (a combining accent after "]", say) makes that character a different one.

char32_t scalarAt(QStringView s, qsizetype i) {
    const char16_t unit = s[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
        return QChar::surrogateToUcs4(unit, s[i + 1].unicode());
    return unit;
}

// Whether the one-unit character at i stands alone, that is nothing after it joins it.
bool standsAlone(QStringView s, qsizetype i) {
    return i + 1 >= s.size() || !TaskFolderNumber::continuesCharacter(scalarAt(s, i + 1));
}

bool isLineBreak(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A closing fence's rest: nothing but white space (each character's first scalar is white space).
bool isBlank(QStringView rest) {
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const char32_t c = scalarAt(rest, i);
        if (c > 0xFFFF)
            ++i;
        if (!u_isUWhiteSpace(static_cast<UChar32>(c)) && !TaskFolderNumber::continuesCharacter(c))
            return false;
    }
    return true;
}

bool holdsBacktick(QStringView rest) {
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'`' && standsAlone(rest, i))
            return true;
    }
    return false;
}

// File calls. Each asks the fault seam about its path first.

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool forced(const QByteArray& path) {
    if (!FileSystemFaults::isActive())
        return false;
    if (const int code = FileSystemFaults::forcedErrno(path)) {
        errno = code;
        return true;
    }
    return false;
}

bool isRegularWithinLimit(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_size >= 0 && st.st_size <= CardTasks::workingFileLimit;
}

bool isRegularFileNoFollow(const QByteArray& path) {
    FileStatus status;
    return FileStatus::read(path, FileStatus::Links::noFollow, status) == 0 && S_ISREG(status.mode);
}

bool isPlainFolderAt(const QByteArray& path, QStringView name) {
    FileStatus status;
    if (FileStatus::read(path, FileStatus::Links::noFollow, status) != 0 || !S_ISDIR(status.mode))
        return false;
    // This platform has no dataless folders (contents kept elsewhere until opened): that test always passes.
    return !PackageExtensions::packageExtension(name.toString());
}

// One working file, opened relative to its folder: the folder is opened without following a link, so a task
// folder swapped for a link after it was checked is not followed either.
class WorkingFile {
public:
    // The file's folder and name, as native paths.
    WorkingFile(QByteArray folder, QByteArray name)
        : m_folder(std::move(folder))
        , m_name(std::move(name)) {
        m_path = m_folder;
        if (!m_path.endsWith('/'))
            m_path.append('/');
        m_path.append(m_name);
    }

    // Opens the folder and checks the file's status without opening it; false when it is refused.
    bool examine() {
        if (forced(m_folder))
            return false;
        m_directory = std::make_unique<Descriptor>(
            ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (!m_directory->isOpen())
            return false;
        if (forced(m_path))
            return false;
        return ::fstatat(m_directory->get(), m_name.constData(), &m_listed, AT_SYMLINK_NOFOLLOW) == 0 &&
               isRegularWithinLimit(m_listed);
    }

    const struct stat& listedStatus() const { return m_listed; }
    const struct stat& openedStatus() const { return m_opened; }

    // Opens, checks again through the descriptor and reads the file; nothing when any step fails.
    std::optional<QString> read() {
        if (forced(m_path))
            return std::nullopt;
        const Descriptor file(
            ::openat(m_directory->get(), m_name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!file.isOpen())
            return std::nullopt;
        if (forced(m_path) || ::fstat(file.get(), &m_opened) != 0 || !isRegularWithinLimit(m_opened))
            return std::nullopt;
        if (forced(m_path))
            return std::nullopt;
        // One buffer per thread, of the largest size read: no allocation per file.
        thread_local std::unique_ptr<char[]> buffer(new char[CardTasks::workingFileLimit]);
        ssize_t count = 0;
        do {
            count = ::read(file.get(), buffer.get(), CardTasks::workingFileLimit);
        } while (count < 0 && errno == EINTR);
        if (count < 0)
            return std::nullopt;
        return QString::fromUtf8(buffer.get(), count);
    }

private:
    QByteArray m_folder;
    QByteArray m_name;
    QByteArray m_path;
    std::unique_ptr<Descriptor> m_directory;
    struct stat m_listed {};
    struct stat m_opened {};
};

std::optional<CardTask::Steps> stepsOf(const QString& text) {
    const CardTasks::StepCount count = CardTasks::countSteps(text);
    if (count.total == 0)
        return std::nullopt;
    return CardTask::Steps{count.done, count.total};
}

// The steps of the working file in a task folder, from memory when the file has not changed since it was counted.
std::optional<CardTask::Steps> readSteps(const QByteArray& taskFolder) {
    WorkingFile file(taskFolder, CardTasks::workingFileName);
    const StepCountMemory::Moment moment = StepCountMemory::now();
    if (!file.examine())
        return std::nullopt;
    if (const auto remembered = StepCountMemory::recall(file.listedStatus()))
        return *remembered;
    const std::optional<QString> text = file.read();
    if (!text)
        return std::nullopt;
    const std::optional<CardTask::Steps> steps = stepsOf(*text);
    StepCountMemory::remember(file.openedStatus(), steps, moment);
    return steps;
}

// The last component of a native path.
QStringView lastComponent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return QStringView(path).mid(slash + 1);
}

std::optional<std::int64_t> taskNumberAt(const FolderEntry& entry, QByteArray& nativePath) {
    if (!entry.isDirectory)
        return std::nullopt;
    const std::optional<std::int64_t> number = TaskFolderNumber::leadingNumber(entry.name);
    if (!number || !entry.url.isLocalFile())
        return std::nullopt;
    const QString path = entry.url.toLocalFile();
    nativePath = QFile::encodeName(path);
    if (!isPlainFolderAt(nativePath, lastComponent(path)))
        return std::nullopt;
    if (!isRegularFileNoFollow(nativePath + '/' + CardTasks::briefingFileName))
        return std::nullopt;
    return number;
}

} // namespace

std::optional<std::int64_t> CardTasks::leadingNumber(QStringView name) {
    return TaskFolderNumber::leadingNumber(name);
}

bool CardTasks::isPlainFolder(const QUrl& url) {
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return false;
    return isPlainFolderAt(QFile::encodeName(path), lastComponent(path));
}

std::optional<std::int64_t> CardTasks::taskNumber(const FolderEntry& entry) {
    QByteArray path;
    return taskNumberAt(entry, path);
}

QList<CardTask> CardTasks::readTasks(const QList<FolderEntry>& entries) {
    QList<CardTask> tasks;
    QByteArray path;
    for (const FolderEntry& entry : entries) {
        const std::optional<std::int64_t> number = taskNumberAt(entry, path);
        if (!number)
            continue;
        tasks.append(CardTask{entry.url, entry.name, *number, readSteps(path), CardStatus::notStarted});
    }
    std::stable_sort(tasks.begin(), tasks.end(), [](const CardTask& a, const CardTask& b) {
        if (a.number != b.number)
            return a.number < b.number;
        return NaturalOrder::compare(a.name, b.name) < 0;
    });
    return tasks;
}

std::optional<QString> CardTasks::readWorkingFile(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0 || slash + 1 == path.size())
        return std::nullopt;
    WorkingFile file(QFile::encodeName(slash == 0 ? QStringLiteral("/") : path.left(slash)),
                     QFile::encodeName(path.mid(slash + 1)));
    if (!file.examine())
        return std::nullopt;
    return file.read();
}

std::optional<CardTasks::Fence> CardTasks::parseFence(QStringView line) {
    qsizetype indent = 0;
    while (indent < line.size() && line[indent] == u' ') {
        if (!standsAlone(line, indent))
            return std::nullopt; // a space joined by a mark is neither indentation nor a fence mark
        ++indent;
    }
    if (indent >= 4 || indent == line.size())
        return std::nullopt;
    const QChar mark = line[indent];
    if (mark != u'`' && mark != u'~')
        return std::nullopt;
    qsizetype end = indent;
    while (end < line.size() && line[end] == mark && standsAlone(line, end))
        ++end;
    if (end - indent < 3)
        return std::nullopt;
    return Fence{mark, end - indent, line.mid(end)};
}

std::optional<bool> CardTasks::stepMark(QStringView line) {
    if (line.size() < 5 || line[0] != u'-' || line[1] != u' ' || line[2] != u'[' || line[4] != u']')
        return std::nullopt;
    const QChar box = line[3];
    if (box != u' ' && box != u'x' && box != u'X')
        return std::nullopt;
    if (line.size() > 5) {
        // The bracket must stand alone, and what follows must be a blank or a tab of its own.
        const QChar next = line[5];
        if (next == u'\t') {
            // A tab never joins what follows it.
        } else if (next != u' ' || !standsAlone(line, 5)) {
            return std::nullopt;
        }
    }
    return box != u' ';
}

CardTasks::StepCount CardTasks::countSteps(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && text[start] == QChar(0xFEFF))
        ++start;

    StepCount count;
    std::optional<Fence> open;
    const qsizetype size = text.size();
    while (start <= size) {
        qsizetype end = start;
        while (end < size && !isLineBreak(text[end].unicode()))
            ++end;
        const QStringView line = text.mid(start, end - start);

        if (!line.isEmpty()) {
            const QChar first = line[0];
            const bool mayFence = first == u' ' || first == u'`' || first == u'~';
            if (open) {
                if (mayFence) {
                    const std::optional<Fence> fence = parseFence(line);
                    if (fence && fence->mark == open->mark && fence->length >= open->length && isBlank(fence->rest))
                        open.reset();
                }
            } else {
                std::optional<Fence> fence;
                if (mayFence)
                    fence = parseFence(line);
                if (fence && !(fence->mark == u'`' && holdsBacktick(fence->rest))) {
                    open = fence;
                } else if (first == u'-') {
                    if (const std::optional<bool> ticked = stepMark(line)) {
                        ++count.total;
                        if (*ticked)
                            ++count.done;
                    }
                }
            }
        }

        if (end == size)
            break;
        start = end + 1;
        if (text[end] == u'\r' && start < size && text[start] == u'\n')
            ++start;
    }
    return count;
}

void CardTasks::forgetStepCounts() {
    StepCountMemory::forget();
}

} // namespace tolvan
