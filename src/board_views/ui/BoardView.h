#pragma once

#include "board/PendingFileDrop.h"
#include "board/ProjectFilter.h"
#include "board_views/BannerRules.h"
#include "store/Card.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QMimeData;
class QVBoxLayout;

namespace tolvan {

class BoardColumnView;
class BoardModel;

// The board window's main area: the banners over the content of the board's mode, on the board's background,
// never laid out smaller than 940 by 500. The board mode shows the flat board (one row of columns, padded by 10)
// or, grouped by project, the swimlanes.
//
// Every action turns into one board operation: drops on a column go to the board with the column's status, slot
// and lane; the Complete column's archive control asks for confirmation through the board; the notice's Undo
// brings the archived cards back. The confirmations follow the board's properties: the dropped-files question while
// files wait for their folder, the bulk-archive question while an archive of completed cards waits; closing either
// by any route tells the board that nothing is pending any more.
class BoardView : public QWidget {
    Q_OBJECT
public:
    explicit BoardView(BoardModel* board, QWidget* parent = nullptr);
    ~BoardView() override;

    QWidget* content() const { return m_content; }
    QVBoxLayout* bannerLayout() const { return m_banners; }

    // The strips now shown, top to bottom: "errorBanner", "noticeBanner", "filteredEmptyBanner".
    QStringList bannerNames() const;
    // The strip of that name now shown, or null.
    QWidget* banner(const QString& name) const;

    // The removal confirmation for the card ("Remove" removes it from the board; Cancel, the default, and Escape
    // leave it). A newer request replaces one still open.
    void confirmRemoval(const Card& card);
    // The confirmations now open (null when none).
    QMessageBox* droppedFilesDialog() const { return m_droppedFilesDialog; }
    QMessageBox* bulkArchiveDialog() const { return m_bulkArchiveDialog; }
    QMessageBox* removalDialog() const { return m_removalDialog; }

signals:
    // The notice's Undo was pressed: the board brings the archived cards back.
    void undoArchiveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showContent();
    void showBanners();
    // Connects the columns made since the last look (the rows rebuild their columns as the filter and lanes change).
    void hookColumns();
    void handleDrop(const QMimeData* data, CardStatus status, int slot, const ProjectFilter& lane);
    void presentDroppedFiles();
    void presentBulkArchive();

    QPointer<BoardModel> m_board;
    QVBoxLayout* m_layout;
    QVBoxLayout* m_banners;
    QWidget* m_content = nullptr;
    int m_contentKind = -1;
    QList<QWidget*> m_bannerWidgets;
    std::optional<std::pair<BannerStack, QString>> m_shownBanners;
    QList<QPointer<BoardColumnView>> m_hookedColumns;

    QPointer<QMessageBox> m_droppedFilesDialog;
    QList<PendingFileDrop> m_shownDrops;
    // True while "Choose Folder…" hands the shown drops back to the board, which takes them at once.
    bool m_handingOverDrops = false;
    QPointer<QMessageBox> m_bulkArchiveDialog;
    QStringList m_shownBulkArchive;
    QPointer<QMessageBox> m_removalDialog;
};

} // namespace tolvan
