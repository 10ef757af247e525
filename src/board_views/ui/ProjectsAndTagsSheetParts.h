#pragma once

#include "look/ThemeColor.h"

#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

class QLabel;

namespace tolvan {

// The pieces the projects-and-tags sheet and its rows are made of.

// A name field whose Return does the field's own action and stops there: the sheet's default button never sees it.
class TaxonomyNameField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A hairline between rows and sections, in the text colour faded for the current look.
class TaxonomyDivider : public QWidget {
public:
    explicit TaxonomyDivider(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A button without chrome showing the "trash" symbol in the text colour of the current look.
class TrashButton : public QPushButton {
public:
    explicit TrashButton(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label of the sheet's own sizes and weights.
QLabel* taxonomyLabel(const QString& text, int pixelSize, QPalette::ColorRole role, QWidget* parent,
                      QFont::Weight weight = QFont::Normal);
// The caption texts in the secondary and tertiary styles, recoloured with the look.
QLabel* taxonomyCaption(const QString& text, QWidget* parent, DynamicColor color = ThemeColor::secondaryText);

} // namespace tolvan
