// What screen readers find of a task card: one element with no children, the task's name and summary, one action
// per menu entry.
#include "card_detail_views/ui/TaskCardView.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace tolvan {
namespace {

class TaskCardAccessible : public QAccessibleWidget {
public:
    // The ListItem role makes the card read as an entry of a list. Name, description and actions
    // are fetched from the view at each query, so this object holds no copy that could go stale.
    explicit TaskCardAccessible(TaskCardView* card)
        : QAccessibleWidget(card, QAccessible::ListItem) {}

    // QAccessibleWidget would report the labels and buttons inside the card as children. The four
    // overrides agree on having none, so neither a walk through the tree nor a hit test reaches
    // them.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return card()->accessibleTitle();
        if (kind == QAccessible::Description)
            return TaskCardText::summary(card()->task());
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override {
        QStringList names;
        for (const TaskCardText::Action& action : card()->actions())
            names.append(TaskCardText::title(action));
        return names;
    }
    // Finds the action by the same title that actionNames() hands out, so both must keep using
    // TaskCardText::title. A name that matches nothing is ignored. It returns right after run()
    // and does not go on through a list that the action may have outdated.
    void doAction(const QString& name) override {
        for (const TaskCardText::Action& action : card()->actions()) {
            if (TaskCardText::title(action) == name) {
                card()->run(action);
                return;
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TaskCardView* card() const { return static_cast<TaskCardView*>(widget()); }
};

QAccessibleInterface* taskCardAccessible(const QString& className, QObject* object) {
    // The name is compared with its namespace, as the meta-object reports it. A null result tells
    // Qt that this factory does not handle the class.
    if (className == QLatin1String("tolvan::TaskCardView") && object && object->isWidgetType())
        return new TaskCardAccessible(static_cast<TaskCardView*>(object));
    return nullptr;
}

} // namespace

void TaskCardView::installAccessibility() {
    // The initialiser of a static local runs once, so repeated calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(taskCardAccessible);
        return true;
    }();
    (void)installed;
}

} // namespace tolvan
