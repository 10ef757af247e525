/*
 * Turns a list of card menu items into a popup menu and carries out the entry that is picked. A
 * context menu request on the list leads to open(), which gathers the entries for the card in that
 * row, and buildMenu makes them into actions that all report to one shared callback. The picked
 * command goes to performCardMenuCommand, which can hand a card back to setPendingRemoval; that
 * puts up a confirmation, and the card is removed from the dialog's confirm callback. The pending
 * card, its open dialog and the count of presentations change together, so a replaced dialog
 * cannot clear its successor.
 */
#include "board_views/ui/CardMenu.h"

#include "base/PostedTask.h"
#include "base/Text.h"
#include "board/BoardModel.h"
#include "board_views/BoardColumnModel.h"
#include "board_views/DialogTexts.h"
#include "look/SignalColor.h"
#include "look/ThemeColor.h"
#include "look/ui/ConfirmationDialog.h"
#include "platform/symbols/SymbolImage.h"

#include <QAbstractItemView>
#include <QMessageBox>
#include <QStyleOptionMenuItem>

namespace tolvan {
namespace {

// The platform's red of destructive entries, dark first.
constexpr DynamicColor destructiveText = SignalColor::red;

const char* const destructiveProperty = "tolvanDestructive";

// A menu that draws its destructive entries in red (their highlighted text stays as the style has it) and its
// disabled entries without an etched shadow.
class EntryMenu final : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenu::initStyleOption(option, action);
        if (!action || action->isSeparator())
            return;
        if (!action->isEnabled()) {
            // Plain dimmed text, without the etched shadow some styles add under it.
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                option->palette.setColor(group, QPalette::Light, Qt::transparent);
            return;
        }
        // Disabled entries have returned by now, so a disabled destructive entry stays dimmed, not
        // red. An action that never had the property set reads as false.
        if (!action->property(destructiveProperty).toBool())
            return;
        const QColor red = destructiveText.resolve(option->palette);
        // Styles differ in which of these roles they draw menu text with, so all three are set.
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
            option->palette.setColor(QPalette::Active, role, red);
            option->palette.setColor(QPalette::Inactive, role, red);
        }
    }
};

// The symbol in the menu's text colour, in its highlighted text colour while the entry is under the pointer, and
// dimmed where the entry is disabled.
QIcon entryIcon(const QString& symbol, const QPalette& palette) {
    QIcon icon;
    constexpr int side = 16;
    // One set of pixmaps per pixel ratio, for QIcon to choose from. The colours are fixed here, so
    // an icon already built does not follow a later palette change.
    for (qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(symbolPixmap(symbol, side, palette.color(QPalette::Active, QPalette::Text), ratio),
                       QIcon::Normal);
        icon.addPixmap(symbolPixmap(symbol, side, palette.color(QPalette::Active, QPalette::HighlightedText), ratio),
                       QIcon::Active);
        icon.addPixmap(symbolPixmap(symbol, side, palette.color(QPalette::Disabled, QPalette::Text), ratio),
                       QIcon::Disabled);
    }
    return icon;
}

void addEntries(QMenu* menu, const QList<CardMenuItem>& items,
                const std::shared_ptr<std::function<void(const CardMenuCommand&)>>& choose) {
    for (const CardMenuItem& item : items) {
        switch (item.kind) {
        case CardMenuItem::Kind::separator:
            menu->addSeparator();
            break;
        case CardMenuItem::Kind::submenu: {
            // addMenu does not take ownership of a submenu; the parent given here is what deletes
            // it with the menu.
            auto* submenu = new EntryMenu(text::menuItemText(item.text), menu);
            addEntries(submenu, item.items, choose);
            menu->addMenu(submenu);
            break;
        }
        case CardMenuItem::Kind::text:
        case CardMenuItem::Kind::command: {
            QAction* action = menu->addAction(text::menuItemText(item.text));
            // A text entry is disabled whatever its enabled flag says.
            action->setEnabled(item.kind == CardMenuItem::Kind::command && item.enabled);
            if (!item.symbol.isEmpty())
                action->setIcon(entryIcon(item.symbol, menu->palette()));
            action->setProperty(destructiveProperty, item.destructive);
            if (item.command) {
                // The command is copied into the connection because the items may be a temporary,
                // as in open(), and be gone before anything is picked.
                QObject::connect(action, &QAction::triggered, menu, [choose, command = *item.command] {
                    // Calling an empty std::function throws, so a menu built without a callback
                    // ignores the pick.
                    if (*choose)
                        (*choose)(command);
                });
            }
            break;
        }
        }
    }
}

} // namespace

