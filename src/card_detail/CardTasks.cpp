#include "card_detail/CardTasks.h"

#include "base/NaturalOrder.h"
#include "card_detail/StepCountMemory.h"
#include "folders/FileSystemFaults.h"
#include "folders/PackageExtensions.h"
#include "folders/TaskFolderNumber.h"

#include <QFile>

#include <unicode/uchar.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cerrno>
#include <climits>
#include <cstring>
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

// The position of the first line break at or after from (the size when there is none). Working files are read at
// every listing, so the common run of characters that cannot break a line (U+000E to U+0084) is skipped eight at a
// time.
qsizetype nextLineBreak(QStringView text, qsizetype from) {
    const char16_t* data = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    qsizetype i = from;
    for (;;) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_set1_epi16(0x0D);
        const __m128i high = _mm_set1_epi16(0x84);
        while (i + 8 <= size) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i atMostLow = _mm_cmpeq_epi16(_mm_subs_epu16(units, low), zero);   // unit <= 0x0D
            const __m128i atMostHigh = _mm_cmpeq_epi16(_mm_subs_epu16(units, high), zero); // unit <= 0x84
            if (_mm_movemask_epi8(_mm_andnot_si128(atMostLow, atMostHigh)) != 0xFFFF)
                break;
            i += 8;
        }
#endif
        // The eight units that held something else, one by one.
        for (const qsizetype stop = std::min(size, i + 8); i < stop; ++i) {
            if (isLineBreak(data[i]))
                return i;
        }
        if (i >= size)
            return size;
    }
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

// File calls. Each asks the fault seam about the full path it touches first.

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Where relative paths start: an open folder and its path, or the working directory with absolute paths.
struct Place {
    int directory = AT_FDCWD;
    QByteArray path; // empty for the working directory

    QByteArray fullPath(const QByteArray& relative) const {
        if (path.isEmpty())
            return relative;
        QByteArray full = path;
        if (!full.endsWith('/'))
            full.append('/');
        full.append(relative);
        return full;
    }
};

bool forced(const Place& place, const QByteArray& relative) {
    if (!FileSystemFaults::isActive())
        return false;
    if (const int code = FileSystemFaults::forcedErrno(place.fullPath(relative))) {
        errno = code;
        return true;
    }
    return false;
}

QByteArray child(const QByteArray& folder, const char* name) {
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path.append('/');
    path.append(name);
    return path;
}

// The status of an item, a final symbolic link not followed, never mounting a volume.
std::optional<FileVersion> statusOf(const Place& place, const char* relative) {
    if (!*relative || (FileSystemFaults::isActive() && forced(place, QByteArray(relative))))
        return std::nullopt;
    struct statx sx {};
    if (::statx(place.directory, relative, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME, &sx) != 0)
        return std::nullopt;
    return FileVersion::of(sx);
}

std::optional<FileVersion> statusOf(const Place& place, const QByteArray& relative) {
    return statusOf(place, relative.constData());
}

// The status of a file inside a folder, its relative path made without allocating.
std::optional<FileVersion> statusOf(const Place& place, const QByteArray& folder, const char* name) {
    char path[PATH_MAX];
    const size_t nameLength = std::strlen(name);
    if (folder.isEmpty() || static_cast<size_t>(folder.size()) + 1 + nameLength >= sizeof path)
        return statusOf(place, child(folder, name));
    std::memcpy(path, folder.constData(), static_cast<size_t>(folder.size()));
    size_t length = static_cast<size_t>(folder.size());
    if (path[length - 1] != '/')
        path[length++] = '/';
    std::memcpy(path + length, name, nameLength + 1);
    return statusOf(place, path);
}

// This platform has no dataless items (contents kept elsewhere until opened): that test always passes.
bool isReadableWorkingFile(const FileVersion& version) {
    return version.isRegularFile() && version.size >= 0 && version.size <= CardTasks::workingFileLimit;
}

// The package test of a native name (a name without a "." has no extension).
bool isPackage(const QByteArray& name) {
    return name.contains('.') && PackageExtensions::packageExtension(QFile::decodeName(name)).has_value();
}

// A working file that passed its status check, read through its folder: the folder is opened without following a
// link and the file relative to it, so a task folder swapped for a link after it was checked is not followed. The
// descriptor's status is checked again before the one read.
struct Read {
    QString text;
    FileVersion folder;      // the folder opened
    FileVersion workingFile; // the file read, as its descriptor showed it before the read
};

