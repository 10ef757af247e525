#pragma once

#include "services/SendToFolderModel.h"

#include <QAbstractListModel>
#include <QWidget>

class QLabel;
class QListView;

namespace tolvan {

// The report lines of a send-to-folder model as list rows; the display role is the item's name.
class ReportLineListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { lineRole = Qt::UserRole + 1 };
    explicit ReportLineListModel(SendToFolderModel& model, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    SendToFolderModel& m_model;
    QList<RelocationReport::Line> m_rows;
};

// The report: the summary, then one row per line with its symbol in the tone's colour.
class RelocationReportView final : public QWidget {
    Q_OBJECT
public:
    explicit RelocationReportView(SendToFolderModel& model, QWidget* parent = nullptr);
    QListView* list() const { return m_list; }

signals:
    // Its Close button was pressed: the panel closes as with its window's close button.
    void closeRequested();

private:
    SendToFolderModel& m_model;
    QLabel* m_summary = nullptr;
    QListView* m_list = nullptr;
};

} // namespace tolvan

Q_DECLARE_METATYPE(tolvan::RelocationReport::Line)
