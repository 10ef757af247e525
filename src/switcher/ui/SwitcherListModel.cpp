/*
 * Turns the switcher's state into flat rows for a Qt view. The list held in m_items is a snapshot:
 * a state signal runs refresh, which builds a complete new list, compares it with the held one and
 * tells the view either of single changed rows or of a reset. The row count, flags, roles and
 * identity lookup read that snapshot, so between signals they agree with each other even when the
 * state has moved on.
 */
#include "switcher/ui/SwitcherListModel.h"

namespace tolvan {

using namespace SwitcherViewRules;

// The first list is built before the signals are connected. The build reads m_state, so that
// member has to stay declared ahead of m_items.
SwitcherListModel::SwitcherListModel(SwitcherState& state, QObject* parent)
    : QAbstractListModel(parent)
    , m_state(state)
    , m_items(build()) {
    for (auto signal :
         {&SwitcherState::queryChanged, &SwitcherState::rowsChanged, &SwitcherState::cardsChanged,
          &SwitcherState::timerChanged, &SwitcherState::footerChanged, &SwitcherState::selectedSpaceUUIDChanged,
          &SwitcherState::selectedCardIDChanged, &SwitcherState::renameDraftChanged})
        connect(&m_state, signal, this, &SwitcherListModel::refresh);
}

QList<SwitcherListModel::Entry> SwitcherListModel::build() const {
    const QList<WorkspaceRow> rows = m_state.visibleRows();
    const QList<ShortlistRow> cards = m_state.visibleCards();
    QList<Entry> entries;
    // An item's index counts within the rows or the cards, depending on its kind, so listItems
    // must see the same state as the two lists fetched above.
    for (const ListItem& item : listItems(m_state)) {
        Entry entry;
        entry.item = item;
        entry.identity = identity(m_state, item);
        if (item.kind == ListItem::Kind::desktop)
            entry.desktop = desktopRowContent(m_state, rows[item.index], item.index);
        else if (item.kind == ListItem::Kind::card)
            entry.card = cardRowContent(m_state, cards[item.index]);
        else if (item.kind == ListItem::Kind::noMatch)
            entry.namesHidden = !m_state.footer().showsNames;
        entries.append(std::move(entry));
    }
    return entries;
}

void SwitcherListModel::refresh() {
    QList<Entry> next = build();
    bool sameShape = next.size() == m_items.size();
    // Rows are compared by position. Identities A, B, C turning into A, C, B keep the size but
    // differ at row 1, so a mere reordering resets the model too.
    for (qsizetype row = 0; sameShape && row < next.size(); ++row)
        sameShape = next[row].item.kind == m_items[row].item.kind && next[row].identity == m_items[row].identity;
    if (!sameShape) {
        beginResetModel();
        m_items = std::move(next);
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < next.size(); ++row) {
        if (next[row] == m_items[row])
            continue;
        // Moving out of next is fine here because its row is not read again. The new entry must be
        // stored before the signal, since views read data() in response.
        m_items[row] = std::move(next[row]);
        emit dataChanged(index(int(row)), index(int(row)));
    }
}

int SwitcherListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has children only under the invalid root index.
    return parent.isValid() ? 0 : int(m_items.size());
}

Qt::ItemFlags SwitcherListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ListItem::Kind kind = m_items[index.row()].item.kind;
    // Selectable is not among the flags, so Qt's own selection never takes a row.
    return kind == ListItem::Kind::desktop || kind == ListItem::Kind::card ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

int SwitcherListModel::rowOf(const QString& identity) const {
    for (qsizetype row = 0; row < m_items.size(); ++row)
        if (m_items[row].identity == identity)
            return int(row);
    return -1;
}

QVariant SwitcherListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = m_items[index.row()];
    switch (role) {
    case kindRole:
        return int(entry.item.kind);
    case identityRole:
        return entry.identity;
    case indexRole:
        return qlonglong(entry.item.index);
    case Qt::DisplayRole:
        if (entry.desktop)
            return entry.desktop->label;
        if (entry.card)
            return entry.card->label;
        return entry.item.text;
    case Qt::AccessibleTextRole: {
        // The row as one element: its texts in reading order.
        QStringList parts;
        if (entry.desktop) {
            const DesktopRowContent& row = *entry.desktop;
            if (const std::optional<QString> square = desktopSquareLabel(row.mark))
                parts.append(*square);
            if (!row.showsRenameField) // the rename field, a child element of its own, holds the name
                parts.append(row.label);
            if (row.showsNoProject)
                parts.append(u"No project"_qs);
            // The prefix carries its own comma: label "Mail" with clock "12:30" on the current
            // desktop reads "Mail, Focus, 12:30, Current desktop".
            if (row.clock)
                parts.append(u"Focus, "_qs + *row.clock);
            if (row.showsCheckmark)
                parts.append(u"Current desktop"_qs);
        } else if (entry.card) {
            parts.append(entry.card->label);
            if (entry.card->clock)
                parts.append(u"Focus, "_qs + *entry.card->clock);
        } else if (entry.item.kind == ListItem::Kind::noMatch) {
            parts.append(noMatchLine);
            if (entry.namesHidden)
                parts.append(namesHiddenLine);
        } else {
            parts.append(entry.item.text);
        }
        return parts.join(u", "_qs);
    }
    default:
        return {};
    }
}

} // namespace tolvan
