/*
 * Gives a painted list an accessibility tree: an element for the list and one for each row asked
 * for, reading their content live from the model and the delegate. A factory installed with the
 * first SwitcherListView makes the list's element, whose children come from elementID(), which
 * registers a row's element once and stores its id under the row's key. A row element keeps that
 * key instead of a row number and looks its row up on each call. After a model reset, elements
 * whose key is gone are deleted before the reorder event goes out through the sink, which also
 * carries the events of tellSelection().
 */
#include "switcher/ui/SwitcherAccessibility.h"

#include "switcher/ui/SwitcherListModel.h"
#include "switcher/ui/SwitcherRowDelegate.h"
#include "switcher/ui/WorkspaceSwitcherView.h"

#include <QAccessibleWidget>
#include <QMenu>
#include <QSet>
#include <QWindow>

namespace tolvan {

using SwitcherViewRules::ListItem;

namespace {

// One entry of the switcher's list. It knows its entry by key, so it stays the same element while the list is
// rebuilt around it and turns invalid once its entry is gone.
class SwitcherEntryAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SwitcherEntryAccessible(SwitcherListView* list, QString key)
        : m_list(list)
        , m_key(std::move(key)) {}

    bool isValid() const override { return row() >= 0; }
    bool isEntryOf(const SwitcherListView* list) const { return m_list == list; }
    // Searches the list anew on each call, so the answer follows the entry when rows move. It is
    // -1 once the entry is no longer listed or the list itself is destroyed.
    int row() const { return m_list ? m_list->rowOfKey(m_key) : -1; }
    // A painted row has no QObject behind it, which is why window() and parent() have to go
    // through the list.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        if (!m_list)
            return nullptr;
        QWidget* window = m_list->window();
        return window ? window->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    int childCount() const override { return renameField() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        QWidget* field = renameField();
        return index == 0 && field ? QAccessible::queryAccessibleInterface(field) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        QWidget* field = renameField();
        return child && field && child->object() == field ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* field = child(0);
        return field && field->rect().contains(x, y) ? field : nullptr;
    }

