#include "SymbolImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace tolvan {

namespace {

QString symbolPath(const QString& name)
{
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4);
        const int side = std::min(rect.width(), rect.height());
        const QPixmap image = symbolPixmap(m_name, side, color, ratio);
        painter->drawPixmap(QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2,
                                  side, side),
                            image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_color); }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

bool hasSymbol(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && QFile::exists(symbolPath(name));
}

namespace {

// The drawings read so far, by name (none for a name that has no symbol), and the pixmaps drawn from them. Symbols
// are drawn on every paint of a toolbar, a menu or a card face; each file is read once and each pixmap drawn once.
// Pixmaps belong to the GUI thread, and so do both tables.
struct DrawnSymbol {
    QString name;
    int side = 0;
    QRgb color = 0;
    qreal ratio = 1;
    bool operator==(const DrawnSymbol&) const = default;
};

size_t qHash(const DrawnSymbol& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.name, key.side, key.color, key.ratio);
}

constexpr qsizetype drawnLimit = 1024;

struct Tables {
    QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    QHash<DrawnSymbol, QPixmap> drawn;
    bool releasedWithApplication = false;
};

Tables& tables()
{
    static Tables made;
    return made;
}

void releaseTables()
{
    Tables& t = tables();
    t.renderers.clear();
    t.drawn.clear();
    t.releasedWithApplication = false;
}

// The tables in use: they are emptied when the application goes, as pixmaps must not outlive it.
Tables& tablesInUse()
{
    Tables& t = tables();
    if (!t.releasedWithApplication) {
        qAddPostRoutine(&releaseTables);
        t.releasedWithApplication = true;
    }
    return t;
}

QSvgRenderer* renderer(const QString& name)
{
    auto& renderers = tablesInUse().renderers;
    auto found = renderers.constFind(name);
    if (found == renderers.cend()) {
        std::shared_ptr<QSvgRenderer> read;
        if (hasSymbol(name)) {
            read = std::make_shared<QSvgRenderer>(symbolPath(name));
            if (!read->isValid())
                read.reset();
        }
        found = renderers.insert(name, std::move(read));
    }
    return found->get();
}

} // namespace

QPixmap symbolPixmap(const QString& name, int sidePoints, const QColor& color, qreal devicePixelRatio)
{
    if (sidePoints <= 0)
        return {};
    auto& drawn = tablesInUse().drawn;
    const int side = static_cast<int>(std::ceil(sidePoints * devicePixelRatio));
    const DrawnSymbol key{name, side, color.rgba(), devicePixelRatio};
    if (const auto found = drawn.constFind(key); found != drawn.cend())
        return *found;
    QSvgRenderer* drawing = renderer(name);
    if (!drawing)
        return {};
    QPixmap image(side, side);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing->render(&painter, QRectF(0, 0, side, side));
        // The drawing's coverage, filled with the caller's colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    if (drawn.size() >= drawnLimit)
        drawn.clear();
    drawn.insert(key, image);
    return image;
}

QIcon symbolIcon(const QString& name, const QColor& color)
{
    if (!hasSymbol(name))
        return {};
    return QIcon(new SymbolIconEngine(name, color));
}

} // namespace tolvan
