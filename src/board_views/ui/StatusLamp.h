#pragma once

#include "store/CardStatus.h"

#include <QWidget>

class QPainter;

namespace tolvan {

// The coloured light before a column's title: 8 by 8 points in the layout whatever the status, a ring for Not
// Started and a filled circle otherwise, with the status title as its tooltip. The In Progress halo (14 points)
// reaches past those 8 points, so the widget that holds the lamp paints it behind (paintHalo) without taking room.
class StatusLamp : public QWidget {
    Q_OBJECT
public:
    explicit StatusLamp(CardStatus status, QWidget* parent = nullptr);

    CardStatus status() const { return m_status; }
    QSize sizeHint() const override { return QSize(8, 8); }

    // The halo of an In Progress lamp with this geometry, painted by the lamp's parent; nothing for other statuses.
    static void paintHalo(QPainter& painter, CardStatus status, const QRectF& lampGeometry, const QPalette& palette);
    static void paintLamp(QPainter& painter, CardStatus status, const QRectF& lampGeometry, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CardStatus m_status;
};

// A project's colour dot, 7 points across, in the project's colour text (the palette's secondary colour when the
// text is not a colour).
class ProjectDot : public QWidget {
    Q_OBJECT
public:
    explicit ProjectDot(QString colorText, QWidget* parent = nullptr);

    const QString& colorText() const { return m_colorText; }
    QSize sizeHint() const override { return QSize(7, 7); }

    static void paintDot(QPainter& painter, const QString& colorText, const QRectF& rect, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_colorText;
};

} // namespace tolvan
