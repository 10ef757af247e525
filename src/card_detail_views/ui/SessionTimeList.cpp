/*
 * Turns the given rows and the set of unfolded days into a flat run of entries stacked from top to
 * bottom, then paints them and answers the mouse from that stack. New rows or open days rebuild
 * the entries in flatten(), which places them by one-line heights; painting later measures the day
 * rows it meets and shifts what stands below them. Painting and hit-testing both search m_tops,
 * the running sum of the heights, so a change of entries or heights must be followed by
 * placeFrom() and applyHeight(). The row objects that draw, name or click an entry are built on
 * demand from m_rows and m_labels.
 */
#include "card_detail_views/ui/SessionTimeList.h"

#include "base/DurationText.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/ui/TimeRows.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace tolvan {

SessionTimeList::SessionTimeList(Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("sessionList"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // m_tops holds one value more than there are entries, even for an empty list: sizeHint() and
    // entryAt() read its last element before rows were ever set.
    m_tops.push_back(0);
    installAccessibility();
}

SessionTimeList::~SessionTimeList() {
    // The elements belong to no QObject, so they do not go away with the widget and have to be
    // deleted by hand.
    dropAllElements();
}

void SessionTimeList::setRows(QList<SessionList::Row> rows, SessionList::Labels labels) {
    m_rows = std::move(rows);
    m_labels.emplace(std::move(labels));
    flatten();
}

// An unchanged set returns early, which keeps the measured heights and a press in progress;
// flatten() would discard both.
void SessionTimeList::setOpenDays(const QSet<QString>& openDays) {
    if (openDays == m_openDays)
        return;
    m_openDays = openDays;
    flatten();
}

// Rebuilds the entries and all that is indexed by them. A focus session, an unfolded day with two
// visits and a folded day give five entries: focus, day, visit 0, visit 1, day. The divider flag
// is then set on the focus entry, visit 1 and the last day, but not on the unfolded day, whose
// visits still follow.
void SessionTimeList::flatten() {
    m_entries.clear();
    m_entries.reserve(static_cast<size_t>(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row) {
        const SessionList::Day* day = m_rows.at(row).day();
        if (!day) {
            m_entries.push_back({Entry::Kind::focus, row, -1, true});
            continue;
        }
        const bool open = m_openDays.contains(day->id());
        m_entries.push_back({Entry::Kind::day, row, -1, !open});
        if (!open)
            continue;
        const int visits = static_cast<int>(day->visits.size());
        for (int visit = 0; visit < visits; ++visit)
            m_entries.push_back({Entry::Kind::visit, row, visit, visit == visits - 1});
    }
    m_heights.assign(m_entries.size(), -1);
    m_measured = 0;
    // The index of a held press refers to the old entries; kept, the release could click whatever
    // entry now has that number.
    m_pressed = -1;
    measureLines();
    placeFrom(0);
    applyHeight();
    update();
    // Must come after the entries are filled, because dropGoneElements() looks each element's key
    // up among the new ones. With no elements, clearing the key index is enough, and it is not
    // rebuilt until someone asks.
    if (m_elements.isEmpty()) {
        m_keyIndex.clear();
    } else {
        dropGoneElements();
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
}

// The height of an entry as long as it is taken to be one line, with one pixel added when a
// divider closes its row.
int SessionTimeList::lineHeight(const Entry& entry) const {
    const int divider = entry.endsRow ? 1 : 0;
    switch (entry.kind) {
    case Entry::Kind::focus:
        return m_lineHeights.focus + divider;
    case Entry::Kind::visit:
        return m_lineHeights.visit + divider;
    case Entry::Kind::day:
        break;
    }
    return m_lineHeights.day + divider;
}

void SessionTimeList::measureLines() {
    // A day row of one line: its title fits whatever the width.
    m_lineHeights = {SessionRow::height(), DayRow(QString(), QString(), false, false, {}).height(1 << 20),
                     VisitRow::height()};
}

// Recomputes the tops after the given entry; the top of that entry itself must already be right,
// unless it is entry 0. Heights of 41, 30 and 31 give tops of 0, 41, 71 and 102. A height of -1 is
// replaced by the one-line height, so the list has a full layout before any day row was measured.
void SessionTimeList::placeFrom(size_t index) {
    m_tops.resize(m_entries.size() + 1);
    if (index == 0)
        m_tops[0] = 0;
    for (size_t i = index; i < m_entries.size(); ++i) {
        const int height = m_heights[i] >= 0 ? m_heights[i] : lineHeight(m_entries[i]);
        m_tops[i + 1] = m_tops[i] + height;
    }
}

void SessionTimeList::applyHeight() {
    // An equal height alone is not enough to stop here: the widget may have that height by chance
    // without being fixed to it yet.
    if (m_tops.back() == height() && minimumHeight() == maximumHeight())
        return;
    setFixedHeight(m_tops.back());
    updateGeometry();
}

// Returns a half-open range found by two binary searches. With tops 0, 40, 70 and 100, an area
// from y 40 to 69 gives {1, 2}, entry 1 alone: entry 0 ends where the area begins, and entry 2
// starts just below its last pixel line, as QRect::bottom() is inclusive. The final max keeps the
// range from running backwards for an empty area.
std::pair<size_t, size_t> SessionTimeList::entriesCrossing(const QRect& area) const {
    // The first entry ending below the area's top, up to the first starting below its bottom.
    const auto begin = std::upper_bound(m_tops.begin() + 1, m_tops.end(), area.top());
    const auto end = std::upper_bound(m_tops.begin(), m_tops.end() - 1, area.bottom());
    const size_t first = static_cast<size_t>(begin - (m_tops.begin() + 1));
    const size_t last = static_cast<size_t>(end - m_tops.begin());
    return {first, std::max(first, last)};
}

// The range is taken from the tops as they stand before measuring. Day rows that already have a
// height are skipped, so repainting the same place costs no new measuring.
bool SessionTimeList::measure(const QRect& area) {
    const auto [first, last] = entriesCrossing(area);
    std::optional<size_t> moved;
    for (size_t i = first; i < last; ++i) {
        const Entry& entry = m_entries[i];
        if (entry.kind != Entry::Kind::day || m_heights[i] >= 0)
            continue;
        const SessionList::Day& day = *m_rows.at(entry.row).day();
        m_heights[i] = dayRow(day).height(width()) + (entry.endsRow ? 1 : 0);
        ++m_measured;
        // The tops were laid out with lineHeight(), so only a different height shifts anything.
        // The first such entry is enough to remember, since placeFrom() restacks all that follow:
        // a row laid out at 40 and measured at 58 moves the rest down by 18.
        if (m_heights[i] != lineHeight(entry) && !moved)
            moved = i;
    }
    if (!moved)
        return false;
    placeFrom(*moved);
    return true;
}

int SessionTimeList::entryAt(const QPoint& point) const {
    if (point.x() < 0 || point.x() >= width() || point.y() < 0 || point.y() >= m_tops.back())
        return -1;
    // Finds the first top beyond the point and steps back one. With tops 0, 40 and 70, y 39 gives
    // entry 0 and y 40 gives entry 1. The check above keeps the result within the entries.
    const auto found = std::upper_bound(m_tops.begin(), m_tops.end(), point.y());
    return static_cast<int>(found - m_tops.begin()) - 1;
}

QRect SessionTimeList::entryRect(int index) const {
    const auto i = static_cast<size_t>(index);
    return {0, m_tops[i], width(), m_tops[i + 1] - m_tops[i]};
}

// Accepts -1, so the result of entryAt() can be passed straight in. Do not keep the pointer across
// setRows(), which replaces the rows it was taken from.
const TimeSession* SessionTimeList::sessionOf(int index) const {
    if (index < 0 || index >= entryCount())
        return nullptr;
    const Entry& entry = m_entries[static_cast<size_t>(index)];
    const SessionList::Row& row = m_rows.at(entry.row);
    switch (entry.kind) {
    case Entry::Kind::focus:
        return row.session();
    case Entry::Kind::visit:
        return &row.day()->visits.at(entry.visit);
    case Entry::Kind::day:
        break;
    }
    return nullptr;
}

const SessionList::Day* SessionTimeList::dayOf(int index) const {
    if (index < 0 || index >= entryCount())
        return nullptr;
    return m_rows.at(m_entries[static_cast<size_t>(index)].row).day();
}

QString SessionTimeList::dayTitle(const SessionList::Day& day) const {
    return SessionList::dayTitle(day, *m_labels);
}

QString SessionTimeList::dayTrailing(const SessionList::Day& day) {
    return day.isRecording() ? QStringLiteral("Recording") : durationText(static_cast<double>(day.totalSeconds()));
}

QSize SessionTimeList::sizeHint() const {
    return {0, m_tops.back()};
}

QSize SessionTimeList::minimumSizeHint() const {
    return sizeHint();
}

void SessionTimeList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // applyHeight() itself causes resizes that change the height alone. Without this check they
    // would throw away the heights just measured, and the next paint would measure and resize
    // again.
    if (width() == m_measuredWidth)
        return;
    // Day titles wrap at the new width: each is measured again when it shows.
    m_measuredWidth = width();
    m_heights.assign(m_entries.size(), -1);
    m_measured = 0;
    placeFrom(0);
    applyHeight();
}

void SessionTimeList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_heights.assign(m_entries.size(), -1);
        m_measured = 0;
        // The one-line heights depend on the font and style too, and must be renewed before
        // placeFrom() stacks the entries with them.
        measureLines();
        placeFrom(0);
        applyHeight();
    }
}

