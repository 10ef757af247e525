#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace tolvan {

class MotionPreference;

// The header of a collapsible pane: one flat button 36 points high across the pane, the whole of it clickable, that
// paints the chevron (turned down while the pane is open), the title and, at the right, the summary on one line.
// Screen readers hear the title and summary as its name, "Expanded" or "Collapsed" as its description, and its
// expandable and expanded states.
class PaneDisclosureHeader : public QAbstractButton {
    Q_OBJECT
public:
    PaneDisclosureHeader(QString title, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& summary() const { return m_summary; }
    void setSummary(const QString& summary);
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    // The chevron's turn, 0 (closed) to 90 degrees (open).
    void setTurn(qreal degrees);
    qreal turn() const { return m_turn; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    void describe();

    QString m_title;
    QString m_summary;
    bool m_open = false;
    qreal m_turn = 0;
};

// A collapsible pane of the card detail pane: a 1-point divider, the header, and while open its content, made by the
// factory when the pane opens (19 points in from the leading edge, 12 below) and deleted when it closes: a closed
// pane builds, lays out and keeps nothing. The expanded flag belongs to the caller, read and written through the
// binding; a click on the header flips it, and the pane follows. Opening animates the height, the chevron and a
// fade as one ease-out of 200 ms, closing of 160 ms, clipped to the section; with Reduce Motion both are immediate.
class PaneDisclosure : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    using ContentFactory = std::function<QWidget*(QWidget* parent)>;

    static constexpr int openingMilliseconds = 200;
    static constexpr int closingMilliseconds = 160;

    PaneDisclosure(QString title, Binding expanded, ContentFactory content, MotionPreference* motion,
                   QWidget* parent = nullptr);

    void setSummary(const QString& summary) { m_header->setSummary(summary); }
    PaneDisclosureHeader* header() const { return m_header; }
    // The content while the pane is open (or still closing), else null.
    QWidget* content() const { return m_content; }
    // The animation running now, or null.
    QVariantAnimation* animation() const { return m_animation; }

    // Shows the flag's value again (after the caller changed it), without animation.
    void follow();

private:
    void toggle();
    void showProgress(qreal progress);
    void settle(bool open);
    int contentHeight() const;

    Binding m_expanded;
    ContentFactory m_factory;
    QPointer<MotionPreference> m_motion;
    PaneDisclosureHeader* m_header;
    QWidget* m_clip;
    QPointer<QWidget> m_content;
    QPointer<QVariantAnimation> m_animation;
    bool m_open = false;
};

} // namespace tolvan
