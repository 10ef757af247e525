/*
 * Presents the board's due-soon cards as a flat Qt list model. refresh reads cards, projects and
 * badges into three parallel lists, and data answers from these without asking the board. One row
 * number addresses the same card in all three, so they must be rebuilt together. A change of
 * content resets the model, while a change of selection only reports the rows concerned.
 */
#include "board_views/DueSoonListModel.h"

#include "board/BoardModel.h"

namespace tolvan {

// Without a board nothing is connected and the model stays empty.
DueSoonListModel::DueSoonListModel(BoardModel* board, std::function<QDateTime()> now, QObject* parent)
    : QAbstractListModel(parent)
    , m_board(board)
    , m_now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); }) {
    if (board) {
        // The selection signal is connected apart from these four, because a reset would make
        // views drop their own state, such as the current index.
        for (auto signal : {&BoardModel::cardsChanged, &BoardModel::filterChanged, &BoardModel::tagIDsByCardChanged,
                            &BoardModel::projectsChanged}) {
            connect(board, signal, this, &DueSoonListModel::refresh);
        }
        connect(board, &BoardModel::selectedCardIDChanged, this, &DueSoonListModel::selectionChanged);
    }
    refresh();
}

void DueSoonListModel::refresh() {
    beginResetModel();
    m_cards.clear();
    m_projects.clear();
    m_badges.clear();
    if (m_board) {
        // The time is read once, so the choice of cards and their badges are judged at the same
        // moment.
        const QDateTime now = m_now();
        const Calendar calendar = Calendar::current();
        m_cards = m_board->dueSoonCards(now);
        m_projects.reserve(m_cards.size());
        m_badges.reserve(m_cards.size());
        for (const Card& card : std::as_const(m_cards)) {
            m_projects.append(m_board->project(card));
            m_badges.append(deadlineBadgeLook(card, now, calendar));
        }
        // Read within the reset, so selectedRole fits the new rows and selectionChanged later
        // compares against the right card.
        m_selectedID = m_board->selectedCardID();
    }
    endResetModel();
}

void DueSoonListModel::selectionChanged() {
    if (!m_board)
        return;
    // The old id is kept so that both rows are reported: going from A to B repaints A and B. An
    // empty selection equals no id, so clearing it repaints A alone.
    const std::optional<QString> previous = m_selectedID;
    m_selectedID = m_board->selectedCardID();
    for (int row = 0; row < m_cards.size(); ++row) {
        const QString& id = m_cards.at(row).id;
        if (id == previous || id == m_selectedID)
            emit dataChanged(index(row), index(row), {selectedRole});
    }
}

int DueSoonListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant DueSoonListModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid indexes, rows out of range and indexes of another model, so the three
    // lookups below stay within their lists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Card& card = m_cards.at(index.row());
    const std::optional<Project>& project = m_projects.at(index.row());
    const DeadlineBadgeLook& badge = m_badges.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return card.displayName;
    case Qt::ToolTipRole:
        return badge.help;
    case Qt::AccessibleTextRole:
        return card.displayName + QStringLiteral(", ") + badge.text + QStringLiteral(", ") + title(card.status);
    case cardIDRole:
        return card.id;
    case badgeTextRole:
        return badge.text;
    case badgeSymbolRole:
        return badge.symbol;
    case badgeToneRole:
        return int(badge.tone);
    case badgeHelpRole:
        return badge.help;
    case projectNameRole:
        return project ? QVariant(project->name) : QVariant();
    case projectColorRole:
        return project ? QVariant(project->color) : QVariant();
    case statusRole:
        return int(card.status);
    case selectedRole:
        return m_selectedID == card.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> DueSoonListModel::roleNames() const {
    // Starts from the base names so that the standard roles, such as display, keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(cardIDRole, "cardID");
    names.insert(badgeTextRole, "badgeText");
    names.insert(badgeSymbolRole, "badgeSymbol");
    names.insert(badgeToneRole, "badgeTone");
    names.insert(badgeHelpRole, "badgeHelp");
    names.insert(projectNameRole, "projectName");
    names.insert(projectColorRole, "projectColor");
    names.insert(statusRole, "status");
    names.insert(selectedRole, "selected");
    return names;
}

} // namespace tolvan