    QString text(QAccessible::Text kind) const override {
        // The row's texts as one name; its selection is its state, not a text.
        const QModelIndex at = index();
        return at.isValid() && kind == QAccessible::Name ? at.data(Qt::AccessibleTextRole).toString() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        const QRect local = m_list->visualRect(at);
        // The view gives row rectangles relative to its viewport, while accessibility rectangles
        // are in screen coordinates. A row scrolled out of view still gets its rectangle, and
        // state() marks it offscreen.
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override {
        if (!isValid())
            return QAccessible::NoRole;
        switch (kind()) {
        case ListItem::Kind::desktop:
        case ListItem::Kind::card:
            return QAccessible::ListItem;
        case ListItem::Kind::divider:
            return QAccessible::Separator;
        case ListItem::Kind::noMatch:
        case ListItem::Kind::desktopHint:
        case ListItem::Kind::cardHint:
            return QAccessible::StaticText;
        }
        return QAccessible::NoRole;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        const QModelIndex at = index();
        if (!at.isValid()) {
            state.invalid = true;
            return state;
        }
        if (!m_list->isVisible())
            state.invisible = true;
        // Being scrolled away is not the same as being gone: in a viewport 300 pixels high, a row
        // starting at y = 320 stays valid and is only marked offscreen.
        if (!m_list->viewport()->rect().intersects(m_list->visualRect(at)))
            state.offscreen = true;
        if (isRow()) {
            const bool selected = m_list->rowDelegate()->isSelected(at);
            state.selectable = true;
            state.selected = selected;
            state.focusable = true;
            state.focused = selected && m_list->selectionHasKeyboard();
            state.hasPopup = m_list->rowDelegate()->hasContextMenu(at);
        } else {
            state.readOnly = true;
        }
        return state;
    }

    // Qt finds the actions through this call, not through the C++ base class. The cast matters, as
    // the action base lies at another address than the object's first base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // The default action ("Press") first, as a click would choose; then the card's named actions; then the menu.
    QStringList actionNames() const override {
        const QModelIndex at = index();
        if (!at.isValid() || !isRow())
            return {};
        const SwitcherRowDelegate* delegate = m_list->rowDelegate();
        QStringList names;
        if (delegate->isChoosable(at))
            names.append(pressAction());
        names.append(delegate->namedActions(at));
        if (delegate->hasContextMenu(at))
            names.append(showMenuAction());
        return names;
    }
    void doAction(const QString& name) override {
        const QModelIndex at = index();
        // The name is checked against what the row offers now, not when the client asked for the
        // names. A press on a row that has since stopped being choosable therefore does nothing.
        if (!at.isValid() || !actionNames().contains(name))
            return;
        SwitcherRowDelegate* delegate = m_list->rowDelegate();
        if (name == pressAction()) {
            delegate->choose(at);
        } else if (name == showMenuAction()) {
            if (QMenu* menu = delegate->contextMenu(at, m_list)) {
                // popup() returns at once and nothing here keeps the menu, so it has to delete
                // itself when it closes.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(m_list->viewport()->mapToGlobal(m_list->visualRect(at).bottomLeft()));
            }
        } else {
            delegate->runNamedAction(at, name);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    QString localizedActionName(const QString& name) const override {
        if (name == pressAction() || name == showMenuAction())
            return QAccessibleActionInterface::localizedActionName(name);
        return name; // the card's named actions are titled as their menu items
    }

private:
    // The entry's index, valid while it is listed and the list has its model and delegate.
    QModelIndex index() const {
        const int at = row();
        return at >= 0 && m_list->rowDelegate() ? m_list->switcherModel()->index(at) : QModelIndex();
    }
    // A gone entry answers divider, which makes isRow() false for it. Where a gone entry must
    // differ from a real divider, as in role() and state(), validity has to be checked first.
    ListItem::Kind kind() const {
        const int at = row();
        return at >= 0 ? m_list->switcherModel()->item(at).kind : ListItem::Kind::divider;
    }
    bool isRow() const { return kind() == ListItem::Kind::desktop || kind() == ListItem::Kind::card; }
    // The rename field, while it is shown on this row.
    QWidget* renameField() const {
        // Visibility is asked relative to the list, so a field that is itself shown counts even
        // while the window around it is hidden.
        if (!m_list || !m_list->renameField() || !m_list->renameField()->isVisibleTo(m_list))
            return nullptr;
        const QModelIndex at = index();
        return at.isValid() && m_list->rowDelegate()->showsRenameField(at) ? m_list->renameField() : nullptr;
    }

    // Becomes null when the list is destroyed. The methods test it, directly or through row(),
    // before they use the list.
    QPointer<SwitcherListView> m_list;
    QString m_key;
};

// The list: one child element per entry, top to bottom.
class SwitcherListAccessible final : public QAccessibleWidget {
public:
    explicit SwitcherListAccessible(SwitcherListView* list)
        : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override {
        const SwitcherListModel* model = list()->switcherModel();
        return model ? model->rowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        return QAccessible::accessibleInterface(list()->elementID(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The cast turns away null and elements of other classes, such as the rename field's;
        // isEntryOf() turns away rows of another list. An entry that is no longer listed gives -1
        // from row().
        const auto* entry = dynamic_cast<const SwitcherEntryAccessible*>(child);
        return entry && entry->isEntryOf(list()) ? entry->row() : -1;
    }
    // Returns the deepest element at a screen point: the rename field when the point lies on it,
    // else the row. Points outside the viewport, such as those on a scroll bar, and empty space
    // below the rows give none.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = list()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!list()->viewport()->rect().contains(point))
            return nullptr;
        const QModelIndex at = list()->indexAt(point);
        if (!at.isValid())
            return nullptr;
        QAccessibleInterface* entry = child(at.row());
        if (QAccessibleInterface* inner = entry ? entry->childAt(x, y) : nullptr)
            return inner;
        return entry;
    }
    // Presents the first selected row as the focused child, although the real keyboard focus is in
    // another widget. Without that focus the list reports no focused child, in line with the state
    // of its rows.
    QAccessibleInterface* focusChild() const override {
        const SwitcherRowDelegate* delegate = list()->rowDelegate();
        if (!delegate || !list()->selectionHasKeyboard())
            return nullptr;
        for (int row = 0; row < childCount(); ++row)
            if (delegate->isSelected(list()->switcherModel()->index(row)))
                return child(row);
        return nullptr;
    }

private:
    SwitcherListView* list() const { return static_cast<SwitcherListView*>(widget()); }
};

// Qt calls the installed factories with an object's class name, and null leaves the request to
// others. The string must equal the meta-object's name, namespace included: if the class is
// renamed and this is not, the list silently gets Qt's stock element.
QAccessibleInterface* switcherListAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("tolvan::SwitcherListView") && object && object->isWidgetType())
        return new SwitcherListAccessible(static_cast<SwitcherListView*>(object));
    return nullptr;
}

} // namespace

SwitcherListView::SwitcherListView(SwitcherListModel& model, SwitcherRowDelegate& delegate, QWidget* parent)
    : QListView(parent) {
    // A function-local static is initialised once per process, so further lists do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&switcherListAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setModel(&model);
    setItemDelegate(&delegate);
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        // Dropped before the event is sent, so a client that answers it by reading the children
        // does not meet elements of entries that are gone.
        dropGoneElements();
        QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
        m_sink(reordered);
    });
}

