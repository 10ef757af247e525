#pragma once

#include "shell/StatusItemContent.h"

#include <QWidget>

#include <functional>
#include <optional>

class QFontMetricsF;

namespace tolvan {

// The status item where no system tray exists (a bare window manager): a small strip at the top right of the
// primary screen's available area, above other windows and on every desktop, that shows the mark and the title in
// the app's look. It takes no focus and is left out of task bars; the status item makes it a dock window that keeps
// its band free of maximized windows. Digits are drawn in cells of one width, so a running clock keeps
// its width from second to second. A left click runs the click action; a right click offers the context menu.
class StatusStrip final : public QWidget {
    Q_OBJECT

public:
    explicit StatusStrip(QWidget* parent = nullptr);

    static constexpr const char* objectNameText = "statusStrip";
    // The window's name in window lists.
    static QByteArray windowName() { return QByteArrayLiteral("Status item"); }

    // Repaints only when the content differs; resizes and moves only when the width changed.
    void setContent(const StatusItemContent& content);
    const StatusItemContent& content() const { return m_content; }

    void setOnClick(std::function<void()> click) { m_onClick = std::move(click); }
    void setOnContextMenu(std::function<void(const QPoint& globalPosition)> menu) { m_onContextMenu = std::move(menu); }

    // Moves to the top right corner of the primary screen's available area. The band the strip keeps free for itself
    // is not taken from that area again: the strip stays at the top of it.
    void placeAtTopRight();
    // Called after every placement (and change of size), so its band can follow.
    void setOnPlaced(std::function<void()> placed) { m_onPlaced = std::move(placed); }

    // The width of the text with every digit as wide as the widest digit.
    static qreal tabularWidth(const QFontMetricsF& metrics, const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    StatusItemContent m_content;
    std::function<void()> m_onClick;
    std::function<void(const QPoint&)> m_onContextMenu;
    std::function<void()> m_onPlaced;
    // The top of the area where it was last placed, and the height it had then.
    std::optional<int> m_placedTop;
    int m_placedHeight = 0;
};

} // namespace tolvan
