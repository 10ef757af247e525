/*
 * Builds a question with a grid of length buttons and a cancel button, which answer through one
 * callback. The offered lengths come from the prompt's list, and its order fixes both the grid
 * positions and the lookup of a button by length. The view neither closes itself nor remembers
 * that it was answered; its owner reacts to the callback.
 */
#include "timing/ui/FocusBudgetView.h"

#include "timing/FocusBudgetPrompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

FocusBudgetView::FocusBudgetView(qint64 defaultPick, Answer answer, QWidget* parent)
    : QWidget(parent)
    , m_defaultPick(defaultPick)
    , m_answer(std::move(answer))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("focusBudget.view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 28, 14, 14);
    layout->setSpacing(10);

    auto* headline = new QLabel(QStringLiteral("What is your time budget for this focus?"), this);
    QFont bold = headline->font();
    bold.setPixelSize(13);
    bold.setBold(true);
    headline->setFont(bold);
    headline->setFixedWidth(274);
    headline->setWordWrap(true);
    layout->addWidget(headline);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const QList<qint64>& choices = FocusBudgetPrompt::choices();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const qint64 seconds = choices[i];
        // A length of 1500 seconds reads "25 min"; the integer division drops any seconds beyond a
        // full minute.
        auto* button = new QPushButton(QStringLiteral("%1 min").arg(seconds / 60), this);
        button->setObjectName(QStringLiteral("focusBudget.%1").arg(seconds));
        button->setFixedWidth(64);
        // Without focus on a button, Return and Escape go to the popup, which calls answerDefault
        // or cancel.
        button->setFocusPolicy(Qt::NoFocus);
        if (seconds == m_defaultPick) {
            // The prominent look: filled with the accent colour.
            QPalette palette = button->palette();
            palette.setColor(QPalette::Button, palette.color(QPalette::Highlight));
            palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
            button->setPalette(palette);
            button->setAutoFillBackground(true);
            button->setDefault(true);
        }
        connect(button, &QPushButton::clicked, this, [this, seconds] { m_answer(seconds); });
        // Fills rows of four from the left: index 5 lands in row 1, column 1, both counted from
        // zero.
        grid->addWidget(button, static_cast<int>(i / 4), static_cast<int>(i % 4));
        m_buttons.append(button);
    }
    layout->addLayout(grid);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("focusBudget.cancel"));
    m_cancel->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, &FocusBudgetView::cancel);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton* FocusBudgetView::buttonFor(qint64 seconds) const {
    // Buttons were appended in the order of the choices, so one index serves both lists; a length
    // not offered gives -1 and thus null.
    const qsizetype index = FocusBudgetPrompt::choices().indexOf(seconds);
    return index < 0 ? nullptr : m_buttons[index];
}

} // namespace tolvan
