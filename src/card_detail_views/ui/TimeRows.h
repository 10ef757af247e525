#pragma once

#include "store/TimeSession.h"

#include <QAccessible>
#include <QColor>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;
class QPalette;

namespace tolvan {

class DateTexts;

// The three kinds of row of the Time pane's list, as painters: values rebuilt for each paint that measure
// themselves and draw into a rectangle, so one list widget paints thousands of rows and measures only the rows it
// lays out. Each row is one line of items on the first text baseline, 8 points apart, 4 points of space above and
// below, the trailing item at the right edge. The rows draw no background, no hover and no divider: the list does.

// One session listed on its own: its start, then "Running" while it runs, else its mood and its length.
class SessionRow {
public:
    // The start is written with the texts' medium date and time of day ("Mar 4, 2026, 9:15 AM").
    SessionRow(TimeSession session, const DateTexts& texts);

    const TimeSession& session() const { return m_session; }
    const QString& startText() const { return m_start; }
    // The text at the right edge: the length of an ended session ("—" when its end lies before its start).
    QString durationText() const;

    // One line, whatever the width.
    static int height();
    void paint(QPainter& painter, const QRect& rect, const QPalette& palette) const;
    // Where the mood's emoji stands in a row painted at rect; empty without a mood or while the session runs.
    QRect moodRect(const QRect& rect) const;
    // The mood's title over its emoji, nothing elsewhere.
    QString toolTipAt(const QRect& rect, const QPoint& point) const;
    // The start, then "Running", or the mood's title and the length.
    QString accessibleName() const;
    // "Running" and its symbol: the system red.
    static QColor runningColor(const QPalette& palette);

private:
    TimeSession m_session;
    QString m_start;
};

// The foldable heading of one day of on-desktop visits: a chevron (turned down while open), the title (wrapping
// onto further lines rather than cut) and the trailing text on the first baseline at the right edge. The whole
// rectangle is one button: a click anywhere in it calls toggle.
class DayRow {
public:
    DayRow(QString title, QString trailing, bool isRecording, bool isOpen, std::function<void()> toggle);

    const QString& title() const { return m_title; }
    const QString& trailing() const { return m_trailing; }
    bool isRecording() const { return m_isRecording; }
    bool isOpen() const { return m_isOpen; }

    // Grows with the lines the title wraps onto at this width.
    int height(int width) const;
    // The trailing text: the pane's secondary text while recording, the secondary label colour otherwise.
    QColor trailingColor(const QPalette& palette) const;
    void paint(QPainter& painter, const QRect& rect, const QPalette& palette) const;
    // What a click (or the accessible press) anywhere in the row does: calls toggle once.
    void click() const;

    // The title and the trailing text.
    QString accessibleName() const;
    // "Expanded" or "Collapsed".
    QString accessibleValue() const;
    // A button that can be expanded, and is or is not.
    static QAccessible::Role accessibleRole() { return QAccessible::Button; }
    QAccessible::State accessibleState() const;

private:
    QString m_title;
    QString m_trailing;
    bool m_isRecording;
    bool m_isOpen;
    std::function<void()> m_toggle;
};

// One on-desktop visit under its unfolded day, indented by 19 points so its span starts under the day's title.
class VisitRow {
public:
    VisitRow(QString span, QString trailing, bool isRecording);

    const QString& span() const { return m_span; }
    const QString& trailing() const { return m_trailing; }
    bool isRecording() const { return m_isRecording; }

    static int height();
    void paint(QPainter& painter, const QRect& rect, const QPalette& palette) const;
    QString accessibleName() const;
    // Both texts in the pane's secondary text while recording; else the span in the primary colour and the
    // trailing text in the secondary label colour.
    QColor spanColor(const QPalette& palette) const;
    QColor trailingColor(const QPalette& palette) const;

private:
    QString m_span;
    QString m_trailing;
    bool m_isRecording;
};

} // namespace tolvan
