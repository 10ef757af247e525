#pragma once

#include "base/Clock.h"
#include "store/TolvanServices.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tolvan {

// One report of the diagnostics window: the start-up facts copied from the services (the container, the
// migration's outcome and the change notice's name) and the database measured afresh at each load.
struct DiagnosticsReport {
    AppGroupContainer container;
    MigrationOutcome migration;
    DatabaseDiagnostics database;
    QString notificationName;
    // The settings files this process kept aside because they could not be read.
    QStringList keptAsideSettings;
    bool operator==(const DiagnosticsReport&) const = default;
};

// The model behind the diagnostics window: the report of the last load (or its failure's text) and a live count
// of the change notices that reach this process from the first load on. Built once by start-up; never writes to the
// database and never posts the notice itself. Main thread.
class DiagnosticsModel final : public QObject {
    Q_OBJECT

public:
    struct State {
        enum class Kind { loading, ready, failed };
        Kind kind = Kind::loading;
        std::optional<DiagnosticsReport> report;
        QString failure;

        static State loading() { return {}; }
        static State ready(DiagnosticsReport report) { return {Kind::ready, std::move(report), {}}; }
        static State failed(QString text) { return {Kind::failed, std::nullopt, std::move(text)}; }
        bool operator==(const State&) const = default;
    };

    // The clock stamps each counted notice; it must outlive the model.
    DiagnosticsModel(TolvanServices services, Clock& clock, QObject* parent = nullptr);
    ~DiagnosticsModel() override;

    const TolvanServices& services() const { return m_services; }
    const State& state() const { return m_state; }
    qint64 notificationsReceived() const { return m_notificationsReceived; }
    const std::optional<QDateTime>& lastNotificationAt() const { return m_lastNotificationAt; }
    // Whether the notice registration is in place (made by the first load whose registration succeeds).
    bool isObserving() const { return m_observation != nullptr; }

    // Passes through loading, registers for the notices when not yet registered (before the first suspension, so two
    // loads never register twice), reads the database's diagnostics and ends ready or failed. Never throws.
    QCoro::Task<> load();
    // Counts one notice at the clock's time.
    void recordNotification();

signals:
    void stateChanged();
    void notificationsReceivedChanged();
    void lastNotificationAtChanged();
    void observationChanged();

private:
    void setState(State state);

    TolvanServices m_services;
    Clock& m_clock;
    State m_state;
    qint64 m_notificationsReceived = 0;
    std::optional<QDateTime> m_lastNotificationAt;
    std::unique_ptr<DatabaseChangeNotifier::Observation> m_observation;
};

} // namespace tolvan