void SessionTimeList::paintEvent(QPaintEvent* event) {
    const QRect area = event->rect();
    // A day row found taller or shorter moves what follows it at once; the list's own height follows after this
    // paint, not during it.
    if (measure(area))
        QMetaObject::invokeMethod(this, &SessionTimeList::applyHeight, Qt::QueuedConnection);
    QPainter painter(this);
    m_paintedLast = 0;
    // Searched again after measure(), which may have moved entries into or out of the area.
    const auto [first, last] = entriesCrossing(area);
    const QColor divider = PaneColor::divider.resolve(palette());
    for (size_t i = first; i < last; ++i) {
        const Entry& entry = m_entries[i];
        QRect rect = entryRect(static_cast<int>(i));
        // The divider takes the last pixel line of the entry. An entry at top 40 with height 31
        // has its divider at y 70 and its content from 40 to 69.
        if (entry.endsRow) {
            painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), divider);
            rect.setBottom(rect.bottom() - 1);
        }
        // The clip keeps a row from drawing over its divider or its neighbours; restoring the
        // painter lifts it before the next divider is filled.
        painter.save();
        painter.setClipRect(rect);
        paintEntry(painter, entry, rect);
        painter.restore();
        ++m_paintedLast;
    }
}

DayRow SessionTimeList::dayRow(const SessionList::Day& day) const {
    const QString id = day.id();
    return DayRow(dayTitle(day), dayTrailing(day), day.isRecording(), m_openDays.contains(id),
                  [actions = m_actions, id] {
                      if (actions.toggleDay)
                          actions.toggleDay(id);
                  });
}

