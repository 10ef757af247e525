/*
 * Turns a typed name into a new folder under a bookmarked root and returns it with a bookmark of
 * its own. create() cleans the name, resolves the root, then tries numbered candidates until
 * mkdirat makes one; candidates held by a card or already on disk are passed over. System errors
 * go through classify(), which decides between trying the next number and giving up with a
 * Failure. A Failure carries its kind and reason, and compose() words them, with the typed name
 * and root name where the caller supplies them. Once the folder is made it is left in place, even
 * if its bookmark fails.
 */
#include "folders/NewCardFolder.h"

#include "base/Text.h"
#include "folders/BookmarkError.h"
#include "base/FileDescriptor.h"
#include "folders/FileSystemFaults.h"
#include "folders/PackageExtensions.h"
#include "folders/Paths.h"
#include "folders/SecurityScopedBookmark.h"
#include "folders/SystemError.h"
#include "folders/TrashLocations.h"

#include <QDir>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>

namespace tolvan {

namespace {

bool isWhitespaceOrNewline(char32_t c) {
    return text::isHorizontalSpace(c) || text::isNewline(c) || u_isUWhiteSpace(static_cast<UChar32>(c));
}

// Dots are trimmed along with blanks, so a name cannot start with the dot that would hide the
// folder.
bool isInTrimSet(char32_t c) {
    return c == U'.' || isWhitespaceOrNewline(c);
}

// Path separators, control characters and the bidirectional controls, which could make a name
// display in another order than it is stored.
bool isDroppedFromNames(char32_t c) {
    return c == U'/' || c == U':' || c <= 0x1F || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Characters that draw nothing. U+2800, for one, is neither white space nor default-ignorable in
// Unicode, so the property tests in isUsableName() would take it for visible.
bool isBlankLooking(char32_t c) {
    return c == 0x2800 || c == 0x3164 || c == 0x115F || c == 0x1160 || c == 0xFFA0;
}

// Takes the half-open range from begin to end; the cast relies on uint and char32_t both being 32
// bits wide.
QString fromScalars(const QList<uint>& scalars, qsizetype begin, qsizetype end) {
    return text::fromScalars(reinterpret_cast<const char32_t*>(scalars.constData()) + begin, end - begin);
}

// Counts UTF-16 units after canonical decomposition, so a precomposed é counts as 2.
qsizetype decomposedLength(const QString& s) {
    return s.normalized(QString::NormalizationForm_D).size();
}

// Security-scoped access held for the length of one operation.
class PairedAccess {
public:
    explicit PairedAccess(const QUrl& location)
        : m_location(location)
        , m_started(SecurityScopedBookmark::startAccessing(location)) {}
    // Stops only what was started, so the calls stay balanced when access was refused.
    ~PairedAccess() {
        if (m_started)
            SecurityScopedBookmark::stopAccessing(m_location);
    }
    // A copy would stop the same access a second time.
    PairedAccess(const PairedAccess&) = delete;
    PairedAccess& operator=(const PairedAccess&) = delete;

private:
    QUrl m_location;
    bool m_started;
};

// Whatever the resolver throws becomes rootUnavailable, so callers meet a single failure kind
// here.
NewCardFolder::Root resolveRootBookmark(const QByteArray& bookmark) {
    try {
        const ResolvedBookmark resolved = SecurityScopedBookmark::resolve(bookmark);
        return {resolved.url, resolved.refreshedData};
    } catch (...) {
        throw NewCardFolder::Failure::rootUnavailable();
    }
}

} // namespace

// Failure

NewCardFolder::Failure::Failure(Kind kind, QString reason, QUrl createdFolder)
    : DescribedError(compose(kind, reason, createdFolder, std::nullopt, std::nullopt, false))
    , m_kind(kind)
    , m_reason(std::move(reason))
    , m_createdFolder(std::move(createdFolder)) {}

NewCardFolder::Failure NewCardFolder::Failure::couldNotCreate(QString reason) {
    return Failure(Kind::couldNotCreate, std::move(reason));
}

NewCardFolder::Failure NewCardFolder::Failure::couldNotBookmark(QUrl createdFolder, QString reason) {
    return Failure(Kind::couldNotBookmark, std::move(reason), std::move(createdFolder));
}

// True for exactly the kinds whose text ends in "Try another name."
bool NewCardFolder::Failure::isNameProblem() const {
    return m_kind == Kind::couldNotCreate || m_kind == Kind::nameUnusable || m_kind == Kind::namesExhausted;
}

QString NewCardFolder::Failure::message(const std::optional<QString>& typedName, const std::optional<QString>& rootName,
                                        bool settingsPointer) const {
    return compose(m_kind, m_reason, m_createdFolder, typedName, rootName, settingsPointer);
}

// Gets everything as arguments because the constructor calls it to initialize its base, before the
// members exist.
QString NewCardFolder::Failure::compose(Kind kind, const QString& reason, const QUrl& createdFolder,
                                        const std::optional<QString>& typedName, const std::optional<QString>& rootName,
                                        bool settingsPointer) {
    const QString root = rootName ? text::quotedName(*rootName) : QStringLiteral("that folder");
    const QString openingRoot = rootName ? text::quotedName(*rootName) : QStringLiteral("That folder");
    const QString inSettings = settingsPointer ? QStringLiteral(" in Settings") : QString();
    const QString unusable = QStringLiteral("That name cannot be used for a folder. Try another name.");

    switch (kind) {
    case Kind::couldNotCreate:
        // Without the typed name there is nothing to quote, so the text falls back to the general
        // one and leaves out the reason.
        if (!typedName)
            return unusable;
        return QStringLiteral("Could not create ") + text::quotedName(*typedName) + QStringLiteral(" in ") + root +
               QStringLiteral(". ") + text::asSentence(reason) + QStringLiteral(" Try another name.");
    case Kind::couldNotBookmark:
        // Points to Settings whatever settingsPointer says.
        return registrationFailureMessage(createdFolder, reason, true);
    case Kind::rootInTrash:
        return openingRoot + QStringLiteral(" is in the Trash. Put it back, or choose another location") + inSettings +
               QStringLiteral(".");
    case Kind::rootUnavailable:
        return QStringLiteral("Tolvan cannot reach ") + root +
               QStringLiteral(". Its disk may not be connected, or it may have been deleted.") +
               (settingsPointer ? QStringLiteral(" Choose another location in Settings.") : QString());
    case Kind::rootMissing:
        return openingRoot + QStringLiteral(" is no longer there. Choose another location") + inSettings +
               QStringLiteral(".");
    case Kind::rootNotWritable:
        return QStringLiteral("Tolvan cannot add folders to ") + root +
               QStringLiteral(". Choose it again to restore access, or choose another location") + inSettings +
               QStringLiteral(".");
    case Kind::nameUnusable:
        return unusable;
    case Kind::namesExhausted:
        if (!typedName)
            return unusable;
        return text::quotedName(*typedName) + QStringLiteral(" through ") +
               text::quotedName(*typedName + QStringLiteral(" 999")) + QStringLiteral(" are all taken in ") + root +
               QStringLiteral(". Try another name.");
    }
    // Reached only by a value outside the enumerators.
    return unusable;
}

// Created

std::optional<QString> NewCardFolder::Created::renameNotice() const {
    // Number 1 is the bare name, so nothing was renamed and there is nothing to tell.
    if (number < 2)
        return std::nullopt;
    const QString requested = text::quotedName(requestedName);
    const QString root = text::quotedName(paths::lastComponent(rootURL));
    const QString made = text::quotedName(paths::lastComponent(url));
    // The flag is set only when the bare name was skipped for a card; the folder itself may be
    // absent from disk, so "There is already a" could be untrue.
    if (bareNameHeldByACard)
        return QStringLiteral("A card on the board already uses ") + requested + QStringLiteral(" in ") + root +
               QStringLiteral(", so the new folder is called ") + made + QStringLiteral(".");
    return QStringLiteral("There is already a ") + requested + QStringLiteral(" in ") + root +
           QStringLiteral(", so the new folder is called ") + made + QStringLiteral(".");
}

// Name rules

QString NewCardFolder::sanitizedName(const QString& text) {
    // Works on whole scalars, so a character outside the basic plane is tested once and not as two
    // surrogates.
    const QList<uint> scalars = text.toUcs4();
    QList<uint> kept;
    kept.reserve(scalars.size());
    for (uint c : scalars) {
        if (!isDroppedFromNames(c))
            kept.append(c);
    }
    if (kept.size() == scalars.size())
        return text;
    // For example, "a/b:c" becomes "abc": dropped characters leave no gap.
    return fromScalars(kept, 0, kept.size());
}

// Trims both ends and leaves the middle alone: " ..Plan v1.2. " gives "Plan v1.2". A name of
// nothing but dots and blanks gives no value.
std::optional<QString> NewCardFolder::trimmedName(const QString& text) {
    const QList<uint> scalars = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = scalars.size();
    while (begin < end && isInTrimSet(scalars[begin]))
        ++begin;
    while (end > begin && isInTrimSet(scalars[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;
    return fromScalars(scalars, begin, end);
}

// One scalar that shows is enough; a name made only of blanks, ignorable characters and fillers
// would look empty in a file manager.
bool NewCardFolder::isUsableName(const QString& text) {
    for (uint c : text.toUcs4()) {
        const auto scalar = static_cast<UChar32>(c);
        if (u_isUWhiteSpace(scalar) || u_hasBinaryProperty(scalar, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
            isBlankLooking(c))
            continue;
        return true;
    }
    return false;
}

// Number 1 gives the base itself, higher ones add a space and the number. The base is shortened to
// make room, never the suffix, so the numbers stay distinct.
std::optional<QString> NewCardFolder::candidateName(const QString& base, int number) {
    if (number < 1 || number > highestNumber)
        return std::nullopt;
    const QString suffix = number == 1 ? QString() : QStringLiteral(" %1").arg(number);
    // The suffix is plain ASCII, so its size is also its decomposed length: " 12" takes 3 units.
    const qsizetype budget = maximumNameLength - suffix.size();

    qsizetype used = 0;
    qsizetype cut = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, base);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        // Measures and keeps whole graphemes, so a cut never parts a letter from its accent. With
        // a budget of 5, "Cafés" is cut to "Café": C, a and f use 3, é uses 2, and s no longer
        // fits.
        const qsizetype length = decomposedLength(base.mid(start, next - start));
        if (used + length > budget)
            break;
        used += length;
        cut = next;
        start = next;
    }

    // The cut can land just after a space or a dot, so the end is trimmed again before the suffix
    // brings its own space.
    const QList<uint> scalars = base.left(cut).toUcs4();
    qsizetype end = scalars.size();
    while (end > 0 && isInTrimSet(scalars[end - 1]))
        --end;
    const QString cutBase = fromScalars(scalars, 0, end);
    // Shortening may leave nothing, or nothing visible, even though the full base was usable.
    if (!isUsableName(cutBase))
        return std::nullopt;
    const QString candidate = cutBase + suffix;
    if (decomposedLength(candidate) > maximumNameLength)
        return std::nullopt;
    return candidate;
}

std::optional<QString> NewCardFolder::packageExtension(const QString& name) {
    return PackageExtensions::packageExtension(name);
}

// Creation attempt

std::optional<QUrl> NewCardFolder::childURL(const QUrl& parent, const QString& name) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0)) || name.contains(u'/'))
        return std::nullopt;
    const QString base = paths::withoutTrailingSlashes(parent.toLocalFile());
    if (base.isEmpty())
        return std::nullopt;
    const QString child = paths::child(base, name);
    // The child must lead straight back to the base, which proves that the name added exactly one
    // level.
    if (paths::parent(child) != base)
        return std::nullopt;
    return QUrl::fromLocalFile(child);
}

