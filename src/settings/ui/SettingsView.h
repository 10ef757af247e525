#pragma once

#include "base/RequestGuard.h"
#include "folders/NewCardFolder.h"
#include "settings/Appcast.h"
#include "settings/UpdateChecker.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class AppearanceSetting;
class BoardModel;
class ChangeSignal;
class DesktopIdentityMigration;
class DesktopLabelController;
class DesktopLabelSection;
class FinderIntegration;
class FinderSection;
class FinderTagMirror;
class FocusSettings;
class NewCardLocationSettings;
class WorkspaceShortcuts;
class WorkspaceShortcutsSection;

// "Appearance": the Theme segments (System, Light, Dark), one checkable button each in an exclusive group.
class AppearanceSection final : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSection(AppearanceSetting& setting, QWidget* parent = nullptr);

private:
    void show();
    QPointer<AppearanceSetting> m_setting;
};

// "Focus": "Session length" among the model's length choices and "Show card names on screen".
class FocusSection final : public QWidget {
    Q_OBJECT
public:
    explicit FocusSection(FocusSettings& settings, QWidget* parent = nullptr);

private:
    void showLengths();
    FocusSettings& m_settings;
};

// "New Cards": where new cards go, "Choose…", and the stored folder's problem while there is one.
class NewCardsSection final : public QWidget {
    Q_OBJECT
public:
    explicit NewCardsSection(NewCardLocationSettings& location, QWidget* parent = nullptr);

    // Checks the stored folder again, superseding a check under way.
    QCoro::Task<> validate();
    QCoro::Task<> choose();

private:
    void showFolder();
    void showProblem();

    NewCardLocationSettings& m_location;
    std::optional<NewCardFolder::Failure> m_problem;
    std::optional<QString> m_pickedName;
    RequestGeneration m_validations;
    QLabel* m_folder;
    QWidget* m_problemRow;
    QLabel* m_problemText;
};

// "Updates": one row from the section's own check, made each time the section is built.
class UpdateSection final : public QWidget {
    Q_OBJECT
public:
    // open shows the download page (the default browser).
    UpdateSection(UpdateChecker checker, std::function<void(const QUrl&)> open, QWidget* parent = nullptr);

    const std::optional<Appcast::Verdict>& verdict() const { return m_verdict; }
    const std::optional<QDateTime>& staleSince() const { return m_staleSince; }
    // Runs one check and shows its outcome; nothing once the section is gone.
    QCoro::Task<> refresh();

private:
    void showRow();

    UpdateChecker m_checker;
    std::function<void(const QUrl&)> m_open;
    QUrl m_downloadPage;
    std::optional<Appcast::Verdict> m_verdict;
    std::optional<QDateTime> m_staleSince;
    QLabel* m_label;
    QLabel* m_value;
    QPushButton* m_link;
    QPushButton* m_retry;
    QLabel* m_failure;
    RequestGeneration m_checks;
};

// The settings window's content: one column of Appearance, Focus, New Cards, the sections start-up makes possible
// (until then the row "Tolvan is still starting up.") and Updates. It keeps no setting of its own: every control
// calls its model.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    // What start-up builds, each null until it has been built (and again once it is being released).
    struct Started {
        BoardModel* board = nullptr;
        FinderTagMirror* tagMirror = nullptr;
        DesktopLabelController* desktopLabels = nullptr;
        WorkspaceShortcuts* workspaceShortcuts = nullptr;
        bool operator==(const Started&) const = default;
    };
    struct Models {
        AppearanceSetting& appearance;
        FocusSettings& focus;
        NewCardLocationSettings& newCardLocation;
        DesktopIdentityMigration& desktopIdentityMigration;
        // What start-up has built now, and the signal that tells when that may have changed.
        std::function<Started()> started;
        ChangeSignal* startupChanges = nullptr;
        // Makes the Finder section's own integration (the section keeps it).
        std::function<FinderIntegration*()> makeFinderIntegration;
        // Installs the app's hot keys again with the app's handler.
        std::function<void()> reinstallShortcuts;
        // Opens a window of the app by its identifier.
        std::function<void(const QString&)> openWindow;
        UpdateChecker checker;
        std::function<void(const QUrl&)> open;
    };

    explicit SettingsView(Models models, QWidget* parent = nullptr);

    UpdateSection* updates() const { return m_updates; }
    NewCardsSection* newCards() const { return m_newCards; }
    FinderSection* finder() const { return m_finder; }
    DesktopLabelSection* desktops() const { return m_desktops; }
    WorkspaceShortcutsSection* workspaceShortcuts() const { return m_shortcuts; }

    // What the shortcuts section runs after a change: installs the hot keys again while the app's shortcuts exist.
    void reinstallShortcuts();

protected:
    bool event(QEvent* event) override;

private:
    void showStartup();
    // Lays the sections out in their order, the ones that are not there left out.
    void arrange();
    // The height the content needs at the column's width: the window follows its content.
    void fitHeight();

    std::function<Started()> m_started;
    std::function<FinderIntegration*()> m_makeFinderIntegration;
    std::function<void()> m_reinstallShortcuts;
    std::function<void(const QString&)> m_openWindow;
    DesktopIdentityMigration& m_migration;
    Started m_shown;
    bool m_fitting = false;
    QWidget* m_appearance;
    QWidget* m_focus;
    QLabel* m_startingUp;
    NewCardsSection* m_newCards;
    FinderSection* m_finder = nullptr;
    DesktopLabelSection* m_desktops = nullptr;
    WorkspaceShortcutsSection* m_shortcuts = nullptr;
    UpdateSection* m_updates;
};

} // namespace tolvan
