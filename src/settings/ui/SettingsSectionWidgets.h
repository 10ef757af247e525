#pragma once

#include "look/SegmentOutline.h"
#include "look/ThemeColor.h"

#include <QLabel>
#include <QPushButton>
#include <QString>

class QCheckBox;
class QVBoxLayout;

namespace tolvan {

// The pieces the settings window's sections are made of.
namespace SettingsSectionWidgets {

inline constexpr DynamicColor secondary = ThemeColor::secondaryText;
inline constexpr DynamicColor warning = ThemeColor::warningText;
inline constexpr DynamicColor orange{u"#FF9F0A", u"#B35900"};
inline constexpr DynamicColor green{u"#30D158", u"#248A3D"};

// A section's title, in bold with room above it.
QLabel* sectionTitle(const QString& title, QWidget* parent);
// A note: callout font in the secondary colour, wrapping, plain text.
QLabel* note(const QString& text, QWidget* parent);
// A column without margins, 6 points between its rows.
QVBoxLayout* column(QWidget* widget);
// A switch with a two-line label: the switch's title, then the note 3 points below it. Adds both to the layout.
QCheckBox* twoLineSwitch(const QString& title, const QString& noteText, const QString& objectName, QWidget* parent,
                         QVBoxLayout* layout);
// A small bordered button.
QPushButton* smallButton(const QString& text, const QString& objectName, QWidget* parent);

} // namespace SettingsSectionWidgets

// One segment of a segmented picker: a checkable button whose checked state fills it with the palette's highlight,
// so the chosen segment stands out in either look.
class SegmentButton final : public QPushButton {
    Q_OBJECT
public:
    using Position = SegmentPosition;
    SegmentButton(const QString& text, Position position, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Position m_position;
};

} // namespace tolvan
