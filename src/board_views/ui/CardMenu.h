#pragma once

#include "board_views/CardMenuRules.h"

#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractItemView;

namespace tolvan {

class BoardColumnModel;
class BoardModel;

// An empty menu that draws the entries marked destructive in red and its disabled entries without an etched
// shadow, like the card menu; and the mark.
QMenu* makeEntryMenu(QWidget* parent);
void setDestructive(QAction* action);

// The context menu of the cards of one column, and the confirmation that its "Remove from Board…" asks for. The
// menu is built afresh each time it opens, from the card as the column shows it and the board as it is then; its
// entries call the board's operations directly. The confirmation is attached to the column's window.
class CardMenu final : public QObject {
    Q_OBJECT
public:
    CardMenu(BoardModel* board, QWidget* column);

    // Gives the list's cards this menu: a secondary click on a card opens it for that card; elsewhere nothing opens.
    static CardMenu* attach(BoardModel* board, QAbstractItemView* list, const BoardColumnModel* cards, QWidget* column);

    // Opens the menu of the card at the global position; it goes away when it closes.
    QMenu* open(const Card& card, const QPoint& globalPosition);
    // The menu now open, if any.
    QMenu* openMenu() const { return m_menu; }

    // The card whose removal waits for confirmation. A card presents the confirmation for it; the confirmation
    // closing by any route sets none.
    const std::optional<Card>& pendingRemoval() const { return m_pendingRemoval; }
    void setPendingRemoval(std::optional<Card> card);
    QMessageBox* removalDialog() const { return m_confirmation; }

    // A menu of the entries, drawn in the parent's palette; choosing an entry hands its command to choose.
    static QMenu* buildMenu(const QList<CardMenuItem>& items, std::function<void(const CardMenuCommand&)> choose,
                            QWidget* parent);

signals:
    void pendingRemovalChanged();

private:
    void presentRemoval(const Card& card);

    QPointer<BoardModel> m_board;
    QWidget* m_column;
    QPointer<QMenu> m_menu;
    std::optional<Card> m_pendingRemoval;
    QPointer<QMessageBox> m_confirmation;
    // Counts the confirmations shown, so that the closing of a replaced one clears nothing.
    int m_presentations = 0;
};

} // namespace tolvan
