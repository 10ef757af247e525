#pragma once

#include "store/Mood.h"
#include "timing/FocusPanelRules.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace tolvan {

// The focus panel after a stop: "Logged … — how was it?", the outcome, the five moods and "Skip". From the
// keyboard: Tab and the arrow keys move between the moods and "Skip", Space and Return choose, Escape skips.
class RatingStage final : public QWidget {
    Q_OBJECT

public:
    explicit RatingStage(QWidget* parent = nullptr);

    void render(const FocusPanelRules::Content& content);
    // The moods and "Skip", in the order the keyboard walks them.
    const QList<QAbstractButton*>& choices() const { return m_choices; }

signals:
    void moodPicked(Mood mood);
    void skipClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_name;
    QLabel* m_headline;
    QLabel* m_outcome;
    QPushButton* m_skip = nullptr;
    QList<QAbstractButton*> m_choices;
};

} // namespace tolvan
