/*
 * Asks for a scaled width of 190 and allows layouts to shrink it to a scaled 70, while the height
 * stays what QLineEdit reckons.
 */
#include "board_views/ui/FilterBarSearchField.h"

#include "platform/SizeScale.h"

namespace tolvan {

FilterBarSearchField::FilterBarSearchField(QWidget* parent)
    : QLineEdit(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FilterBarSearchField::sizeHint() const {
    return QSize(scaledPixels(190), QLineEdit::sizeHint().height());
}

QSize FilterBarSearchField::minimumSizeHint() const {
    return QSize(scaledPixels(70), QLineEdit::minimumSizeHint().height());
}

} // namespace tolvan
