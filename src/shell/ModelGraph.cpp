#include "shell/ModelGraph.h"

namespace tolvan {

ModelGraph::ModelGraph(TolvanServices services, FocusSettings& focus, Clock& clock)
    : m_services(std::move(services))
    , m_timer(*m_services.database, focus, clock) {}

ModelGraph::~ModelGraph() = default;

} // namespace tolvan
