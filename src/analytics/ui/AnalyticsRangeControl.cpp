#include "analytics/ui/AnalyticsRangeControl.h"

#include "analytics/AnalyticsModel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace tolvan {

AnalyticsRangeControl::AnalyticsRangeControl(AnalyticsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model) {
    setObjectName(QStringLiteral("analytics.range"));
    setAccessibleName(QStringLiteral("Time range"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    for (StatsRange range : allStatsRanges()) {
        auto* button = new QPushButton(title(range), this);
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("analytics.range.") + rawValue(range));
        m_buttons->addButton(button, int(range));
        layout->addWidget(button);
        // Every click sets the range, also the selected one (the model ignores an equal range).
        connect(button, &QPushButton::clicked, this, [this, range] {
            if (m_model)
                m_model->setRange(range);
        });
    }
    layout->addStretch(1);
}

void AnalyticsRangeControl::refresh() {
    if (QAbstractButton* button = m_buttons->button(int(m_model->range())))
        button->setChecked(true);
    // The chosen segment also reads in bold: a checked button alone is faint in some styles.
    for (QAbstractButton* button : m_buttons->buttons()) {
        QFont font = button->font();
        font.setBold(button->isChecked());
        button->setFont(font);
    }
}

} // namespace tolvan
