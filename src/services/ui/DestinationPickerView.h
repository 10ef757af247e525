#pragma once

#include "services/SendToFolderModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QLayout;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedLayout;

namespace tolvan {

// The visible candidates of a send-to-folder model as list rows, told afresh after every search, candidate and
// selection change. Roles beyond the display role (the name) carry the rest of a row.
class CandidateListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole + 1, projectRole, availableRole, selectedRole };
    explicit CandidateListModel(SendToFolderModel& model, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void reload();
    void selectionChanged();

    SendToFolderModel& m_model;
    QList<DestinationCandidate> m_rows;
};

// The destination picker: the search field, the candidate list or the empty state, a divider, and the footer with
// copy or move and the commit button.
class DestinationPickerView final : public QWidget {
    Q_OBJECT
public:
    DestinationPickerView(SendToFolderModel& model, std::function<void()> commit, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The search row, the list or the empty state in its place, and the footer with copy or move and the commit.
    QWidget* makeSearchField();
    QLayout* makeBody();
    QLayout* makeFooter();
    void sync();
    void refreshLook();

    SendToFolderModel& m_model;
    std::function<void()> m_commit;
    QLineEdit* m_search = nullptr;
    QAbstractButton* m_clear = nullptr;
    QStackedLayout* m_body = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QAbstractButton* m_copy = nullptr;
    QAbstractButton* m_move = nullptr;
    QPushButton* m_commitButton = nullptr;
};

} // namespace tolvan
