/*
 * Switches a stacked layout between a placeholder and a diagnostics view that lives no longer than
 * the app's model graph. A services change builds the view once a graph exists, and a graph
 * release deletes it, so a later graph gets a new one. Loading starts when the view is built in a
 * visible window or the window is shown.
 */
#include "shell/ui/DiagnosticsWindowContent.h"

#include "settings/UpdateChecker.h"
#include "settings/ui/DiagnosticsView.h"
#include "shell/AppModel.h"
#include "shell/ModelGraph.h"
#include "shell/ui/StartingUpPlaceholder.h"

#include <QShowEvent>
#include <QStackedLayout>

namespace tolvan {

DiagnosticsWindowContent::DiagnosticsWindowContent(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_pages(new QStackedLayout(this))
    , m_placeholder(new StartingUpPlaceholder(this)) {
    m_pages->addWidget(m_placeholder);
    connect(&app, &AppModel::servicesChanged, this, &DiagnosticsWindowContent::follow);
    connect(&app, &AppModel::graphReleasing, this, [this] {
        if (m_view) {
            m_pages->removeWidget(m_view);
            delete m_view;
        }
        m_pages->setCurrentWidget(m_placeholder);
    });
    follow();
}

DiagnosticsView* DiagnosticsWindowContent::view() const {
    return m_view.data();
}

void DiagnosticsWindowContent::follow() {
    ModelGraph* graph = m_app.graph();
    if (!graph || m_view)
        return;
    m_view = new DiagnosticsView(graph->diagnostics(), UpdateChecker::standard(), this);
    m_pages->addWidget(m_view);
    m_pages->setCurrentWidget(m_view);
    // A window already on screen gets no show event for the new view.
    if (isVisible())
        m_view->startLoad();
}

void DiagnosticsWindowContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, as after minimising, and load nothing.
    if (m_view && !event->spontaneous())
        m_view->startLoad();
}

} // namespace tolvan
