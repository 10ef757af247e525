/*
 * Stores typed values by key in one JSON file per suite. Nothing is cached: a read opens and
 * decodes the file again without a lock, relying on set() to replace the file in one step. set()
 * takes a lock file, reads the suite afresh, changes one key and writes everything back, so other
 * processes' changes to other keys survive. Content that is no suite is renamed aside before it is
 * written over, and the new paths are collected for the whole process behind a mutex.
 */
#include "platform/Defaults.h"

#include "platform/XdgDirectories.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {

namespace {

// Each stored value is {"type": <name>, "value": <JSON>} so that integers, doubles, texts and bytes keep their types.
std::optional<QJsonObject> encode(const QVariant& v) {
    QJsonObject out;
    switch (v.typeId()) {
    case QMetaType::Bool:
        out[u"type"] = u"bool"_qs;
        out[u"value"] = v.toBool();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        out[u"type"] = u"int"_qs;
        // JSON numbers are doubles; integers travel as text so that all 64 bits survive.
        out[u"value"] = QString::number(v.toLongLong());
        break;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        out[u"type"] = u"int"_qs;
        // The 64 bits are kept rather than the sign: 2^64 - 1 is stored as "-1", and
        // integerValue() answers -1 for it.
        out[u"value"] = QString::number(static_cast<qint64>(v.toULongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        out[u"type"] = u"double"_qs;
        out[u"value"] = v.toDouble();
        break;
    case QMetaType::QString:
        out[u"type"] = u"string"_qs;
        out[u"value"] = v.toString();
        break;
    case QMetaType::QByteArray:
        out[u"type"] = u"data"_qs;
        out[u"value"] = QString::fromLatin1(v.toByteArray().toBase64());
        break;
    // Both kinds are stored as "array" and come back as a QVariantList, so a QStringList is read
    // with arrayValue(), not as a string list.
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray items;
        for (const QVariant& item : v.toList()) {
            auto encoded = encode(item);
            // One item that cannot be stored refuses the whole list, at any depth, rather than
            // leaving a gap that would shift the later items.
            if (!encoded)
                return std::nullopt;
            items.append(*encoded);
        }
        out[u"type"] = u"array"_qs;
        out[u"value"] = items;
        break;
    }
    case QMetaType::QVariantMap: {
        QJsonObject items;
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            auto encoded = encode(it.value());
            if (!encoded)
                return std::nullopt;
            items[it.key()] = *encoded;
        }
        out[u"type"] = u"dictionary"_qs;
        out[u"value"] = items;
        break;
    }
    default:
        return std::nullopt;
    }
    return out;
}

// Undoes encode(). Both the type name and the JSON form must match; anything else gives an invalid
// QVariant, which callers treat as no value.
QVariant decode(const QJsonValue& stored) {
    const QJsonObject o = stored.toObject();
    const QString type = o.value(u"type").toString();
    const QJsonValue value = o.value(u"value");
    if (type == u"bool" && value.isBool())
        return value.toBool();
    if (type == u"int" && value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().toLongLong(&ok);
        // Integers of every width come back as qint64, which is why integerValue() tests for
        // LongLong alone. Text such as "12x" gives no value.
        return ok ? QVariant::fromValue<qint64>(n) : QVariant();
    }
    if (type == u"double" && value.isDouble())
        return value.toDouble();
    if (type == u"string" && value.isString())
        return value.toString();
    if (type == u"data" && value.isString()) {
        // Damaged base64 gives no value at all instead of the bytes that could still be decoded.
        auto result = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return result ? QVariant(*result) : QVariant();
    }
    if (type == u"array" && value.isArray()) {
        QVariantList list;
        for (const QJsonValue& item : value.toArray()) {
            QVariant decoded = decode(item);
            // As in encode(), one bad item invalidates the whole container, so a caller does not
            // get a shortened list.
            if (!decoded.isValid())
                return {};
            list.append(decoded);
        }
        return list;
    }
    if (type == u"dictionary" && value.isObject()) {
        QVariantMap map;
        const QJsonObject items = value.toObject();
        for (auto it = items.begin(); it != items.end(); ++it) {
            QVariant decoded = decode(it.value());
            if (!decoded.isValid())
                return {};
            map.insert(it.key(), decoded);
        }
        return map;
    }
    return {};
}

// A suite's file is read whole, so only a regular file up to this size is read at all: a FIFO, a device or a huge
// file in its place must neither hang nor balloon the reader.
constexpr qint64 maximumSuiteBytes = 16 * 1024 * 1024;

// What reading a suite's file gave. The values are filled in only for the readable state and stay
// empty in the others.
struct SuiteFile {
    enum class State {
        absent, // no file: an empty suite
        readable,
        unreadable, // something is there but it is no suite: kept aside before it is written over
        failed,     // it could not be looked at just now (out of descriptors or memory)
    };
    State state = State::absent;
    QJsonObject values;
};

// Errors that come from a shortage or an interruption and say nothing about the file. Counting
// them as unreadable would let a healthy suite be moved aside.
bool isPassingFailure(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EINTR || error == EAGAIN;
}

// The bytes of a regular file of at most maximumSuiteBytes, opened without waiting (a FIFO opens at once) and
// checked through the opened descriptor.
SuiteFile::State readBytes(const QString& path, QByteArray& bytes) {
    using State = SuiteFile::State;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? State::absent : isPassingFailure(errno) ? State::failed : State::unreadable;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return State::failed;
    // Exactly 16 MiB is still accepted. A directory or a device counts as unreadable, not as
    // failed, so set() may move it out of the way.
    if (!S_ISREG(st.st_mode) || st.st_size > maximumSuiteBytes)
        return State::unreadable;
    // Read to the end, but never past the bound: the file may grow meanwhile.
    bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype length = 0;
    while (true) {
        // The buffer starts one byte longer than the file, so a file that did not grow does not
        // fill it: 100 bytes leave one of 101 free, and the next read() answers 0. A file that
        // grew doubles the buffer, up to the bound plus one byte; once that last byte is filled,
        // the file is over the bound.
        if (length == bytes.size()) {
            if (bytes.size() > maximumSuiteBytes)
                return State::unreadable;
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, maximumSuiteBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + length, static_cast<std::size_t>(bytes.size() - length));
        if (n < 0) {
            // Interrupted by a signal before anything was read: the same read is simply tried
            // again.
            if (errno == EINTR)
                continue;
            return State::failed;
        }
        if (n == 0)
            break;
        length += n;
    }
    bytes.truncate(length);
    return State::readable;
}

// A suite is a JSON object whose "values" is an object.
SuiteFile readSuite(const QString& path) {
    QByteArray bytes;
    SuiteFile suite;
    suite.state = readBytes(path, bytes);
    if (suite.state != SuiteFile::State::readable)
        return suite;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // This may come before the error check, since a document that failed to parse answers an empty
    // object. An empty file is a parse error too, so it counts as unreadable, not as absent.
    const QJsonValue values = doc.object().value(u"values");
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !values.isObject()) {
        suite.state = SuiteFile::State::unreadable;
        return suite;
    }
    suite.values = values.toObject();
    return suite;
}

