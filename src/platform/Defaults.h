#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace tolvan {

// A defaults suite: typed values under text keys, kept in one JSON file that every process using the suite
// shares. Values are bool, integer (64-bit), double, text, data (bytes), array and dictionary (whose elements are
// typed values again). A key holding another type than the one asked for reads as absent. Every read re-reads the
// file, and every write is a read-modify-write under a file lock followed by an atomic replace, so two processes
// writing different keys lose neither.
//
// Only a regular file (also through a link) of at most 16 MiB is read; anything else in its place (a FIFO, a
// device, a folder, a bigger file) or a file that holds no suite (truncated, garbage) is an unreadable suite, which
// reads as empty at once. A write never goes over an unreadable suite: it is first kept beside it as
// "<name>.unreadable-<UTC time>" (an earlier kept copy is never replaced), and the new file starts empty.
class Defaults {
public:
    explicit Defaults(QString filePath);

    // The app's own settings: "Tolvan/io.quorvast.Tolvan.json" in the XDG config home ($XDG_CONFIG_HOME, else
    // $HOME/.config; the user database's home directory's ".config" when neither gives an absolute path).
    static Defaults standard();
    static QString standardPath();
    // The app's folder in the XDG config home (as above, "Tolvan"), which holds its suites.
    static QString standardFolder();

    const QString& path() const { return m_path; }

    // The stored value with its type (bool, qint64, double, QString, QByteArray, QVariantList, QVariantMap);
    // invalid when absent.
    QVariant object(const QString& key) const;
    bool contains(const QString& key) const { return object(key).isValid(); }
    QVariantMap dictionaryRepresentation() const;

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    // An integer reads as a double too.
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QVariantList> arrayValue(const QString& key) const;
    std::optional<QVariantMap> dictionaryValue(const QString& key) const;

    // Stores a value; an invalid QVariant removes the key. Returns false when the suite could not be written or the
    // value's type cannot be stored.
    bool set(const QString& key, const QVariant& value);
    bool setBool(const QString& key, bool value) { return set(key, QVariant(value)); }
    bool setInteger(const QString& key, qint64 value) { return set(key, QVariant::fromValue<qint64>(value)); }
    bool setDouble(const QString& key, double value) { return set(key, QVariant(value)); }
    bool setString(const QString& key, const QString& value) { return set(key, QVariant(value)); }
    bool setData(const QString& key, const QByteArray& value) { return set(key, QVariant(value)); }
    bool remove(const QString& key) { return set(key, QVariant()); }

    // Keeps an unreadable suite aside now, as a write would, so that start-up can say so before anything is
    // written; answers where it went (none when the suite is readable or absent, or it could not be moved).
    std::optional<QString> keepAsideIfUnreadable();
    // Every file this process has kept aside (by either way), oldest first.
    static QStringList keptAsideFiles();

private:
    QString m_path;
};

} // namespace tolvan
