/*
 * Stacks the destination picker and the report in one widget and shows one at a time. Both are
 * built at once on the same model, and each phase change switches between them.
 */
#include "services/ui/SendToFolderPanelView.h"

#include "platform/SizeScale.h"
#include "services/ui/DestinationPickerView.h"
#include "services/ui/RelocationReportView.h"
#include "services/ui/SendToFolderColors.h"

#include <QPainter>
#include <QStackedLayout>

namespace tolvan {

SendToFolderPanelView::SendToFolderPanelView(SendToFolderModel& model, std::function<void()> commit, QWidget* parent)
    : QWidget(parent)
    , m_model(model) {
    setMinimumSize(scaledPixels(420), scaledPixels(380));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_picker = new DestinationPickerView(model, std::move(commit), this);
    m_report = new RelocationReportView(model, this);
    m_stack->addWidget(m_picker);
    m_stack->addWidget(m_report);
    connect(&m_model, &SendToFolderModel::phaseChanged, this, &SendToFolderPanelView::sync);
    // Picks the page for the phase the model is already in, since the signal covers only later
    // changes.
    sync();
}

void SendToFolderPanelView::sync() {
    // The report shows only in the reported phase, so the picker stays visible while a commit is
    // running.
    m_stack->setCurrentWidget(m_model.phase() == SendToFolderModel::Phase::reported ? static_cast<QWidget*>(m_report)
                                                                                    : m_picker);
}

void SendToFolderPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), SendToFolderColor::background.resolve(palette()));
}

} // namespace tolvan
