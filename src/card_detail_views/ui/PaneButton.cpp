/*
 * Paints a button by hand from a variant and a list of faces. sizeHint reserves room for the
 * widest face while paintEvent centres the current one, so switching faces does not move the
 * layout. Both measure with faceWidth and labelFont, and must keep doing so for the reserved width
 * to match what is drawn.
 */
#include "card_detail_views/ui/PaneButton.h"

#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tolvan {
namespace {

constexpr qreal symbolPoints = 13;
constexpr qreal symbolGapPoints = 5;
constexpr qreal cornerPoints = 7;

} // namespace

PaneButton::PaneButton(Variant variant, QList<Face> faces, QWidget* parent)
    : QAbstractButton(parent)
    , m_variant(variant)
    , m_faces(std::move(faces)) {
    // One blank face stands in for an empty list, which keeps the upper bound in setFace at 0 or
    // more and m_faces.at(m_face) valid.
    if (m_faces.isEmpty())
        m_faces.append(Face{});
    setFont(labelFont());
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFace(0);
}

// An index out of range goes to the nearest face: with two faces, 5 gives 1 and -1 gives 0. No
// updateGeometry is needed, as the size hint covers all faces.
void PaneButton::setFace(int index) {
    m_face = std::clamp(index, 0, static_cast<int>(m_faces.size()) - 1);
    setText(m_faces.at(m_face).text);
    setAccessibleName(m_faces.at(m_face).text);
    update();
}

// Changes the size hint as well as the drawing, so the layout has to be told too.
void PaneButton::setFlushLeading(bool flush) {
    m_flushLeading = flush;
    updateGeometry();
    update();
}

qreal PaneButton::heightPoints(Variant variant) {
    return variant == Variant::regular ? 26 : 24;
}

qreal PaneButton::paddingPoints(Variant variant) {
    switch (variant) {
    case Variant::regular:
        return 10;
    case Variant::small:
    case Variant::muted:
        return 8;
    case Variant::quiet:
        return 6;
    }
    return 8;
}

qreal PaneButton::faceOpacity() const {
    // Disabled takes precedence over held down.
    if (!isEnabled())
        return 0.5;
    return isDown() ? 0.6 : 1.0;
}

const QFont& PaneButton::labelFont() const {
    return m_variant == Variant::regular ? PaneFont::control() : PaneFont::caption();
}

int PaneButton::faceWidth(const Face& face) const {
    const QFontMetrics metrics(labelFont());
    // One pixel more than the advance, so a label that fits is never cut by rounding.
    int width = face.text.isEmpty() ? 0 : metrics.horizontalAdvance(face.text) + 1;
    if (!face.symbol.isEmpty())
        width += scaledPixels(symbolPoints) + (face.text.isEmpty() ? 0 : scaledPixels(symbolGapPoints));
    return width;
}

QSize PaneButton::sizeHint() const {
    int widest = 0;
    for (const Face& face : m_faces)
        widest = std::max(widest, faceWidth(face));
    const int padding = scaledPixels(paddingPoints(m_variant));
    // With a widest face of 60 and a padding of 10 the width is 80, or 70 when flush, where just
    // the trailing padding remains.
    return {widest + (m_flushLeading ? 1 : 2) * padding, scaledPixels(heightPoints(m_variant))};
}

void PaneButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        update();
}

void PaneButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(faceOpacity());
    const QPalette& colours = palette();
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = scaledPoints(cornerPoints);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    // Muted gets the border without the fill; quiet gets neither.
    if (m_variant == Variant::regular || m_variant == Variant::small)
        painter.fillPath(path, PaneColor::controlFill.resolve(colours));
    if (m_variant != Variant::quiet) {
        painter.setPen(QPen(PaneColor::rule.resolve(colours), 1));
        painter.drawPath(path);
    }

    const Face& face = m_faces.at(m_face);
    const QColor ink =
        (m_variant == Variant::quiet ? PaneColor::secondaryText : PaneColor::primaryText).resolve(colours);
    const int padding = scaledPixels(paddingPoints(m_variant));
    const int leading = m_flushLeading ? 0 : padding;
    const int available = width() - leading - padding;
    // The face centred in the button (a narrower face in a button sized for a wider one too).
    const int used = std::min(faceWidth(face), available);
    int x = leading + (available - used) / 2;
    if (!face.symbol.isEmpty()) {
        const int side = scaledPixels(symbolPoints);
        painter.drawPixmap(x, (height() - side) / 2, symbolPixmap(face.symbol, side, ink, devicePixelRatioF()));
        x += side + (face.text.isEmpty() ? 0 : scaledPixels(symbolGapPoints));
    }
    if (!face.text.isEmpty()) {
        painter.setFont(labelFont());
        painter.setPen(ink);
        // The text may use what is left up to the trailing padding; the lower bound of 0 covers a
        // button too narrow even for the symbol.
        const QRect textRect(x, 0, std::max(0, leading + available - x), height());
        const QString shown = QFontMetrics(labelFont()).elidedText(face.text, Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    }
}

} // namespace tolvan
