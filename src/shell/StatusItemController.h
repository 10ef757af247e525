#pragma once

#include "desktops/StatusWorkspaces.h"
#include "shell/MenuBarTitle.h"
#include "shell/StatusItemContent.h"
#include "store/Card.h"
#include "store/Project.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace tolvan {

class AppModel;
class BoardModel;
class TimerModel;

// The facts one title is made of, read from the models (plain values, so the title rules are plain functions).
struct StatusTitleFacts {
    // Card names may be shown (the focus setting).
    bool namesShown = true;
    // The running focus session: the open session unless it is automatic without a target.
    std::optional<QString> focusSessionCardID;
    bool hasFocusSession = false;
    // The timer's own name of the focus card, for a card the board does not hold.
    std::optional<QString> timerFocusCardName;
    // Seconds left to the target (negative past it), none without a target of a second or more.
    std::optional<double> remaining;
    double elapsed = 0;
    QList<Card> cards;
    QList<Project> projects;
    // The desktops, when they can be read.
    bool hasWorkspaces = false;
    std::optional<QString> currentSpaceUUID;
    QStringList allSpaceUUIDs;
    std::optional<QString> boundCardID; // the card bound to the current desktop
    bool paused = false;
};

// The status item's model: what the item shows, computed from the timer, the board and the desktops, and computed
// again (on a later turn, once for any burst of changes) whenever something it read changes. Views follow
// contentChanged; the content is told only when it differs from the last one.
class StatusItemController final : public QObject {
    Q_OBJECT

public:
    // The models to read; the timer and the board exist together or not at all.
    struct Models {
        TimerModel* timer = nullptr;
        BoardModel* board = nullptr;
        const StatusWorkspaces* workspaces = nullptr;
        bool onDesktopTimePaused = false;
    };
    using ModelsSource = std::function<std::optional<Models>()>;

    // models is asked once at every pass; call invalidate() when its answer changes for a reason the controller does
    // not follow itself (the desktops, the pause).
    explicit StatusItemController(ModelsSource models, QObject* parent = nullptr);
    // Over the app's graph: follows its building and release by itself.
    explicit StatusItemController(AppModel& app, QObject* parent = nullptr);
    ~StatusItemController() override;

    // The content of the last pass: the glyph alone at first.
    const StatusItemContent& content() const { return m_content; }

    // Asks for one pass on a later turn (several asks before it make one pass).
    void invalidate();
    // One pass now.
    void update();

    static StatusItemContent currentContent(const std::optional<Models>& models);
    static StatusTitleFacts facts(const TimerModel& timer, const BoardModel& board, const StatusWorkspaces* workspaces,
                                  bool paused);
    static MenuBarTitle menuBarTitle(const StatusTitleFacts& facts);
    static StatusItemContent content(const MenuBarTitle& title);

    // The colour of a swatch whose colour text does not parse.
    static QString fallbackSwatchHex() { return QStringLiteral("#8E8E93"); }

signals:
    void contentChanged();

private:
    void subscribe(const std::optional<Models>& models);

    ModelsSource m_models;
    StatusItemContent m_content;
    // How many passes ran, and the count at which the posted pass was asked for.
    qint64 m_passes = 0;
    qint64 m_scheduledFor = -1;
    QList<QMetaObject::Connection> m_subscriptions;
    QPointer<QObject> m_subscribedTimer;
    QPointer<QObject> m_subscribedBoard;
    QPointer<const QObject> m_subscribedWorkspaces;
};

} // namespace tolvan