QString SessionTimeList::accessibleNameOf(int index) const {
    const Entry& entry = m_entries[static_cast<size_t>(index)];
    const SessionList::Row& row = m_rows.at(entry.row);
    switch (entry.kind) {
    case Entry::Kind::focus:
        return SessionRow(*row.session(), m_labels->texts()).accessibleName();
    case Entry::Kind::day:
        return dayRow(*row.day()).accessibleName();
    case Entry::Kind::visit:
        break;
    }
    return visitRow(row.day()->visits.at(entry.visit)).accessibleName();
}

VisitRow SessionTimeList::visitRow(const TimeSession& visit) const {
    return VisitRow(SessionList::span(visit.startedAt, visit.endedAt, *m_labels), SessionList::trailing(visit),
                    visit.isOpen());
}

// A menu asked for without a pointer has no position of its own, so it opens at the entry's lower
// left corner. A day has no session and is ignored.
void SessionTimeList::showMenuOf(int index) {
    const TimeSession* session = sessionOf(index);
    if (session && m_actions.openMenu)
        m_actions.openMenu(*session, mapToGlobal(entryRect(index).bottomLeft()));
}

void SessionTimeList::paintEntry(QPainter& painter, const Entry& entry, const QRect& rect) {
    const SessionList::Row& row = m_rows.at(entry.row);
    switch (entry.kind) {
    case Entry::Kind::focus:
        SessionRow(*row.session(), m_labels->texts()).paint(painter, rect, palette());
        return;
    case Entry::Kind::day:
        dayRow(*row.day()).paint(painter, rect, palette());
        return;
    case Entry::Kind::visit: {
        visitRow(row.day()->visits.at(entry.visit)).paint(painter, rect, palette());
        return;
    }
    }
}

