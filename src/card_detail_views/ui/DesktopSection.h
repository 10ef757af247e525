#pragma once

#include "card_detail_views/DesktopSectionAction.h"
#include "card_detail_views/ui/PaneDisclosure.h"
#include "store/Card.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QMenu;

namespace tolvan {

class BoardModel;
class CardDetailModel;
class MotionPreference;

// The card detail pane's Desktop pane: the collapsible pane "Desktop" that tells how the card stands with the
// desktops (none can be read, it has none, which one it has and whether the user is on it, or that its desktop is
// gone) and offers the actions that fit, as buttons and in the box's context menu. It keeps no state: each drawing
// reads the board, its desktops and work coordinator and the card's detail model, and it draws again when any of
// them tells of a change.
class DesktopSection : public QWidget {
    Q_OBJECT
public:
    DesktopSection(BoardModel& board, Card card, CardDetailModel& detail, PaneDisclosure::Binding expanded,
                   MotionPreference* motion, QWidget* parent = nullptr);

    BoardModel* board() const;
    CardDetailModel* detail() const;
    const Card& card() const { return m_card; }
    // The card shown (again, after a board change).
    void setCard(Card card);

    PaneDisclosure* disclosure() const { return m_disclosure; }
    // The box while the pane is open, else null.
    QWidget* box() const;

    // What each drawing works from, read now.
    WorkspaceState state() const;
    std::optional<StartFocus> start() const;
    QList<DesktopSectionAction> actions() const;
    std::optional<QString> desktopName() const;
    QString summary() const;
    std::optional<bool> paused() const;

    // Carries out one action: focus and switching run as tasks of the board, assigning happens at once, and
    // unassigning drops the binding and reloads the bindings whatever the drop did.
    void perform(const DesktopSectionAction& action);

    // The box's context menu: one item per action offered now (none without actions).
    QMenu* makeContextMenu(QWidget* parent);

private:
    void redraw();

    QPointer<BoardModel> m_board;
    Card m_card;
    QPointer<CardDetailModel> m_detail;
    PaneDisclosure* m_disclosure = nullptr;
};

} // namespace tolvan
