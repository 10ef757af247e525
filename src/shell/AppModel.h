#pragma once

#include "base/Completion.h"
#include "store/TolvanServices.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace tolvan {

// The owner of the app's model graph. start() opens the shared store in the App Group container and, once it is
// open, the app is ready; until then the windows show the start-up state.
class AppModel : public QObject {
    Q_OBJECT
public:
    // What the board window shows: the start-up is running, it failed (with the error's own text), or it is done.
    struct Startup {
        enum class Phase { failed, starting, ready };
        Phase phase = Phase::starting;
        QString message; // the failure's description

        static Startup starting() { return {Phase::starting, {}}; }
        static Startup ready() { return {Phase::ready, {}}; }
        static Startup failed(QString message) { return {Phase::failed, std::move(message)}; }
        bool operator==(const Startup&) const = default;
    };

    explicit AppModel(QObject* parent = nullptr);
    ~AppModel() override;

    const Startup& startup() const { return m_startup; }
    // Present after a successful start-up.
    const std::optional<TolvanServices>& services() const { return m_services; }
    bool isStarting() const { return m_starting.has_value(); }

    // Runs the start-up once at a time: a call while one runs waits for it; after a success it returns at once;
    // after a failure it runs the whole sequence again. Never throws.
    QCoro::Task<> start();
    // Releases what an earlier start left behind, then starts again (the failure view's "Try again").
    QCoro::Task<> retry();

    // The file name of the database inside the container.
    static QString databaseFileName() { return QStringLiteral("Tolvan.sqlite"); }

signals:
    void startupChanged();
    void servicesChanged();

private:
    QCoro::Task<> runStartup();
    void setStartup(Startup startup);

    Startup m_startup;
    std::optional<TolvanServices> m_services;
    std::optional<Completion<>> m_starting;
};

} // namespace tolvan
