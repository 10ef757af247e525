#pragma once

#include <QObject>

#include <memory>

namespace tolvan {

class FocusBudgetPanel;
class FocusBudgetPrompt;
class FocusSettings;

// Shows the focus-length popup at the pointer while the prompt asks and hides it when the question is answered;
// the popup is made at the first question and kept.
class FocusBudgetPanelController final : public QObject {
    Q_OBJECT

public:
    // The prompt and the settings must outlive the controller.
    FocusBudgetPanelController(FocusBudgetPrompt& prompt, FocusSettings& settings, QObject* parent = nullptr);
    ~FocusBudgetPanelController() override;

    FocusBudgetPanel* panel() const { return m_panel.get(); }

    void sync();

private:
    void scheduleSync();
    void show();

    FocusBudgetPrompt& m_prompt;
    FocusSettings& m_settings;
    std::unique_ptr<FocusBudgetPanel> m_panel;
    bool m_syncScheduled = false;
};

} // namespace tolvan
