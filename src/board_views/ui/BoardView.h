#pragma once

#include "board_views/BannerRules.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace tolvan {

class BoardModel;

// The board window's main area: the banners over the content of the board's mode, on the board's background,
// never laid out smaller than 940 by 500. The board mode shows the flat board (one row of columns, padded by 10)
// or, grouped by project, the swimlanes.
class BoardView : public QWidget {
    Q_OBJECT
public:
    explicit BoardView(BoardModel* board, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    QVBoxLayout* bannerLayout() const { return m_banners; }

    // The strips now shown, top to bottom: "errorBanner", "noticeBanner", "filteredEmptyBanner".
    QStringList bannerNames() const;
    // The strip of that name now shown, or null.
    QWidget* banner(const QString& name) const;

signals:
    // The notice's Undo was pressed: the board brings the archived cards back.
    void undoArchiveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showContent();
    void showBanners();

    QPointer<BoardModel> m_board;
    QVBoxLayout* m_layout;
    QVBoxLayout* m_banners;
    QWidget* m_content = nullptr;
    int m_contentKind = -1;
    QList<QWidget*> m_bannerWidgets;
    std::optional<std::pair<BannerStack, QString>> m_shownBanners;
};

} // namespace tolvan
