#include "card_detail/CardTasks.h"

#include "base/FileDescriptor.h"
#include "base/NaturalOrder.h"
#include "base/Text.h"
#include "card_detail/StepCountMemory.h"
#include "folders/FileSystemFaults.h"
#include "folders/PackageExtensions.h"
#include "folders/TaskFolderNumber.h"

#include <QFile>

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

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

// Whether the one-unit character at i is a whole character: nothing after it joins it, and no prepended mark
// before it.
bool standsAlone(QStringView s, qsizetype i) {
    return text::isWholeCharacter(s, i);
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
    for (qsizetype i = 0; i < rest.size(); i = text::characterEnd(rest, i)) {
        if (!u_isUWhiteSpace(static_cast<UChar32>(scalarAt(rest, i))))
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

// Where relative paths start: an open folder and its path, or the working directory with absolute paths.
struct Place {
    int directory = AT_FDCWD;
    QByteArray path; // empty for the working directory

    QByteArray fullPath(const char* relative) const {
        if (path.isEmpty())
            return QByteArray(relative);
        QByteArray full = path;
        if (!full.endsWith('/'))
            full.append('/');
        full.append(relative);
        return full;
    }
};

bool forced(const Place& place, const char* relative) {
    if (!FileSystemFaults::isActive())
        return false;
    if (const int code = FileSystemFaults::forcedErrno(place.fullPath(relative))) {
        errno = code;
        return true;
    }
    return false;
}

// The native (UTF-8) form of an entry's name, appended to out with a closing NUL. A name longer than any the file
// system keeps, or holding a NUL, names nothing: false, and nothing appended.
bool appendNativeName(QStringView name, QByteArray& out) {
    // A name of more units than the longest name has more bytes than that, too.
    if (name.isEmpty() || name.size() > NAME_MAX)
        return false;
    char16_t any = 0;
    for (const QChar c : name)
        any |= c.unicode();
    if (any < 0x80) {
        // The common case: an ASCII name is its own native form.
        if (name.contains(QChar(u'\0')))
            return false;
        const qsizetype start = out.size();
        out.resize(start + name.size() + 1);
        char* bytes = out.data() + start;
        for (qsizetype i = 0; i < name.size(); ++i)
            bytes[i] = static_cast<char>(name[i].unicode());
        bytes[name.size()] = '\0';
        return true;
    }
    const QByteArray encoded = QFile::encodeName(name.toString());
    if (encoded.size() > NAME_MAX || encoded.contains('\0'))
        return false;
    out.append(encoded);
    out.append('\0');
    return true;
}

// The names of the two files of a task folder, with their lengths known when compiling.
constexpr std::string_view workingFile{CardTasks::workingFileName};
constexpr std::string_view briefingFile{CardTasks::briefingFileName};

// A folder's relative path (a name, or a longer path) and, on request, the path of a file inside it, made on the
// stack. The folder's path is not copied: it stays where it was given, and must outlive the object.
class RelativePath {
public:
    // A native name or path of the given length, followed by a NUL and holding none. False for anything else, and
    // then every path asked for is empty.
    bool assign(const char* bytes, size_t length) {
        m_bytes = "";
        m_length = 0;
        m_prefix = 0;
        if (length == 0 || length >= PATH_MAX || bytes[length] != '\0' || std::memchr(bytes, '\0', length))
            return false;
        m_bytes = bytes;
        m_length = length;
        return true;
    }
    bool assign(const QByteArray& path) { return assign(path.constData(), static_cast<size_t>(path.size())); }

    const char* name() const { return m_bytes; }
    bool holdsDot() const { return std::memchr(m_bytes, '.', m_length) != nullptr; }

    // The path of a file inside the folder: the folder, a slash and the file's name (a short name of this reader,
    // NUL-terminated). The folder and its slash are copied once for all the files asked for.
    const char* inside(std::string_view file) {
        if (m_length == 0 || file.size() >= sizeof m_inside - m_length - 1)
            return "";
        if (m_prefix == 0) {
            std::memcpy(m_inside, m_bytes, m_length);
            m_prefix = m_length;
            if (m_bytes[m_length - 1] != '/')
                m_inside[m_prefix++] = '/';
        }
        std::memcpy(m_inside + m_prefix, file.data(), file.size());
        m_inside[m_prefix + file.size()] = '\0';
        return m_inside;
    }

private:
    const char* m_bytes = "";
    size_t m_length = 0;
    size_t m_prefix = 0; // how much of m_inside holds the folder and its slash
    char m_inside[PATH_MAX + 16];
};

// The status of an item, a final symbolic link not followed, never mounting a volume.
std::optional<FileVersion> statusOf(const Place& place, const char* relative) {
    if (!*relative || forced(place, relative))
        return std::nullopt;
    struct statx sx; // filled by a successful call
    if (::statx(place.directory, relative, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME, &sx) != 0)
        return std::nullopt;
    return FileVersion::of(sx);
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

// The name is NUL-terminated.
std::optional<Read> readThroughFolder(const Place& place, RelativePath& folder, std::string_view name) {
    if (forced(place, folder.name()))
        return std::nullopt;
    const FileDescriptor directory(
        ::openat(place.directory, folder.name(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!directory.isOpen() || forced(place, folder.name()) || ::fstat(directory.get(), &st) != 0)
        return std::nullopt;
    Read result;
    result.folder = FileVersion::of(st);
    if (forced(place, folder.inside(name)))
        return std::nullopt;
    const FileDescriptor opened(::openat(directory.get(), name.data(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen() || forced(place, folder.inside(name)) || ::fstat(opened.get(), &st) != 0)
        return std::nullopt;
    result.workingFile = FileVersion::of(st);
    if (!isReadableWorkingFile(result.workingFile) || forced(place, folder.inside(name)))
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

// The folder that holds task folders, opened for the look-ups inside it; opened again only when the next task folder
// lies in another one (the entries of a listing share one).
class Parent {
public:
    // The place of the folder at the index of the candidates' folders.
    const Place* open(const QStringList& folders, qsizetype index) {
        if (!m_directory.isOpen() || index != m_index) {
            m_index = index;
            m_place.path = QFile::encodeName(folders.at(index));
            m_directory.reset(forced(Place(), m_place.path.constData())
                                  ? -1
                                  : ::open(m_place.path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            m_place.directory = m_directory.get();
        }
        if (!m_directory.isOpen())
            return nullptr;
        return &m_place;
    }

private:
    qsizetype m_index = -1; // of the open folder
    Place m_place;
    FileDescriptor m_directory;
};

// The entries that may be task folders (listed as directories, with a leading number), gathered before anything is
// looked up on disk, so that the look-ups then run over this compact list alone. Each has its task made at once,
// while the entry is at hand; its steps are filled in later.
struct Candidates {
    struct Location {
        qsizetype folder = 0;     // the index of the local path of the folder it lies in
        qsizetype nameOffset = 0; // where its native name starts in names
        qsizetype nameLength = 0;
    };
    QList<CardTask> tasks;
    std::vector<Location> locations;
    QStringList folders;
    QByteArray names; // native names, each followed by a NUL

    qsizetype size() const { return tasks.size(); }

    void reserve(qsizetype count) {
        tasks.reserve(count);
        locations.reserve(static_cast<size_t>(count));
        names.reserve(count * 24);
    }

    // Whether the entry may be a task folder: then it is added.
    bool add(const FolderEntry& entry) {
        if (!entry.isDirectory)
            return false;
        const std::optional<std::int64_t> number = TaskFolderNumber::leadingNumber(entry.name);
        return number && add(entry, *number);
    }

    // Adds the directory entry with that leading number when its URL is a local file's.
    bool add(const FolderEntry& entry, std::int64_t number) {
        const QString path = entry.url.toLocalFile(); // empty for a URL that is no file's
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash < 0 || slash + 1 == path.size())
            return false;
        const qsizetype nameOffset = names.size();
        if (!appendNativeName(QStringView(path).sliced(slash + 1), names))
            return false;
        const QStringView folder = slash == 0 ? QStringView(u"/") : QStringView(path).first(slash);
        if (folders.isEmpty() || folders.constLast() != folder)
            folders.append(folder.toString());
        locations.push_back({folders.size() - 1, nameOffset, names.size() - nameOffset - 1});
        tasks.emplaceBack(entry.url, entry.name, number, std::nullopt, CardStatus::notStarted);
        return true;
    }
};

// Asks for the memory of an entry's URL a few places ahead while this one is worked on: the URL's own data, which
// the path read touches (its reference count, its parts and its flags, a little under 200 bytes). It lies elsewhere
// on the heap and is seldom still in the caches when a reading starts.
void prefetchUrl(const FolderEntry& entry) {
    const auto* url = reinterpret_cast<const char*>(const_cast<QUrl&>(entry.url).data_ptr()); // reads the pointer
    __builtin_prefetch(url);
    __builtin_prefetch(url + 64);
    __builtin_prefetch(url + 128);
    __builtin_prefetch(url + 191);
}

// A candidate whose folder passed its checks on disk: the folder's status, the moment taken before it was read, and
// the working file's status, read right after the folder's.
struct Probe {
    FileVersion folder;
    StepCountMemory::Moment moment{};
    std::optional<FileVersion> workingFile;
};

// The checks of a candidate on disk before its briefing: a real folder and no package.
bool examine(const Place& place, const RelativePath& path, Probe& probe) {
    probe.moment = StepCountMemory::now();
    const std::optional<FileVersion> folder = statusOf(place, path.name());
    if (!folder || !folder->isDirectory())
        return false;
    if (path.holdsDot() && isPackage(QByteArray(path.name())))
        return false;
    probe.folder = *folder;
    return true;
}

bool holdsBriefing(const Place& place, RelativePath& path) {
    const std::optional<FileVersion> briefing = statusOf(place, path.inside(briefingFile));
    return briefing && briefing->isRegularFile();
}

// A task folder's steps, and whether it is a task at all (its BRIEFING.md, unless the unchanged folder is known to
// hold one). The steps of an unchanged working file come from memory: then the folder's and the working file's
// status are all that is read.
std::optional<std::optional<CardTask::Steps>> readTaskFolder(const Place& place, RelativePath& path, const Probe& probe,
                                                             const std::optional<StepCountMemory::Kept>& kept) {
    if (!kept && !holdsBriefing(place, path))
        return std::nullopt;

    const std::optional<FileVersion>& listed = probe.workingFile;
    if (!listed || !isReadableWorkingFile(*listed))
        return std::optional<CardTask::Steps>();
    if (kept && kept->workingFile == *listed)
        return kept->steps;

    const std::optional<Read> read = readThroughFolder(place, path, workingFile);
    if (!read)
        return std::optional<CardTask::Steps>();
    const std::optional<CardTask::Steps> steps = stepsOf(read->text);
    // Kept only when the folder read is the folder examined, whose BRIEFING.md was checked after its status was read.
    if (read->folder == probe.folder)
        StepCountMemory::remember(probe.folder, read->workingFile, steps, probe.moment);
    return steps;
}

// The look-ups of the candidates from first to end, which lie in one folder, a batch at a time. First each task's two
// status calls, one right after the other (the second one walks through the folder the first one has just looked
// up), with little in between; then what is remembered of the whole batch, under one lock; then what is left to read.
void lookUp(Candidates& candidates, size_t first, size_t end, const Place& place, std::vector<bool>& isTask) {
    constexpr size_t batch = 32;
    std::array<Probe, batch> probes;
    std::array<const FileVersion*, batch> examined{};
    std::array<std::optional<StepCountMemory::Kept>, batch> kept;
    RelativePath path;
    const auto pathOf = [&](size_t k) {
        const Candidates::Location& location = candidates.locations[k];
        return path.assign(candidates.names.constData() + location.nameOffset,
                           static_cast<size_t>(location.nameLength));
    };
    for (size_t from = first; from < end; from += batch) {
        const size_t count = std::min(batch, end - from);
        for (size_t i = 0; i < count; ++i) {
            examined[i] = nullptr;
            if (pathOf(from + i) && examine(place, path, probes[i])) {
                probes[i].workingFile = statusOf(place, path.inside(workingFile));
                examined[i] = &probes[i].folder;
            }
        }
        StepCountMemory::recall(std::span(examined.data(), count), std::span(kept.data(), count));
        for (size_t i = 0; i < count; ++i) {
            if (!examined[i] || !pathOf(from + i))
                continue;
            if (const std::optional<std::optional<CardTask::Steps>> steps =
                    readTaskFolder(place, path, probes[i], kept[i])) {
                isTask[from + i] = true;
                candidates.tasks[static_cast<qsizetype>(from + i)].steps = *steps;
            }
        }
    }
}

bool comesBefore(const CardTask& a, const CardTask& b) {
    if (a.number != b.number)
        return a.number < b.number;
    return NaturalOrder::compare(a.name, b.name) < 0;
}

} // namespace

std::optional<std::int64_t> CardTasks::leadingNumber(QStringView name) {
    return TaskFolderNumber::leadingNumber(name);
}

bool CardTasks::isPlainFolder(const QUrl& url) {
    if (!url.isLocalFile())
        return false;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    const std::optional<FileVersion> folder = statusOf(Place(), path.constData());
    return folder && folder->isDirectory() && !isPackage(path.mid(path.lastIndexOf('/') + 1));
}

std::optional<std::int64_t> CardTasks::taskNumber(const FolderEntry& entry) {
    Candidates candidates;
    if (!candidates.add(entry))
        return std::nullopt;
    Parent parent;
    const Place* place = parent.open(candidates.folders, 0);
    RelativePath path;
    Probe probe;
    if (!place || !path.assign(candidates.names.constData(), static_cast<size_t>(candidates.locations[0].nameLength)) ||
        !examine(*place, path, probe) || !holdsBriefing(*place, path))
        return std::nullopt;
    return candidates.tasks.constFirst().number;
}

QList<CardTask> CardTasks::readTasks(const QList<FolderEntry>& entries) {
    // First the numbers, from the names of the directories alone; then the paths of the numbered ones from their
    // URLs. Each loop asks for the memory it reads next a few entries ahead: names and URLs lie elsewhere on the heap
    // and are seldom still in the caches when a reading starts.
    struct Numbered {
        qsizetype index;
        std::int64_t number;
    };
    std::vector<Numbered> numbered;
    constexpr qsizetype ahead = 8;
    const qsizetype size = entries.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (i + ahead < size && entries.at(i + ahead).isDirectory)
            __builtin_prefetch(entries.at(i + ahead).name.constData());
        const FolderEntry& entry = entries.at(i);
        if (!entry.isDirectory)
            continue;
        if (const std::optional<std::int64_t> number = TaskFolderNumber::leadingNumber(entry.name))
            numbered.push_back({i, *number});
    }
    Candidates candidates;
    candidates.reserve(static_cast<qsizetype>(numbered.size()));
    for (size_t k = 0; k < numbered.size(); ++k) {
        if (k + ahead < numbered.size())
            prefetchUrl(entries.at(numbered[k + ahead].index));
        candidates.add(entries.at(numbered[k].index), numbered[k].number);
    }

    // The look-ups over the compact list, a run of candidates in one folder at a time.
    const auto count = static_cast<size_t>(candidates.size());
    std::vector<bool> isTask(count, false);
    Parent parent;
    for (size_t first = 0; first < count;) {
        const qsizetype folder = candidates.locations[first].folder;
        size_t end = first + 1;
        while (end < count && candidates.locations[end].folder == folder)
            ++end;
        if (const Place* place = parent.open(candidates.folders, folder))
            lookUp(candidates, first, end, *place, isTask);
        first = end;
    }

    QList<CardTask> tasks = std::move(candidates.tasks);
    if (std::find(isTask.begin(), isTask.end(), false) != isTask.end()) {
        qsizetype next = 0;
        for (size_t k = 0; k < count; ++k) {
            if (isTask[k])
                tasks[next++] = std::move(tasks[static_cast<qsizetype>(k)]);
        }
        tasks.resize(next);
    }
    // Listings come in the file manager's order, which mostly is this one already.
    if (!std::is_sorted(tasks.cbegin(), tasks.cend(), comesBefore))
        std::stable_sort(tasks.begin(), tasks.end(), comesBefore);
    return tasks;
}

std::optional<QString> CardTasks::readWorkingFile(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    const qsizetype slash = path.lastIndexOf('/');
    // A path holding a NUL names nothing (cut at it, it would name another file).
    if (slash < 0 || slash + 1 == path.size() || path.contains('\0'))
        return std::nullopt;
    const std::optional<FileVersion> listed = statusOf(Place(), path.constData());
    if (!listed || !isReadableWorkingFile(*listed))
        return std::nullopt;
    const QByteArray folderPath = slash == 0 ? QByteArray("/") : path.left(slash);
    RelativePath folder;
    if (!folder.assign(folderPath))
        return std::nullopt;
    std::optional<Read> read = readThroughFolder(
        Place(), folder, std::string_view(path.constData() + slash + 1, static_cast<size_t>(path.size() - slash - 1)));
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
