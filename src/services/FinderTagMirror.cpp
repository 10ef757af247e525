/*
 * Keeps a tag for each card's status in an extended attribute of the card's folder, and notes that
 * tag in the card's record. A run waits at the gate, edits the folders one after another, stores
 * the changed records in one database job and gathers the failures into one error text.
 * replaceTag() does one folder: it reads the entries, edits their names, maps the names back to
 * entries and writes only on a difference. Runs suspend at the gate and the database, and test
 * their guard before they touch the object again.
 */
#include "services/FinderTagMirror.h"

#include "base/AsyncGate.h"
#include "base/Observable.h"
#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "folders/FileSystemFaults.h"
#include "folders/SecurityScopedBookmark.h"
#include "services/FinderTagError.h"
#include "store/CardRepository.h"
#include "store/SQLiteConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <sys/xattr.h>
#include <vector>

namespace tolvan {

namespace {

// How often readTags() tries its pair of calls before it gives the tags up as unreadable.
constexpr int readAttempts = 3;

// The attribute calls, through the file-system fault seam (tests cannot make real ones fail as root).
ssize_t readAttribute(const QByteArray& path, void* buffer, size_t size) {
    if (const int forced = FileSystemFaults::forcedErrno(path)) {
        errno = forced;
        return -1;
    }
    return ::getxattr(path.constData(), FinderTagMirror::attributeName(), buffer, size);
}

int writeAttribute(const QByteArray& path, const QByteArray& value) {
    if (const int forced = FileSystemFaults::forcedErrno(path)) {
        errno = forced;
        return -1;
    }
    return ::setxattr(path.constData(), FinderTagMirror::attributeName(), value.constData(),
                      static_cast<size_t>(value.size()), 0);
}

// Gives nothing for a URL that is not a local file, for an empty path and for one with a NUL,
// which would end the path early in the system call.
std::optional<QByteArray> nativePath(const QUrl& folder) {
    if (!folder.isLocalFile())
        return std::nullopt;
    const QString path = folder.toLocalFile();
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return std::nullopt;
    return QFile::encodeName(path);
}

// The entries of an attribute value: UTF-8 names separated by commas; empty pieces are no tags. A byte-order mark
// is no mark here but the first character of the first name, kept as it is.
QStringList decodeEntries(const QByteArray& value) {
    if (value.contains('\0'))
        throw FinderTagError::tagsUnreadable();
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(value);
    // Decoding puts replacement characters in place of bad bytes, and a later write would store
    // those over the folder's own tags.
    if (decoder.hasError())
        throw FinderTagError::tagsUnreadable();
    QStringList entries = text.split(u',', Qt::SkipEmptyParts);
    return entries;
}

QStringList namesOf(const QStringList& entries) {
    QStringList names;
    names.reserve(entries.size());
    for (const QString& entry : entries)
        names.append(FinderTagMirror::nameOf(entry));
    return names;
}

// One card's bookkeeping of a run: the tag now in its folder.
struct TagUpdate {
    qsizetype position;
    QString cardID;
    std::optional<QString> tag;
};

// Every update of a run in one job, each its own statement; the error text of each that failed.
QHash<qsizetype, QString> storeUpdates(SQLiteConnection& connection, const std::vector<TagUpdate>& updates) {
    QHash<qsizetype, QString> failures;
    for (const TagUpdate& update : updates) {
        try {
            CardRepository::setFinderTag(connection, update.cardID, update.tag);
        } catch (...) {
            failures.insert(update.position, describeError(std::current_exception()));
        }
    }
    return failures;
}

} // namespace

FinderTagMirror::FinderTagMirror(TolvanServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_settings(TolvanSettings::forContainer(m_services.container))
    , m_gate(std::make_shared<AsyncGate>(QCoreApplication::instance())) {
    // The members are set directly, so no change signal is sent from here. Without settings both
    // switches keep their initial values.
    if (m_settings) {
        m_isEnabled = m_settings->defaults.boolValue(enabledKey()).value_or(false);
        m_showsBadgesInFinder = m_settings->showBadgesInFinder();
    }
}

FinderTagMirror::~FinderTagMirror() = default;

void FinderTagMirror::setIsEnabled(bool enabled) {
    updateProperty(this, m_isEnabled, enabled, &FinderTagMirror::isEnabledChanged);
}

void FinderTagMirror::setShowsBadgesInFinder(bool shows) {
    updateProperty(this, m_showsBadgesInFinder, shows, &FinderTagMirror::showsBadgesInFinderChanged);
    publishBadgeSetting();
}

void FinderTagMirror::publishBadgeSetting() {
    if (m_settings)
        m_settings->defaults.setBool(badgesKey(), m_showsBadgesInFinder);
    m_services.notifier.post();
}

void FinderTagMirror::setLastError(std::optional<QString> error) {
    updateProperty(this, m_lastError, std::move(error), &FinderTagMirror::lastErrorChanged);
}

// isMirrorTag() knows the mirror's tags by these texts alone. If one is changed here, folders that
// hold the earlier text keep it like a tag of the user's and get the new one beside it.
QString FinderTagMirror::tagFor(CardStatus status) {
    switch (status) {
    case CardStatus::notStarted:
        return QStringLiteral("Tolvan: Not Started");
    case CardStatus::inProgress:
        return QStringLiteral("Tolvan: In Progress");
    case CardStatus::waiting:
        return QStringLiteral("Tolvan: Waiting");
    case CardStatus::complete:
        return QStringLiteral("Tolvan: Complete");
    }
    return QStringLiteral("Tolvan: Not Started");
}

// The switch is stored and set before the run, which takes its direction from m_isEnabled. The run
// is forced so that switching off also goes through the folders and takes the tags out.
QCoro::Task<> FinderTagMirror::setEnabled(bool enabled, QList<Card> cards, CardResolution::Map resolutions) {
    if (m_settings)
        m_settings->defaults.setBool(enabledKey(), enabled);
    setIsEnabled(enabled);
    auto reconciling = reconcile(std::move(cards), std::move(resolutions), true);
    co_await std::move(reconciling);
}

// True when at least one card's record was changed. A folder mended while its record was already
// right does not count.
QCoro::Task<bool> FinderTagMirror::reconcile(QList<Card> cards, CardResolution::Map resolutions, bool force) {
    if (!m_isEnabled && !force)
        co_return false;
    auto running = run(std::move(cards), std::move(resolutions), force);
    co_return co_await std::move(running);
}

QCoro::Task<bool> FinderTagMirror::run(QList<Card> cards, CardResolution::Map resolutions, bool force) {
    const RequestGuard guard(this);
    const std::shared_ptr<AsyncGate> gate = m_gate;
    const std::shared_ptr<Database> database = m_services.database;
    // Has to be asked before acquire(): once the lease is held, nothing tells whether this run had
    // to wait.
    const bool queued = gate->isHeld() || gate->waiting() > 0;
    const AsyncGate::Lease lease = co_await gate->acquire();
    if (!guard)
        co_return false;
    if (!m_isEnabled && !force)
        co_return false; // switched off while this run waited: the switch's own run does the work

    if (queued) {
        // A run before this one may have changed the bookkeeping since the caller read it.
        auto readingTags = settle(database->run(&CardRepository::finderTags));
        auto stored = co_await std::move(readingTags);
        if (!guard)
            co_return false;
        // When this read fails the run goes on with the caller's cards; the records decide only
        // which updates are stored, not what the folders get.
        if (stored) {
            QList<Card> current;
            current.reserve(cards.size());
            for (Card& card : cards) {
                const auto found = stored->constFind(card.id);
                if (found == stored->constEnd())
                    continue; // the card is gone
                card.finderTag = *found;
                current.append(std::move(card));
            }
            cards = std::move(current);
        }
    }

    // Read after the waits, so a forced run follows the switch as it stands now. While it is off,
    // nothing is wanted and the mirror's tags are taken out.
    const bool mirroring = m_isEnabled;
    QMap<qsizetype, QString> failures;
    std::vector<TagUpdate> updates;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const Card& card = cards.at(i);
        const auto resolution = resolutions.constFind(card.id);
        // A card whose folder is not available is passed over: its record stays and no failure is
        // listed.
        if (resolution == resolutions.constEnd() ||
            resolution->availability != CardResolution::Availability::available || !resolution->locationURL)
            continue;
        // Every folder's own tags are read, whatever the card's record says: a run stopped between a folder's
        // write and its record leaves them disagreeing, and the folder is what counts.
        const std::optional<QString> wanted = mirroring ? std::optional<QString>(tagFor(card.status)) : std::nullopt;
        try {
            const SecurityScopedBookmark::ScopedAccess access(*resolution->locationURL);
            std::optional<QString> written = replaceTag(wanted, card.finderTag, *resolution->locationURL);
            // With the record at "Tolvan: Waiting" and the status complete, the folder gets
            // "Tolvan: Complete" and the record an update. If the record already says so, the
            // folder is still checked but nothing is stored.
            if (written != card.finderTag)
                updates.push_back({i, card.id, std::move(written)});
        } catch (...) {
            failures.insert(i, card.displayName + QStringLiteral(": ") + describeError(std::current_exception()));
        }
    }

    bool changed = false;
    if (!updates.empty()) {
        auto storing = settle(database->run(&storeUpdates, updates));
        auto stored = co_await std::move(storing);
        if (!guard)
            co_return false;
        for (const TagUpdate& update : updates) {
            // Either the whole job failed, and every update gets its error, or single updates did,
            // and the map holds theirs. The folder keeps its new tag in both cases.
            const QString error = stored ? stored->value(update.position) : stored.errorText();
            if (!stored || stored->contains(update.position))
                failures.insert(update.position, cards.at(update.position).displayName + QStringLiteral(": ") + error);
            else
                changed = true;
        }
    }

    // The map is sorted by card position, so the lines follow the card order; a run without
    // failures clears an earlier error.
    if (failures.isEmpty()) {
        setLastError(std::nullopt);
    } else {
        const QStringList lines = failures.values();
        setLastError(QStringLiteral("Some folders could not be tagged:\n") + lines.join(u'\n'));
    }
    co_return changed;
}

// Shares the gate with run(), so its read and write of a folder do not mix with a run's. The
// arguments come by value to last through the wait. No record is changed, and errors reach the
// awaiting caller.
QCoro::Task<> FinderTagMirror::writeTag(std::optional<QString> wanted, std::optional<QString> previous, QUrl folder) {
    const std::shared_ptr<AsyncGate> gate = m_gate;
    const AsyncGate::Lease lease = co_await gate->acquire();
    replaceTag(wanted, previous, folder);
}

std::optional<QString> FinderTagMirror::replaceTag(const std::optional<QString>& wanted,
                                                   const std::optional<QString>& /*previous*/, const QUrl& folder) {
    // Refused before anything is read, because nameOf() would later cut such a tag at its line
    // feed and not recognise it.
    if (wanted && wanted->contains(u'\n'))
        throw FinderTagError::tagContainsNewline(*wanted);
    const std::optional<QByteArray> path = nativePath(folder);
    if (!path)
        throw FinderTagError::pathUnrepresentable(folder);
    const QStringList entries = readTags(QFile::decodeName(*path));
    const QStringList names = namesOf(entries);
    const QStringList edited = editNames(names, wanted);
    if (edited != names)
        storeTags(entriesForNames(edited, entries), folder);
    return wanted;
}

// Asks for the size first, then reads that many bytes. The attribute can change between the two
// calls; both are then done again.
QStringList FinderTagMirror::readTags(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < readAttempts; ++attempt) {
        const ssize_t size = readAttribute(native, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA)
                return {};
            throw FinderTagError::readFailed(errno);
        }
        if (size == 0)
            return {};
        QByteArray value(size, '\0');
        const ssize_t read = readAttribute(native, value.data(), static_cast<size_t>(size));
        if (read < 0) {
            if (errno == ERANGE || errno == ENODATA)
                continue; // changed in between
            throw FinderTagError::readFailed(errno);
        }
        // Fewer bytes than announced would leave zeros at the end of the value.
        if (read != size)
            continue;
        return decodeEntries(value);
    }
    throw FinderTagError::tagsUnreadable();
}