QMenu* makeEntryMenu(QWidget* parent) {
    return new EntryMenu(parent);
}

void setDestructive(QAction* action) {
    action->setProperty(destructiveProperty, true);
}

CardMenu::CardMenu(BoardModel* board, QWidget* column)
    : QObject(column)
    , m_board(board)
    , m_column(column) {}

// The returned object is a child of the column and lives as long as it does. It is also the
// connection's context, so requests stop reaching it once it is destroyed.
CardMenu* CardMenu::attach(BoardModel* board, QAbstractItemView* list, const BoardColumnModel* cards, QWidget* column) {
    auto* menu = new CardMenu(board, column);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QPointer<const BoardColumnModel> model(cards);
    connect(list, &QWidget::customContextMenuRequested, menu, [menu, list, model](const QPoint& point) {
        const QModelIndex index = list->indexAt(point);
        if (!model || !index.isValid() || index.row() >= model->cards().size())
            return; // no card under the pointer: no menu
        // A scroll area reports the point in its viewport's coordinates, so the viewport has to do
        // the mapping.
        menu->open(model->cards().at(index.row()), list->viewport()->mapToGlobal(point));
    });
    return menu;
}

QMenu* CardMenu::buildMenu(const QList<CardMenuItem>& items, std::function<void(const CardMenuCommand&)> choose,
                           QWidget* parent) {
    auto* menu = new EntryMenu(parent);
    addEntries(menu, items, std::make_shared<std::function<void(const CardMenuCommand&)>>(std::move(choose)));
    return menu;
}

QMenu* CardMenu::open(const Card& card, const QPoint& globalPosition) {
    if (!m_board)
        return nullptr;
    if (m_menu)
        m_menu->close();
    // The callbacks run after this call has returned, when the menu object or the board may be
    // gone; both are held weakly and tested before use.
    QPointer<CardMenu> self(this);
    QPointer<BoardModel> board(m_board);
    QMenu* menu = buildMenu(
        cardMenuItems(CardMenuFacts::of(*m_board, card)),
        [self, board, card](const CardMenuCommand& command) {
            if (!board)
                return;
            performCardMenuCommand(*board, card, command, [self](const Card& removed) {
                if (self)
                    self->setPendingRemoval(removed);
            });
        },
        m_column);
    menu->setObjectName(QStringLiteral("cardMenu"));
    // The menu deletes itself once closed, so a caller must not keep the returned pointer beyond
    // that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    menu->popup(globalPosition);
    return menu;
}

void CardMenu::setPendingRemoval(std::optional<Card> card) {
    if (m_pendingRemoval == card)
        return;
    m_pendingRemoval = std::move(card);
    if (m_confirmation) {
        // Replaced or withdrawn: the dialog goes without clearing what is pending now.
        ++m_presentations;
        // The count is raised before this call because closing can run the dialog's finish
        // callback, which must already find its number outdated.
        m_confirmation->close();
        m_confirmation = nullptr;
    }
    if (m_pendingRemoval)
        presentRemoval(*m_pendingRemoval);
    emit pendingRemovalChanged();
}

void CardMenu::presentRemoval(const Card& card) {
    // For example, card A's dialog is number 1. Replacing it with card B raises the count to 2
    // before A closes, so A's callback compares 1 with 2 and does nothing; B's dialog then becomes
    // number 3 and matches when it finishes.
    const int presentation = ++m_presentations;
    QPointer<CardMenu> self(this);
    QPointer<BoardModel> board(m_board);
    QMessageBox* box = makeConfirmation(
        m_column, removalConfirmation(card), true,
        [board, card] {
            if (board)
                postTask(board, [board = board.data(), card]() -> QCoro::Task<> {
                    auto removing = board->remove(card);
                    co_await std::move(removing);
                });
        },
        [self, presentation] {
            if (self && self->m_presentations == presentation) {
                // Cleared first, so that setPendingRemoval finds no dialog to close and only
                // resets the pending card and emits the signal.
                self->m_confirmation = nullptr;
                self->setPendingRemoval(std::nullopt);
            }
        });
    box->setObjectName(QStringLiteral("removalConfirmation"));
    m_confirmation = box;
    // open() returns at once, so the answer arrives through the callbacks above.
    box->open();
}

} // namespace tolvan
