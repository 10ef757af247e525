/*
 * Keeps a popup in step with whether the prompt is asking. A change of that state posts a single
 * sync, which hides the panel or fills it with a fresh view and places it by the pointer. The
 * view's callback and the panel's dismissal both answer the prompt, and the prompt's next change
 * leads back to a sync.
 */
#include "timing/ui/FocusBudgetPanelController.h"

#include "base/PostedTask.h"
#include "timing/FocusBudgetPrompt.h"
#include "timing/FocusSettings.h"
#include "timing/ui/FocusBudgetPanel.h"
#include "timing/ui/FocusBudgetView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace tolvan {

FocusBudgetPanelController::FocusBudgetPanelController(FocusBudgetPrompt& prompt, FocusSettings& settings,
                                                       QObject* parent)
    : QObject(parent)
    , m_prompt(prompt)
    , m_settings(settings) {
    connect(&m_prompt, &FocusBudgetPrompt::isAskingChanged, this, &FocusBudgetPanelController::scheduleSync);
}

FocusBudgetPanelController::~FocusBudgetPanelController() {
    if (m_panel)
        m_panel->setOnDismiss({});
}

void FocusBudgetPanelController::scheduleSync() {
    if (m_syncScheduled)
        return;
    m_syncScheduled = true;
    postCall(this, [this] {
        // Cleared before the sync, so a change raised during it posts another one instead of being
        // swallowed.
        m_syncScheduled = false;
        sync();
    });
}

void FocusBudgetPanelController::sync() {
    if (!m_prompt.isAsking()) {
        if (m_panel)
            m_panel->hide();
        return;
    }
    show();
}

void FocusBudgetPanelController::show() {
    if (!m_panel) {
        m_panel = std::make_unique<FocusBudgetPanel>();
        // Gone without an answer (a click outside): the question is cancelled. After an answer nobody waits and
        // this does nothing.
        m_panel->setOnDismiss([this] { m_prompt.answer(std::nullopt); });
    }
    // The view highlights the button whose length equals the pick exactly, so the stored target is
    // first mapped to a choice.
    const qint64 pick = FocusBudgetPrompt::nearestChoice(m_settings.targetSeconds());
    QPointer<FocusBudgetPanelController> self(this);
    m_panel->setView(new FocusBudgetView(pick, [self](std::optional<qint64> seconds) {
        if (self)
            self->m_prompt.answer(seconds);
    }));

    QList<FocusBudgetPrompt::Screen> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.append({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
    // Needs the view in place already, since the size hint comes from the panel's new content.
    const QRectF frame = FocusBudgetPrompt::frameNearPointer(screens, QSizeF(m_panel->sizeHint()), QCursor::pos());
    m_panel->move(frame.topLeft().toPoint());
    m_panel->show();
    m_panel->raise();
}

} // namespace tolvan
