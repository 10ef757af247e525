#pragma once

#include <QScrollArea>

namespace tolvan {

class SettingsView;

// What fills the settings window: the view, as high as its content while that fits the screen's available area
// (room left for the window manager's frame), and scrolling inside that height when it does not.
class SettingsWindowBody final : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsWindowBody(SettingsView* view, QWidget* parent = nullptr);

    SettingsView* view() const { return m_view; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tallest the window may be on its screen.
    int availableHeight() const;

    SettingsView* m_view;
};

} // namespace tolvan
