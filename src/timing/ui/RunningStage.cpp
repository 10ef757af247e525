/*
 * Shows the running session and reports a click on its button as stopClicked. The constructor
 * fixes fonts and layout once; render() then replaces the texts and the clock's colour from the
 * content it is given, keeping no state of its own between calls.
 */
#include "timing/ui/RunningStage.h"

#include "timing/ui/StageLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

RunningStage::RunningStage(QWidget* parent)
    : QWidget(parent)
    , m_name(stageLabel(this, 20, StageTone::placeholder, QStringLiteral("focusPanel.name")))
    , m_clock(new QLabel(this))
    , m_target(stageLabel(this, 20, StageTone::placeholder, QStringLiteral("focusPanel.target")))
    , m_stop(new QPushButton(QStringLiteral("Stop Focus Timer"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->setContentsMargins(0, 0, 0, 0);
    m_name->setWordWrap(true);
    // Room for two lines and 2 spare pixels: a line spacing of 24 gives 50. The elision in
    // render() works towards the same two lines.
    m_name->setMaximumHeight(m_name->fontMetrics().lineSpacing() * 2 + 2);
    layout->addWidget(m_name);

    m_clock->setObjectName(QStringLiteral("focusPanel.clock"));
    QFont clockFont = m_clock->font();
    clockFont.setPixelSize(132);
    clockFont.setWeight(QFont::Thin);
    clockFont.setStyleHint(QFont::SansSerif);
    m_clock->setFont(clockFont);
    m_clock->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_clock);
    layout->addWidget(m_target);

    m_stop->setObjectName(QStringLiteral("focusPanel.stop"));
    // Keeps the button out of the Tab order, so Space can't stop the session by way of a focused
    // button.
    m_stop->setFocusPolicy(Qt::NoFocus);
    QFont large = m_stop->font();
    large.setPixelSize(15);
    m_stop->setFont(large);
    m_stop->setMinimumSize(160, 36);
    layout->addSpacing(10);
    layout->addWidget(m_stop, 0, Qt::AlignHCenter);
    connect(m_stop, &QPushButton::clicked, this, &RunningStage::stopClicked);
}

void RunningStage::render(const FocusPanelRules::Content& content) {
    m_name->setVisible(content.nameLine.has_value());
    if (content.nameLine)
        // At most two lines: a longer name loses its middle.
        m_name->setText(m_name->fontMetrics().elidedText(*content.nameLine, Qt::ElideMiddle, 2 * 640));
    m_clock->setText(content.running.clock);
    QPalette palette = m_clock->palette();
    // Both cases set a colour, so the clock loses its orange once it is no longer over target. The
    // normal colour comes from the stage's palette, because the label's own may still hold the
    // orange of an earlier render.
    palette.setColor(QPalette::WindowText, content.running.overTarget ? QColor(0xFF, 0x95, 0x00)
                                                                      : this->palette().color(QPalette::WindowText));
    m_clock->setPalette(palette);
    m_target->setText(content.running.targetLine);
}

} // namespace tolvan
