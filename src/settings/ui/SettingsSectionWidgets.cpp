/*
 * Makes the small widgets that settings sections are assembled from, and paints the segments of a
 * segmented picker. The helper functions create widgets owned by their Qt parent and size them
 * through scaledPixels and scaledFont. Apart from twoLineSwitch, which fills the layout it is
 * given, they leave placing the result to the caller. SegmentButton keeps QPushButton's behaviour
 * but draws itself entirely, with sizeHint reserving the room that paintEvent needs.
 */
#include "settings/ui/SettingsSectionWidgets.h"

#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"

#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolvan {

namespace SettingsSectionWidgets {

QLabel* sectionTitle(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(0, scaledPixels(12), 0, scaledPixels(4));
    return label;
}

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new ThemedLabel(text, secondary, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(scaledFont(label->font(), 12));
    label->setWordWrap(true);
    return label;
}

// Installs the layout on the widget, which must not have one yet: Qt does not replace an existing
// layout.
QVBoxLayout* column(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaledPixels(6));
    return layout;
}

// The note's object name is derived from the switch's: "settings.finder.tags" gives
// "settings.finder.tags.note". The note is also the switch's accessible description, so a screen
// reader can link the two.
QCheckBox* twoLineSwitch(const QString& title, const QString& noteText, const QString& objectName, QWidget* parent,
                         QVBoxLayout* layout) {
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(scaledPixels(3));
    auto* toggle = new QCheckBox(title, parent);
    toggle->setObjectName(objectName);
    toggle->setAccessibleDescription(noteText);
    stack->addWidget(toggle);
    QLabel* lines = note(noteText, parent);
    lines->setObjectName(objectName + QStringLiteral(".note"));
    stack->addWidget(lines);
    layout->addLayout(stack);
    return toggle;
}

QPushButton* smallButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Keeps Enter in a dialog from pressing this button merely because it has focus or comes
    // first.
    button->setAutoDefault(false);
    button->setFont(scaledFont(button->font(), 11));
    return button;
}

} // namespace SettingsSectionWidgets

SegmentButton::SegmentButton(const QString& text, Position position, QWidget* parent)
    : QPushButton(text, parent)
    , m_position(position) {
    setCheckable(true);
    setAutoDefault(false);
    // Makes Qt repaint when the pointer enters or leaves, which the underMouse test in paintEvent
    // relies on.
    setAttribute(Qt::WA_Hover);
}

QSize SegmentButton::sizeHint() const {
    const QFontMetrics metrics(font());
    QFont bold = font();
    bold.setBold(true);
    // As wide as the bold text, so the segments keep their width whichever is chosen.
    const int text = QFontMetrics(bold).horizontalAdvance(this->text());
    return {text + scaledPixels(28), metrics.height() + scaledPixels(10)};
}

void SegmentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const qreal radius = scaledPixels(5);
    // Half a pixel in on each side centres the one-pixel pen on whole pixels and keeps it inside
    // the widget: a width of 100 is drawn from 0.5 to 99.5.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = segmentOutline(bounds, m_position, radius);
    painter.setClipRect(rect());

    const bool checked = isChecked();
    QColor fill = checked ? colors.color(QPalette::Highlight) : colors.color(QPalette::Button);
    if (!checked && underMouse() && isEnabled())
        fill = appearanceOf(colors) == Appearance::dark ? fill.lighter(125) : fill.darker(106);
    // Applied on top of the hover shade, so a hovered, pressed segment in the dark look is
    // lightened by 1.25 and then by 1.4. A checked segment skips hover but still reacts to the
    // press.
    if (isDown())
        fill = appearanceOf(colors) == Appearance::dark ? fill.lighter(140) : fill.darker(112);
    // A factor below 100 makes darker() lighten: 80 acts like lighter(125), so the outline stands
    // out in the dark look too.
    painter.setPen(
        QPen(ThemeColor::surfaceRule.resolve(colors).darker(appearanceOf(colors) == Appearance::dark ? 80 : 115), 1));
    painter.setBrush(fill);
    painter.drawPath(outline);
    // The rule between two segments.
    if (m_position != Position::last)
        painter.drawLine(bounds.topRight(), bounds.bottomRight());
    // The focus ring only for keyboard focus, as the style draws it for other buttons.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // On a checked segment the ring takes the highlighted text's colour, as a
        // highlight-coloured ring would vanish into the fill.
        painter.setPen(QPen(colors.color(checked ? QPalette::HighlightedText : QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
    }

    // Bold only when checked; sizeHint has already measured the bold width, so the text fits in
    // both states.
    QFont face = font();
    face.setBold(checked);
    painter.setFont(face);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(colors.color(group, checked ? QPalette::HighlightedText : QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

} // namespace tolvan
