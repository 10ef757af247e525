/*
 * Shows the tracked time by mood as a list of rungs, with a footer row and an optional caption, or
 * a short hint when nothing was tracked. The parts are made once; each refresh reads one snapshot
 * and sets all their texts, rows and visibility from it. The model is held by reference and must
 * outlive the section.
 */
#include "analytics/ui/AnalyticsMoodSection.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"
#include "look/ui/ThemedLabel.h"

#include <QLabel>

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsMoodSection::AnalyticsMoodSection(const AnalyticsModel& model, QWidget* parent)
    : AnalyticsSection(QStringLiteral("How the work felt"), parent)
    , m_model(model) {
    m_empty = secondaryTextLabel(QStringLiteral("Nothing tracked yet."), 13, this);
    m_rows = new RowsView(this);
    m_rows->setObjectName(QStringLiteral("analytics.mood"));
    m_footer = new RowsView(this);
    m_caption = analyticsSecondaryLines(this);
    for (QWidget* part : {static_cast<QWidget*>(m_empty), static_cast<QWidget*>(m_rows),
                          static_cast<QWidget*>(m_footer), static_cast<QWidget*>(m_caption)})
        addPart(part);
}

void AnalyticsMoodSection::refresh() {
    const AnalyticsSnapshot& snapshot = m_model.snapshot();
    heading()->setSubtitle(snapshot.rangeLabel);
    // Emptiness is judged by the total time, not by the number of rungs.
    const bool empty = snapshot.totalSeconds == 0;
    m_empty->setVisible(empty);
    m_rows->setVisible(!empty);
    m_footer->setVisible(!empty);
    const auto caption = Rules::moodCaption(snapshot);
    // The caption needs both tracked time and a text; its label is emptied when there is no text.
    m_caption->setVisible(!empty && caption.has_value());
    m_caption->setText(caption.value_or(QString()));
    QList<RowsView::Row> rows;
    const auto rungs = Rules::moodRungs(snapshot);
    for (qsizetype i = 0; i < rungs.size(); ++i) {
        RowsView::Row row;
        row.mark = RowsView::Mark::emojiChip;
        row.leading = rungs[i].emoji;
        row.chip = rungs[i].chip;
        row.chipText = rungs[i].chipText;
        row.chipBackground = rungs[i].chipBackground;
        row.name = rungs[i].name;
        row.nameColor = rungs[i].nameColor;
        row.percent = rungs[i].percent;
        row.trailing = rungs[i].duration;
        row.accessibleName = rungs[i].accessibleName;
        // The unrated rung is recognised by its position alone, so moodRungs must keep it last.
        // With five rungs, 0 to 3 get a rule below and rung 4 gets one above instead.
        const bool unrated = i == rungs.size() - 1;
        row.ruleAbove = unrated;
        row.ruleBelow = !unrated;
        rows.append(row);
    }
    m_rows->setRows(std::move(rows));
    // The footer is a row in a RowsView of its own, so it has the same name, percent and duration
    // fields as the rungs but stays out of their list and its rules.
    RowsView::Row footer;
    footer.name = Rules::moodFooterLabel(snapshot);
    footer.nameColor = Rules::secondaryText;
    footer.percent = Rules::moodFooterPercent(snapshot);
    footer.trailing = Rules::moodFooterDuration(snapshot);
    footer.ruleBelow = false;
    m_footer->setRows({footer});
}

} // namespace tolvan
