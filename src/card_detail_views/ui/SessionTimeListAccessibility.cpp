// What screen readers find in the Time pane's list: one element per entry, made when asked for and known by the
// entry's key (its session's or day's id), so it stays the same element while the rows are handed again and turns
// invalid once its entry is gone. A day is a button that can be expanded; a session or visit a list item whose
// menu can be shown.
#include "card_detail_views/ui/SessionTimeList.h"

#include <QAccessibleWidget>
#include <QWindow>

namespace tolvan {

namespace {

// Stands for one entry by its key instead of its index, which shifts whenever a day folds or rows
// change. Each query looks the index up again, and a key that is gone or a destroyed list gives
// -1, which the methods answer with empty or invalid values.
class SessionTimeEntryAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SessionTimeEntryAccessible(SessionTimeList* list, QString key)
        : m_list(list)
        , m_key(std::move(key)) {}

    bool isEntryOf(const SessionTimeList* list) const { return m_list == list; }
    int index() const { return m_list ? m_list->entryOfKey(m_key) : -1; }
    bool isValid() const override { return index() >= 0; }
    // An entry is painted, not a widget, so there is no object to return. This is also why the
    // list registers and deletes these elements itself.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QWidget* window = m_list ? m_list->window() : nullptr;
        return window ? window->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        const int at = index();
        if (at < 0)
            return {};
        if (kind == QAccessible::Name)
            return m_list->accessibleNameOf(at);
        if (kind == QAccessible::Value && isDay())
            return m_list->dayRowAt(at).accessibleValue();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const int at = index();
        if (at < 0)
            return {};
        const QRect local = m_list->entryRect(at);
        // Assistive technologies expect screen coordinates, while entryRect() is relative to the
        // list. The divider counts as part of the entry, as it does in entryAt().
        return QRect(m_list->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        if (!isValid())
            return QAccessible::NoRole;
        return isDay() ? DayRow::accessibleRole() : QAccessible::ListItem;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        const int at = index();
        if (at < 0) {
            state.invalid = true;
            return state;
        }
        if (isDay())
            state = m_list->dayRowAt(at).accessibleState();
        else
            state.hasPopup = true;
        if (!m_list->isVisible())
            state.invisible = true;
        // visibleRegion() is in the list's own coordinates, like entryRect(). An entry scrolled
        // out of view shares nothing with it and is reported as offscreen, though it still exists.
        if (m_list->visibleRegion().intersected(m_list->entryRect(at)).isEmpty())
            state.offscreen = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    // A day folds or unfolds; a session or visit shows its menu.
    QStringList actionNames() const override {
        if (!isValid())
            return {};
        return {isDay() ? pressAction() : showMenuAction()};
    }
    void doAction(const QString& name) override {
        const int at = index();
        // Asking actionNames() makes a day accept just the press and a session or visit just the
        // menu; another name does nothing.
        if (at < 0 || !actionNames().contains(name))
            return;
        // Touch no member after either call: the owner's callback may rebuild the entries, and
        // dropGoneElements() can then delete this very element.
        if (isDay())
            m_list->dayRowAt(at).click();
        else
            m_list->showMenuOf(at);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool isDay() const {
        const int at = index();
        return at >= 0 && m_list->entry(at).kind == SessionTimeList::Entry::Kind::day;
    }

    // Turns null when the list is destroyed, which makes index() return -1 instead of reaching
    // into a dead widget.
    QPointer<SessionTimeList> m_list;
    QString m_key;
};

// Presents the list's entries as its children, numbered as the entries are. The children are not
// widgets, so the child lookups of QAccessibleWidget are replaced by ones that go through the
// list.
class SessionTimeListAccessible final : public QAccessibleWidget {
public:
    explicit SessionTimeListAccessible(SessionTimeList* list)
        : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override { return list()->entryCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // elementID() creates the element on the first request, so entries nobody asks about cost
        // nothing here.
        return QAccessible::accessibleInterface(list()->elementID(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* entry = dynamic_cast<const SessionTimeEntryAccessible*>(child);
        // An element of another list is refused, since its key could also be found here. An
        // element whose entry is gone gives -1 as well.
        return entry && entry->isEntryOf(list()) ? entry->index() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point comes in screen coordinates. Outside the entries entryAt() returns -1, which
        // child() turns into null.
        return child(list()->entryAt(list()->mapFromGlobal(QPoint(x, y))));
    }

private:
    SessionTimeList* list() const { return static_cast<SessionTimeList*>(widget()); }
};

// Qt passes the class name with its namespace, so this string must follow any renaming of the
// class or namespace; otherwise the list falls back to a plain widget's interface. Null leaves
// other classes to other factories, and the name check is what makes the cast valid.
QAccessibleInterface* sessionTimeListAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("tolvan::SessionTimeList") && object && object->isWidgetType())
        return new SessionTimeListAccessible(static_cast<SessionTimeList*>(object));
    return nullptr;
}

} // namespace

void SessionTimeList::installAccessibility() {
    // Called by every constructor, but a static local is initialised once, so the factory is
    // installed once per process.
    static const bool installed = [] {
        QAccessible::installFactory(&sessionTimeListAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

// The prefix keeps a day and a session apart even if their ids were equal. The index must be
// valid, and the same entry has to give the same key after a rebuild, or its element would be
// dropped and made anew.
QString SessionTimeList::keyOf(int index) const {
    const Entry& entry = m_entries[static_cast<size_t>(index)];
    const SessionList::Row& row = m_rows.at(entry.row);
    switch (entry.kind) {
    case Entry::Kind::focus:
        return u"focus:"_qs + row.session()->id;
    case Entry::Kind::day:
        return u"day:"_qs + row.day()->id();
    case Entry::Kind::visit:
        break;
    }
    return u"visit:"_qs + row.day()->visits.at(entry.visit).id;
}

int SessionTimeList::entryOfKey(const QString& key) const {
    // Built when first asked for after the entries changed: only assistive technologies ask.
    if (m_keyIndex.isEmpty() && !m_entries.empty()) {
        m_keyIndex.reserve(entryCount());
        for (int index = 0; index < entryCount(); ++index)
            m_keyIndex.insert(keyOf(index), index);
    }
    return m_keyIndex.value(key, -1);
}

// Asking twice for the same key returns the same id, even if the entry has moved in between. Qt's
// accessibility cache holds the registered interface until deleteAccessibleInterface() is called
// with that id.
QAccessible::Id SessionTimeList::elementID(int index) {
    const QString key = keyOf(index);
    if (const auto found = m_elements.constFind(key); found != m_elements.constEnd())
        return *found;
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(new SessionTimeEntryAccessible(this, key));
    m_elements.insert(key, id);
    return id;
}

void SessionTimeList::dropGoneElements() {
    // Cleared first so that the lookups below rebuild it from the new entries; the old index would
    // still find entries that are gone.
    m_keyIndex.clear();
    for (auto element = m_elements.begin(); element != m_elements.end();) {
        // Folding a day with three visits removes their keys, so the elements made for those
        // visits are deleted while the day's own element stays, now found at its new index.
        if (entryOfKey(element.key()) >= 0) {
            ++element;
            continue;
        }
        QAccessible::deleteAccessibleInterface(element.value());
        // erase() returns the next element, which is why the loop advances by hand.
        element = m_elements.erase(element);
    }
}

void SessionTimeList::dropAllElements() {
    for (const QAccessible::Id id : std::as_const(m_elements))
        QAccessible::deleteAccessibleInterface(id);
    m_elements.clear();
}

} // namespace tolvan
