#pragma once

#include <QColor>
#include <QMargins>
#include <QToolButton>

#include <optional>

namespace tolvan {

// A tool button drawn as its icon and text alone: no panel, no margins around them and no menu arrow; with a fill,
// a rounded rectangle in the fill colour with a 1-point border (the border colour also fills it while pressed), its
// text and icon in the fill's text colour, and optionally a small arrow at its trailing end. Drawn in code rather
// than through a style sheet: the first style sheet of a window brings the style sheet engine into the start-up.
class PlainToolButton : public QToolButton {
public:
    struct Fill {
        QColor fill;
        QColor border;
        QColor text;
        QMargins padding;
        qreal radius = 0;
        // A down arrow 4 points in from the trailing edge, inside the padding.
        bool showsMenuArrow = false;
        bool operator==(const Fill&) const = default;
    };

    explicit PlainToolButton(QWidget* parent = nullptr);

    void setFill(std::optional<Fill> fill);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize contentSize() const;

    std::optional<Fill> m_fill;
};

} // namespace tolvan
