#pragma once

#include "board/FocusBudgetAsking.h"
#include "timing/FocusBudgetPrompt.h"
#include "timing/ui/FocusBudgetPanelController.h"
#include "timing/ui/FocusPanelController.h"

#include <QPointer>
#include <QWidget>

namespace tolvan {

class BoardModel;
class FocusSettings;
class ModelGraph;
class X11Connection;

// The panels over one model graph: the focus panel over the timer, the focus-length prompt with its panel, which
// the board asks when focus starts, and the folder panels the board asks for (the folder of loose dropped files,
// and a lost card's folder), window-modal over the board window. Built once the graph exists and released before
// it goes; on release the board no longer asks any of them.
class GraphPanels final {
public:
    // The graph, the settings and the connection (none when not on X11) must outlive the panels; the window (none:
    // the folder panels are application-modal) may go first.
    GraphPanels(ModelGraph& graph, FocusSettings& focus, X11Connection* x11, QWidget* window = nullptr);
    ~GraphPanels();

    GraphPanels(const GraphPanels&) = delete;
    GraphPanels& operator=(const GraphPanels&) = delete;

    FocusBudgetPrompt& budgetPrompt() { return m_prompt; }

    // Object names of the two folder panels, for tests and accessibility.
    static constexpr const char* dropFolderPanelName = "dropFolderPanel";
    static constexpr const char* locatePanelName = "locatePanel";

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
