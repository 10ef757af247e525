#pragma once

#include "board/FocusBudgetAsking.h"
#include "timing/FocusBudgetPrompt.h"
#include "timing/ui/FocusBudgetPanelController.h"
#include "timing/ui/FocusPanelController.h"

namespace tolvan {

class BoardModel;
class FocusSettings;
class ModelGraph;
class X11Connection;

// The panels over one model graph: the focus panel over the timer, and the focus-length prompt with its panel,
// which the board asks when focus starts. Built once the graph exists and released before it goes; on release the
// board no longer asks the prompt.
class GraphPanels final {
public:
    // The graph, the settings and the connection (none when not on X11) must outlive the panels.
    GraphPanels(ModelGraph& graph, FocusSettings& focus, X11Connection* x11);
    ~GraphPanels();

    GraphPanels(const GraphPanels&) = delete;
    GraphPanels& operator=(const GraphPanels&) = delete;

    FocusBudgetPrompt& budgetPrompt() { return m_prompt; }

private:
    // The board's question, answered by the prompt.
    class PromptAsking final : public FocusBudgetAsking {
    public:
        explicit PromptAsking(FocusBudgetPrompt& prompt)
            : m_prompt(prompt) {}
        QCoro::Task<std::optional<qint64>> ask() override { return m_prompt.ask(); }

    private:
        FocusBudgetPrompt& m_prompt;
    };

    BoardModel& m_board;
    FocusBudgetPrompt m_prompt;
    PromptAsking m_asking{m_prompt};
    FocusPanelController m_focusPanel;
    FocusBudgetPanelController m_budgetPanel;
};

} // namespace tolvan
