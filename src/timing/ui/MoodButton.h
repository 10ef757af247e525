#pragma once

#include "store/Mood.h"

#include <QAbstractButton>

namespace tolvan {

// One mood of the rating stage: its emoji, its title and a small bar in its colour, all of the 116 by 108 frame
// clickable. Reached with Tab, chosen with Space; a ring shows that it holds the keyboard.
class MoodButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit MoodButton(Mood mood, QWidget* parent = nullptr);

    Mood mood() const { return m_mood; }
    QSize sizeHint() const override { return {116, 108}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Mood m_mood;
};

} // namespace tolvan
