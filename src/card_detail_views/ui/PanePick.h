#pragma once

#include "look/ThemeColor.h"

#include <QAbstractButton>
#include <QPixmap>

#include <functional>

class QMenu;

namespace tolvan {

// The face of the pane's menus and picks: a capsule 24 points high (radius 7, the pick fill, no border) holding the
// leading mark (a symbol or a swatch, or nothing), the text on one line cut at its end, and the up-and-down chevron;
// 8 points of padding before, 6 after. The whole capsule is hit.
class PanePick : public QAbstractButton {
    Q_OBJECT
public:
    // Draws the leading mark into a square of the given side; none when empty.
    using Leading = std::function<void(QPainter& painter, const QRectF& square, const QPalette& palette)>;

    explicit PanePick(QWidget* parent = nullptr);

    void setPickText(const QString& text);
    const QString& pickText() const { return m_text; }
    void setLeading(Leading leading);
    bool hasLeading() const { return static_cast<bool>(m_leading); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    QString m_text;
    Leading m_leading;
};

// A pop-up menu whose face is a pick: a click anywhere on the capsule opens a QMenu under it, filled afresh by the
// caller's builder each time. Screen readers hear the label as its name and the value as its description.
class PaneMenu : public PanePick {
    Q_OBJECT
public:
    using Builder = std::function<void(QMenu& menu)>;

    PaneMenu(QString label, Builder builder, QWidget* parent = nullptr);

    void setValue(const QString& value);
    // The menu open now, or null.
    QMenu* menu() const { return m_menu; }

private:
    void open();

    Builder m_builder;
    QMenu* m_menu = nullptr;
};

} // namespace tolvan
