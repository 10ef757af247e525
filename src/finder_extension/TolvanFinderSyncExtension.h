#pragma once

#include "store/CardStatus.h"
#include "store/DatabaseChangeNotifier.h"
#include "store/TolvanSettings.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

struct sqlite3_stmt;

namespace tolvan {

class BadgeController;
class ReloadCoalescer;

// The badge companion's one object: badges every tracked card folder with its card's status, read from the store
// the app writes, and reloads on the app's change notice. It never writes a row or a setting. Main thread only.
class TolvanFinderSyncExtension : public QObject {
    Q_OBJECT
public:
    struct Badge {
        CardStatus status;
        QString identifier; // the stored status
        QString label;
        QString symbol;
        QString color;
    };
    // The four badges, in the order they are registered.
    static const QList<Badge>& badges();

    // Resolves the App Group container, reads its settings, registers the badges, observes the change notice and
    // reloads once. Without a container it stays inert. The controller must outlive the object.
    explicit TolvanFinderSyncExtension(BadgeController& controller, QObject* parent = nullptr);
    ~TolvanFinderSyncExtension() override;

    const QHash<QString, CardStatus>& statusByPath() const { return m_statusByPath; }
    const std::optional<TolvanSettings>& settings() const { return m_settings; }
    const std::optional<QString>& databasePath() const { return m_databasePath; }
    bool isObserving() const { return m_observation != nullptr; }

    // Rebuilds the map, the watched folders and the badges from the store.
    void reload();
    // The file manager's request for one item's badge: badges it when its folder is tracked.
    void requestBadgeIdentifier(const QUrl& url);
    void registerBadges();

    // The badge's image: the bundled symbol in the badge's colour, else a 14-point circle inset by 1.
    static QByteArray badgeImage(const Badge& badge);
    // The colour of a colour text ("#" optional, six hexadecimal digits, blanks and line breaks trimmed) as
    // "#rrggbb"; nothing when it does not parse.
    static std::optional<QString> badgeColor(const QString& text);
    // The path of the standardised URL with trailing "/" removed ("/" stays).
    static QString normalizedPath(const QUrl& url);

private:
    struct Rows {
        QHash<QString, CardStatus> statuses;
        QStringList order; // paths in the order they were first read
        QList<QUrl> directories;
    };
    static void appendRow(QByteArray& rows, sqlite3_stmt* row);
    static Rows mapOfRows(const QByteArray& rows);
    void apply(Rows map);
    bool showsBadges() const;

    BadgeController& m_controller;
    QHash<QString, CardStatus> m_statusByPath;
    std::optional<TolvanSettings> m_settings;
    std::optional<QString> m_databasePath;
    // What the last reload that badged read, and the folders it watched.
    QByteArray m_rows;
    QList<QUrl> m_directories;
    // Folds a burst of notices into at most two reloads.
    std::unique_ptr<ReloadCoalescer> m_reloads;
    std::unique_ptr<DatabaseChangeNotifier::Observation> m_observation;
};

} // namespace tolvan
