#pragma once

#include <QAccessible>
#include <QHash>
#include <QListView>
#include <QPointer>

#include <functional>

namespace tolvan {

class SwitcherListModel;
class SwitcherRowDelegate;

// The switcher's scrolling list. Its rows are painted, so assistive technologies get an element of their own for
// each entry: a list whose desktop and card rows are list items with their texts as one name, the selected state,
// and the actions a click, the row's menu and the keys run (the press action chooses, the show-menu action opens the
// row's context menu, a card not being timed also offers "Start Focus"); hint lines and the no-match block are plain
// texts. While a desktop's rename is open its row has no press action and the rename field is its one child.
class SwitcherListView final : public QListView {
    Q_OBJECT
public:
    SwitcherListView(SwitcherListModel& model, SwitcherRowDelegate& delegate, QWidget* parent = nullptr);
    ~SwitcherListView() override;

    // The list's model and delegate; none once they are gone (while the panel is taken down).
    SwitcherListModel* switcherModel() const;
    SwitcherRowDelegate* rowDelegate() const;

    // The field that holds the keyboard while the selection moves (the search field): while it has focus, the
    // selected row is the focused element.
    void setSelectionKeyboard(QWidget* field) { m_keyboard = field; }
    bool selectionHasKeyboard() const;
    // The rename field drawn over the renamed row.
    void setRenameField(QWidget* field) { m_rename = field; }
    QWidget* renameField() const { return m_rename; }

    // Tells assistive technologies that the selection is now the entry at the row (a selection event, and a focus
    // event while the selection has the keyboard).
    void tellSelection(int row);
    // Where the list's accessibility events go: to the platform's bridge unless replaced (tests record them, as
    // offscreen windows have no bridge).
    using EventSink = std::function<void(QAccessibleEvent&)>;
    void setEventSink(EventSink sink) { m_sink = std::move(sink); }

    // The element of the entry at the row, made on first use and kept while an entry with its identity is listed.
    QAccessible::Id elementID(int row);
    // The entry's key: its identity for desktops and cards, else its kind and text.
    QString keyOf(int row) const;
    int rowOfKey(const QString& key) const;

private:
    void dropGoneElements();

    QPointer<QWidget> m_keyboard;
    QPointer<QWidget> m_rename;
    QHash<QString, QAccessible::Id> m_elements;
    EventSink m_sink = [](QAccessibleEvent& event) {
        if (QAccessible::isActive())
            QAccessible::updateAccessibility(&event);
    };
};

} // namespace tolvan
