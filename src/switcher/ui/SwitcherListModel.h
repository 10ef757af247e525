#pragma once

#include "switcher/SwitcherViewRules.h"

#include <QAbstractListModel>

#include <optional>

namespace tolvan {

// The switcher's scrolling list as typed rows (the no-match block, desktop rows, hint lines, the divider, card
// rows) over the panel's state. A change that keeps the rows' kinds and identities signals dataChanged for the
// rows that look different only; anything else resets the model.
class SwitcherListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { kindRole = Qt::UserRole + 1, identityRole, indexRole };

    explicit SwitcherListModel(SwitcherState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    SwitcherState& state() const { return m_state; }
    SwitcherViewRules::ListItem item(int row) const { return m_items.value(row).item; }
    // The row of the entry with the identity ("desktop:…", "card:…"), or -1.
    int rowOf(const QString& identity) const;

private:
    struct Entry {
        SwitcherViewRules::ListItem item;
        QString identity;
        std::optional<SwitcherViewRules::DesktopRowContent> desktop;
        std::optional<SwitcherViewRules::CardRowContent> card;
        bool namesHidden = false;
        bool operator==(const Entry&) const = default;
    };
    QList<Entry> build() const;
    void refresh();

    SwitcherState& m_state;
    QList<Entry> m_items;
};

} // namespace tolvan