// Only remembers the entry; the click happens on release. Another button or a point outside the
// entries stores -1, which the release ignores.
void SessionTimeList::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton ? entryAt(event->position().toPoint()) : -1;
    event->accept();
}

void SessionTimeList::mouseDoubleClickEvent(QMouseEvent* event) {
    const int index = event->button() == Qt::LeftButton ? entryAt(event->position().toPoint()) : -1;
    // A day row is a button: the second press of a double click is one more click.
    if (index >= 0 && m_entries[static_cast<size_t>(index)].kind == Entry::Kind::day) {
        // Qt sends a double click in place of the second press, so the entry is armed here and the
        // release that follows toggles the day again.
        m_pressed = index;
        return;
    }
    m_pressed = -1;
    if (const TimeSession* session = sessionOf(index); session && m_actions.edit)
        m_actions.edit(*session);
}

void SessionTimeList::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before the click, which may rebuild the entries. Releasing over a different entry
    // than the one pressed cancels the click.
    const int pressed = std::exchange(m_pressed, -1);
    if (event->button() != Qt::LeftButton || pressed < 0 || entryAt(event->position().toPoint()) != pressed)
        return;
    if (m_entries[static_cast<size_t>(pressed)].kind != Entry::Kind::day)
        return;
    dayRow(*dayOf(pressed)).click();
}

bool SessionTimeList::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // A session row's mood tells its title over its emoji.
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = entryAt(help->pos());
    QString text;
    QRect area;
    if (index >= 0 && m_entries[static_cast<size_t>(index)].kind == Entry::Kind::focus) {
        const SessionRow row(*sessionOf(index), m_labels->texts());
        area = entryRect(index);
        // The area must match the one paintEvent() hands to the row, without the divider, or the
        // mood would be looked for in a different place than it was drawn.
        if (m_entries[static_cast<size_t>(index)].endsRow)
            area.setBottom(area.bottom() - 1);
        text = row.toolTipAt(area, help->pos());
        // The tooltip is tied to the mood's rectangle, so it hides when the pointer leaves the
        // mood, not the whole row.
        area = row.moodRect(area);
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, this, area);
    }
    return true;
}

void SessionTimeList::contextMenuEvent(QContextMenuEvent* event) {
    const TimeSession* session = sessionOf(entryAt(event->pos()));
    if (!session || !m_actions.openMenu) {
        // Day rows and places without an entry leave the event to the parent widget.
        event->ignore();
        return;
    }
    m_actions.openMenu(*session, event->globalPos());
}

} // namespace tolvan
