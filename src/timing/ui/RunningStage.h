#pragma once

#include "timing/FocusPanelRules.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tolvan {

// The focus panel while a session runs: the card name, the large clock, the target line and "Stop Focus Timer".
class RunningStage final : public QWidget {
    Q_OBJECT

public:
    explicit RunningStage(QWidget* parent = nullptr);

    void render(const FocusPanelRules::Content& content);

signals:
    void stopClicked();

private:
    QLabel* m_name;
    QLabel* m_clock;
    QLabel* m_target;
    QPushButton* m_stop;
};

} // namespace tolvan