// Registered elements are owned by Qt's accessibility cache, and row elements have no QObject
// whose end would remove them. Without this they would outlive the list.
SwitcherListView::~SwitcherListView() {
    for (const QAccessible::Id id : std::as_const(m_elements))
        QAccessible::deleteAccessibleInterface(id);
}

bool SwitcherListView::selectionHasKeyboard() const {
    return m_keyboard && m_keyboard->hasFocus();
}

SwitcherListModel* SwitcherListView::switcherModel() const {
    return qobject_cast<SwitcherListModel*>(model());
}

SwitcherRowDelegate* SwitcherListView::rowDelegate() const {
    return qobject_cast<SwitcherRowDelegate*>(itemDelegate());
}

QString SwitcherListView::keyOf(int row) const {
    const SwitcherListModel* model = switcherModel();
    const QModelIndex at = model ? model->index(row) : QModelIndex();
    if (!at.isValid())
        return {};
    const QString identity = at.data(SwitcherListModel::identityRole).toString();
    if (!identity.isEmpty())
        return identity;
    const ListItem item = model->item(row);
    // Entries without an identity are told apart by kind and text: a kind with the value 4 and the
    // text "No match" give "4:No match". A changed text therefore makes a new entry with a new
    // element. Keys should be unique within a list, since rowOfKey() stops at the first match.
    return u"%1:%2"_qs.arg(int(item.kind)).arg(item.text);
}

// Builds the key of one row after another until one matches, so a lookup costs up to a full pass
// over the list. Row elements come through here for nearly everything they answer.
int SwitcherListView::rowOfKey(const QString& key) const {
    const SwitcherListModel* model = switcherModel();
    const int rows = model ? model->rowCount() : 0;
    for (int row = 0; row < rows; ++row)
        if (keyOf(row) == key)
            return row;
    return -1;
}

// Hands out the stored id while there is one, so a client keeps the same element when the list is
// rebuilt. Otherwise a new element is registered, and Qt's cache takes ownership of it. A row
// outside the list has an empty key, which gives 0 and registers nothing.
QAccessible::Id SwitcherListView::elementID(int row) {
    const QString key = keyOf(row);
    if (key.isEmpty())
        return 0;
    if (const auto found = m_elements.constFind(key); found != m_elements.constEnd())
        return *found;
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(new SwitcherEntryAccessible(this, key));
    m_elements.insert(key, id);
    return id;
}

// Compares the stored keys with those listed now. With elements for A, B and C and a list of B and
// D, A and C are deleted, B keeps its id, and D gets an element only when asked for. Without a
// model nothing counts as listed, so every element goes.
void SwitcherListView::dropGoneElements() {
    if (m_elements.isEmpty())
        return;
    const SwitcherListModel* model = switcherModel();
    QSet<QString> listed;
    for (int row = 0; model && row < model->rowCount(); ++row)
        listed.insert(keyOf(row));
    for (auto element = m_elements.begin(); element != m_elements.end();) {
        if (listed.contains(element.key())) {
            ++element;
            continue;
        }
        QAccessible::deleteAccessibleInterface(element.value());
        element = m_elements.erase(element);
    }
}

// The row serves as the child index, which must match the numbering of
// SwitcherListAccessible::child(). A row outside the list, such as -1 for no selection, sends
// nothing. Call it after the delegate's selection has changed, because a client may read the row's
// state in response.
void SwitcherListView::tellSelection(int row) {
    const SwitcherListModel* model = switcherModel();
    if (!model || row < 0 || row >= model->rowCount())
        return;
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(row);
    m_sink(selection);
    if (selectionHasKeyboard()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(row);
        m_sink(focus);
    }
}

} // namespace tolvan
