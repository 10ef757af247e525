/*
 * Gives a popup its border, its key handling and its dismissal report, around one replaceable
 * view. Return and Escape become calls on that view, whose callback carries the answer out. The
 * dismiss handler is tied to hiding as such, so hiding the popup after an answer runs it too.
 */
#include "timing/ui/FocusBudgetPanel.h"

#include "timing/ui/FocusBudgetView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvan {

FocusBudgetPanel::FocusBudgetPanel(QWidget* parent)
    : QWidget(parent, Qt::Popup) {
    setObjectName(QStringLiteral("focusBudget"));
    setWindowTitle(QStringLiteral("Focus Length"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1); // inside the rule
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FocusBudgetPanel::setView(FocusBudgetView* view) {
    if (m_view) {
        layout()->removeWidget(m_view);
        m_view->deleteLater();
    }
    m_view = view;
    view->setParent(this);
    layout()->addWidget(view);
    adjustSize();
}

void FocusBudgetPanel::keyPressEvent(QKeyEvent* event) {
    if (!m_view)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Escape:
        m_view->cancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_view->answerDefault();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

QColor FocusBudgetPanel::ruleColor(const QColor& window) {
    // A window grey of 240 gives a rule near 178, and one of 40 gives 88.
    return window.lightness() < 128 ? window.lighter(220) : window.darker(135);
}

void FocusBudgetPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    painter.fillRect(rect(), window);
    painter.setPen(ruleColor(window));
    // The outline of a one-pixel pen reaches one pixel past the rectangle's width and height, so
    // both are cut by one.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FocusBudgetPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_onDismiss)
        m_onDismiss();
}

} // namespace tolvan
