// GIO's headers first: Qt's keyword macros (signals, slots) would break them.
#include <gio/gio.h>

#include "finder_extension/EmblemBadgeController.h"

#include "platform/XdgDirectories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <memory>

namespace tolvan {

namespace {

constexpr qint64 largestList = 4 * 1024 * 1024;
const char* const emblemsAttribute = "metadata::emblems";

// unique_ptr skips its deleter for null, so g_object_unref is called only with a real object.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

GObjectPtr<GFile> fileFor(const QString& path) {
    return GObjectPtr<GFile>(g_file_new_for_path(QFile::encodeName(path).constData()));
}

// The prefix must stay the same as the one emblemName writes; otherwise applyEmblem would take
// Tolvan's old emblem for the user's and keep it.
bool isOurs(const QString& emblem) {
    return emblem.startsWith(QLatin1String("emblem-tolvan-"));
}

} // namespace

EmblemBadgeController::EmblemBadgeController(QString listPath)
    : m_listPath(listPath.isEmpty() ? defaultListPath() : std::move(listPath)) {
    QFile file(m_listPath);
    const QFileInfo info(m_listPath);
    // A missing list, a symbolic link or a file above 4194304 bytes is not read, and the
    // controller starts with nothing marked.
    if (info.isFile() && !info.isSymLink() && info.size() <= largestList && file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QUrl url = QUrl::fromEncoded(line.trimmed(), QUrl::StrictMode);
            // Drops lines that are no file URL, among them the empty piece after the last newline.
            if (url.isLocalFile())
                m_marked.insert(url.toLocalFile());
        }
    }
}

EmblemBadgeController::~EmblemBadgeController() = default;

QString EmblemBadgeController::emblemName(const QString& identifier) {
    // replace works in place, hence the copy. Identifiers that differ only in "_" and "-" share
    // one emblem.
    return QStringLiteral("emblem-tolvan-") + QString(identifier).replace(u'_', u'-');
}

QString EmblemBadgeController::emblemFolder() {
    return XdgDirectories::dataHome().value_or(QStringLiteral("/nonexistent")) +
           QStringLiteral("/icons/hicolor/scalable/emblems");
}

QString EmblemBadgeController::defaultListPath() {
    return XdgDirectories::stateHome().value_or(QStringLiteral("/nonexistent")) +
           QStringLiteral("/tolvan/finder-sync-emblems");
}

void EmblemBadgeController::setBadgeImage(const QByteArray& svg, const QString&, const QString& identifier) {
    const QString path = emblemFolder() + u'/' + emblemName(identifier) + QStringLiteral(".svg");
    QFile current(path);
    // An identical image is left alone, so repeated calls do not rewrite the icon file.
    if (current.open(QIODevice::ReadOnly) && current.size() == svg.size() && current.readAll() == svg)
        return;
    current.close();
    QDir().mkpath(emblemFolder());
    // QSaveFile replaces the icon only on commit, so a reader finds the old image or the whole new
    // one.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(svg);
        file.commit();
    }
}

void EmblemBadgeController::setBadgeIdentifier(const QString& identifier, const QUrl& folder) {
    if (!folder.isLocalFile())
        return;
    // Cleaning makes "/a/b/" and "/a/b" the same entry in both sets.
    QString path = QDir::cleanPath(folder.toLocalFile());
    const QString emblem = identifier.isEmpty() ? QString() : emblemName(identifier);
    // On failure both sets keep their state, so a folder whose emblem could not be removed stays
    // listed for a later attempt.
    if (!applyEmblem(path, emblem))
        return;
    if (!emblem.isEmpty())
        m_badgedSinceStart.insert(path);
    else
        m_badgedSinceStart.remove(path);
    mark(path, !emblem.isEmpty());
}

void EmblemBadgeController::setDirectoryURLs(const QList<QUrl>& directories) {
    if (directories.isEmpty()) {
        // Nothing is watched: every emblem this companion set goes.
        for (const QString& path : QSet<QString>(m_marked))
            if (applyEmblem(path, QString()))
                mark(path, false);
        m_badgedSinceStart.clear();
        m_swept = true;
        return;
    }
    // The zero timer fires once control is back in the event loop, so badges set in the same turn
    // as this call are already recorded and survive the sweep. The two flags let it be scheduled
    // only once.
    if (!m_swept && !m_sweepScheduled) {
        // The first reload badges what is tracked now; what an earlier run marked beyond that is cleared after it.
        m_sweepScheduled = true;
        // The timer has no context object that would cancel it. m_alive dies with the controller,
        // so an expired pointer keeps the lambda from touching a destroyed this.
        QTimer::singleShot(0, [this, alive = std::weak_ptr<int>(m_alive)] {
            if (!alive.expired())
                clearLeftovers();
        });
    }
}

