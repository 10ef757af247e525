#pragma once

#include "store/Mood.h"
#include "timing/FocusPanelRules.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tolvan {

// The focus panel after a stop: "Logged … — how was it?", the outcome, the five moods and "Skip".
class RatingStage final : public QWidget {
    Q_OBJECT

public:
    explicit RatingStage(QWidget* parent = nullptr);

    void render(const FocusPanelRules::Content& content);

signals:
    void moodPicked(Mood mood);
    void skipClicked();

private:
    QLabel* m_name;
    QLabel* m_headline;
    QLabel* m_outcome;
    QPushButton* m_skip;
};

} // namespace tolvan
