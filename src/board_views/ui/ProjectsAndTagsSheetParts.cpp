/*
 * Implements the small widgets and label helpers that the projects-and-tags sheet and its rows are
 * built from. The painted pieces read their colours from the widget palette at paint time, so a
 * new palette shows at the next repaint without stored state. The label helpers start from the
 * label's own font and pass it through scaledFont, which keeps the family while fitting the size.
 */
#include "board_views/ui/ProjectsAndTagsSheetParts.h"

#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace tolvan {

void TaxonomyNameField::keyPressEvent(QKeyEvent* event) {
    // The base class has to run first, since it emits returnPressed. QLineEdit leaves Return
    // unaccepted, and an unaccepted key travels on to the dialog, which would click its default
    // button.
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

TaxonomyDivider::TaxonomyDivider(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TaxonomyDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.12f);
    painter.fillRect(rect(), line);
}

TrashButton::TrashButton(QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("trash"));
    setAccessibleName(QStringLiteral("Delete"));
    // A push button inside a QDialog is auto-default unless told otherwise, and could then answer
    // Return in place of the sheet's default button.
    setAutoDefault(false);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TrashButton::sizeHint() const {
    return QSize(18, 18);
}

void TrashButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor color = palette().color(QPalette::PlaceholderText);
    if (isDown())
        color = palette().color(QPalette::WindowText);
    // Integer division places the 13-pixel symbol: at the 18 by 18 hint, (18 - 13) / 2 is 2, which
    // leaves 2 pixels left and above and 3 right and below.
    painter.drawPixmap(QPoint((width() - 13) / 2, (height() - 13) / 2),
                       symbolPixmap(QStringLiteral("trash"), 13, color, devicePixelRatioF()));
}

QLabel* taxonomyLabel(const QString& text, int pixelSize, QPalette::ColorRole role, QWidget* parent,
                      QFont::Weight weight) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font = scaledFont(font, pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setForegroundRole(role);
    return label;
}

QLabel* taxonomyCaption(const QString& text, QWidget* parent, DynamicColor color) {
    auto* label = new ThemedLabel(text, color, parent);
    QFont font = label->font();
    font = scaledFont(font, 11);
    label->setFont(font);
    return label;
}

} // namespace tolvan
