#pragma once

#include "board_views/FilterChips.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace tolvan {

class BoardModel;

// One chip of the row: a capsule with the optional colour dot, the label and an "xmark"; a click anywhere on it
// removes the chip's filter. Tooltip "Remove this filter".
class FilterChipButton : public QAbstractButton {
    Q_OBJECT
public:
    FilterChipButton(FilterChip chip, QWidget* parent = nullptr);
    const FilterChip& chip() const { return m_chip; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    FilterChip m_chip;
};

// The row under the filter bar's main row: one chip per filter in force, then "Clear all" drawn as a link, then
// space. It rebuilds itself from the board whenever what the chips read changes.
class ActiveFilterChips : public QWidget {
    Q_OBJECT
public:
    explicit ActiveFilterChips(BoardModel* board, QWidget* parent = nullptr);

    // The chips now shown, in order.
    QList<FilterChipButton*> chipButtons() const { return m_buttons; }
    QAbstractButton* clearAllButton() const { return m_clearAll; }
    void rebuild();

private:
    QPointer<BoardModel> m_board;
    QHBoxLayout* m_layout;
    QList<FilterChipButton*> m_buttons;
    QAbstractButton* m_clearAll;
    QList<FilterChip> m_shown;
};

} // namespace tolvan
