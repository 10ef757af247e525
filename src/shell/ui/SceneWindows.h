#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace tolvan {

class AppModel;

// The app's single windows besides the board, each made the first time it is opened and reused after: "Analytics"
// (identifier "analytics", 720 by 720), "Tolvan Diagnostics" ("diagnostics", 760 by 680) and the settings window
// (registered as "settings"). Opening one that is open brings it forward. Until start-up builds their models they
// show that Tolvan is still starting up.
class SceneWindows final : public QObject {
    Q_OBJECT
public:
    // Registers the windows with the app, which must outlive this object.
    explicit SceneWindows(AppModel& app, QObject* parent = nullptr);
    ~SceneWindows() override;

    static QString analytics() { return QStringLiteral("analytics"); }
    static QString diagnostics() { return QStringLiteral("diagnostics"); }
    static QString settings() { return QStringLiteral("settings"); }

    // The window of that identifier once it has been opened, else null.
    QWidget* window(const QString& identifier) const;

private:
    void open(const QString& identifier);

    AppModel& m_app;
    std::unique_ptr<QWidget> m_analytics;
    std::unique_ptr<QWidget> m_diagnostics;
    std::unique_ptr<QWidget> m_settings;
};

} // namespace tolvan
