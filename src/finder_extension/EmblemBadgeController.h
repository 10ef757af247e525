#pragma once

#include "finder_extension/BadgeController.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace tolvan {

// Badges as GIO emblems, which file managers such as Nemo, Caja and Thunar draw on icons: a badge identifier
// "in_progress" is the emblem "emblem-tolvan-in-progress", its SVG under the user's icon folder
// ($XDG_DATA_HOME/icons/hicolor/scalable/emblems), set on a folder as its "metadata::emblems" through the user's
// gvfs metadata daemon. Only Tolvan's emblem is replaced; the user's own stay. The folders it marked are remembered
// in a small list under $XDG_STATE_HOME, so a folder whose card went away while the companion was not running is
// cleared at its next start. Every failure is dropped. Main thread only.
class EmblemBadgeController final : public BadgeController {
public:
    // The list of marked folders lives at listPath (the default one when empty).
    explicit EmblemBadgeController(QString listPath = QString());
    ~EmblemBadgeController() override;

    void setBadgeImage(const QByteArray& svg, const QString& label, const QString& identifier) override;
    void setBadgeIdentifier(const QString& identifier, const QUrl& folder) override;
    void setDirectoryURLs(const QList<QUrl>& directories) override;

    // "emblem-tolvan-" and the identifier with "_" as "-".
    static QString emblemName(const QString& identifier);
    static QString emblemFolder();
    static QString defaultListPath();

    // The folders marked now (file paths).
    const QSet<QString>& marked() const { return m_marked; }

    // The folder's emblems as GIO reads them; nothing when they cannot be read.
    static std::optional<QStringList> emblemsOf(const QString& path);

private:
    // Puts Tolvan's emblem (none for an empty name) among the folder's emblems; false when that failed.
    static bool applyEmblem(const QString& path, const QString& emblem);
    void clearLeftovers();
    void mark(const QString& path, bool marked);
    void saveList();

    QString m_listPath;
    QSet<QString> m_marked;
    // Folders badged since start; what an earlier run marked and nobody badged since is cleared after the first
    // reload.
    QSet<QString> m_badgedSinceStart;
    bool m_sweepScheduled = false;
    bool m_swept = false;
    // Lets the posted sweep find out that the controller is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tolvan
