/*
 * Mirrors one board column as list rows. The board's signals lead to refresh, which copies the
 * column's cards again and reports either changed contents or a full reset. The selection is
 * copied separately, so that a change can repaint the row that lost it and the row that gained it.
 * Once the board is gone, the last copy stays and updates stop.
 */
#include "board_views/BoardColumnModel.h"

#include "board/BoardModel.h"

namespace tolvan {

BoardColumnModel::BoardColumnModel(BoardModel* board, CardStatus status, ProjectFilter lane, QObject* parent)
    : QAbstractListModel(parent)
    , m_board(board)
    , m_status(status)
    , m_lane(std::move(lane)) {
    if (board) {
        for (auto signal : {&BoardModel::cardsChanged, &BoardModel::filterChanged, &BoardModel::sortByPriorityChanged,
                            &BoardModel::projectsChanged, &BoardModel::tagIDsByCardChanged}) {
            connect(board, signal, this, &BoardColumnModel::refresh);
        }
        connect(board, &BoardModel::selectedCardIDChanged, this, &BoardColumnModel::selectionChanged);
        // Filled directly rather than through refresh: no view can be attached during
        // construction, so there is nobody to notify.
        m_cards = board->columnCards(m_status, m_lane);
        m_selected = board->selectedCardID();
    }
}

int BoardColumnModel::rowOf(const QString& cardID) const {
    for (int row = 0; row < m_cards.size(); ++row) {
        if (m_cards[row].id == cardID)
            return row;
    }
    return -1;
}

int BoardColumnModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant BoardColumnModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Card& card = m_cards[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return card.name();
    case cardIDRole:
        return card.id;
    case selectedRole:
        return m_selected == card.id;
    case positionRole:
        return index.row();
    default:
        return QVariant();
    }
}

Qt::ItemFlags BoardColumnModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the space outside the rows; allowing drops there lets an empty
    // column take a card.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
           Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> BoardColumnModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(cardIDRole, "cardID");
    names.insert(selectedRole, "selected");
    names.insert(positionRole, "position");
    return names;
}

void BoardColumnModel::refresh() {
    if (!m_board)
        return;
    QList<Card> cards = m_board->columnCards(m_status, m_lane);
    bool sameRows = cards.size() == m_cards.size();
    // Ids are compared position by position: A, B against B, A has the same size but still counts
    // as different rows.
    for (qsizetype i = 0; sameRows && i < cards.size(); ++i)
        sameRows = cards[i].id == m_cards[i].id;
    // With the same cards in the same places only their contents can differ, so persistent indexes
    // stay valid, which a reset would undo.
    if (sameRows) {
        m_cards = std::move(cards);
        if (!m_cards.isEmpty())
            emit dataChanged(index(0), index(int(m_cards.size()) - 1));
        return;
    }
    const qsizetype oldCount = m_cards.size();
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
    // A mere reordering also resets the rows but leaves the count alone, so it is not announced
    // here.
    if (oldCount != m_cards.size())
        emit countChanged();
}

void BoardColumnModel::selectionChanged() {
    if (!m_board)
        return;
    // The new selection is stored before any signal goes out, because views answer dataChanged by
    // asking data, which compares with m_selected.
    const std::optional<QString> previous = std::exchange(m_selected, m_board->selectedCardID());
    for (const auto& id : {previous, m_selected}) {
        if (!id)
            continue;
        const int row = rowOf(*id);
        // A card in another column or lane has row -1 here and needs no repaint.
        if (row >= 0)
            emit dataChanged(index(row), index(row), {selectedRole});
    }
}

} // namespace tolvan
