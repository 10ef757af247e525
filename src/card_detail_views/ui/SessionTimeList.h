#pragma once

#include "card_detail_views/SessionList.h"
#include "card_detail_views/ui/TimeRows.h"

#include <QAccessible>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tolvan {

// The Time pane's list as one painted widget, however many sessions the card holds: a focus session per row, a
// foldable row per day of on-desktop visits with the day's visits below it while it is unfolded, and a divider
// after each row (and its visits). The widget is as high as all its entries; it measures and paints only the
// entries its exposed rectangle crosses, so inside a scroll area it draws what shows. A day row is one line until
// it was measured at the list's width (its title wraps); measuring a taller one lays the list out again.
//
// Hit-testing by entry gives the day rows' toggle (each click), and for a session or visit row the double click
// and the secondary click, handed to the owner's actions.
class SessionTimeList : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& dayID)> toggleDay;
        std::function<void(const TimeSession& session)> edit;
        std::function<void(const TimeSession& session, const QPoint& global)> openMenu;
    };

    // What stands at one place of the list.
    struct Entry {
        enum class Kind { focus, day, visit };
        Kind kind = Kind::focus;
        // The row of the rows given, and for a visit its place among the day's visits.
        int row = 0;
        int visit = -1;
        // The last entry of its row: the divider follows it.
        bool endsRow = false;
    };

    SessionTimeList(Actions actions, QWidget* parent = nullptr);
    ~SessionTimeList() override;

    // The rows (derived from the card's sessions by their owner) and the labels their texts are written with.
    void setRows(QList<SessionList::Row> rows, SessionList::Labels labels);
    const QList<SessionList::Row>& rows() const { return m_rows; }
    // The unfolded days, by day identifier; the entries follow at once.
    void setOpenDays(const QSet<QString>& openDays);

    int entryCount() const { return static_cast<int>(m_entries.size()); }
    const Entry& entry(int index) const { return m_entries[static_cast<size_t>(index)]; }
    // The entry at a point of the widget (its divider included), -1 beyond them.
    int entryAt(const QPoint& point) const;
    QRect entryRect(int index) const;
    // The session of a focus or visit entry; none for a day.
    const TimeSession* sessionOf(int index) const;
    // The day of a day or visit entry; none for a focus session.
    const SessionList::Day* dayOf(int index) const;

    // The painter of a day entry, and what a screen reader hears of an entry.
    DayRow dayRowAt(int index) const { return dayRow(*dayOf(index)); }
    QString accessibleNameOf(int index) const;
    // Opens the row menu of a session or visit entry under it.
    void showMenuOf(int index);

    // The entries as elements for assistive technologies, by key: "focus:", "day:" or "visit:" and the id.
    QString keyOf(int index) const;
    int entryOfKey(const QString& key) const;
    QAccessible::Id elementID(int index);

    // A day row's trailing text: "Recording" while a visit of the day runs, else the day's total.
    static QString dayTrailing(const SessionList::Day& day);

    // The entries the last paint drew and the day rows measured so far (for measuring what a paint costs).
    int entriesPaintedLast() const { return m_paintedLast; }
    int dayRowsMeasured() const { return m_measured; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    static void installAccessibility();
    void dropGoneElements();
    void dropAllElements();
    void flatten();
    void placeFrom(size_t index);
    void applyHeight();
    int lineHeight(const Entry& entry) const;
    void measureLines();
    // Measures the day rows among the entries crossing the rectangle; true when one turned out taller or shorter.
    bool measure(const QRect& area);
    std::pair<size_t, size_t> entriesCrossing(const QRect& area) const;
    QString dayTitle(const SessionList::Day& day) const;
    DayRow dayRow(const SessionList::Day& day) const;
    VisitRow visitRow(const TimeSession& visit) const;
    void paintEntry(QPainter& painter, const Entry& entry, const QRect& rect);

    Actions m_actions;
    QList<SessionList::Row> m_rows;
    std::optional<SessionList::Labels> m_labels;
    QSet<QString> m_openDays;
    std::vector<Entry> m_entries;
    // Each entry's height (its divider included), -1 for a day row not yet measured at this width, and the tops:
    // one more than the entries, the last being the list's height.
    std::vector<int> m_heights;
    std::vector<int> m_tops;
    // The height of a one-line row of each kind, taken when the rows are set.
    struct LineHeights {
        int focus = 0;
        int day = 0;
        int visit = 0;
    } m_lineHeights;
    int m_measuredWidth = -1;
    int m_pressed = -1;
    int m_paintedLast = 0;
    int m_measured = 0;
    QHash<QString, QAccessible::Id> m_elements;
    mutable QHash<QString, int> m_keyIndex;
};

} // namespace tolvan
