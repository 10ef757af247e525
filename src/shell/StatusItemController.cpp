/*
 * Computes what the status item shows from the timer, the board and the desktops. A change signal
 * calls invalidate(), which posts one update(); that pass asks the source for the models, renews
 * the subscriptions and emits contentChanged if the result differs. The result comes from a chain
 * of static functions without shared state: facts() copies plain values, menuBarTitle() applies
 * the title rules and content() reduces the title to mark and text. The constructors run no pass,
 * and models are subscribed to only during one, so the first pass has to be asked for.
 */
#include "shell/StatusItemController.h"

#include "base/ClockText.h"
#include "base/PostedTask.h"
#include "base/Text.h"
#include "board/BoardModel.h"
#include "desktops/WorkspaceModel.h"
#include "shell/AppModel.h"
#include "store/ProjectPalette.h"
#include "timing/TimerModel.h"

#include <cmath>

namespace tolvan {

namespace {

// The result points into the given list and is valid only as long as that list is; null when no
// card matches.
const Card* cardWithID(const QList<Card>& cards, const QString& id) {
    for (const Card& card : cards) {
        if (card.id == id)
            return &card;
    }
    return nullptr;
}

// A name of nothing but whitespace counts as no name, so callers can fall back to another label.
std::optional<QString> trimmedNonEmpty(const QString& text) {
    QString trimmed = text::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

StatusItemController::StatusItemController(ModelsSource models, QObject* parent)
    : QObject(parent)
    , m_models(std::move(models)) {}

// The source holds the app weakly: once the app or its graph is gone it answers nullopt, and a
// pass falls back to the bare glyph.
StatusItemController::StatusItemController(AppModel& app, QObject* parent)
    : StatusItemController(
          [app = QPointer<AppModel>(&app)]() -> std::optional<Models> {
              ModelGraph* graph = app ? app->graph() : nullptr;
              if (!graph)
                  return std::nullopt;
              return Models{&graph->timer(), &graph->board(), &graph->workspaces(),
                            graph->workCoordinator().isPaused()};
          },
          parent) {
    // The signal may come again for the same graph; the unique connection then keeps the pause
    // from being followed twice. Qt supports that for member functions, not for lambdas.
    connect(&app, &AppModel::servicesChanged, this, [this, model = QPointer<AppModel>(&app)] {
        // The pause of on-desktop time, followed for each graph (the connection goes with its coordinator).
        if (ModelGraph* graph = model ? model->graph() : nullptr)
            connect(&graph->workCoordinator(), &WorkCoordinator::isPausedChanged, this,
                    &StatusItemController::invalidate, Qt::UniqueConnection);
        invalidate();
    });
    // The graph goes right after this signal: nothing of it is read again.
    connect(&app, &AppModel::graphReleasing, this, [this] { subscribe(std::nullopt); });
}

StatusItemController::~StatusItemController() = default;

// The pass count serves as a ticket. At count 3 the first ask stores 3 and posts; further asks see
// 3 == 3 and return. After the pass the count is 4, so the next ask posts again. The initial -1
// lets the very first ask through.
void StatusItemController::invalidate() {
    if (m_scheduledFor == m_passes)
        return; // a pass is already on its way
    m_scheduledFor = m_passes;
    const qint64 generation = m_passes;
    postCall(this, [this, generation] {
        // A pass that ran meanwhile made this one unnecessary.
        if (m_passes == generation)
            update();
    });
}

void StatusItemController::update() {
    // Counted before anything is read: a change signalled during this pass can then post another
    // one, and a pass posted earlier sees a newer count and does nothing.
    ++m_passes;
    const std::optional<Models> models = m_models ? m_models() : std::nullopt;
    subscribe(models);
    StatusItemContent next = currentContent(models);
    if (next == m_content)
        return;
    // Stored before the signal, so a slot that calls content() reads the new value.
    m_content = std::move(next);
    emit contentChanged();
}

void StatusItemController::subscribe(const std::optional<Models>& models) {
    QObject* timer = models ? models->timer : nullptr;
    QObject* board = models ? models->board : nullptr;
    // The desktops are followed when they are a model that signals (the app's workspace model).
    const WorkspaceModel* workspaces = models ? dynamic_cast<const WorkspaceModel*>(models->workspaces) : nullptr;
    // Most passes find the same models and keep their connections. The stored pointers are
    // QPointers and turn null when a model is destroyed, so a new model at the same address is
    // still subscribed to.
    if (timer == m_subscribedTimer && board == m_subscribedBoard && workspaces == m_subscribedWorkspaces)
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
    m_subscribedTimer = timer;
    m_subscribedBoard = board;
    m_subscribedWorkspaces = workspaces;
    // Reached with the old connections dropped and the new pointers stored, so nullopt simply
    // unsubscribes from everything.
    if (!models || !models->timer || !models->board)
        return;
    const auto changed = [this] { invalidate(); };
    TimerModel* t = models->timer;
    // Everything a pass reads: the open session, the name the timer keeps, the clock and the names setting.
    m_subscriptions.append(connect(t, &TimerModel::openSessionChanged, this, changed));
    m_subscriptions.append(connect(t, &TimerModel::focusCardNameChanged, this, changed));
    m_subscriptions.append(connect(t, &TimerModel::elapsedChanged, this, changed));
    m_subscriptions.append(connect(&t->focus(), &FocusSettings::showsCardNameInFocusPanelChanged, this, changed));
    m_subscriptions.append(connect(models->board, &BoardModel::cardsChanged, this, changed));
    m_subscriptions.append(connect(models->board, &BoardModel::projectsChanged, this, changed));
    // Desktops of another StatusWorkspaces type are still read by facts(), but their changes need
    // an invalidate() from outside.
    if (workspaces) {
        // The current desktop, its card and the desktop list.
        m_subscriptions.append(connect(workspaces, &WorkspaceModel::currentSpaceUUIDChanged, this, changed));
        m_subscriptions.append(connect(workspaces, &WorkspaceModel::boundSpaceByCardChanged, this, changed));
        m_subscriptions.append(connect(workspaces, &WorkspaceModel::displaysChanged, this, changed));
    }
}

StatusItemContent StatusItemController::currentContent(const std::optional<Models>& models) {
    if (!models || !models->timer || !models->board)
        return {};
    return content(
        menuBarTitle(facts(*models->timer, *models->board, models->workspaces, models->onDesktopTimePaused)));
}

StatusItemContent StatusItemController::content(const MenuBarTitle& title) {
    StatusItemContent content;
    // The title carries the desktop's colour even when it is about the focus card, so the subject
    // has to be checked too.
    if (title.subjectIsDesktop && title.desktopColorHex)
        content.mark = StatusItemContent::Mark::swatch(*title.desktopColorHex);
    content.text = title.text();
    return content;
}

StatusTitleFacts StatusItemController::facts(const TimerModel& timer, const BoardModel& board,
                                             const StatusWorkspaces* workspaces, bool paused) {
    StatusTitleFacts facts;
    facts.namesShown = timer.focus().showsCardNameInFocusPanel();
    // Without a focus session the times keep their defaults: no remaining time and 0 elapsed.
    if (const std::optional<TimeSession> session = timer.focusSession()) {
        facts.hasFocusSession = true;
        facts.focusSessionCardID = session->cardID;
        facts.remaining = timer.remaining();
        facts.elapsed = timer.elapsed();
    }
    facts.timerFocusCardName = timer.focusCardName();
    facts.cards = board.cards();
    facts.projects = board.projects();
    if (workspaces) {
        facts.hasWorkspaces = true;
        facts.currentSpaceUUID = workspaces->currentSpaceUUID();
        facts.allSpaceUUIDs = workspaces->allSpaceUUIDs();
        if (facts.currentSpaceUUID)
            facts.boundCardID = workspaces->cardBoundToSpace(*facts.currentSpaceUUID);
    }
    facts.paused = paused;
    return facts;
}

// Finds the desktop's card and the focus card, derives colour, label, focus name and clock from
// them, and only then chooses which of the two the title is about. On the second desktop, with no
// bound card and no session, the subject is "Desktop 2" and there is no clock.
MenuBarTitle StatusItemController::menuBarTitle(const StatusTitleFacts& facts) {
    // The card of the current desktop, when it is on the board and not archived.
    const Card* desktopCard = nullptr;
    if (facts.hasWorkspaces && facts.currentSpaceUUID && facts.boundCardID) {
        const Card* card = cardWithID(facts.cards, *facts.boundCardID);
        if (card && !card->isArchived())
            desktopCard = card;
    }
    const Card* focusCard = facts.hasFocusSession && facts.focusSessionCardID
                                ? cardWithID(facts.cards, *facts.focusSessionCardID)
                                : nullptr;

    // No project, or one missing from the list, leaves the colour empty and so the glyph in place;
    // a project whose colour text is invalid gets the fallback swatch instead.
    std::optional<QString> desktopColor;
    if (desktopCard && desktopCard->projectID) {
        for (const Project& project : facts.projects) {
            if (project.id == *desktopCard->projectID) {
                desktopColor = ProjectPalette::isValidHex(project.color) ? project.color : fallbackSwatchHex();
                break;
            }
        }
    }

    std::optional<QString> desktopLabel;
    if (facts.hasWorkspaces && facts.currentSpaceUUID) {
        // A current desktop missing from the list gives -1 and no label, since no number could be
        // shown for it.
        const qsizetype index = facts.allSpaceUUIDs.indexOf(*facts.currentSpaceUUID);
        if (index >= 0) {
            const std::optional<QString> name =
                facts.namesShown && desktopCard ? trimmedNonEmpty(desktopCard->name()) : std::nullopt;
            // The name is cut to 40 graphemes, so a composed character is not split. Without a
            // name the position counts from one: index 1 becomes "Desktop 2".
            desktopLabel =
                name ? text::graphemePrefix(*name, 40) : QStringLiteral("Desktop ") + QString::number(index + 1);
        }
    }

    // The timer's name is used only if the card is not on the board; a board card with a blank
    // name gives no name at all.
    std::optional<QString> focusName;
    if (facts.namesShown) {
        if (focusCard)
            focusName = trimmedNonEmpty(focusCard->name());
        else if (facts.timerFocusCardName)
            focusName = trimmedNonEmpty(*facts.timerFocusCardName);
    }

    // Without a target the clock counts up. Past the target the plus sign waits until the overrun
    // rounds to a whole second: -0.4 rounds to 0 and stays plain, -0.5 rounds to 1 and gets the
    // plus.
    std::optional<QString> clock;
    if (facts.hasFocusSession) {
        if (!facts.remaining)
            clock = clockText(facts.elapsed);
        else if (std::round(-*facts.remaining) >= 1)
            clock = QStringLiteral("+") + clockText(-*facts.remaining);
        else
            clock = clockText(*facts.remaining);
    }

    MenuBarTitle title;
    // The test of boundCardID is needed because two empty optionals compare equal: a session
    // without a card would otherwise match a desktop without one.
    const bool aboutDesktop =
        !facts.hasFocusSession || (facts.boundCardID && facts.focusSessionCardID == facts.boundCardID);
    if (aboutDesktop) {
        title.subject = desktopLabel;
        title.subjectIsDesktop = desktopLabel.has_value();
        title.leadsWithFocus = false;
    } else {
        title.subject = focusName;
        title.subjectIsDesktop = false;
        title.leadsWithFocus = true;
    }
    title.clock = clock;
    // A running clock takes precedence, so the pause shows only without a focus session.
    title.showsPaused = facts.paused && !clock;
    title.desktopColorHex = desktopColor;
    return title;
}

} // namespace tolvan
