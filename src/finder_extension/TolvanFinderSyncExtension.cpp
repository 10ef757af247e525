#include "finder_extension/TolvanFinderSyncExtension.h"

#include "base/HexColor.h"
#include "base/ReloadCoalescer.h"
#include "finder_extension/BadgeController.h"
#include "store/AppGroupContainer.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSet>

namespace tolvan {

namespace {

QUrl directoryURL(const QString& path) {
    return QUrl::fromLocalFile(path.endsWith(u'/') ? path : path + u'/');
}

QString parentPath(const QString& normalized) {
    const qsizetype slash = normalized.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : normalized.left(slash);
}

// The circle drawn in place of a missing symbol: 14 by 14 points, the oval inset by 1 on every side.
QByteArray drawnCircle(const QString& color) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" height=\"14\" viewBox=\"0 0 14 14\">"
                          "<ellipse cx=\"7\" cy=\"7\" rx=\"6\" ry=\"6\" fill=\"%1\"/></svg>\n")
        .arg(color)
        .toUtf8();
}

} // namespace

const QList<TolvanFinderSyncExtension::Badge>& TolvanFinderSyncExtension::badges() {
    static const QList<Badge> all{
        {CardStatus::notStarted, QStringLiteral("not_started"), QStringLiteral("Not Started"),
         QStringLiteral("circle.dotted"), QStringLiteral("#8E8E93")},
        {CardStatus::inProgress, QStringLiteral("in_progress"), QStringLiteral("In Progress"),
         QStringLiteral("circle.lefthalf.filled"), QStringLiteral("#2A78D6")},
        {CardStatus::waiting, QStringLiteral("waiting"), QStringLiteral("Waiting on Others"),
         QStringLiteral("hourglass"), QStringLiteral("#EDA100")},
        {CardStatus::complete, QStringLiteral("complete"), QStringLiteral("Complete"),
         QStringLiteral("checkmark.circle.fill"), QStringLiteral("#1BAF7A")},
    };
    return all;
}

TolvanFinderSyncExtension::TolvanFinderSyncExtension(BadgeController& controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller) {
    AppGroupContainer container;
    try {
        container = AppGroupContainer::resolve();
    } catch (...) {
        return; // inert: nothing is ever badged by this instance
    }
    m_databasePath = QDir(container.path()).filePath(QStringLiteral("Tolvan.sqlite"));
    m_settings = TolvanSettings::forContainer(container);
    registerBadges();
    QPointer<TolvanFinderSyncExtension> self(this);
    m_reloads = std::make_unique<ReloadCoalescer>([self]() -> QCoro::Task<> {
        if (self)
            self->reload();
        co_return;
    });
    m_observation = DatabaseChangeNotifier::forAppGroup(container.identifier).observe(this, [self] {
        if (self)
            self->m_reloads->request();
    });
    reload();
}

TolvanFinderSyncExtension::~TolvanFinderSyncExtension() = default;

bool TolvanFinderSyncExtension::showsBadges() const {
    return !m_settings || m_settings->showBadgesInFinder();
}

void TolvanFinderSyncExtension::registerBadges() {
    for (const Badge& badge : badges())
        m_controller.setBadgeImage(badgeImage(badge), badge.label, badge.identifier);
}

void TolvanFinderSyncExtension::reload() {
    if (!m_databasePath)
        return;
    QHash<QString, CardStatus> statuses;
    QStringList order; // paths in the order they were first read
    QList<QUrl> directories;
    QSet<QString> directoryPaths;
    try {
        const std::shared_ptr<SQLiteConnection> connection = SQLiteConnection::openReadOnly(*m_databasePath);
        SQLiteStatement rows =
            connection->prepare(QStringLiteral("SELECT display_path, status, is_missing FROM cards"));
        try {
            while (rows.step()) {
                const std::optional<QString> displayPath = rows.text(0);
                const std::optional<QString> stored = rows.text(1);
                if (!displayPath || !stored)
                    continue;
                const std::optional<CardStatus> status = cardStatusFromStored(*stored);
                if (!status || rows.int64(2) != 0)
                    continue;
                const QString path = normalizedPath(directoryURL(*displayPath));
                if (!statuses.contains(path))
                    order.append(path);
                statuses.insert(path, *status);
                const QString parent = parentPath(path);
                if (!directoryPaths.contains(parent)) {
                    directoryPaths.insert(parent);
                    directories.append(directoryURL(parent));
                }
            }
        } catch (...) {
            // The rows read before the failure count; the others are gone.
        }
    } catch (...) {
        // Nothing could be read: every badge goes.
    }

    const QHash<QString, CardStatus> previous = std::exchange(m_statusByPath, statuses);
    if (!showsBadges()) {
        m_controller.setDirectoryURLs({});
        m_statusByPath.clear();
        return;
    }
    m_controller.setDirectoryURLs(directories);
    for (const QString& path : order) {
        const CardStatus status = statuses.value(path);
        const auto before = previous.constFind(path);
        if (before == previous.constEnd() || *before != status)
            m_controller.setBadgeIdentifier(storedValue(status), directoryURL(path));
    }
    for (auto it = previous.constBegin(); it != previous.constEnd(); ++it)
        if (!statuses.contains(it.key()))
            m_controller.setBadgeIdentifier(QString(), directoryURL(it.key()));
}

void TolvanFinderSyncExtension::requestBadgeIdentifier(const QUrl& url) {
    if (!showsBadges())
        return;
    const auto found = m_statusByPath.constFind(normalizedPath(url));
    if (found != m_statusByPath.constEnd())
        m_controller.setBadgeIdentifier(storedValue(*found), url);
}

QByteArray TolvanFinderSyncExtension::badgeImage(const Badge& badge) {
    const QString color = badgeColor(badge.color).value_or(QStringLiteral("#8E8E93")); // the system grey
    QFile symbol(QStringLiteral(":/symbols/") + badge.symbol + QStringLiteral(".svg"));
    if (!symbol.open(QIODevice::ReadOnly))
        return drawnCircle(color);
    QByteArray svg = symbol.readAll();
    svg.replace("fill=\"#000\"", "fill=\"" + color.toUtf8() + '"');
    return svg;
}

std::optional<QString> TolvanFinderSyncExtension::badgeColor(const QString& text) {
    const std::optional<RgbComponents> rgb = parseHexColor(text);
    if (!rgb)
        return std::nullopt;
    auto byte = [](double component) { return qRound(component * 255.0); };
    return QStringLiteral("#%1%2%3")
        .arg(byte(rgb->red), 2, 16, QLatin1Char('0'))
        .arg(byte(rgb->green), 2, 16, QLatin1Char('0'))
        .arg(byte(rgb->blue), 2, 16, QLatin1Char('0'));
}

QString TolvanFinderSyncExtension::normalizedPath(const QUrl& url) {
    QString path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyDecoded);
    while (path.size() >= 2 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace tolvan
