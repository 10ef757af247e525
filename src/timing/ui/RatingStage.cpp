/*
 * Asks for a mood or a skip and reports the answer as moodPicked or skipClicked, without acting on
 * it itself. Keys take two routes: while a choice holds the keyboard, eventFilter() sees them
 * before the button does; keys pressed on the stage itself, or ignored by a button, reach
 * keyPressEvent(). Both rely on m_choices being in visual order, the moods first and "Skip" last.
 */
#include "timing/ui/RatingStage.h"

#include "timing/ui/MoodButton.h"
#include "timing/ui/StageLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

RatingStage::RatingStage(QWidget* parent)
    : QWidget(parent)
    , m_name(stageLabel(this, 12, StageTone::placeholder, QStringLiteral("focusPanel.name")))
    , m_headline(stageLabel(this, 26, StageTone::text, QStringLiteral("focusPanel.headline")))
    , m_outcome(stageLabel(this, 20, StageTone::placeholder, QStringLiteral("focusPanel.outcome"))) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_name);
    m_headline->setWordWrap(true);
    layout->addWidget(m_headline);
    layout->addWidget(m_outcome);

    auto* moods = new QHBoxLayout;
    moods->setSpacing(12);
    for (Mood mood : allMoods()) {
        auto* button = new MoodButton(mood, this);
        connect(button, &MoodButton::clicked, this, [this, mood] { emit moodPicked(mood); });
        moods->addWidget(button);
        m_choices.append(button);
    }
    layout->addLayout(moods);
    layout->setAlignment(moods, Qt::AlignHCenter);

    // Made after the moods: the keyboard's order is the order the widgets were made in.
    m_skip = new QPushButton(QStringLiteral("Skip"), this);
    m_skip->setObjectName(QStringLiteral("focusPanel.skip"));
    m_skip->setFlat(true);
    m_skip->setCursor(Qt::PointingHandCursor);
    m_skip->setFocusPolicy(Qt::TabFocus);
    m_choices.append(m_skip);
    // The stage must watch each choice, since a focused button gets the key press and not its
    // parent.
    for (QAbstractButton* choice : m_choices)
        choice->installEventFilter(this);
    // The stage itself holds the keyboard when it opens, so a stray Return chooses nothing; Tab goes to the first
    // mood.
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("focusPanel.rating"));
    QFont skipFont = m_skip->font();
    skipFont.setPixelSize(20);
    m_skip->setFont(skipFont);
    QPalette palette = m_skip->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    m_skip->setPalette(palette);
    layout->addWidget(m_skip, 0, Qt::AlignHCenter);
    connect(m_skip, &QPushButton::clicked, this, &RatingStage::skipClicked);
}

// Turns arrows and Return on a choice into focus moves and clicks. Returning true ends the event
// there, so the button's own arrow handling doesn't move the focus a second time.
bool RatingStage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const qsizetype at = m_choices.indexOf(qobject_cast<QAbstractButton*>(watched));
    // A key with any modifier held is left to the button.
    if (at < 0 || key->modifiers() != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Clamped, not wrapped: on the first choice, index 0, Left gives max(0, -1) = 0 and the
        // focus stays. Right on the last of six gives min(5, 6) = 5.
        m_choices[std::max<qsizetype>(0, at - 1)]->setFocus(Qt::BacktabFocusReason);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        m_choices[std::min(m_choices.size() - 1, at + 1)]->setFocus(Qt::TabFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Goes through clicked(), so the keyboard and the mouse share one path to the signals.
        m_choices[at]->click();
        return true;
    default:
        // Space and Escape pass through here: the button handles Space itself, while an Escape it
        // ignores travels up to keyPressEvent().
        return QWidget::eventFilter(watched, event);
    }
}

void RatingStage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit skipClicked();
        return;
    }
    // Before any choice holds the keyboard an arrow goes to the first mood, as Tab does.
    if (event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down || event->key() == Qt::Key_Left ||
         event->key() == Qt::Key_Up) &&
        !m_choices.isEmpty()) {
        event->accept();
        m_choices.first()->setFocus(Qt::TabFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

void RatingStage::render(const FocusPanelRules::Content& content) {
    m_name->setVisible(content.nameLine.has_value());
    // Elided to 640 pixels in the label's own font, losing the middle so that both ends of a long
    // name stay readable.
    if (content.nameLine)
        m_name->setText(m_name->fontMetrics().elidedText(*content.nameLine, Qt::ElideMiddle, 640));
    m_headline->setText(content.headline);
    m_outcome->setText(content.outcome);
}

} // namespace tolvan
