#pragma once

#include "switcher/SwitcherState.h"
#include "switcher/WorkspaceSwitcherController.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tolvan::SwitcherViewRules {

inline const QString searchPlaceholder = QStringLiteral("Search desktops and cards");
inline const QString noMatchLine = QStringLiteral("No matching desktop or card");
inline const QString namesHiddenLine =
    QStringLiteral("Card names are hidden. Search matches desktop and card numbers.");
inline const QString desktopHint = QStringLiteral("Add desktops in your desktop's settings; Tolvan can't make one.");
inline const QString cardHintWithDesktops =
    QStringLiteral("In progress or Now. Click a card to assign it to this desktop.");
inline const QString cardHint = QStringLiteral("In progress or Now");
inline const QString noFocusRunning = QStringLiteral("No Focus running");
inline const QString stopFocus = QStringLiteral("Stop Focus");
inline const QString assignCardTitle = QStringLiteral("Assign Card\u2026");
inline const QString noShortlistCards = QStringLiteral("No cards in progress or flagged Now");
inline const QString moreLabel = QStringLiteral("More");

// One entry of the switcher's scrolling list, top to bottom.
struct ListItem {
    enum class Kind { noMatch, desktop, desktopHint, divider, cardHint, card };
    Kind kind = Kind::divider;
    qsizetype index = -1; // desktop: among the visible rows; card: among the visible cards
    QString text;         // hint lines: the text
    bool operator==(const ListItem&) const = default;
};

// The list area's entries for the state: the no-match block, the rows, the hint on desktops, the divider, the
// hint on cards and the cards, each only when it is shown.
QList<ListItem> listItems(const SwitcherState& state);

// The identity of an entry ("desktop:" + desktop, "card:" + card, else empty), as the scroll target names it.
QString identity(const SwitcherState& state, const ListItem& item);

// What a desktop row shows.
struct DesktopRowContent {
    enum class Button { none, assignCard, more };
    QString digit; // empty: none
    DesktopMark mark;
    bool showsRenameField = false;
    QString label;
    bool isSemibold = false;
    bool showsNoProject = false;
    std::optional<QString> clock;
    bool showsCheckmark = false;
    Button button = Button::none;
    bool isSelected = false;
    bool isChoosable = true; // a row with its rename open is no single choosable element
    bool operator==(const DesktopRowContent&) const = default;
};
DesktopRowContent desktopRowContent(const SwitcherState& state, const WorkspaceRow& row, qsizetype visibleIndex);

// What a card row shows.
struct CardRowContent {
    QString label;
    bool isSecondary = false;
    std::optional<QString> clock;
    bool isSelected = false;
    bool operator==(const CardRowContent&) const = default;
};
CardRowContent cardRowContent(const SwitcherState& state, const ShortlistRow& card);

// The actions of a card row: assign here, and Start Focus unless the card is the one being timed.
QList<ShortlistAction> cardActions(const ShortlistRow& card);
// The named accessibility actions of a card row (the card actions without assigning, which is the default one).
QStringList cardAccessibilityActions(const ShortlistRow& card);
// Runs a card action.
void runCardAction(ShortlistAction action, const ShortlistRow& card, const SwitcherActions& actions);

// A menu, as the widgets build it; titles are the system's texts as they are (the widgets double "&").
struct MenuEntry {
    enum class Kind { item, submenu, divider, plainLine, sectionHeader };
    Kind kind = Kind::item;
    QString title;
    QString symbol; // a bundled symbol name, or empty
    std::function<void()> choose;
    QList<MenuEntry> children;
};

// The desktop row's context menu and the menu of its "…" button.
QList<MenuEntry> rowMenu(const WorkspaceRow& row, const QList<ShortlistRow>& cards, const SwitcherActions& actions);
// The cards of "Assign Card…" for the row: the whole shortlist, never filtered by the search.
QList<MenuEntry> assignCardList(const WorkspaceRow& row, const QList<ShortlistRow>& cards,
                                const SwitcherActions& actions);
// The "…" menu and context menu of a card row.
QList<MenuEntry> cardMenu(const ShortlistRow& card, const SwitcherActions& actions);

// What the footer shows. The checkboxes show the stored footer; a click calls the action with the opposite value.
struct FooterContent {
    bool showsNames = true;
    bool showsPause = false;
    bool isPaused = false;
    std::optional<QString> status;
    bool showsNote = false;
    bool operator==(const FooterContent&) const = default;
};
FooterContent footerContent(const SwitcherState& state);
void clickNamesCheckbox(const SwitcherState& state, const SwitcherActions& actions);
void clickPauseCheckbox(const SwitcherState& state, const SwitcherActions& actions);

// The spoken label of a desktop square: "<colour> desktop", "Unbound desktop", or none.
std::optional<QString> desktopSquareLabel(const DesktopMark& mark);

// Keys of the search field, each consumed.
enum class SearchKey { escape, up, down, returnKey };
void searchKey(SwitcherState& state, const SwitcherActions& actions, SearchKey key);
// Return in the search field: chooses the selected visible row, else the selected visible card, else nothing.
void activate(const SwitcherState& state, const SwitcherActions& actions);
// An edit of the search field: stores the text and selects the first item.
void editSearch(SwitcherState& state, const QString& text);
// An edit of the rename field built for the card; dropped unless the open draft is still that card's.
void editRename(SwitcherState& state, const QString& cardID, const QString& text);
// The label announced for the selection: the selected visible row's, else the selected visible card's.
std::optional<QString> selectionAnnouncement(const SwitcherState& state);

} // namespace tolvan::SwitcherViewRules
