#pragma once

#include "platform/Defaults.h"
#include "store/CardStatus.h"
#include "store/Priority.h"

#include <QSet>
#include <QString>

namespace tolvan {

// The board's view settings that outlive a restart, in the app's standard defaults: the filter's priorities and
// visible statuses, sorting by priority and grouping by project. Made once at start-up and handed to the board
// model, which writes to it through its setters. Main thread only.
class BoardViewSettings final {
public:
    static inline const QString prioritiesKey = QStringLiteral("boardFilterPriorities");
    static inline const QString hiddenStatusesKey = QStringLiteral("boardFilterHiddenStatuses");
    static inline const QString sortByPriorityKey = QStringLiteral("boardSortByPriority");
    static inline const QString groupByProjectKey = QStringLiteral("boardGroupByProject");

    // Reads the four keys; a value of the wrong type counts as absent and texts that are no stored value are
    // skipped. Writes nothing.
    explicit BoardViewSettings(Defaults defaults);

    const Defaults& defaults() const { return m_defaults; }
    // Empty: no priority restriction.
    const QSet<Priority>& priorities() const { return m_priorities; }
    // Never empty.
    const QSet<CardStatus>& visibleStatuses() const { return m_visibleStatuses; }
    bool sortByPriority() const { return m_sortByPriority; }
    bool groupByProject() const { return m_groupByProject; }

    // Store the value and write its key. The arrays hold stored values sorted ascending, so one set always writes
    // one array. An empty set of visible statuses is stored as all four (hiding every status writes an empty
    // array of hidden ones).
    void setPriorities(QSet<Priority> priorities);
    void setVisibleStatuses(QSet<CardStatus> statuses);
    void setSortByPriority(bool sort);
    void setGroupByProject(bool group);

private:
    Defaults m_defaults;
    QSet<Priority> m_priorities;
    QSet<CardStatus> m_visibleStatuses;
    bool m_sortByPriority = false;
    bool m_groupByProject = false;
};

} // namespace tolvan
