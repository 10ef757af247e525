#include "SymbolImage.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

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

QPixmap symbolPixmap(const QString& name, int sidePoints, const QColor& color, qreal devicePixelRatio)
{
    if (sidePoints <= 0 || !hasSymbol(name))
        return {};
    QSvgRenderer renderer(symbolPath(name));
    if (!renderer.isValid())
        return {};
    const int side = static_cast<int>(std::ceil(sidePoints * devicePixelRatio));
    QPixmap image(side, side);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        // The drawing's coverage, filled with the caller's colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QIcon symbolIcon(const QString& name, const QColor& color)
{
    if (!hasSymbol(name))
        return {};
    return QIcon(new SymbolIconEngine(name, color));
}

} // namespace tolvan
