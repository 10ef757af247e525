#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QUrl>

#include "platform/Launcher.h"
#include "settings/ui/SettingsView.h"

#include <functional>
#include <memory>

namespace tolvan {

class AppModel;
class AppearanceSetting;
class ChangeSignal;

// The shortcuts of a single window's Close action: Ctrl+W, then the platform's other close keys, each once (an
// action that holds a key twice makes it ambiguous, and the key then does nothing).
QList<QKeySequence> closeWindowShortcuts(const QList<QKeySequence>& platformClose);

// The app's single windows besides the board, each made the first time it is opened and reused after: "Analytics"
// (identifier "analytics", 720 by 720), "Tolvan Diagnostics" ("diagnostics", 760 by 680) and the settings window
// ("settings", "Tolvan Settings", as wide as its column and as high as its content). Opening one that is open brings
// it forward. Until start-up builds their models the analytics and diagnostics windows show that Tolvan is still
// starting up; the settings window works at once.
class SceneWindows final : public QObject {
    Q_OBJECT
public:
    // Registers the windows with the app and the appearance, which must outlive this object. openURL shows a web page
    // (the settings' download link).
    SceneWindows(AppModel& app, AppearanceSetting& appearance, std::function<void(const QUrl&)> openURL,
                 QObject* parent = nullptr);
    ~SceneWindows() override;

    static QString analytics() { return QStringLiteral("analytics"); }
    static QString diagnostics() { return QStringLiteral("diagnostics"); }
    static QString settings() { return QStringLiteral("settings"); }

    // The window of that identifier once it has been opened, else null.
    QWidget* window(const QString& identifier) const;

private:
    void open(const QString& identifier);
    // The settings window's models that start-up builds, as far as they are there now.
    SettingsView::Started started() const;

    AppModel& m_app;
    AppearanceSetting& m_appearance;
    std::function<void(const QUrl&)> m_openURL;
    // Tells the settings window when start-up may have built a model it shows.
    ChangeSignal* m_startup;
    // While the graph is being released its models are no longer offered.
    bool m_graphReleasing = false;
    // Starts the badge companion and the desktop's settings for the settings window.
    SystemLauncher m_launcher;
    std::unique_ptr<QWidget> m_analytics;
    std::unique_ptr<QWidget> m_diagnostics;
    std::unique_ptr<QWidget> m_settings;
};

} // namespace tolvan
