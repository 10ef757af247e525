#pragma once

#include "look/ThemeColor.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace tolvan {

// The symbol at the head of a banner, as high as a line of the row's font: a circled "i", a warning triangle or
// the filter's circle of three shortening lines.
class BannerSymbol : public QWidget {
    Q_OBJECT
public:
    enum class Kind { info, warning, filter };
    BannerSymbol(Kind kind, DynamicColor color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    DynamicColor m_color;
};

// A strip above the board: its row inset by 14 and 9 points on a fill, with a 1-point rule along the bottom.
class BannerChrome : public QWidget {
    Q_OBJECT
public:
    BannerChrome(DynamicColor fill, DynamicColor rule, QWidget* parent = nullptr);

    QHBoxLayout* row() const { return m_row; }
    // Adds the leading symbol, the message (verbatim) and returns the message's label.
    QLabel* addSymbolAndMessage(BannerSymbol::Kind symbol, DynamicColor symbolColor, const QString& message,
                                bool selectable);
    // Adds a link-style button that runs the action.
    QPushButton* addLink(const QString& title, std::function<void()> action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_fill;
    DynamicColor m_rule;
    QHBoxLayout* m_row;
};

// The error banner: the message, and Dismiss.
BannerChrome* makeErrorBanner(const QString& message, std::function<void()> dismiss, QWidget* parent);
// The notice banner: the message, Undo when there is an undo action, and Dismiss.
BannerChrome* makeNoticeBanner(const QString& message, std::function<void()> undo, std::function<void()> dismiss,
                               QWidget* parent);
} // namespace tolvan