// Sorts an errno from opening the parent or making the folder. Only EEXIST lets create() go on to
// the next number; the others would fail the same way or need the user to act.
NewCardFolder::Step NewCardFolder::classify(int code) {
    switch (code) {
    case EPERM:
    case EACCES:
    case EROFS:
        return Step::failed(Failure::rootNotWritable());
    // The name is a single component, so a missing part of the path means the parent, not the new
    // folder.
    case ENOENT:
    case ENOTDIR:
        return Step::failed(Failure::rootMissing());
    case EEXIST:
        return Step::nameTaken();
    default:
        return Step::failed(Failure::couldNotCreate(SystemError::describe(code)));
    }
}

// Makes one folder below an open directory; an empty result means it was made. The parent's path
// serves only to look up a forced error, while the descriptor decides where the folder goes.
std::optional<NewCardFolder::Step> NewCardFolder::tryCreateFolderAt(int parentDescriptor, const QString& parentPath,
                                                                    const QString& name) {
    // mkdirat would follow a slash or ".." out of the parent, and ignores the descriptor for an
    // absolute path.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0)) || name.contains(u'/'))
        return Step::failed(Failure::nameUnusable());
    const QByteArray encoded = QFile::encodeName(name);
    const QByteArray native = paths::child(QFile::encodeName(parentPath), encoded);
    if (const int forced = FileSystemFaults::forcedErrno(native))
        return classify(forced);
    // mkdirat checks and creates in one step, so an entry that appears in the meantime yields
    // EEXIST and is never taken over. The umask narrows the 0777.
    if (::mkdirat(parentDescriptor, encoded.constData(), 0777) == 0)
        return std::nullopt;
    return classify(errno);
}

