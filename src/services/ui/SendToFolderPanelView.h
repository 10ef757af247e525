#pragma once

#include "services/SendToFolderModel.h"

#include <QWidget>

#include <functional>

class QStackedLayout;

namespace tolvan {

class DestinationPickerView;
class RelocationReportView;

// The panel's root: the picker while picking and running, the report once reported, on the panel background.
class SendToFolderPanelView final : public QWidget {
    Q_OBJECT
public:
    SendToFolderPanelView(SendToFolderModel& model, std::function<void()> commit, QWidget* parent = nullptr);

    DestinationPickerView* picker() const { return m_picker; }
    RelocationReportView* report() const { return m_report; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    SendToFolderModel& m_model;
    QStackedLayout* m_stack = nullptr;
    DestinationPickerView* m_picker = nullptr;
    RelocationReportView* m_report = nullptr;
};

} // namespace tolvan
