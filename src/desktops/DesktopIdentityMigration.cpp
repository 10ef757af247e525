/*
 * Reads three settings into m_legacy, decides by a hash whether the user still has to be told
 * about them, and carries out their export and deletion. Summary, hash and export all work from
 * m_legacy, not from the defaults, so a change to the stored keys shows only after they are read
 * again. Export and deletion both finish by storing the current hash, which is what keeps the
 * notice from returning. Files are written by a free function that throws, and the export
 * coroutine turns what it throws into a message.
 */
#include "desktops/DesktopIdentityMigration.h"

#include "base/DescribedError.h"
#include "base/NaturalOrder.h"
#include "base/Observable.h"
#include "base/Text.h"
#include "folders/FileSystemFaults.h"
#include "folders/SystemError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tolvan {

namespace {

// A dictionary of texts, or nothing when the value is no dictionary or one of its values is no text.
QMap<QString, QString> textDictionary(const Defaults& defaults, const QString& key) {
    const std::optional<QVariantMap> stored = defaults.dictionaryValue(key);
    if (!stored)
        return {};
    QMap<QString, QString> texts;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

QStringList textArray(const Defaults& defaults, const QString& key) {
    const std::optional<QVariantList> stored = defaults.arrayValue(key);
    if (!stored)
        return {};
    QStringList texts;
    texts.reserve(stored->size());
    for (const QVariant& element : *stored) {
        // The texts gathered so far are dropped too: a text followed by a number reads as an empty
        // list, not as a list of one.
        if (element.typeId() != QMetaType::QString)
            return {};
        texts.append(element.toString());
    }
    return texts;
}

QJsonObject jsonObject(const QMap<QString, QString>& texts) {
    QJsonObject object;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Suits nouns that take a plain "s": 1 gives "1 desktop name", 0 and 3 give "0 desktop names" and
// "3 desktop names".
QString plural(qsizetype count, const QString& noun) {
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// The seam's errno for a call on the path, or 0.
int forcedErrno(const QByteArray& path) {
    return FileSystemFaults::isActive() ? FileSystemFaults::forcedErrno(path) : 0;
}

[[noreturn]] void throwErrno(int code) {
    throw SystemError(code > 0 ? code : EIO);
}

} // namespace

DesktopIdentityMigration::DesktopIdentityMigration(Defaults defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults)) {
    // Assigned directly rather than through setLegacy(): nothing can be connected to the signal
    // during construction.
    m_legacy = readLegacy();
}

void DesktopIdentityMigration::setLegacy(Legacy legacy) {
    m_legacy = std::move(legacy);
    emit legacyChanged();
}

void DesktopIdentityMigration::setPresentationRequested(bool requested) {
    updateProperty(this, m_isPresentationRequested, requested,
                   &DesktopIdentityMigration::isPresentationRequestedChanged);
}

void DesktopIdentityMigration::setRevealed(bool revealed) {
    updateProperty(this, m_isRevealed, revealed, &DesktopIdentityMigration::isRevealedChanged);
}

void DesktopIdentityMigration::setConfirmingDelete(bool confirming) {
    updateProperty(this, m_isConfirmingDelete, confirming, &DesktopIdentityMigration::isConfirmingDeleteChanged);
}

void DesktopIdentityMigration::setExportedFileName(std::optional<QString> name) {
    updateProperty(this, m_exportedFileName, std::move(name), &DesktopIdentityMigration::exportedFileNameChanged);
}

void DesktopIdentityMigration::setErrorMessage(std::optional<QString> message) {
    updateProperty(this, m_errorMessage, std::move(message), &DesktopIdentityMigration::errorMessageChanged);
}

DesktopIdentityMigration::Legacy DesktopIdentityMigration::readLegacy() const {
    return Legacy{textDictionary(m_defaults, labelsKey()), textDictionary(m_defaults, colorsKey()),
                  textArray(m_defaults, chosenColorsKey())};
}

void DesktopIdentityMigration::reload() {
    // Must come first, since needsNotice() judges m_legacy and not the stored keys.
    setLegacy(readLegacy());
    if (needsNotice())
        setPresentationRequested(true);
}

void DesktopIdentityMigration::refresh() {
    setLegacy(readLegacy());
}

bool DesktopIdentityMigration::needsNotice() const {
    // Colours that were assigned but not chosen ask for no notice, although Legacy::isEmpty()
    // counts them as content.
    if (m_legacy.labels.isEmpty() && m_legacy.chosenColors.isEmpty())
        return false;
    const std::optional<QString> acknowledged = m_defaults.stringValue(acknowledgedKey());
    if (!acknowledged)
        return true;
    // Any later change to the names, the chosen keys or their colours gives another hash and makes
    // the notice due again.
    return *acknowledged != fingerprint(m_legacy.labels, m_legacy.colors, m_legacy.chosenColors);
}

QString DesktopIdentityMigration::fingerprint(const QMap<QString, QString>& labels,
                                              const QMap<QString, QString>& colors, const QStringList& chosenColors) {
    // The distinct chosen keys, compared in their canonical form, in code-point order.
    std::vector<std::pair<std::u32string, QString>> chosen;
    for (const QString& entry : chosenColors) {
        // An accented letter stored as one code point and the same letter stored as base plus
        // combining mark become the same text, so they count as one key.
        const QString canonical = entry.normalized(QString::NormalizationForm_C);
        const QList<uint> scalars = canonical.toUcs4();
        // QString compares UTF-16 units, which would put U+1F600 (first unit D83D) before U+FF5E;
        // as code points it comes after. The pair therefore leads with the code points and carries
        // the text along.
        chosen.emplace_back(std::u32string(scalars.cbegin(), scalars.cend()), canonical);
    }
    std::sort(chosen.begin(), chosen.end());
    // unique() drops only neighbours that are equal, so it relies on the sort: b, a, b is sorted
    // to a, b, b and ends as a, b.
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    QJsonArray chosenArray;
    QSet<QString> chosenSet;
    for (const auto& [scalars, canonical] : chosen) {
        chosenArray.append(canonical);
        chosenSet.insert(canonical);
    }
    QMap<QString, QString> chosenColorValues;
    for (auto it = colors.cbegin(); it != colors.cend(); ++it) {
        // Only the lookup uses the canonical form; the key goes in as stored. Two stored spellings
        // of one chosen key thus both keep their colours in the hash.
        if (chosenSet.contains(it.key().normalized(QString::NormalizationForm_C)))
            chosenColorValues.insert(it.key(), it.value());
    }
    QJsonObject object;
    // The stored acknowledgement is a hash of these exact bytes. Renaming a member, adding one or
    // changing the format would make every acknowledged notice with names or chosen colours due
    // again.
    object.insert(QStringLiteral("workspaceLabels"), jsonObject(labels));
    object.insert(QStringLiteral("workspaceColors"), jsonObject(chosenColorValues));
    object.insert(QStringLiteral("workspaceColors.chosen"), chosenArray);
    // Qt's writer keeps an object's keys sorted and never escapes "/"; compact form has no white space.
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString DesktopIdentityMigration::summary() const {
    QStringList parts;
    if (const qsizetype names = m_legacy.labels.size(); names > 0)
        parts.append(plural(names, QStringLiteral("desktop name")));
    if (const qsizetype chosen = m_legacy.chosenColors.size(); chosen > 0)
        parts.append(plural(chosen, QStringLiteral("desktop color")) + QStringLiteral(" you chose"));
    // Two names and one chosen colour read "2 desktop names and 1 desktop color you chose". With
    // neither, the assigned colours are what is left to mention.
    const QString what = parts.isEmpty() ? QStringLiteral("desktop colors it assigned") : parts.join(u" and "_qs);
    return QStringLiteral("Tolvan has ") + what +
           QStringLiteral(" from an earlier version. Desktops now take their name and color from the card assigned "
                          "to them, so Tolvan no longer shows these. They are still on this computer, unchanged.");
}

QStringList DesktopIdentityMigration::revealedNames() const {
    if (!m_isRevealed)
        return {};
    // values() comes in key order and keeps equal names, and the stable sort leaves names that
    // compare equal in that order, so the list does not shuffle between calls.
    QStringList names = m_legacy.labels.values();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return NaturalOrder::lessThan(a, b); });
    return names;
}

void DesktopIdentityMigration::acknowledge() {
    // Hashes what was last read, so a change stored since then still brings the notice back after
    // the next read.
    m_defaults.setString(acknowledgedKey(), fingerprint(m_legacy.labels, m_legacy.colors, m_legacy.chosenColors));
}

QCoro::Task<> DesktopIdentityMigration::exportLegacy() {
    // Only the failure is cleared; the file name of an earlier successful export stays.
    setErrorMessage(std::nullopt);
    if (!m_chooser)
        co_return;
    // The object can be destroyed while the panel is open. After the await, self has to be checked
    // before any member is touched.
    const QPointer<DesktopIdentityMigration> self(this);
    SaveRequest request;
    request.proposedName = proposedExportName();
    request.message = exportMessage();
    request.nameFilters = QStringList{QStringLiteral("JSON (*.json)")};
    request.defaultSuffix = QStringLiteral("json");
    request.canCreateDirectories = true;
    auto choosing = m_chooser->chooseSaveLocation(std::move(request));
    const std::optional<QUrl> file = co_await std::move(choosing);
    // No choice, or a URL that is no local path, ends the export without a message.
    if (!self || !file || !file->isLocalFile())
        co_return;
    try {
        writeExport(*file);
    } catch (...) {
        setErrorMessage(exportFailureText(std::current_exception()));
    }
}

void DesktopIdentityMigration::writeExport(const QUrl& file) {
    // Takes m_legacy as it stands after the panel has closed, which may be newer than when the
    // export was asked for.
    const QByteArray bytes = exportData(true, m_legacy.labels, m_legacy.colors, m_legacy.chosenColors);
    // Has to precede the two steps below: if it throws, no file name is reported and the notice
    // stays due.
    writeNewFile(bytes, file);
    setExportedFileName(file.fileName());
    acknowledge();
}

QByteArray DesktopIdentityMigration::exportData(bool pretty, const QMap<QString, QString>& labels,
                                                const QMap<QString, QString>& colors, const QStringList& chosenColors) {
    // Unlike the fingerprint, the export holds every colour, chosen or not, and the chosen keys in
    // stored order with their duplicates.
    QJsonObject object;
    object.insert(QStringLiteral("workspaceColors"), jsonObject(colors));
    object.insert(QStringLiteral("workspaceColors.chosen"), QJsonArray::fromStringList(chosenColors));
    object.insert(QStringLiteral("workspaceLabels"), jsonObject(labels));
    return QJsonDocument(object).toJson(pretty ? QJsonDocument::Indented : QJsonDocument::Compact);
}

void DesktopIdentityMigration::deleteLegacy() {
    if (!m_isConfirmingDelete)
        return;
    // Lowered before anything is removed, so each deletion needs its own confirmation.
    setConfirmingDelete(false);
    for (const QString& key : {labelsKey(), colorsKey(), chosenColorsKey()})
        m_defaults.remove(key);
    // Read back rather than assumed empty, so the hash stored next covers whatever the defaults
    // still return.
    setLegacy(readLegacy());
    acknowledge();
}

// Leaves m_legacy, the acknowledgement and the request for the notice as they are.
void DesktopIdentityMigration::resetWindowState() {
    setRevealed(false);
    setConfirmingDelete(false);
    setExportedFileName(std::nullopt);
    setErrorMessage(std::nullopt);
}

void writeNewFile(const QByteArray& bytes, const QUrl& file) {
    const QByteArray path = QFile::encodeName(file.toLocalFile());
    if (const int forced = forcedErrno(path))
        throwErrno(forced);
    // O_EXCL makes the check for an existing file and the creation one step, so no file can slip
    // in between. A taken name fails with EEXIST, which exportFailureText() tells apart.
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        throwErrno(errno);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // write() may take only part: if 4,096 of 10,000 bytes are taken, data moves on by 4,096 and
    // 5,904 are left. With no bytes the loop is skipped and the file stays empty.
    while (left > 0) {
        int failure = forcedErrno(path);
        ssize_t written = -1;
        if (failure == 0) {
            written = ::write(descriptor, data, static_cast<size_t>(left));
            failure = written < 0 ? errno : 0;
        }
        // Interrupted before anything was written, so the same bytes are tried again.
        if (failure == EINTR)
            continue;
        // A write of 0 bytes counts as a failure, or the loop would never end; its code is 0,
        // which throwErrno() turns into EIO. The code was saved earlier because close() may change
        // errno.
        if (failure != 0 || written <= 0) {
            ::close(descriptor);
            throwErrno(failure);
        }
        data += written;
        left -= written;
    }
    // The descriptor is closed even when a failure is forced, and the forced code wins over that
    // of close(). A failing close() counts because it can report a write error that came late.
    int closing = forcedErrno(path);
    if (::close(descriptor) != 0 && closing == 0)
        closing = errno;
    if (closing != 0)
        throwErrno(closing);
}

QString exportFailureText(const std::exception_ptr& error) {
    // EEXIST comes from the exclusive open, before anything is created, so this text needs no
    // warning about an incomplete file.
    if (const auto system = exceptionAs<SystemError>(error); system && system->code() == EEXIST)
        return QStringLiteral("A file with that name already exists. Tolvan does not replace files \u2014 choose "
                              "another name.");
    return QStringLiteral("The export could not be written: ") + text::asSentence(describeError(error)) +
           QStringLiteral(" If a file was started under that name, it may be incomplete.");
}

} // namespace tolvan