std::optional<NewCardFolder::Step> NewCardFolder::tryCreateFolder(const QUrl& child) {
    const QString path = child.toLocalFile();
    const QString parent = paths::parent(path);
    // Unlike create(), this accepts a parent that is itself a symbolic link.
    const FileDescriptor directory(openDirectory(parent, false));
    if (!directory.isOpen())
        return classify(errno);
    return tryCreateFolderAt(directory.get(), parent, paths::lastComponent(path));
}

// A key for comparing, not for opening: "/x/Plan/" and "/x/plan" share one, as do composed and
// decomposed accents. Two names that differ only in case therefore clash here even where the file
// system tells them apart.
QString NewCardFolder::pathKey(const QString& path) {
    return paths::withoutTrailingSlashes(path).normalized(QString::NormalizationForm_D).toLower();
}

QString NewCardFolder::failureReason(const std::exception_ptr& error) {
    // A bookmark that could not be made names the folder already; its reason is the underlying one.
    if (const auto bookmark = exceptionAs<BookmarkError>(error);
        bookmark && bookmark->kind() == BookmarkError::Kind::couldNotCreate)
        return bookmark->underlyingDescription();
    return describeError(error);
}

bool NewCardFolder::isInTrash(const QString& path) {
    // The qualified name reaches the namespace's function; unqualified, the call would find this
    // member first.
    return tolvan::isInTrash(QStringView(path));
}

