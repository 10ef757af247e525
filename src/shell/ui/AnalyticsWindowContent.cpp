/*
 * Swaps a single child widget in a margin-free column as the app's graph comes and goes:
 * servicesChanged makes the choice again, while graphReleasing puts the placeholder back at once.
 */
#include "shell/ui/AnalyticsWindowContent.h"

#include "analytics/ui/AnalyticsView.h"
#include "shell/AppModel.h"
#include "shell/ModelGraph.h"
#include "shell/ui/StartingUpPlaceholder.h"

#include <QVBoxLayout>

namespace tolvan {

AnalyticsWindowContent::AnalyticsWindowContent(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , m_app(&app) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&app, &AppModel::servicesChanged, this, &AnalyticsWindowContent::showCurrent);
    // The page goes before the model it shows.
    connect(&app, &AppModel::graphReleasing, this, [this] {
        delete m_content;
        m_content = new StartingUpPlaceholder(this);
        layout()->addWidget(m_content);
    });
    showCurrent();
}

void AnalyticsWindowContent::showCurrent() {
    ModelGraph* graph = m_app ? m_app->graph() : nullptr;
    // A repeated servicesChanged leaves a fitting page in place. The test looks only at the
    // widget's type, not at which graph it shows, so it relies on graphReleasing having removed
    // the old page before another graph arrives.
    if (m_content && (graph ? qobject_cast<AnalyticsView*>(m_content.data()) != nullptr
                            : qobject_cast<StartingUpPlaceholder*>(m_content.data()) != nullptr))
        return;
    delete m_content;
    if (graph)
        m_content = new AnalyticsView(graph->analytics(), this);
    else
        m_content = new StartingUpPlaceholder(this);
    layout()->addWidget(m_content);
}

} // namespace tolvan
