/*
 * Makes the numbered folder of a task inside a card's folder and has its BRIEFING.md written. The
 * slug function turns a typed name into the part after the number or throws; create takes a slug
 * as it is given, reads the numbers in use, and tries one free number after another until a folder
 * is made. The single attempt and the sorting of error codes come from NewCardFolder, whose
 * failures are put into task wording here. The briefing comes last, through the writer the caller
 * passes, so a failure there leaves a folder behind and carries its URL.
 */
#include "folders/NewTaskFolder.h"

#include "base/DirectoryListing.h"
#include "base/Text.h"
#include "base/FileDescriptor.h"
#include "folders/FileSystemFaults.h"
#include "folders/NewCardFolder.h"
#include "folders/PackageExtensions.h"
#include "folders/Paths.h"
#include "folders/SystemError.h"
#include "folders/TaskFolderNumber.h"

#include <QFile>

#include <unicode/uchar.h>

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {

namespace {

using CardFailure = NewCardFolder::Failure;

// Works on whole code points, so callers convert with toUcs4() first; in UTF-16 a character
// outside the basic plane would be tested as two halves.
bool isWhitespace(char32_t c) {
    return text::isHorizontalSpace(c) || text::isNewline(c) || u_isUWhiteSpace(static_cast<UChar32>(c));
}

// The words of a text, split at white space (line breaks included), empty words dropped.
QStringList words(const QString& s) {
    // For example, "  Fix   the login " gives "Fix", "the" and "login"; a text of blanks alone
    // gives an empty list.
    QStringList result;
    QList<uint> current;
    const auto flush = [&] {
        if (!current.isEmpty())
            result.append(text::fromScalars(reinterpret_cast<const char32_t*>(current.constData()), current.size()));
        current.clear();
    };
    for (uint c : s.toUcs4()) {
        if (isWhitespace(c))
            flush();
        else
            current.append(c);
    }
    // The last word has no white space after it when the text ends with it, so it is added here.
    flush();
    return result;
}

// The reason sentence of the task texts.
QString reasonSentence(const QString& reason) {
    // "Disk full" becomes "Disk full.", "Really?" stays as it is, and a blank reason becomes
    // "unknown reason."
    const QString trimmed = text::trimmedWhitespaceAndNewlines(reason);
    if (trimmed.isEmpty())
        return QStringLiteral("unknown reason.");
    if (trimmed.endsWith(u'.') || trimmed.endsWith(u'!') || trimmed.endsWith(u'?') || trimmed.endsWith(u'\u2026'))
        return trimmed;
    return trimmed + u'.';
}

// A creation or listing failure of the shared attempt, in the words of task folders.
NewTaskFolder::Failure taskFailure(const CardFailure& failure) {
    switch (failure.kind()) {
    case CardFailure::Kind::rootMissing:
        return NewTaskFolder::Failure::folderMissing();
    case CardFailure::Kind::rootNotWritable:
        return NewTaskFolder::Failure::folderNotWritable();
    case CardFailure::Kind::couldNotCreate:
        return NewTaskFolder::Failure::couldNotCreate(failure.reason());
    // Kinds without a counterpart among the task failures keep their full text as the reason.
    default:
        return NewTaskFolder::Failure::couldNotCreate(failure.description());
    }
}

// The shared classification is meant for creating a folder, where a code can also mean that the
// name is taken. For opening or listing, only its missing and not-writable answers are used; every
// other code is reported with the system's text.
NewTaskFolder::Failure listingFailure(int code) {
    const NewCardFolder::Step step = NewCardFolder::classify(code);
    if (step.failure()) {
        const auto kind = step.failure()->kind();
        if (kind == CardFailure::Kind::rootMissing || kind == CardFailure::Kind::rootNotWritable)
            return taskFailure(*step.failure());
    }
    return NewTaskFolder::Failure::couldNotCreate(SystemError::describe(code));
}

struct Numbers {
    QSet<std::int64_t> taken;
    std::int64_t highest = 0;
};

// The link itself is examined, not its target, so a symbolic link to a directory does not count as
// a numbered folder.
bool isPlainDirectoryAt(int directory, const char* name) {
    struct stat st {};
    return ::fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

bool holdsBriefingFile(int directory, const QByteArray& name) {
    struct stat st {};
    // The path is relative to the open card folder, so the lookup stays in the directory being
    // listed even if its path is renamed meanwhile.
    const QByteArray briefing = name + "/BRIEFING.md";
    return ::fstatat(directory, briefing.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// The numbers of the card folder's directories: every numbered directory's number is taken; the highest is that
// of the task folders only (a numbered directory without a BRIEFING.md does not raise it). Returns 0 or errno.
int readNumbers(int directory, Numbers& out) {
    DirectoryListing listing = DirectoryListing::copyOf(directory);
    if (!listing.isOpen())
        return errno;
    for (;;) {
        const dirent* entry = listing.next();
        // No entry means either the end of the listing, returned as 0, or a read error, returned
        // as its code.
        if (!entry)
            return errno;
        const QByteArray native(entry->d_name);
        if (native.startsWith('.'))
            continue; // hidden entries, "." and ".."
        // Some file systems report no entry type. Those entries pass here and are settled by the
        // fstatat() test that follows.
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        if (!isPlainDirectoryAt(directory, entry->d_name))
            continue;
        // The decoded name serves only to read the number and the extension. File-system calls get
        // the native bytes, because decoding may not be reversible.
        const QString name = QFile::decodeName(native);
        const std::optional<std::int64_t> number = TaskFolderNumber::leadingNumber(name);
        if (!number)
            continue;
        out.taken.insert(*number);
        // With briefings in 01-a and 02-b but none in 07-c, the taken numbers are 1, 2 and 7 and
        // the highest is 2, so new tasks get 3 to 6 and then 8. The briefing is looked up last,
        // and only for a number that would raise the highest.
        if (*number > out.highest && !PackageExtensions::packageExtension(name) && holdsBriefingFile(directory, native))
            out.highest = *number;
    }
}

} // namespace

// Failure

NewTaskFolder::Failure::Failure(Kind kind, QString extension, QString reason, QUrl createdFolder)
    : DescribedError(compose(kind, extension, reason, createdFolder))
    , m_kind(kind)
    , m_extension(std::move(extension))
    , m_reason(std::move(reason))
    , m_createdFolder(std::move(createdFolder)) {}

NewTaskFolder::Failure NewTaskFolder::Failure::packageExtension(QString extension) {
    return Failure(Kind::packageExtension, std::move(extension));
}

NewTaskFolder::Failure NewTaskFolder::Failure::couldNotCreate(QString reason) {
    return Failure(Kind::couldNotCreate, QString(), std::move(reason));
}

NewTaskFolder::Failure NewTaskFolder::Failure::couldNotWriteBriefing(QUrl createdFolder, QString reason) {
    return Failure(Kind::couldNotWriteBriefing, QString(), std::move(reason), std::move(createdFolder));
}

// Runs while the base class is being constructed, before the members exist, so it is static and
// works from its arguments alone. The constructor moves those arguments into the members only
// afterwards.
QString NewTaskFolder::Failure::compose(Kind kind, const QString& extension, const QString& reason,
                                        const QUrl& createdFolder) {
    switch (kind) {
    case Kind::packageExtension:
        return PackageExtensions::warning(extension);
    case Kind::couldNotCreate:
        return QStringLiteral("The task's folder could not be created: ") + reasonSentence(reason);
    case Kind::couldNotWriteBriefing:
        return QStringLiteral("Tolvan made the folder ") + text::quotedName(paths::lastComponent(createdFolder)) +
               QStringLiteral(" but could not finish writing BRIEFING.md in it: ") + reasonSentence(reason) +
               QStringLiteral(" The folder is left as it is, with whatever was written. Adding again makes another "
                              "folder.");
    case Kind::nameUnusable:
        return NewCardFolder::unusableNameText();
    case Kind::nameTooLong:
        return QStringLiteral("That name is too long for a folder. Shorten it.");
    case Kind::folderUnavailable:
        return QStringLiteral("Tolvan cannot reach this card's folder. Its disk may not be connected, or the folder "
                              "may have been deleted.");
    case Kind::folderInTrash:
        return QStringLiteral("This card's folder is in the Trash. Put it back to add a task.");
    case Kind::folderMissing:
        return QStringLiteral("This card's folder is no longer there. Use Locate\u2026 to point at where it is now.");
    case Kind::folderNotWritable:
        return QStringLiteral("Tolvan cannot add a folder here. Use Locate\u2026 to choose this card's folder again "
                              "and restore access.");
    case Kind::numbersExhausted:
        return QStringLiteral("Tolvan could not find a free number for this task. Add its folder by hand.");
    }
    return {};
}

// Names and numbers

QString NewTaskFolder::slug(const QString& typedName) {
    // Words are joined with blanks before the cleaning, because the cleaning drops control
    // characters, line breaks and tabs among them: "Fix", a line break and "Login" would otherwise
    // run together as "FixLogin".
    const std::optional<QString> trimmed =
        NewCardFolder::trimmedName(NewCardFolder::sanitizedName(words(typedName).join(u' ')));
    if (!trimmed || !NewCardFolder::isUsableName(*trimmed))
        throw Failure::nameUnusable();
    // Splitting a second time closes gaps the cleaning leaves: "A / B" is cleaned to "A" and "B"
    // with two blanks between them, and becomes "a-b".
    const QString result = words(trimmed->toLower()).join(u'-');
    if (result.isEmpty())
        throw Failure::nameUnusable();
    // Measured in canonical decomposition, where an accented letter such as "é" counts as two
    // units.
    if (result.normalized(QString::NormalizationForm_D).size() > slugLimit)
        throw Failure::nameTooLong();
    // The folder always bears a number before the slug, so the test uses a name of that shape; 01
    // is only a sample.
    if (const auto extension = NewCardFolder::packageExtension(QStringLiteral("01-") + result))
        throw Failure::packageExtension(*extension);
    return result;
}

// With after 2 and 3 and 4 taken, the result is 5. The largest value is tested before each
// addition, since signed overflow is undefined; nothing is returned once no larger number exists.
std::optional<std::int64_t> NewTaskFolder::nextFreeNumber(std::int64_t after, const QSet<std::int64_t>& taken) {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    if (after == largest)
        return std::nullopt;
    for (std::int64_t n = after + 1;; ++n) {
        if (!taken.contains(n))
            return n;
        if (n == largest)
            return std::nullopt;
    }
}

// Pads to two digits: 7 gives "07", 12 gives "12" and 100 gives "100".
QString NewTaskFolder::numberPrefix(std::int64_t number) {
    if (number >= 0 && number <= 9)
        return QStringLiteral("0%1").arg(number);
    return QString::number(number);
}

QString NewTaskFolder::briefingText(std::int64_t number, const QString& title, const QString& briefing) {
    QStringList lines = text::splitLines(title);
    // Empty lines are removed before joining so that they leave no double blanks. Number 3 with
    // the title lines "Fix", "" and "login" gives "# 03 Fix login".
    lines.removeAll(QString());
    const QString heading =
        QStringLiteral("# ") + numberPrefix(number) + u' ' + text::trimmedWhitespaceAndNewlines(lines.join(u' '));

    QList<uint> body = briefing.toUcs4();
    // All white space at the end goes, line breaks included, so the finished text ends in exactly
    // one line break.
    while (!body.isEmpty() && isWhitespace(body.last()))
        body.removeLast();
    // Each round removes one blank line from the front and stops at the first line with text,
    // whose indentation is kept because only whole lines are removed.
    for (;;) {
        qsizetype lineBreak = 0;
        while (lineBreak < body.size() && !text::isNewline(body[lineBreak]))
            ++lineBreak;
        // Without a line break the body is empty or a single line, and that line holds text
        // because white space at the end is already gone.
        if (lineBreak == body.size())
            break;
        bool blank = true;
        for (qsizetype i = 0; i < lineBreak && blank; ++i)
            blank = isWhitespace(body[i]);
        if (!blank)
            break;
        qsizetype end = lineBreak + 1;
        if (body[lineBreak] == U'\r' && end < body.size() && body[end] == U'\n')
            ++end;
        body.remove(0, end);
    }
    if (body.isEmpty())
        return heading + u'\n';
    return heading + QStringLiteral("\n\n") +
           text::fromScalars(reinterpret_cast<const char32_t*>(body.constData()), body.size()) + u'\n';
}

QString NewTaskFolder::preview(const std::optional<QString>& slug, const std::optional<std::int64_t>& number) {
    if (!slug)
        return QStringLiteral("Creates a numbered folder in this card's folder, with a BRIEFING.md in it.");
    if (number)
        return QStringLiteral("Creates the folder \u201C") + numberPrefix(*number) + u'-' + *slug +
               QStringLiteral("\u201D, or the next free number, with a BRIEFING.md in it.");
    return QStringLiteral("Creates a numbered folder ending \u201C-") + *slug +
           QStringLiteral("\u201D, with a BRIEFING.md in it.");
}

// Creating

NewTaskFolder::Created NewTaskFolder::create(const QUrl& cardFolder, const QString& slug, const QString& title,
                                             const QString& briefing, const BriefingWriter& writer) {
    // Links are resolved first so that a card folder reached through a link into the Trash is
    // recognised. The resolved path is then opened without following a final link, so a link put
    // in its place meanwhile is refused.
    const QString resolved = NewCardFolder::resolvingSymlinks(cardFolder.toLocalFile());
    if (NewCardFolder::isInTrash(resolved))
        throw Failure::folderInTrash();

    // The folder is listed and written through one descriptor, so the numbers read are those of the folder in
    // which the task folder is made.
    const FileDescriptor directory(NewCardFolder::openDirectory(resolved, true));
    if (!directory.isOpen())
        throw listingFailure(errno);
    Numbers numbers;
    // An incomplete listing must not be used. Creation is exclusive for the whole name only, so a
    // missed 03-a would not stop 03-b from being made with the same number.
    if (const int code = readNumbers(directory.get(), numbers))
        throw listingFailure(code);

    std::int64_t highest = numbers.highest;
    std::optional<Created> created;
    // A name can be taken although its number looked free, for example by a plain file of that
    // name, which the listing skips, or by a folder made since the listing. The loop then goes on
    // from that number, up to maximumAttempts tries.
    for (int attempt = 0; attempt < maximumAttempts && !created; ++attempt) {
        const std::optional<std::int64_t> number = nextFreeNumber(highest, numbers.taken);
        if (!number)
            throw Failure::numbersExhausted();
        const QString name = numberPrefix(*number) + u'-' + slug;
        // The URL is built on the card folder as the caller gave it, not on the resolved path,
        // while the folder itself is made through the descriptor.
        const std::optional<QUrl> child = NewCardFolder::childURL(cardFolder, name);
        if (!child)
            throw Failure::nameUnusable();
        const std::optional<NewCardFolder::Step> step =
            NewCardFolder::tryCreateFolderAt(directory.get(), resolved, name);
        if (!step)
            created = Created{*child, name, *number};
        else if (step->isNameTaken())
            highest = *number;
        else
            throw taskFailure(*step->failure());
    }
    // Reached when every attempt met a taken name; it is reported like running out of numbers.
    if (!created)
        throw Failure::numbersExhausted();

    // Composed only now, because the heading must show the number that was actually obtained,
    // which can be higher than the first one tried.
    const QByteArray bytes = briefingText(created->number, title, briefing).toUtf8();
    try {
        writer(bytes, created->url);
    } catch (...) {
        // The folder stays as it is; the failure text says so.
        throw Failure::couldNotWriteBriefing(created->url, describeError(std::current_exception()));
    }
    return *created;
}

// Expects the folder to exist and writes straight into the final file, so a failure midway leaves
// what was written so far. Every failure is thrown as a SystemError, which create turns into
// couldNotWriteBriefing.
void NewTaskFolder::writeBriefing(const QByteArray& bytes, const QUrl& folderURL) {
    const QString folder = folderURL.toLocalFile();
    const FileDescriptor directory(NewCardFolder::openDirectory(folder, true));
    if (!directory.isOpen())
        throw SystemError(errno);

    // This full path serves only the lookup of a forced error; the file itself is opened relative
    // to the directory descriptor.
    const QByteArray target = paths::child(QFile::encodeName(folder), QByteArrayLiteral("BRIEFING.md"));
    if (const int forced = FileSystemFaults::forcedErrno(target))
        throw SystemError(forced);

    // O_EXCL makes the open fail when a BRIEFING.md is already there, so existing text is not
    // overwritten. The mode 0666 is narrowed by the process's umask.
    FileDescriptor file(
        ::openat(directory.get(), "BRIEFING.md", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.isOpen())
        throw SystemError(errno);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // One write() may take fewer bytes than asked: if 4096 of 10000 are written, the next round
    // continues with the remaining 5904. An interrupted call has written nothing and is repeated.
    while (left > 0) {
        const ssize_t written = ::write(file.get(), data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw SystemError(errno);
        }
        data += written;
        left -= written;
    }
    // Some file systems report a write error only on closing, so the result is checked. The
    // descriptor is released first, which keeps the destructor from closing it a second time.
    if (::close(file.release()) != 0)
        throw SystemError(errno);
}

} // namespace tolvan