// Absent, unreadable and failed all look like an empty suite here. That suits a reader, which then
// finds no value; set() must tell them apart and so calls readSuite() itself.
QJsonObject readValues(const QString& path) {
    return readSuite(path).values;
}

// The files this process kept aside, in order.
std::mutex g_keptAsideMutex;
// The mutex above must be held while the returned reference is used.
QStringList& keptAsideList() {
    static QStringList kept;
    return kept;
}

// Moves what is at path aside to "<name>.unreadable-<UTC time>" in the same folder, never replacing an earlier
// copy, and answers where it went. A link to a regular file keeps its target aside (the file it points at is the
// suite's, and the link stays to be written through); anything else is moved itself.
std::optional<QString> keepAside(const QString& path) {
    QByteArray entry = QFile::encodeName(path);
    struct stat st {};
    if (::stat(entry.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        // realpath() allocates its answer, so it is copied into entry and then freed. If it fails,
        // entry keeps the path as given.
        if (char* real = ::realpath(entry.constData(), nullptr)) {
            entry = real;
            std::free(real);
        }
    }
    const QByteArray stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    const QByteArray kept = entry + ".unreadable-" + stamp;
    // The stamp counts whole seconds, so two copies within one second would share a name: the
    // first gets the plain name, the next ones end in "-2", "-3" and so on, up to "-1000".
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QByteArray name = attempt == 1 ? kept : kept + '-' + QByteArray::number(attempt);
        // RENAME_NOREPLACE makes the test for an existing name and the rename one step, so a copy
        // made by another process in between is not overwritten. Only EEXIST is worth another
        // name; any other error would meet the next name as well.
        if (::renameat2(AT_FDCWD, entry.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0) {
            const QString keptPath = QFile::decodeName(name);
            std::lock_guard lock(g_keptAsideMutex);
            keptAsideList().append(keptPath);
            return keptPath;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

Defaults::Defaults(QString filePath) : m_path(std::move(filePath)) {}

QString Defaults::standardFolder() {
    const QString configHome = XdgDirectories::configHome().value_or(
        QDir(XdgDirectories::userDatabaseHome()).filePath(QStringLiteral(".config")));
    return configHome + QStringLiteral("/Tolvan");
}

QString Defaults::standardPath() {
    return standardFolder() + QStringLiteral("/io.quorvast.Tolvan.json");
}

Defaults Defaults::standard() { return Defaults(standardPath()); }

// An absent key, a value that does not decode and a file that cannot be read all give an invalid
// QVariant.
QVariant Defaults::object(const QString& key) const {
    const QJsonObject values = readValues(m_path);
    const auto it = values.find(key);
    return it == values.end() ? QVariant() : decode(*it);
}

QVariantMap Defaults::dictionaryRepresentation() const {
    QVariantMap out;
    const QJsonObject values = readValues(m_path);
    for (auto it = values.begin(); it != values.end(); ++it) {
        QVariant v = decode(it.value());
        // Entries that do not decode are left out, and the others are still answered.
        if (v.isValid())
            out.insert(it.key(), v);
    }
    return out;
}

// The typed readers do not convert: an integer 1 stored under the key gives nullopt here, not
// true.
std::optional<bool> Defaults::boolValue(const QString& key) const {
    const QVariant v = object(key);
    return v.typeId() == QMetaType::Bool ? std::optional<bool>(v.toBool()) : std::nullopt;
}

std::optional<qint64> Defaults::integerValue(const QString& key) const {
    const QVariant v = object(key);
    return v.typeId() == QMetaType::LongLong ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

std::optional<double> Defaults::doubleValue(const QString& key) const {
    const QVariant v = object(key);
    // Integers are accepted too, since set() with an int 3 stores an "int"; this answers 3.0. The
    // reverse does not hold: integerValue() gives nullopt for a stored double 3.0.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    return std::nullopt;
}

std::optional<QString> Defaults::stringValue(const QString& key) const {
    const QVariant v = object(key);
    return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<QByteArray> Defaults::dataValue(const QString& key) const {
    const QVariant v = object(key);
    return v.typeId() == QMetaType::QByteArray ? std::optional<QByteArray>(v.toByteArray()) : std::nullopt;
}

std::optional<QVariantList> Defaults::arrayValue(const QString& key) const {
    const QVariant v = object(key);
    return v.typeId() == QMetaType::QVariantList ? std::optional<QVariantList>(v.toList()) : std::nullopt;
}

std::optional<QVariantMap> Defaults::dictionaryValue(const QString& key) const {
    const QVariant v = object(key);
    return v.typeId() == QMetaType::QVariantMap ? std::optional<QVariantMap>(v.toMap()) : std::nullopt;
}

// Answers the new path only when something was moved. nullopt covers a readable or absent suite, a
// read that failed for the moment, a lock not obtained within 10 seconds and a rename that failed.
std::optional<QString> Defaults::keepAsideIfUnreadable() {
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10'000);
    if (!QFileInfo::exists(QFileInfo(m_path).absolutePath()) || !lock.tryLock(10'000))
        return std::nullopt;
    // Read under the lock that set() also takes, so a suite which another process has just
    // repaired through set() is not moved aside on an outdated finding.
    if (readSuite(m_path).state != SuiteFile::State::unreadable)
        return std::nullopt;
    return keepAside(m_path);
}

// Answers a copy made under the mutex, so the caller can go through it while other threads add to
// the list.
QStringList Defaults::keptAsideFiles() {
    std::lock_guard lock(g_keptAsideMutex);
    return keptAsideList();
}

// Stores the value under key, or removes the key when the value is invalid. It is encoded before
// the disk is touched, so a value of an unsupported type returns false with no folder, lock or
// file made.
bool Defaults::set(const QString& key, const QVariant& value) {
    std::optional<QJsonObject> encoded;
    if (value.isValid()) {
        encoded = encode(value);
        if (!encoded)
            return false;
    }
    // The lock file lies beside the suite, so the folder must exist before the lock can be taken.
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10'000);
    if (!lock.tryLock(10'000))
        return false;
    // Read again inside the lock: if two processes set different keys at once, the second starts
    // from the first one's result and both keys remain.
    SuiteFile suite = readSuite(m_path);
    // The values are empty after a failed read, so going on would write a suite holding this key
    // alone and lose all the others.
    if (suite.state == SuiteFile::State::failed)
        return false;
    // Unreadable content that cannot be moved aside is left in place and the call fails. Once it
    // is moved, the suite starts empty.
    if (suite.state == SuiteFile::State::unreadable && !keepAside(m_path))
        return false;
    QJsonObject& values = suite.values;
    // Removing a key that is not there succeeds without a write. After a move aside this leaves no
    // file at all, which reads as an empty suite.
    if (encoded)
        values[key] = *encoded;
    else if (values.contains(key))
        values.remove(key);
    else
        return true;
    QJsonObject root;
    root[u"version"] = 1;
    root[u"values"] = values;
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a reader without
    // the lock sees the old suite or the new one, not half of one.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: after a failed write commit() returns false and the old file
    // stays.
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return file.commit();
}

} // namespace tolvan
