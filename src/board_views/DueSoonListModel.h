#pragma once

#include "board_views/DueSoonRules.h"
#include "store/Card.h"
#include "store/Project.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <optional>

namespace tolvan {

class BoardModel;

// The due-soon list: the cards BoardModel::dueSoonCards gives for the time of reading (deadline within seven days
// or past, soonest first), one row each with its deadline badge, project and status. Read again whenever the
// cards, the filter, the tag assignments or the projects change; a change of the selection only repaints the rows
// it touches.
class DueSoonListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        cardIDRole = Qt::UserRole + 1,
        badgeTextRole,
        badgeSymbolRole,
        badgeToneRole, // int of BadgeTone
        badgeHelpRole,
        projectNameRole,
        projectColorRole,
        statusRole, // int of CardStatus
        selectedRole,
    };

    // now: the time rows are read for (the system's time when not given).
    explicit DueSoonListModel(BoardModel* board, std::function<QDateTime()> now = {}, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Card>& cards() const { return m_cards; }
    // Reads the list again with a fresh time.
    void refresh();

private:
    void selectionChanged();

    QPointer<BoardModel> m_board;
    std::function<QDateTime()> m_now;
    QList<Card> m_cards;
    QList<std::optional<Project>> m_projects;
    QList<DeadlineBadgeLook> m_badges;
    std::optional<QString> m_selectedID;
};

} // namespace tolvan
