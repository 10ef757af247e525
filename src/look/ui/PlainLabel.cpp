/*
 * Fixes the format before setting the text, so QLabel's rich-text detection never comes into play.
 */
#include "look/ui/PlainLabel.h"

namespace tolvan {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace tolvan
