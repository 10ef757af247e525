#pragma once

#include "desktops/DesktopLabelWindowing.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace tolvan {

class X11Connection;

// One desktop label: a frameless window of 360 by 120 points in the lower left corner of its screen, on one desktop
// only, that shows one line of bold text on a rounded card of a colour. It takes no focus and lets every click
// through to the window below (an empty input shape), stays out of task bars and pagers, and is raised above other
// windows through the window manager's "above" state. Where a compositing manager runs the card's corners are
// translucent, else a rounded window shape cuts them. The window is made and placed on its desktop while unmapped,
// so it never shows on another desktop first.
class DesktopLabelWindow final : public QWidget, public DesktopLabelPanel {
    Q_OBJECT

public:
    // The connection (none off X11) must outlive the window.
    DesktopLabelWindow(QString spaceUUID, X11Connection* x11);

    const QString& spaceUUID() const override { return m_spaceUUID; }
    bool isPlaced() const override { return m_isPlaced; }
    qint64 generation() const override { return m_generation; }
    void configureLayers() override;
    void positionOnScreen(std::optional<std::uint32_t> screenNumber) override;
    void apply(const QString& name, const QString& colorHex) override;
    QCoro::Task<bool> moveToSpace(SpaceProviding& provider) override;
    void setLevel(int level) override;
    void close() override;

    // What the card shows now, and how often apply drew.
    QColor cardColor() const { return m_card; }
    QColor textColor() const { return m_text; }
    double fontPoints() const { return m_fontPoints; }
    int draws() const { return m_draws; }
    // The name as drawn, elided at the end within the text's width.
    QString shownText() const;

    // The bold system font at a size in points, scaled as every view.
    static QFont labelFont(double points);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static bool compositorRuns(X11Connection* x11);

    QString m_spaceUUID;
    QPointer<X11Connection> m_x11;
    bool m_isPlaced = false;
    qint64 m_generation = 0;
    std::optional<QString> m_appliedName;
    std::optional<QString> m_appliedColorHex;
    QColor m_card;
    QColor m_text = Qt::black;
    double m_fontPoints = 46;
    int m_draws = 0;
    bool m_translucent = false;
};

// Makes the app's desktop labels on its X11 connection.
class DesktopLabelWindows final : public DesktopLabelWindowFactory {
public:
    explicit DesktopLabelWindows(X11Connection* x11)
        : m_x11(x11) {}
    std::unique_ptr<DesktopLabelPanel> makeLabel(const QString& spaceUUID) override;

private:
    X11Connection* m_x11;
};

} // namespace tolvan
