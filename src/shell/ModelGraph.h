#pragma once

#include "store/TolvanServices.h"
#include "timing/TimerModel.h"

namespace tolvan {

class Clock;
class FocusSettings;

// Everything one successful start-up builds: the store and every model over it, owned in one place. The members
// are declared in the order they are built, so C++ releases them in the reverse order: every model is gone before
// the store and the models it holds references to (a model keeps a Database&, not a share of the store). A retry
// of start-up releases the whole graph and builds a new one; nothing outside holds a reference into the graph
// longer than the graph lives.
//
// What outlives a retry stays with AppModel: the settings made at launch (focus, new-card location), the clock,
// and what needs no store (the status item, the quick-action provider).
class ModelGraph {
public:
    // Builds the models over an opened and migrated store. focus and clock must outlive the graph.
    ModelGraph(TolvanServices services, FocusSettings& focus, Clock& clock);
    ~ModelGraph();

    ModelGraph(const ModelGraph&) = delete;
    ModelGraph& operator=(const ModelGraph&) = delete;

    const TolvanServices& services() const { return m_services; }
    Database& database() const { return *m_services.database; }
    TimerModel& timer() { return m_timer; }
    const TimerModel& timer() const { return m_timer; }

private:
    // 1. The store: container, database executor, change notifier and what the start-up migration did.
    TolvanServices m_services;
    // 2. The timer: the one owner of the open time session.
    TimerModel m_timer;

    // The models still to come take their places below, in this order (each after what it is built from):
    // 3. the desktop provider, the workspace bindings and the workspace model;
    // 4. the board view settings and the board model (over the timer and the workspace model);
    // 5. the workspace timing settings and the work coordinator, with the application delegate's four hooks;
    // 6. the workspace shortcuts and the desktop switcher;
    // 7. the desktop-label settings, the Mission Control watcher and the desktop-label controller;
    // 8. the diagnostics model;
    // 9. the analytics model;
    // 10. the focus panel, the focus-length prompt and its panel.
};

} // namespace tolvan
