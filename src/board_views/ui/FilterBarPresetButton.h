#pragma once

#include <QPushButton>
#include <QString>

namespace tolvan {

struct PresetToggle;

// One of the filter bar's preset toggles: its title (12.5 points) and its count (10.5 points semibold, monospaced
// digits), pressed-looking while on.
class FilterBarPresetButton : public QPushButton {
public:
    explicit FilterBarPresetButton(QWidget* parent);

    // Shows the toggle as the bar's state has it: its title, count, state, help and names.
    void show(const PresetToggle& toggle);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QFont countFont() const;

    QString m_title;
    QString m_count;
};

} // namespace tolvan
