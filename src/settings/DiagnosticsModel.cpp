/*
 * Collects the diagnostics report for display and counts the notices that arrive meanwhile. load()
 * moves the state to loading, registers the observer if there is none yet, awaits the database's
 * facts and ends in ready or failed. It can be called again, which reads afresh but keeps the
 * observer and the count.
 */
#include "settings/DiagnosticsModel.h"

#include "base/PostedTask.h"
#include "base/Settled.h"
#include "platform/Defaults.h"

#include <QPointer>

namespace tolvan {

DiagnosticsModel::DiagnosticsModel(TolvanServices services, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_clock(clock) {}

DiagnosticsModel::~DiagnosticsModel() = default;

void DiagnosticsModel::setState(State state) {
    // Setting an equal state emits nothing, so observers hear only of real changes.
    if (m_state == state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

void DiagnosticsModel::recordNotification() {
    ++m_notificationsReceived;
    emit notificationsReceivedChanged();
    m_lastNotificationAt = m_clock.now();
    emit lastNotificationAtChanged();
}

QCoro::Task<> DiagnosticsModel::load() {
    setState(State::loading());
    // Registered before the database is looked at, so notices are counted even when the reading
    // fails. If registering gave nothing, the next load() tries again.
    if (!m_observation) {
        // Each notice becomes one posted call, which counts it while the model is there.
        QPointer<DiagnosticsModel> weak(this);
        m_observation = m_services.notifier.observe(this, [weak] {
            if (!weak)
                return;
            postCall(weak.data(), [weak] {
                if (weak)
                    weak->recordNotification();
            });
        });
        if (m_observation)
            emit observationChanged();
    }
    QPointer<DiagnosticsModel> self(this);
    // The local shared pointer keeps the database alive through the await, even if the model is
    // destroyed meanwhile.
    const std::shared_ptr<Database> database = m_services.database;
    if (!database) {
        setState(State::failed(QStringLiteral("The shared database is not open.")));
        co_return;
    }
    auto reading = settle(database->diagnostics());
    Settled<DatabaseDiagnostics> read = co_await std::move(reading);
    // The model may have gone during the await, so no member is touched before this check.
    if (!self)
        co_return;
    if (!read) {
        setState(State::failed(read.errorText()));
        co_return;
    }
    setState(State::ready(DiagnosticsReport{m_services.container, m_services.migration, std::move(*read),
                                            m_services.notifier.name(), Defaults::keptAsideFiles()}));
}

} // namespace tolvan