QString NewCardFolder::resolvingSymlinks(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    // Given a null buffer, realpath allocates the result with malloc, hence the free below.
    if (char* resolved = ::realpath(encoded.constData(), nullptr)) {
        const QString result = QFile::decodeName(resolved);
        std::free(resolved);
        return result;
    }
    // When realpath fails, as for a path that is gone, the path is only tidied as text and its
    // links stay unresolved.
    return QDir::cleanPath(path);
}

QString NewCardFolder::registrationFailureMessage(const QUrl& createdFolder, const QString& reason,
                                                  bool suggestSettings) {
    const QString path = createdFolder.toLocalFile();
    QString message = text::quotedName(paths::lastComponent(path)) + QStringLiteral(" was created in ") +
                      text::quotedName(paths::lastComponent(paths::parent(path))) +
                      QStringLiteral(" but could not be added to the board: ") + text::asSentence(reason) +
                      QStringLiteral(" The folder is still there \u2014 Add Folder\u2026 adds it.");
    if (suggestSettings)
        message += QStringLiteral(" If this keeps happening, choose another location for new cards in Settings.");
    return message;
}

// Creating

NewCardFolder::Root NewCardFolder::resolveRoot(const QByteArray& rootBookmark) {
    Root root = resolveRootBookmark(rootBookmark);
    QString resolved;
    {
        // Access ends with this block, before the Trash check can throw; a caller that goes on to
        // use the root must start its own.
        PairedAccess access(root.url);
        resolved = resolvingSymlinks(root.url.toLocalFile());
    }
    // Checks the resolved path, so a link that leads into the Trash counts as well.
    if (isInTrash(resolved))
        throw Failure::rootInTrash();
    return root;
}

