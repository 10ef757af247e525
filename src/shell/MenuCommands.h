#pragma once

#include "shell/MenuCommand.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace tolvan {

class AppModel;
class BoardModel;
class FolderChooser;
class TimerModel;

// The models the menus read and call: absent until start-up has built them (and after a failed start-up).
struct MenuModels {
    BoardModel* board = nullptr;
    TimerModel* timer = nullptr;
};

// The rules of the app's menu items, without widgets: each item's text, enabled state and check mark computed from
// the models as they are now, and the operation an item starts when chosen. The items hold no state of their own
// and show no message: the operations report their failures themselves.
class MenuCommands final : public QObject {
    Q_OBJECT

public:
    using ModelsSource = std::function<MenuModels()>;
    using OpenWindow = std::function<void(const QString& identifier)>;

    // models is asked again at every evaluation and every choice; call modelsChanged() when its answer changes.
    explicit MenuCommands(ModelsSource models, QObject* parent = nullptr);
    // Over the app's graph; follows its building and release by itself.
    explicit MenuCommands(AppModel& app, QObject* parent = nullptr);
    ~MenuCommands() override;

    // Opens (or brings forward) the window with that identifier: "board", "analytics", "diagnostics".
    void setOpenWindow(OpenWindow open) { m_openWindow = std::move(open); }
    // The panel of "Add Folder…"; without one the command chooses nothing. Must outlive this object or be unset.
    void setFolderChooser(FolderChooser* chooser) { m_chooser = chooser; }
    // What "Quit" does.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }

    // The item as it is to be shown now.
    MenuItemState state(MenuCommand command) const;
    static MenuItemState state(MenuCommand command, const MenuModels& models);

    // Chooses the item. checked is the check mark's state after the menu toggled it, for the items with a check
    // mark (the sorting item takes it; the modes and presets ignore it). Does nothing when the item is disabled.
    // An asynchronous operation starts on a later turn of the event loop; nothing waits for it.
    void trigger(MenuCommand command, std::optional<bool> checked = std::nullopt);

    // The models source answers differently now (start-up built or released the graph).
    void modelsChanged();

signals:
    // Something the items read has changed; one signal, on a later turn, for every burst of changes.
    void statesChanged();

private:
    void perform(MenuCommand command, std::optional<bool> checked);
    void openWindow(const QString& identifier) const;
    // "Add Folder…": the chooser's folders, on a later turn, become cards of the board.
    void chooseFoldersToAdd(const QPointer<BoardModel>& board);
    void subscribe();
    void scheduleStatesChanged();

    ModelsSource m_models;
    OpenWindow m_openWindow;
    FolderChooser* m_chooser = nullptr;
    std::function<void()> m_quit;
    QList<QMetaObject::Connection> m_subscriptions;
    QPointer<QObject> m_subscribedBoard;
    QPointer<QObject> m_subscribedTimer;
    bool m_changePosted = false;
};

} // namespace tolvan
