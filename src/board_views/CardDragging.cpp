#include "board_views/CardDragging.h"

#include <QDir>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>

namespace tolvan {
namespace {

// Reads of a drop by this process in progress on this thread; only they see a card drag's data.
thread_local int ownReads = 0;

class OwnRead {
public:
    OwnRead() { ++ownReads; }
    ~OwnRead() { --ownReads; }
    OwnRead(const OwnRead&) = delete;
    OwnRead& operator=(const OwnRead&) = delete;
};

// A card's drag data: it lists its two types to everyone but hands their bytes only to this process's own reads.
// Another application asks for them through the window system while the drag passes over it, outside such a read.
class CardDragData final : public QMimeData {
public:
    CardDragData(QByteArray id, QByteArray token)
        : m_id(std::move(id))
        , m_token(std::move(token)) {}

    QStringList formats() const override { return {cardDragType(), cardDragTokenType()}; }
    bool hasFormat(const QString& type) const override { return type == cardDragType() || type == cardDragTokenType(); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (ownReads == 0)
            return QVariant();
        if (type == cardDragType())
            return m_id;
        if (type == cardDragTokenType())
            return m_token;
        return QVariant();
    }

private:
    QByteArray m_id;
    QByteArray m_token;
};

bool isOwnHost(const QString& host) {
    if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QString machine = QSysInfo::machineHostName();
    return !machine.isEmpty() && host.compare(machine, Qt::CaseInsensitive) == 0;
}

} // namespace

QString cardDragType() {
    return QStringLiteral("application/x-io.quorvast.tolvan.card");
}

QString cardDragTokenType() {
    return QStringLiteral("application/x-io.quorvast.tolvan.card-origin");
}

QByteArray cardDragToken() {
    static const QByteArray token = (QUuid::createUuid().toRfc4122() + QUuid::createUuid().toRfc4122()).toHex();
    return token;
}

std::unique_ptr<QMimeData> cardDragData(const Card& card) {
    return std::make_unique<CardDragData>(card.id.toUtf8(), cardDragToken());
}

std::optional<QString> draggedCardID(const QMimeData& data) {
    const OwnRead read;
    if (!data.hasFormat(cardDragType()) || data.data(cardDragTokenType()) != cardDragToken())
        return std::nullopt;
    const QByteArray bytes = data.data(cardDragType());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString id = decoder.decode(bytes);
    if (decoder.hasError() || id.isEmpty())
        return std::nullopt;
    return id;
}

std::optional<QUrl> droppedFileLocation(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QLatin1String("file") || !isOwnHost(url.host()) || url.hasQuery() ||
        url.hasFragment())
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(u'/') || path.contains(QChar(u'\0')))
        return std::nullopt;
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    if (std::any_of(components.cbegin(), components.cend(),
                    [](const QString& c) { return c == QLatin1String(".") || c == QLatin1String(".."); }))
        return std::nullopt;
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

BoardModel::DroppedItems readDroppedItems(const QMimeData& data) {
    BoardModel::DroppedItems items;
    if (data.hasFormat(cardDragType())) {
        // A card drag is read as a card only; what else it carries is not tried.
        if (const auto id = draggedCardID(data))
            items.cardIDs.append(*id);
        return items;
    }
    if (!data.hasUrls())
        return items;
    for (const QUrl& url : data.urls()) {
        if (const auto location = droppedFileLocation(url))
            items.locations.append(*location);
    }
    return items;
}

QCoro::Task<BoardModel::DroppedItems> droppedItemsReady(BoardModel::DroppedItems items) {
    co_return items;
}

} // namespace tolvan
