/*
 * Turns the board's archived cards into list rows. The board's signals lead to refresh, which
 * copies the cards and their projects into two parallel lists; data then answers from those copies
 * by row number alone. Both lists must therefore keep the same length and order.
 */
#include "board_views/ArchivedListModel.h"

#include "board/BoardModel.h"

#include <QLocale>

namespace tolvan {

ArchivedListModel::ArchivedListModel(BoardModel* board, QObject* parent)
    : QAbstractListModel(parent)
    , m_board(board) {
    if (board) {
        // Project changes count too, because each row holds its own copy of the project's name and
        // colour.
        for (auto signal : {&BoardModel::cardsChanged, &BoardModel::filterChanged, &BoardModel::projectsChanged,
                            &BoardModel::tagIDsByCardChanged}) {
            connect(board, signal, this, &ArchivedListModel::refresh);
        }
    }
    refresh();
}

int ArchivedListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant ArchivedListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Card& card = m_cards[index.row()];
    const std::optional<Project>& project = m_projects[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return card.name();
    case Qt::AccessibleTextRole:
        return archivedRowLabel(card, project);
    case cardIDRole:
        return card.id;
    case dateRole:
        return card.statusChangedAt;
    case projectNameRole:
        return project ? QVariant(project->name) : QVariant();
    case projectColorRole:
        return project ? QVariant(project->color) : QVariant();
    case missingRole:
        return card.isMissing;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ArchivedListModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(cardIDRole, "cardID");
    names.insert(dateRole, "date");
    names.insert(projectNameRole, "projectName");
    names.insert(projectColorRole, "projectColor");
    names.insert(missingRole, "missing");
    return names;
}

void ArchivedListModel::refresh() {
    if (!m_board)
        return;
    // The reset encloses the filling of both lists, so that views do not read new cards beside old
    // projects.
    beginResetModel();
    m_cards = m_board->archivedCards();
    m_projects.clear();
    // A card without a project still adds an empty entry; skipping it would shift the projects of
    // all later rows.
    for (const Card& card : m_cards)
        m_projects.append(m_board->project(card));
    endResetModel();
}

QString archivedRowLabel(const Card& card, const std::optional<Project>& project) {
    QStringList parts{card.name()};
    if (project)
        parts.append(project->name);
    // The date follows the default locale, while the words around it stay English.
    parts.append(QStringLiteral("completed ") + QLocale().toString(card.statusChangedAt.date(), QLocale::LongFormat));
    if (card.isMissing)
        parts.append(QStringLiteral("folder missing"));
    return parts.join(QStringLiteral(", "));
}

// The filter is taken by value, so the caller's own stays unchanged until the result is written
// back.
BoardFilter clearedArchiveFilter(BoardFilter filter) {
    filter.project = ProjectFilter::any();
    filter.tagIDs.clear();
    filter.searchText.clear();
    return filter;
}

} // namespace tolvan
