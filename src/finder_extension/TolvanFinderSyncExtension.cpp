/*
 * Mirrors the cards table into file-manager badges. The constructor finds the container, registers
 * the badge images, subscribes to change notices and then reloads. A reload packs the rows that
 * name a badge into one byte buffer; when that differs from the last one, it is decoded into a
 * path-to-status map and only the differences from the previous map go to the controller. Requests
 * for single items are answered from the same map, without touching the store. Map keys and
 * lookups both pass through normalizedPath, so they compare as text.
 */
#include "finder_extension/TolvanFinderSyncExtension.h"

#include "base/HexColor.h"
#include "base/ReloadCoalescer.h"
#include "finder_extension/BadgeController.h"
#include "store/AppGroupContainer.h"
#include "store/ContainerMove.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSet>

#include <cstring>
#include <sqlite3.h>
#include <string_view>

namespace tolvan {

namespace {

QUrl directoryURL(const QString& path) {
    return QUrl::fromLocalFile(path.endsWith(u'/') ? path : path + u'/');
}

QString parentPath(const QString& normalized) {
    const qsizetype slash = normalized.lastIndexOf(u'/');
    // A slash at 0 means the parent is the root, as for "/a"; "/a/b" has it at 2 and gives "/a".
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
    const auto badge = [](CardStatus status, const char* color) {
        return Badge{status, storedValue(status), title(status), statusSymbol(status), QString::fromLatin1(color)};
    };
    // The order matters beyond registration: appendRow stores a position in this list as the
    // status byte and mapOfRows indexes the list with it, so appendRow's table of stored values
    // must change together with this one.
    static const QList<Badge> all{
        badge(CardStatus::notStarted, "#8E8E93"),
        badge(CardStatus::inProgress, "#2A78D6"),
        badge(CardStatus::waiting, "#EDA100"),
        badge(CardStatus::complete, "#1BAF7A"),
    };
    return all;
}

TolvanFinderSyncExtension::TolvanFinderSyncExtension(BadgeController& controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller) {
    AppGroupContainer container;
    try {
        // The app's own places: an earlier build's folder is moved by whichever of the two starts first.
        container = ContainerMove::settle();
    } catch (...) {
        return; // inert: nothing is ever badged by this instance
    }
    m_databasePath = QDir(container.path()).filePath(QStringLiteral("Tolvan.sqlite"));
    m_settings = TolvanSettings::forContainer(container);
    registerBadges();
    // If the object is gone when the task runs, the guarded pointer is null and nothing is
    // reloaded.
    QPointer<TolvanFinderSyncExtension> self(this);
    m_reloads = std::make_unique<ReloadCoalescer>([self]() -> QCoro::Task<> {
        if (self)
            self->reload();
        co_return;
    });
    // The coalescer is made before the subscription because the callback dereferences it without a
    // check. Subscribing ahead of the first reload means a write that lands between the two can
    // still bring a notice.
    m_observation = DatabaseChangeNotifier::forAppGroup(container.identifier).observe(this, [self] {
        if (self)
            self->m_reloads->request();
    });
    reload();
}

// Defined here because the header only forward-declares ReloadCoalescer, and destroying its
// unique_ptr needs the complete type.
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
    // The rows that name a badge, as read: each path's length, its UTF-8 bytes and the status's position. Equal
    // rows make an equal map, so a reload after a write that changed no badge ends after comparing them.
    QByteArray rows;
    rows.reserve(m_rows.size());
    try {
        const std::shared_ptr<SQLiteConnection> connection = SQLiteConnection::openReadOnly(*m_databasePath);
        SQLiteStatement select =
            connection->prepare(QStringLiteral("SELECT display_path, status, is_missing FROM cards"));
        try {
            while (select.step())
                appendRow(rows, select.handle());
        } catch (...) {
            // The rows read before the failure count; the others are gone.
        }
    } catch (...) {
        // Nothing could be read: every badge goes.
    }

