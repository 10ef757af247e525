/*
 * Fills three combo boxes from the model's options and passes the user's choice back to the
 * model's filter. Refresh rebuilds each list and selects the current option; a choice goes through
 * the matching Rules function. Rows in a box and places among the options can differ because of
 * separators, so each item carries its own place as data.
 */
#include "analytics/ui/AnalyticsFilterRow.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "platform/SizeScale.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace tolvan {

namespace Rules = AnalyticsViewRules;

namespace {

void fillPicker(QComboBox* picker, const QList<Rules::PickerItem>& items, int selected) {
    // Clearing and refilling changes the current index several times; the blocker keeps those
    // changes from being signalled as they happen.
    const QSignalBlocker blocker(picker);
    picker->clear();
    int selectedRow = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Option names are shown as they are; the data tells the item's place among the options.
        picker->addItem(items[i].title, int(i));
        // A separator takes up a row of its own. With one after option 0, option 1 sits in row 2,
        // so the row is read from the count. If no option matches, row 0 is selected.
        if (i == selected)
            selectedRow = picker->count() - 1;
        if (items[i].separatorAfter)
            picker->insertSeparator(picker->count());
    }
    picker->setCurrentIndex(selectedRow);
}

} // namespace

AnalyticsFilterRow::AnalyticsFilterRow(AnalyticsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model) {
    setObjectName(QStringLiteral("analytics.filters"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaledPixels(12));
    const auto picker = [&](const QString& name, bool stretches) {
        auto* combo = new QComboBox(this);
        combo->setAccessibleName(name);
        combo->setObjectName(QStringLiteral("analytics.filter.") + name.toLower());
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        layout->addWidget(combo, stretches ? 1 : 0);
        return combo;
    };
    m_projectPicker = picker(QStringLiteral("Project"), false);
    m_tagPicker = picker(QStringLiteral("Tag"), false);
    m_cardPicker = picker(QStringLiteral("Card"), true);
    // Card titles can be long. Sized by a minimum of 16 characters instead of its contents, this
    // box takes the width left over through its stretch and does not widen the row.
    m_cardPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cardPicker->setMinimumContentsLength(16);
    const auto chosen = [this](QComboBox* combo, bool (*choose)(AnalyticsModel&, int)) {
        // activated fires only when the user picks something, so setCurrentIndex in a refresh does
        // not write back to the filter. The row is turned into the option's place through the item
        // data.
        connect(combo, &QComboBox::activated, this, [this, combo, choose](int row) {
            if (m_model)
                choose(*m_model, combo->itemData(row).toInt());
        });
    };
    chosen(m_projectPicker, &Rules::chooseProject);
    chosen(m_tagPicker, &Rules::chooseTag);
    chosen(m_cardPicker, &Rules::chooseCard);
}

void AnalyticsFilterRow::refresh() {
    fillPicker(m_projectPicker, Rules::projectPickerItems(*m_model), Rules::projectPickerIndex(*m_model));
    fillPicker(m_tagPicker, Rules::tagPickerItems(*m_model), Rules::tagPickerIndex(*m_model));
    fillPicker(m_cardPicker, Rules::cardPickerItems(*m_model), Rules::cardPickerIndex(*m_model));
}

} // namespace tolvan