std::optional<Read> readThroughFolder(const Place& place, const QByteArray& folder, const char* name) {
    if (forced(place, folder))
        return std::nullopt;
    const Descriptor directory(
        ::openat(place.directory, folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!directory.isOpen() || forced(place, folder) || ::fstat(directory.get(), &st) != 0)
        return std::nullopt;
    Read result;
    result.folder = FileVersion::of(st);
    const QByteArray file = child(folder, name);
    if (forced(place, file))
        return std::nullopt;
    const Descriptor opened(::openat(directory.get(), name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen() || forced(place, file) || ::fstat(opened.get(), &st) != 0)
        return std::nullopt;
    result.workingFile = FileVersion::of(st);
    if (!isReadableWorkingFile(result.workingFile) || forced(place, file))
        return std::nullopt;
    // One buffer per thread, of the largest size read: no allocation per file.
    thread_local std::unique_ptr<char[]> buffer(new char[CardTasks::workingFileLimit]);
    ssize_t count = 0;
    do {
        count = ::read(opened.get(), buffer.get(), CardTasks::workingFileLimit);
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return std::nullopt;
    result.text = QString::fromUtf8(buffer.get(), count);
    return result;
}

std::optional<CardTask::Steps> stepsOf(const QString& text) {
    const CardTasks::StepCount count = CardTasks::countSteps(text);
    if (count.total == 0)
        return std::nullopt;
    return CardTask::Steps{count.done, count.total};
}

// The parent folder of the entries, opened once for the lookups of all entries in it (entries normally share one).
class Parent {
public:
    // The place of the entry at a native path, and the entry's name relative to it.
    std::optional<Place> placeOf(const QByteArray& path, QByteArray& name) {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash < 0 || slash + 1 == path.size())
            return std::nullopt;
        name = path.mid(slash + 1);
        const QByteArray parent = slash == 0 ? QByteArray("/") : path.left(slash);
        if (parent != m_place.path || !m_directory.isOpen()) {
            m_place.path = parent;
            m_directory.reset(forced(Place(), parent) ? -1
                                                      : ::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            m_place.directory = m_directory.get();
        }
        if (!m_directory.isOpen())
            return std::nullopt;
        return m_place;
    }

private:
    Place m_place;
    Descriptor m_directory;
};

// One entry examined as a task folder: its number, where it is, and the folder's status.
struct Examined {
    std::int64_t number = 0;
    Place place;
    QByteArray name; // relative to the place
    FileVersion folder;
    StepCountMemory::Moment moment{}; // taken before the folder's status was read
};

// The cheap checks of a task folder, in order: a directory as listed, a leading number, a real folder and no package.
std::optional<Examined> examine(const FolderEntry& entry, Parent& parent) {
    if (!entry.isDirectory)
        return std::nullopt;
    const std::optional<std::int64_t> number = TaskFolderNumber::leadingNumber(entry.name);
    if (!number || !entry.url.isLocalFile())
        return std::nullopt;
    Examined examined;
    examined.number = *number;
    const std::optional<Place> place = parent.placeOf(QFile::encodeName(entry.url.toLocalFile()), examined.name);
    if (!place)
        return std::nullopt;
    examined.place = *place;
    examined.moment = StepCountMemory::now();
    const std::optional<FileVersion> folder = statusOf(examined.place, examined.name);
    if (!folder || !folder->isDirectory() || isPackage(examined.name))
        return std::nullopt;
    examined.folder = *folder;
    return examined;
}

bool holdsBriefing(const Examined& task) {
    const std::optional<FileVersion> briefing = statusOf(task.place, task.name, CardTasks::briefingFileName);
    return briefing && briefing->isRegularFile();
}

// A task folder's steps, and whether it is a task at all (its BRIEFING.md, unless the unchanged folder is known to
// hold one). The steps of an unchanged working file come from memory.
std::optional<std::optional<CardTask::Steps>> readTaskFolder(const Examined& task) {
    const std::optional<StepCountMemory::Kept> kept = StepCountMemory::recall(task.folder);
    if (!kept && !holdsBriefing(task))
        return std::nullopt;

    const std::optional<FileVersion> listed = statusOf(task.place, task.name, CardTasks::workingFileName);
    if (!listed || !isReadableWorkingFile(*listed))
        return std::optional<CardTask::Steps>();
    if (kept && kept->workingFile == *listed)
        return kept->steps;

    const std::optional<Read> read = readThroughFolder(task.place, task.name, CardTasks::workingFileName);
    if (!read)
        return std::optional<CardTask::Steps>();
    const std::optional<CardTask::Steps> steps = stepsOf(read->text);
    // Kept only when the folder read is the folder examined, whose BRIEFING.md was checked after its status was read.
    if (read->folder == task.folder)
        StepCountMemory::remember(task.folder, read->workingFile, steps, task.moment);
    return steps;
}

} // namespace

std::optional<std::int64_t> CardTasks::leadingNumber(QStringView name) {
    return TaskFolderNumber::leadingNumber(name);
}

bool CardTasks::isPlainFolder(const QUrl& url) {
    if (!url.isLocalFile())
        return false;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    const std::optional<FileVersion> folder = statusOf(Place(), path);
    return folder && folder->isDirectory() && !isPackage(path.mid(path.lastIndexOf('/') + 1));
}

std::optional<std::int64_t> CardTasks::taskNumber(const FolderEntry& entry) {
    Parent parent;
    const std::optional<Examined> examined = examine(entry, parent);
    if (!examined || !holdsBriefing(*examined))
        return std::nullopt;
    return examined->number;
}

QList<CardTask> CardTasks::readTasks(const QList<FolderEntry>& entries) {
    QList<CardTask> tasks;
    Parent parent;
    for (const FolderEntry& entry : entries) {
        const std::optional<Examined> examined = examine(entry, parent);
        if (!examined)
            continue;
        const std::optional<std::optional<CardTask::Steps>> steps = readTaskFolder(*examined);
        if (!steps)
            continue;
        tasks.append(CardTask{entry.url, entry.name, examined->number, *steps, CardStatus::notStarted});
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
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0 || slash + 1 == path.size())
        return std::nullopt;
    const std::optional<FileVersion> listed = statusOf(Place(), path);
    if (!listed || !isReadableWorkingFile(*listed))
        return std::nullopt;
    const QByteArray name = path.mid(slash + 1);
    std::optional<Read> read =
        readThroughFolder(Place(), slash == 0 ? QByteArray("/") : path.left(slash), name.constData());
    if (!read)
        return std::nullopt;
    return std::move(read->text);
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
        const qsizetype end = nextLineBreak(text, start);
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
