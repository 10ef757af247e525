#pragma once

#include "board/ProjectFilter.h"
#include "store/Card.h"
#include "store/CardStatus.h"

#include <QAbstractListModel>
#include <QPointer>

namespace tolvan {

class BoardModel;

// The cards of one column of one lane, as the board shows them (BoardModel::columnCards), one row each. Follows the
// board: a change of the cards, filter, sorting or projects rebuilds the rows when the column's list changed and
// only repaints them when it did not; a change of the selection repaints the two rows it touches.
class BoardColumnModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { cardIDRole = Qt::UserRole + 1, selectedRole, positionRole };

    BoardColumnModel(BoardModel* board, CardStatus status, ProjectFilter lane, QObject* parent = nullptr);

    CardStatus status() const { return m_status; }
    const ProjectFilter& lane() const { return m_lane; }
    const QList<Card>& cards() const { return m_cards; }
    // The row of the card, or -1.
    int rowOf(const QString& cardID) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Reads the board again.
    void refresh();

signals:
    void countChanged();

private:
    void selectionChanged();

    QPointer<BoardModel> m_board;
    CardStatus m_status;
    ProjectFilter m_lane;
    QList<Card> m_cards;
    std::optional<QString> m_selected;
};

} // namespace tolvan