NewCardFolder::Created NewCardFolder::create(const QString& typedName, const QByteArray& rootBookmark,
                                             const QSet<QString>& cardPaths, const BookmarkMaker& makeBookmark) {
    // Dropping comes before trimming because it can expose new ends: ":.Plan" becomes ".Plan" and
    // then "Plan", where the reverse order would keep the dot.
    const std::optional<QString> base = trimmedName(sanitizedName(typedName));
    if (!base || !isUsableName(*base))
        throw Failure::nameUnusable();
    // Tries the bare name first, so an unusable one, or one with a package extension, fails before
    // the root is touched.
    const std::optional<QString> first = candidateName(*base, 1);
    if (!first || packageExtension(*first))
        throw Failure::nameUnusable();

    // Does not go through resolveRoot(), whose access has ended by the time it returns; here
    // access must last through the making of the bookmark.
    const Root root = resolveRootBookmark(rootBookmark);

    QSet<QString> held;
    held.reserve(cardPaths.size());
    for (const QString& path : cardPaths)
        held.insert(pathKey(path));

    PairedAccess access(root.url);
    const QString resolvedRoot = resolvingSymlinks(root.url.toLocalFile());
    if (isInTrash(resolvedRoot))
        throw Failure::rootInTrash();

    // The root is opened once, at the first attempt, and every folder is made relative to it: a root that is
    // swapped for a symbolic link after it was resolved is refused instead of followed.
    FileDescriptor rootDirectory;
    bool bareNameHeldByACard = false;
    std::optional<QUrl> made;
    int number = 1;
    for (; number <= highestNumber; ++number) {
        const std::optional<QString> candidate = candidateName(*base, number);
        // The bare name passed these checks above, so a failure here comes from the numbering, for
        // instance when the suffix leaves no usable base.
        if (!candidate || packageExtension(*candidate))
            throw Failure::namesExhausted();
        const std::optional<QUrl> child = childURL(root.url, *candidate);
        if (!child)
            throw Failure::nameUnusable();
        // A card keeps its path even if its folder is missing, so the new folder must not appear
        // under that card.
        if (held.contains(pathKey(child->toLocalFile()))) {
            if (number == 1)
                bareNameHeldByACard = true;
            continue;
        }
        if (!rootDirectory.isOpen()) {
            rootDirectory.reset(openDirectory(resolvedRoot, true));
            if (!rootDirectory.isOpen()) {
                // Saved at once, since later calls may overwrite errno.
                const int code = errno;
                const Step step = classify(code);
                if (step.failure())
                    throw *step.failure();
                // Covers a code that classify() reads as a taken name, which has no failure to
                // throw.
                throw Failure::couldNotCreate(SystemError::describe(code));
            }
        }
        const std::optional<Step> step = tryCreateFolderAt(rootDirectory.get(), resolvedRoot, *candidate);
        if (!step) {
            made = child;
            break;
        }
        // With "Plan" held by a card and "Plan 2" on disk, the loop gets here at number 2 and then
        // makes "Plan 3".
        if (step->isNameTaken())
            continue;
        throw *step->failure();
    }
    if (!made)
        throw Failure::namesExhausted();

    QByteArray bookmark;
    try {
        bookmark = makeBookmark(*made);
    } catch (...) {
        // The folder stays where it was made; the failure text says so.
        throw Failure::couldNotBookmark(*made, failureReason(std::current_exception()));
    }
    // The number and the card flag go along so that renameNotice() can explain a changed name.
    return Created{*made, bookmark, number, *base, bareNameHeldByACard, root.url, root.refreshedBookmark};
}

// Returns a raw descriptor that the caller must own, or -1 with the cause in errno; a forced error
// is put there too, so callers handle both alike.
int NewCardFolder::openDirectory(const QString& path, bool noFollow) {
    const QByteArray native = QFile::encodeName(path);
    if (const int forced = FileSystemFaults::forcedErrno(native)) {
        errno = forced;
        return -1;
    }
    // O_NOFOLLOW refuses a link only in the last component, which is why create() passes the
    // resolved path. O_CLOEXEC keeps the descriptor out of programs the app starts.
    return ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
}

// Names what sanitizedName() drops and trimmedName() strips, so a change to those sets needs a
// change here.
QString NewCardFolder::unusableNameText() {
    return QStringLiteral("A folder cannot be named only dots, spaces, \u201C/\u201D or \u201C:\u201D.");
}

} // namespace tolvan
