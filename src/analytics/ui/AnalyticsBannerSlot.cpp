/*
 * Rebuilds the error banner from the model's current message on each refresh and hides itself when
 * there is none. Dismissing the banner only clears the message in the model; nothing here calls
 * refresh in answer.
 */
#include "analytics/ui/AnalyticsBannerSlot.h"

#include "analytics/AnalyticsModel.h"
#include "look/ui/Banners.h"

#include <QVBoxLayout>

namespace tolvan {

AnalyticsBannerSlot::AnalyticsBannerSlot(AnalyticsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model) {
    setLayout(new QVBoxLayout());
    layout()->setContentsMargins(0, 0, 0, 0);
}

void AnalyticsBannerSlot::refresh() {
    auto* column = layout();
    // takeAt returns null once the layout is empty, which ends the loop. Deleting a layout item
    // does not delete its widget, so both are deleted.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& message = m_model->errorMessage();
    setVisible(message.has_value());
    if (message) {
        column->addWidget(makeErrorBanner(
            *message,
            [model = m_model] {
                if (model)
                    model->setErrorMessage(std::nullopt);
            },
            this));
    }
}

} // namespace tolvan