// Whole texts are compared: a user's "Tolvan: Later" has the prefix but is not in the list, and
// stays.
bool FinderTagMirror::isMirrorTag(const QString& name) {
    static const QStringList own{tagFor(CardStatus::notStarted), tagFor(CardStatus::inProgress),
                                 tagFor(CardStatus::waiting), tagFor(CardStatus::complete)};
    return name.startsWith(u"Tolvan: ") && own.contains(name);
}

// Keeps the first tag equal to the wanted one in its place and drops the other mirror tags. Red,
// "Tolvan: Waiting" with "Tolvan: Complete" wanted loses the second and gets the wanted one at the
// end; with nothing wanted only Red remains.
QStringList FinderTagMirror::editNames(QStringList names, const std::optional<QString>& wanted) {
    bool kept = false;
    names.removeIf([&](const QString& name) {
        if (!isMirrorTag(name))
            return false;
        if (!kept && wanted && name == *wanted) {
            kept = true;
            return false;
        }
        return true;
    });
    if (wanted && !kept)
        names.append(*wanted);
    return names;
}

// Gives each name its whole entry back, so that what follows the line feed is not lost. Where a
// name occurs twice, its first use takes the first entry and its second the next. A name with no
// entry left, such as a tag just added, stands for itself.
QStringList FinderTagMirror::entriesForNames(const QStringList& names, const QStringList& entries) {
    QHash<QString, QStringList> byName;
    for (const QString& entry : entries)
        byName[nameOf(entry)].append(entry);
    QHash<QString, qsizetype> taken;
    QStringList result;
    result.reserve(names.size());
    for (const QString& name : names) {
        const QStringList& candidates = byName[name];
        qsizetype& next = taken[name];
        result.append(next < candidates.size() ? candidates.at(next) : name);
        ++next;
    }
    return result;
}

void FinderTagMirror::storeTags(const QStringList& entries, const QUrl& folder) {
    // An empty list is written as an empty value, and the attribute is not removed; readTags()
    // takes both states for no tags.
    const QByteArray value = entries.join(u',').toUtf8();
    const std::optional<QByteArray> path = nativePath(folder);
    if (!path)
        throw FinderTagError::pathUnrepresentable(folder);
    if (writeAttribute(*path, value) != 0)
        throw FinderTagError::writeFailed(errno);
}

QString FinderTagMirror::nameOf(const QString& entry) {
    const qsizetype lineFeed = entry.lastIndexOf(u'\n');
    return lineFeed < 0 ? entry : entry.left(lineFeed);
}

} // namespace tolvan
