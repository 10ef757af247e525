#include "timing/ui/RatingStage.h"

#include "timing/ui/MoodButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {
QLabel* label(QWidget* parent, int pixelSize, bool secondary, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label->setPalette(palette);
    }
    return label;
}
} // namespace

RatingStage::RatingStage(QWidget* parent)
    : QWidget(parent)
    , m_name(label(this, 12, true, QStringLiteral("focusPanel.name")))
    , m_headline(label(this, 26, false, QStringLiteral("focusPanel.headline")))
    , m_outcome(label(this, 20, true, QStringLiteral("focusPanel.outcome")))
    , m_skip(new QPushButton(QStringLiteral("Skip"), this)) {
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
    }
    layout->addLayout(moods);
    layout->setAlignment(moods, Qt::AlignHCenter);

    m_skip->setObjectName(QStringLiteral("focusPanel.skip"));
    m_skip->setFlat(true);
    m_skip->setCursor(Qt::PointingHandCursor);
    m_skip->setFocusPolicy(Qt::NoFocus);
    QFont skipFont = m_skip->font();
    skipFont.setPixelSize(20);
    m_skip->setFont(skipFont);
    QPalette palette = m_skip->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    m_skip->setPalette(palette);
    layout->addWidget(m_skip, 0, Qt::AlignHCenter);
    connect(m_skip, &QPushButton::clicked, this, &RatingStage::skipClicked);
}

void RatingStage::render(const FocusPanelRules::Content& content) {
    m_name->setVisible(content.nameLine.has_value());
    if (content.nameLine)
        m_name->setText(m_name->fontMetrics().elidedText(*content.nameLine, Qt::ElideMiddle, 640));
    m_headline->setText(content.headline);
    m_outcome->setText(content.outcome);
}

} // namespace tolvan