    if (!showsBadges()) {
        m_controller.setDirectoryURLs({});
        m_statusByPath.clear();
        // With the remembered rows gone, the first reload after badges are switched on again finds
        // any rows it reads different and sends their statuses anew.
        m_rows.clear();
        m_directories.clear();
        return;
    }
    if (rows == m_rows) {
        m_controller.setDirectoryURLs(m_directories); // no badge changed
        return;
    }
    m_rows = std::move(rows);
    apply(mapOfRows(m_rows));
}

void TolvanFinderSyncExtension::appendRow(QByteArray& rows, sqlite3_stmt* row) {
    const auto* path = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    if (!path || !stored || sqlite3_column_int64(row, 2) != 0)
        return;
    // The stored values of the badges, in the order of badges().
    static constexpr std::string_view storedValues[] = {"not_started", "in_progress", "waiting", "complete"};
    const std::string_view value(stored, static_cast<std::size_t>(sqlite3_column_bytes(row, 1)));
    char status = 0;
    // The position of the match becomes the status byte: "waiting" gives 2, and an unknown text
    // runs on to 4.
    while (status < 4 && value != storedValues[static_cast<int>(status)])
        ++status;
    if (status == 4)
        return; // not a stored status
    // The byte count is asked for after sqlite3_column_text, so it is the length of the UTF-8
    // form. The path "/a" with "waiting" adds 7 bytes: four holding the length 2, two of path and
    // one holding the position 2.
    const qint32 pathBytes = sqlite3_column_bytes(row, 0);
    rows.append(reinterpret_cast<const char*>(&pathBytes), sizeof pathBytes);
    rows.append(path, pathBytes);
    rows.append(status);
}

TolvanFinderSyncExtension::Rows TolvanFinderSyncExtension::mapOfRows(const QByteArray& rows) {
    Rows map;
    QSet<QString> parents;
    qsizetype at = 0;
    // No bounds are checked here: the buffer must come from appendRow, which writes whole records
    // only.
    while (at < rows.size()) {
        qint32 pathBytes = 0;
        std::memcpy(&pathBytes, rows.constData() + at, sizeof pathBytes);
        at += sizeof pathBytes;
        const QString displayPath = QString::fromUtf8(rows.constData() + at, pathBytes);
        at += pathBytes;
        const CardStatus status = badges()[rows.at(at++)].status;
        const QString path = normalizedPath(directoryURL(displayPath));
        if (!map.statuses.contains(path))
            map.order.append(path);
        map.statuses.insert(path, status); // a later row of the same path decides
        const QString parent = parentPath(path);
        if (!parents.contains(parent)) {
            parents.insert(parent);
            map.directories.append(directoryURL(parent));
        }
    }
    return map;
}

void TolvanFinderSyncExtension::apply(Rows map) {
    const QHash<QString, CardStatus> previous = std::exchange(m_statusByPath, std::move(map.statuses));
    m_directories = std::move(map.directories);
    m_controller.setDirectoryURLs(m_directories);
    for (const QString& path : map.order) {
        const CardStatus status = m_statusByPath.value(path);
        const auto before = previous.constFind(path);
        if (before == previous.constEnd() || *before != status)
            m_controller.setBadgeIdentifier(storedValue(status), directoryURL(path));
    }
    // A card that moved is handled in two halves: its new path was sent above, and its old path
    // gets an empty identifier here.
    for (auto it = previous.constBegin(); it != previous.constEnd(); ++it)
        if (!m_statusByPath.contains(it.key()))
            m_controller.setBadgeIdentifier(QString(), directoryURL(it.key()));
}

void TolvanFinderSyncExtension::requestBadgeIdentifier(const QUrl& url) {
    if (!showsBadges())
        return;
    // Only the lookup uses the normalised path; the controller gets the URL exactly as it was
    // asked about.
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
    // The replacement is plain text: a shape is recoloured only where the file spells its fill
    // exactly this way, so fill="#000000" would keep its colour.
    svg.replace("fill=\"#000\"", "fill=\"" + color.toUtf8() + '"');
    return svg;
}

std::optional<QString> TolvanFinderSyncExtension::badgeColor(const QString& text) {
    const std::optional<RgbComponents> rgb = parseHexColor(text);
    if (!rgb)
        return std::nullopt;
    // A component of 0.2 becomes 51 and prints as "33"; the zero fill below keeps small values at
    // two digits, 10 as "0a".
    auto byte = [](double component) { return qRound(component * 255.0); };
    return QStringLiteral("#%1%2%3")
        .arg(byte(rgb->red), 2, 16, QLatin1Char('0'))
        .arg(byte(rgb->green), 2, 16, QLatin1Char('0'))
        .arg(byte(rgb->blue), 2, 16, QLatin1Char('0'));
}

QString TolvanFinderSyncExtension::normalizedPath(const QUrl& url) {
    // Dot segments are resolved and percent escapes decoded, so "/a/b/../c%20d/" ends up as "/a/c
    // d".
    QString path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyDecoded);
    while (path.size() >= 2 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace tolvan