// Example: the list holds /a and /b from an earlier run and only /a has been badged since; /b
// loses its emblem and leaves the list. A folder that fails here stays listed for the next start.
void EmblemBadgeController::clearLeftovers() {
    m_sweepScheduled = false;
    m_swept = true;
    // Loops over a copy because mark removes entries from m_marked on the way.
    for (const QString& path : QSet<QString>(m_marked))
        if (!m_badgedSinceStart.contains(path) && applyEmblem(path, QString()))
            mark(path, false);
}

void EmblemBadgeController::mark(const QString& path, bool marked) {
    const bool changed = marked ? !m_marked.contains(path) : m_marked.contains(path);
    if (!changed)
        return;
    if (marked)
        m_marked.insert(path);
    else
        m_marked.remove(path);
    // Saved on each change, so the list on disk keeps up even if the process ends in the middle of
    // a sweep.
    saveList();
}

void EmblemBadgeController::saveList() {
    QDir().mkpath(QFileInfo(m_listPath).path());
    QSaveFile file(m_listPath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // URL encoding turns a newline inside a folder name into %0A, so one folder stays on one line.
    for (const QString& path : m_marked)
        file.write(QUrl::fromLocalFile(path).toEncoded() + '\n');
    file.commit();
}

std::optional<QStringList> EmblemBadgeController::emblemsOf(const QString& path) {
    const GObjectPtr<GFile> file = fileFor(path);
    GError* error = nullptr;
    const GObjectPtr<GFileInfo> info(
        g_file_query_info(file.get(), emblemsAttribute, G_FILE_QUERY_INFO_NONE, nullptr, &error));
    // No value means unreadable, which differs from an empty list: applyEmblem must not write
    // then, or it would overwrite user emblems it never saw.
    if (!info) {
        g_clear_error(&error);
        return std::nullopt;
    }
    QStringList emblems;
    // The attribute may hold a list or a single string; when it is unset neither branch runs and
    // the result is empty.
    if (g_file_info_get_attribute_type(info.get(), emblemsAttribute) == G_FILE_ATTRIBUTE_TYPE_STRINGV) {
        if (char** values = g_file_info_get_attribute_stringv(info.get(), emblemsAttribute))
            for (char** value = values; *value; ++value)
                emblems.append(QString::fromUtf8(*value));
    } else if (g_file_info_get_attribute_type(info.get(), emblemsAttribute) == G_FILE_ATTRIBUTE_TYPE_STRING) {
        emblems.append(QString::fromUtf8(g_file_info_get_attribute_string(info.get(), emblemsAttribute)));
    }
    return emblems;
}

bool EmblemBadgeController::applyEmblem(const QString& path, const QString& emblem) {
    if (emblem.isEmpty() && !QFileInfo::exists(path))
        return true; // a folder that is gone carries nothing any more
    const std::optional<QStringList> current = emblemsOf(path);
    if (!current)
        return false;
    // Example: from "emblem-important" and "emblem-tolvan-in-progress", applying
    // "emblem-tolvan-done" gives "emblem-important" and "emblem-tolvan-done". The user's emblems
    // keep their order and Tolvan's goes last.
    QStringList wanted;
    for (const QString& existing : *current)
        if (!isOurs(existing))
            wanted.append(existing);
    if (!emblem.isEmpty())
        wanted.append(emblem);
    // Skips the write when nothing would change; the order of the names counts in this comparison.
    if (wanted == *current)
        return true;

    const GObjectPtr<GFile> file = fileFor(path);
    GError* error = nullptr;
    gboolean done = false;
    if (wanted.isEmpty()) {
        // Setting the invalid type removes the attribute altogether instead of leaving an empty
        // list behind.
        done = g_file_set_attribute(file.get(), emblemsAttribute, G_FILE_ATTRIBUTE_TYPE_INVALID, nullptr,
                                    G_FILE_QUERY_INFO_NONE, nullptr, &error);
    } else {
        // bytes owns the text that values points into, so it has to live until the call returns.
        std::vector<QByteArray> bytes;
        std::vector<char*> values;
        for (const QString& name : wanted)
            bytes.push_back(name.toUtf8());
        for (QByteArray& name : bytes)
            values.push_back(name.data());
        // GIO finds the end of a string list by its null entry.
        values.push_back(nullptr);
        done = g_file_set_attribute(file.get(), emblemsAttribute, G_FILE_ATTRIBUTE_TYPE_STRINGV, values.data(),
                                    G_FILE_QUERY_INFO_NONE, nullptr, &error);
    }
    g_clear_error(&error);
    return done;
}

} // namespace tolvan
