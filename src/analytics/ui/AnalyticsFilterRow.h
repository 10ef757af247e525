#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;

namespace tolvan {

class AnalyticsModel;

// The project, tag and card pickers in a row; a choice sets the model's filter.
class AnalyticsFilterRow : public QWidget {
    Q_OBJECT
public:
    AnalyticsFilterRow(AnalyticsModel& model, QWidget* parent);
    // The options and the chosen one of each picker, from the model.
    void refresh();

private:
    QPointer<AnalyticsModel> m_model;
    QComboBox* m_projectPicker = nullptr;
    QComboBox* m_tagPicker = nullptr;
    QComboBox* m_cardPicker = nullptr;
};

} // namespace tolvan
