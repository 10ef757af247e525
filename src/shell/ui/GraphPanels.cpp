#include "shell/ui/GraphPanels.h"

#include "platform/Defaults.h"
#include "shell/ModelGraph.h"

namespace tolvan {

GraphPanels::GraphPanels(ModelGraph& graph, FocusSettings& focus, X11Connection* x11)
    : m_board(graph.board())
    , m_focusPanel(graph.timer(), Defaults::standard(), x11)
    , m_budgetPanel(m_prompt, focus) {
    m_board.setBudgetPrompt(&m_asking);
}

GraphPanels::~GraphPanels() {
    if (m_board.budgetPrompt() == &m_asking)
        m_board.setBudgetPrompt(nullptr);
}

} // namespace tolvan
