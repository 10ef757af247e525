/*
 * Draws the compact button face shared by picks and menus, and opens a menu from it. sizeHint()
 * and paintEvent() add up the same paddings, gaps and marks, so a change to one has to be made in
 * the other, or the text is cut although there is room. PaneMenu turns the button's click into
 * open(), which has the caller's builder fill a new QMenu and shows it below the face.
 */
#include "card_detail_views/ui/PanePick.h"

#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tolvan {
namespace {

constexpr qreal heightPoints = 24;
constexpr qreal leadingPadPoints = 8;
constexpr qreal trailingPadPoints = 6;
constexpr qreal gapPoints = 6;
constexpr qreal leadingPoints = 12;
constexpr qreal chevronPoints = 9;

} // namespace

PanePick::PanePick(QWidget* parent)
    : QAbstractButton(parent) {
    setFont(PaneFont::control());
    setFocusPolicy(Qt::TabFocus);
    // The size hint is the upper limit: a layout may squeeze the pick down to minimumSizeHint(),
    // where the text is elided, but does not stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFixedHeight(scaledPixels(heightPoints));
}

void PanePick::setPickText(const QString& text) {
    m_text = text;
    // The hint depends on the text, so the layout must be told as well as the painter.
    updateGeometry();
    update();
}

void PanePick::setLeading(Leading leading) {
    m_leading = std::move(leading);
    updateGeometry();
    update();
}

QSize PanePick::minimumSizeHint() const {
    int width = scaledPixels(leadingPadPoints + trailingPadPoints + chevronPoints);
    if (m_leading)
        width += scaledPixels(leadingPoints + gapPoints);
    return {width, scaledPixels(heightPoints)};
}

// With a leading mark at scale 1 the minimum is 8 + 6 + 9 + 18 = 41; text 50 wide adds 50 + 1 + 6,
// giving 98. At that width paintEvent() leaves 51 for the text, so it is shown whole.
QSize PanePick::sizeHint() const {
    QSize size = minimumSizeHint();
    if (!m_text.isEmpty())
        size.rwidth() += QFontMetrics(PaneFont::control()).horizontalAdvance(m_text) + 1 + scaledPixels(gapPoints);
    return size;
}

void PanePick::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    QPainterPath shape;
    const qreal radius = scaledPoints(7);
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, panePickFill().resolve(colours));
    if (isDown())
        painter.fillPath(shape, QColor(0, 0, 0, 20));

    int x = scaledPixels(leadingPadPoints);
    const int gap = scaledPixels(gapPoints);
    if (m_leading) {
        const int side = scaledPixels(leadingPoints);
        // The painter is lent without save() and restore(): font and pen are set again below, but
        // a transform or clip left by the callback would also affect the text and the chevron.
        m_leading(painter, QRectF(x, (height() - side) / 2.0, side, side), colours);
        x += side + gap;
    }
    const int chevron = scaledPixels(chevronPoints);
    const int chevronX = width() - scaledPixels(trailingPadPoints) - chevron;
    if (!m_text.isEmpty()) {
        const int room = std::max(0, chevronX - gap - x);
        painter.setFont(PaneFont::control());
        painter.setPen(PaneColor::primaryText.resolve(colours));
        painter.drawText(QRect(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         QFontMetrics(PaneFont::control()).elidedText(m_text, Qt::ElideRight, room));
    }
    painter.drawPixmap(chevronX, (height() - chevron) / 2,
                       symbolPixmap(QStringLiteral("chevron.up.chevron.down"), chevron,
                                    PaneColor::secondaryText.resolve(colours), devicePixelRatioF()));
}

PaneMenu::PaneMenu(QString label, Builder builder, QWidget* parent)
    : PanePick(parent)
    , m_builder(std::move(builder)) {
    setAccessibleName(label);
    connect(this, &QAbstractButton::clicked, this, &PaneMenu::open);
}

// Changes only what screen readers hear; the visible text is set through setPickText().
void PaneMenu::setValue(const QString& value) {
    setAccessibleDescription(value);
}

void PaneMenu::open() {
    // Built afresh from the caller's data each time it opens.
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("paneMenu"));
    if (m_builder)
        m_builder(*m_menu);
    connect(m_menu, &QMenu::aboutToHide, this, [this] { setDown(false); });
    // popup() returns at once, unlike exec(), so the menu has to outlive this call and is
    // therefore a child of the button. The point is the lower left corner of the face.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

} // namespace tolvan
