#pragma once

#include <QString>
#include <QWidget>

class QPainter;

namespace tolvan {

// The colour dot beside a project's or tag's name: a circle of the colour text's swatch colour for the current look,
// size points across, with a hairline border (0.5 points, inside the dot) when bordered.
class Swatch : public QWidget {
    Q_OBJECT
public:
    Swatch(QString hex, qreal size, bool bordered, QWidget* parent = nullptr);

    const QString& hex() const { return m_hex; }
    void setHex(const QString& hex);
    QSize sizeHint() const override;

    static void paint(QPainter& painter, const QString& hex, const QRectF& rect, bool bordered,
                      const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hex;
    qreal m_size;
    bool m_bordered;
};

} // namespace tolvan
