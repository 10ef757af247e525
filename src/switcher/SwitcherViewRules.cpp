/*
 * Turns a SwitcherState into what the view draws, and turns clicks, keys and menu choices into
 * calls of the SwitcherActions closures. listItems lays out the list as kinds with indexes into
 * the visible rows or cards, and desktopRowContent and cardRowContent fill in the single entries.
 * Most functions only read the state; searchKey, editSearch and editRename change it, through its
 * own methods. The closures may be unset, so each is tested before it is called.
 */
#include "switcher/SwitcherViewRules.h"

#include "store/ProjectPalette.h"

namespace tolvan::SwitcherViewRules {

// Two visible rows and one card without a query give six items: two desktops, the desktop hint,
// the divider, the card hint and the card. An index is a position in the visible lists, so the
// items must be built again when the query, rows or cards change; lines that stand for no row or
// card carry -1.
QList<ListItem> listItems(const SwitcherState& state) {
    const QList<WorkspaceRow> rows = state.visibleRows();
    const QList<ShortlistRow> cards = state.visibleCards();
    QList<ListItem> items;
    // Without a query, empty lists give no items at all rather than the no-match line.
    if (!state.query().isEmpty() && rows.isEmpty() && cards.isEmpty())
        items.append(ListItem{ListItem::Kind::noMatch, -1, noMatchLine});
    for (qsizetype index = 0; index < rows.size(); ++index)
        items.append(ListItem{ListItem::Kind::desktop, index, {}});
    if (state.showsDesktopHint())
        items.append(ListItem{ListItem::Kind::desktopHint, -1, desktopHint});
    if (!cards.isEmpty()) {
        if (!rows.isEmpty())
            items.append(ListItem{ListItem::Kind::divider, -1, {}});
        // The wording depends on all rows, not the visible ones, so a search that hides every
        // desktop does not change it. The divider above does depend on the visible rows.
        items.append(ListItem{ListItem::Kind::cardHint, -1, state.rows().isEmpty() ? cardHint : cardHintWithDesktops});
        for (qsizetype index = 0; index < cards.size(); ++index)
            items.append(ListItem{ListItem::Kind::card, index, {}});
    }
    return items;
}

// Reads the visible lists anew, so an index from an older item list may name another row or fall
// outside the range. Out-of-range items and the fixed lines all give an empty string, which
// therefore identifies no single item.
QString identity(const SwitcherState& state, const ListItem& item) {
    if (item.kind == ListItem::Kind::desktop) {
        const QList<WorkspaceRow> rows = state.visibleRows();
        if (item.index >= 0 && item.index < rows.size())
            return QStringLiteral("desktop:") + rows[item.index].spaceUUID;
    } else if (item.kind == ListItem::Kind::card) {
        const QList<ShortlistRow> cards = state.visibleCards();
        if (item.index >= 0 && item.index < cards.size())
            return QStringLiteral("card:") + cards[item.index].cardID;
    }
    return {};
}

// visibleIndex must be the row's position in visibleRows, since the digit is derived from it alone
// and not checked against the row.
DesktopRowContent desktopRowContent(const SwitcherState& state, const WorkspaceRow& row, qsizetype visibleIndex) {
    DesktopRowContent content;
    content.digit = state.digitHint(visibleIndex).value_or(QString());
    content.mark = row.mark();
    const std::optional<CardRenameDraft>& draft = state.renameDraft();
    content.showsRenameField = draft && draft->spaceUUID == row.spaceUUID;
    content.label = row.label;
    content.isSemibold = row.isCurrent;
    // A bound row without a colour counts as having no project; an unbound row does not.
    content.showsNoProject = row.isBound && !row.colorHex;
    if (row.isTiming)
        content.clock = state.timer().clock;
    content.showsCheckmark = row.isCurrent;
    // offersCard decides first, so a row that offers a card gets the assign button even if its
    // menu holds more. Otherwise one offer of any sort makes the menu differ from the empty one
    // and gives the more button.
    if (row.menu.offersCard)
        content.button = DesktopRowContent::Button::assignCard;
    else if (row.menu != WorkspaceRowMenu::empty())
        content.button = DesktopRowContent::Button::more;
    content.isSelected = state.selectedSpaceUUID() == row.spaceUUID;
    // While its rename field is open, the row cannot be chosen.
    content.isChoosable = !content.showsRenameField;
    return content;
}

CardRowContent cardRowContent(const SwitcherState& state, const ShortlistRow& card) {
    CardRowContent content;
    content.label = card.label;
    content.isSecondary = card.isTiming;
    if (card.isTiming)
        content.clock = state.timer().clock;
    content.isSelected = state.selectedCardID() == card.cardID;
    return content;
}

// The card already being timed gets no action to start Focus.
QList<ShortlistAction> cardActions(const ShortlistRow& card) {
    if (card.isTiming)
        return {ShortlistAction::assignHere};
    return {ShortlistAction::assignHere, ShortlistAction::startFocus};
}

// assignHere is left out: it runs chooseCard, the same call that activate makes for a selected
// card. A timing card therefore gives an empty list.
QStringList cardAccessibilityActions(const ShortlistRow& card) {
    QStringList names;
    for (ShortlistAction action : cardActions(card))
        if (action != ShortlistAction::assignHere)
            names.append(shortlistActionTitle(action));
    return names;
}

void runCardAction(ShortlistAction action, const ShortlistRow& card, const SwitcherActions& actions) {
    // Every action other than assignHere goes to startCard, so a new ShortlistAction value needs
    // its own case here.
    const std::function<void(const QString&)>& call =
        action == ShortlistAction::assignHere ? actions.chooseCard : actions.startCard;
    if (call)
        call(card.cardID);
}

namespace {

MenuEntry item(QString title, std::function<void()> choose, QString symbol = {}) {
    MenuEntry entry;
    entry.title = std::move(title);
    entry.symbol = std::move(symbol);
    entry.choose = std::move(choose);
    return entry;
}

MenuEntry ofKind(MenuEntry::Kind kind, QString title = {}) {
    MenuEntry entry;
    entry.kind = kind;
    entry.title = std::move(title);
    return entry;
}

MenuEntry submenu(QString title, QList<MenuEntry> children) {
    MenuEntry entry = ofKind(MenuEntry::Kind::submenu, std::move(title));
    entry.children = std::move(children);
    return entry;
}

// A call of a closure that may be unset.
template <typename Function, typename... Args> std::function<void()> call(const Function& function, Args... args) {
    return [function, args...] {
        if (function)
            function(args...);
    };
}

} // namespace

// Each entry binds its card to the desktop of the given row, whichever desktop is selected. An
// empty shortlist gives one plain line in place of the header.
QList<MenuEntry> assignCardList(const WorkspaceRow& row, const QList<ShortlistRow>& cards,
                                const SwitcherActions& actions) {
    if (cards.isEmpty())
        return {ofKind(MenuEntry::Kind::plainLine, noShortlistCards)};
    QList<MenuEntry> entries{ofKind(MenuEntry::Kind::sectionHeader, cardHint)};
    for (const ShortlistRow& card : cards)
        entries.append(item(card.label, call(actions.bindCard, row.spaceUUID, card.cardID)));
    return entries;
}

// The order of the blocks is the order in the menu. Each appears only if the row's menu offers it,
// so an empty WorkspaceRowMenu gives an empty list.
QList<MenuEntry> rowMenu(const WorkspaceRow& row, const QList<ShortlistRow>& cards, const SwitcherActions& actions) {
    const WorkspaceRowMenu& menu = row.menu;
    QList<MenuEntry> entries;
    if (menu.offersCard)
        entries.append(submenu(assignCardTitle, assignCardList(row, cards, actions)));
    // An unset timer equals neither value, so the row then gets no Focus entry.
    if (menu.timer == WorkspaceRowMenu::TimerItem::stop)
        entries.append(item(stopFocus, call(actions.stopTimer)));
    else if (menu.timer == WorkspaceRowMenu::TimerItem::start)
        entries.append(item(QStringLiteral("Start Focus"), call(actions.startTimer, row.spaceUUID)));
    if (menu.offersFolder) {
        entries.append(item(QStringLiteral("Open Folder"), call(actions.openFolder, row.spaceUUID)));
        entries.append(ofKind(MenuEntry::Kind::divider));
    }
    if (menu.offersRename)
        entries.append(item(QStringLiteral("Rename Card\u2026"), call(actions.beginRename, row.spaceUUID)));
    if (menu.projectColor) {
        QList<MenuEntry> colors{ofKind(MenuEntry::Kind::plainLine, menu.projectColor->explanation),
                                ofKind(MenuEntry::Kind::divider)};
        for (const ProjectPalette::Slot& slot : ProjectPalette::allSlots()) {
            // The case is ignored, so "#a1b2c3" marks a slot whose light colour is "#A1B2C3". A
            // colour that equals no slot's light colour, or no colour at all, leaves every entry
            // with the plain circle.
            const bool marked = row.colorHex && row.colorHex->compare(slot.light, Qt::CaseInsensitive) == 0;
            colors.append(item(slot.name, call(actions.recolor, row.spaceUUID, slot.light),
                               marked ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle")));
        }
        entries.append(submenu(menu.projectColor->title, std::move(colors)));
    }
    if (!menu.projects.isEmpty()) {
        QList<MenuEntry> projects;
        for (const WorkspaceRowMenu::ProjectChoice& choice : menu.projects)
            projects.append(item(choice.name, call(actions.assign, row.spaceUUID, choice.id),
                                 choice.isCurrent ? QStringLiteral("checkmark") : QString()));
        entries.append(submenu(QStringLiteral("Add to a Project"), std::move(projects)));
    }
    if (menu.offersUnassign) {
        entries.append(ofKind(MenuEntry::Kind::divider));
        entries.append(item(QStringLiteral("Unassign Card"), call(actions.unbindCard, row.spaceUUID)));
    }
    return entries;
}

QList<MenuEntry> cardMenu(const ShortlistRow& card, const SwitcherActions& actions) {
    QList<MenuEntry> entries;
    for (ShortlistAction action : cardActions(card))
        entries.append(
            item(shortlistActionTitle(action), [action, card, actions] { runCardAction(action, card, actions); }));
    return entries;
}

FooterContent footerContent(const SwitcherState& state) {
    const SwitcherFooter& footer = state.footer();
    FooterContent content;
    content.showsNames = footer.showsNames;
    // Unless timing is offered, the pause fields, the status and the note keep their defaults,
    // even if the state's note flag is on.
    if (footer.timing.kind == SwitcherFooter::Timing::Kind::offered) {
        content.showsPause = true;
        content.isPaused = footer.timing.isPaused;
        content.status = footer.timing.status;
        content.showsNote = state.showsOnDesktopNote();
    }
    return content;
}

// Asks for the opposite of the shown value and leaves the state as it is: footerContent gives the
// old value until setFooter brings a new one.
void clickNamesCheckbox(const SwitcherState& state, const SwitcherActions& actions) {
    if (actions.setShowsNames)
        actions.setShowsNames(!state.footer().showsNames);
}

void clickPauseCheckbox(const SwitcherState& state, const SwitcherActions& actions) {
    if (actions.setPaused)
        actions.setPaused(!state.footer().timing.isPaused);
}

// A swatch whose colour name is "Gray" gives "Gray desktop"; a desktop without a project gets no
// label. Each listed kind returns inside the switch, so the last return serves only a value
// outside the enumeration.
std::optional<QString> desktopSquareLabel(const DesktopMark& mark) {
    switch (mark.kind) {
    case DesktopMark::Kind::swatch:
        return mark.colorName + QStringLiteral(" desktop");
    case DesktopMark::Kind::noProject:
        return std::nullopt;
    case DesktopMark::Kind::unbound:
        return QStringLiteral("Unbound desktop");
    }
    return std::nullopt;
}

// Acts only on a visible selection: if the search hides the selected row or card, nothing is
// called. A selected row ends the call even when choose is unset, so it never falls through to a
// card.
void activate(const SwitcherState& state, const SwitcherActions& actions) {
    if (const std::optional<WorkspaceRow> row = state.selectedRow()) {
        if (actions.choose)
            actions.choose(row->spaceUUID);
        return;
    }
    if (!state.selectedCardID())
        return;
    for (const ShortlistRow& card : state.visibleCards())
        if (card.cardID == *state.selectedCardID()) {
            if (actions.chooseCard)
                actions.chooseCard(card.cardID);
            return;
        }
}

// Escape calls dismiss whether or not there is a query. Up and down stop at the ends of the list,
// as moveSelection clamps.
void searchKey(SwitcherState& state, const SwitcherActions& actions, SearchKey key) {
    switch (key) {
    case SearchKey::escape:
        if (actions.dismiss)
            actions.dismiss();
        break;
    case SearchKey::up:
        state.moveSelection(-1);
        break;
    case SearchKey::down:
        state.moveSelection(+1);
        break;
    case SearchKey::returnKey:
        activate(state, actions);
        break;
    }
}

void editSearch(SwitcherState& state, const QString& text) {
    // The query must be set first, since selectFirst picks from the lists it filters. With rows
    // "Mail" and "Build", typing "bu" selects "Build"; in the reverse order "Mail" would be
    // selected and then hidden.
    state.setQuery(text);
    state.selectFirst();
}

void editRename(SwitcherState& state, const QString& cardID, const QString& text) {
    std::optional<CardRenameDraft> draft = state.renameDraft();
    // An edit that arrives after the rename was closed, or after one for another card was opened,
    // is dropped and cannot overwrite the wrong draft.
    if (!draft || draft->cardID != cardID)
        return;
    draft->text = text;
    // The changed copy goes back through the setter, so that renameDraftChanged is emitted; an
    // equal text emits nothing.
    state.setRenameDraft(std::move(draft));
}

// Looks among the visible items, row before card, so a selection hidden by the search gives no
// announcement.
std::optional<QString> selectionAnnouncement(const SwitcherState& state) {
    if (const std::optional<WorkspaceRow> row = state.selectedRow())
        return row->label;
    if (const std::optional<QString>& selected = state.selectedCardID())
        for (const ShortlistRow& card : state.visibleCards())
            if (card.cardID == *selected)
                return card.label;
    return std::nullopt;
}

} // namespace tolvan::SwitcherViewRules
