#pragma once

#include "look/ThemeColor.h"

#include <QAbstractButton>
#include <QList>

namespace tolvan {

// A button of the card detail pane in one of its four variants: regular (12 points, filled, bordered, 26 high, 10
// padding), small (11, filled, bordered, 24, 8), muted (11, bordered only, 24, 8) and quiet (11, secondary text,
// nothing drawn around it, 24, 6). A rounded rectangle of radius 7 that is hit everywhere; the label (symbol and
// text) on one line, cut short rather than wrapped; no hover. Drawn at opacity 0.5 while disabled, 0.6 while held
// down, else 1.
//
// A button may hold several faces drawn in the same place: it is as wide as the widest, shows one, and is named
// for accessibility by the one it shows.
class PaneButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Variant { regular, small, muted, quiet };
    struct Face {
        QString symbol; // none when empty
        QString text;
    };

    PaneButton(Variant variant, QList<Face> faces, QWidget* parent = nullptr);

    Variant variant() const { return m_variant; }
    int face() const { return m_face; }
    void setFace(int index);
    const QList<Face>& faces() const { return m_faces; }

    // Without padding on the leading side, so the label starts where the text above it starts.
    void setFlushLeading(bool flush);

    // What the face is drawn at now: 0.5, 0.6 or 1.
    qreal faceOpacity() const;
    static qreal heightPoints(Variant variant);
    static qreal paddingPoints(Variant variant);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
    void changeEvent(QEvent* event) override;

private:
    int faceWidth(const Face& face) const;
    const QFont& labelFont() const;

    Variant m_variant;
    QList<Face> m_faces;
    int m_face = 0;
    bool m_flushLeading = false;
};

} // namespace tolvan
