#pragma once

#include "board/BoardFilter.h"
#include "store/Card.h"
#include "store/Project.h"

#include <QAbstractListModel>
#include <QPointer>

#include <optional>

namespace tolvan {

class BoardModel;

// The archived cards that pass the board's filter, newest first (BoardModel::archivedCards), one row each, with
// the card's project looked up for the row.
class ArchivedListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { cardIDRole = Qt::UserRole + 1, dateRole, projectNameRole, projectColorRole, missingRole };

    explicit ArchivedListModel(BoardModel* board, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Card>& cards() const { return m_cards; }
    void refresh();

private:
    QPointer<BoardModel> m_board;
    QList<Card> m_cards;
    QList<std::optional<Project>> m_projects;
};

// The accessibility label of a row: name, project, "completed " and the long date, "folder missing".
QString archivedRowLabel(const Card& card, const std::optional<Project>& project);

// What "Clear Filters" of the archived list writes: any project, no tags, no search; the rest kept.
BoardFilter clearedArchiveFilter(BoardFilter filter);

} // namespace tolvan
