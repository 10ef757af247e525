/*
 * Draws a small button showing the selected colour and reports picks from its menu. The menu is
 * refilled from the selection and the palette each time it is about to show, so setSelection has
 * only to store the value and repaint. A pick leaves as the chosen signal and changes nothing
 * here; the swatch moves on once the owner calls setSelection.
 */
#include "board_views/ui/ColorChoice.h"

#include "base/Text.h"
#include "board_views/TaxonomySheetRules.h"
#include "look/SwatchColor.h"
#include "look/ui/Swatch.h"
#include "platform/symbols/SymbolImage.h"

#include <QMenu>
#include <QPainter>

namespace tolvan {
namespace {

constexpr int swatchSide = 12;
constexpr int chevronSide = 7;

} // namespace

ColorChoice::ColorChoice(QString selection, QWidget* parent)
    : QToolButton(parent)
    , m_selection(std::move(selection))
    , m_menu(new QMenu(this)) {
    setObjectName(QStringLiteral("colorChoice"));
    setToolTip(TaxonomyTexts::changeColor);
    setAccessibleName(TaxonomyTexts::changeColor);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_menu, &QMenu::aboutToShow, this, &ColorChoice::rebuildMenu);
}

void ColorChoice::setSelection(const QString& selection) {
    if (selection == m_selection)
        return;
    m_selection = selection;
    update();
}

void ColorChoice::rebuildMenu() {
    m_menu->clear();
    const Appearance look = appearanceOf(palette());
    for (const ColorChoiceItem& item : colorChoiceItems(m_selection)) {
        QAction* action = m_menu->addAction(symbolIcon(item.symbol, swatchColor(item.light, look, palette())),
                                            text::menuItemText(item.name));
        action->setData(item.light);
        // The slot runs long after the loop variable is gone, so it holds its own copy of the
        // colour string.
        const QString light = item.light;
        connect(action, &QAction::triggered, this, [this, light] { emit chosen(light); });
    }
}

QSize ColorChoice::sizeHint() const {
    // Comes to 5 + 12 + 3 + 7 + 5 = 32 wide and 12 + 6 = 18 high. paintEvent repeats these
    // offsets, with the swatch at x = 5 and the chevron at x = 20, so both must change together.
    return QSize(5 + swatchSide + 3 + chevronSide + 5, swatchSide + 6);
}

void ColorChoice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    // Pressing the button doubles the strength of its background.
    fill.setAlphaF(isDown() ? 0.16f : 0.08f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 5, 5);
    const qreal top = (height() - swatchSide) / 2.0;
    Swatch::paint(painter, m_selection, QRectF(5, top, swatchSide, swatchSide), true, palette());
    QColor secondary = palette().color(QPalette::PlaceholderText);
    painter.drawPixmap(QPointF(5 + swatchSide + 3, (height() - chevronSide) / 2.0),
                       symbolPixmap(QStringLiteral("chevron.down"), chevronSide, secondary, devicePixelRatioF()));
}

} // namespace tolvan
