#pragma once

#include "board/BoardGeometry.h"
#include "board/PendingFileDrop.h"
#include "board/ProjectFilter.h"
#include "board_views/BannerRules.h"
#include "board_views/BoardKeyboard.h"
#include "board_views/ui/BoardBodyFactories.h"
#include "store/Card.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QVBoxLayout;

namespace tolvan {

class AttachedSheets;
class BoardColumnView;
class BoardModel;
class NewCardModel;
class SheetPresenter;

// The board window's main area, top to bottom: the top part, the bar (the filter bar, with a divider under it), the
// banners (error, notice, update, filtered-empty) and the content of the board's mode, on the board's background, never
// laid out smaller than 940 by 500 points at the user's font size (boardMinimumSize: bounded so that the window
// still fits an ordinary screen at a large font). The board mode shows the flat board (one row of columns, padded by
// 10) or, grouped by project, the swimlanes, inside a frame that takes keyboard focus: the arrow keys move the
// selection within the selected card's lane, and taking focus selects the first card when no shown card is selected.
//
// Every action turns into one board operation: drops on a column go to the board with the column's status, slot
// and lane; the Complete column's archive control asks for confirmation through the board; the notice's Undo
// brings the archived cards back. The confirmations follow the board's properties: the dropped-files question while
// files wait for their folder, the bulk-archive question while an archive of completed cards waits; closing either
// by any route tells the board that nothing is pending any more. The new-card and projects-and-tags sheets follow
// the board the same way. The board is kept told whether any window of the app has a sheet attached, and it
// reloads whenever the app becomes active (unless a load runs).
class BoardView : public QWidget {
    Q_OBJECT
public:
    // With the app's standard parts.
    explicit BoardView(BoardModel* board, QWidget* parent = nullptr);
    BoardView(BoardModel* board, BoardBodyFactories parts, QWidget* parent = nullptr);
    ~BoardView() override;

    QWidget* content() const { return m_content; }
    // The least width at which every control of the board keeps its own least size (the bar's and the banners');
    // the content (the columns) shares whatever is left. The view's minimum width may be set below it.
    int controlsWidth() const;
    // The bar over the banners, or null when there is none.
    QWidget* bar() const { return m_bar; }
    // Whether the board content (the columns or swimlanes) holds keyboard focus.
    bool boardHasFocus() const { return m_boardHasFocus; }
    // Gives the board content keyboard focus (nothing outside the board mode).
    void focusBoard();
    // The new-card and projects-and-tags sheets now shown (null when none).
    QDialog* newCardSheet() const;
    QDialog* projectsAndTagsSheet() const;
    // Shows a sheet of the board's own over the window, in place of an earlier one of this kind; dismissed runs
    // when it closes by any route.
    void presentSheet(const std::function<QDialog*(QWidget* parent)>& factory, std::function<void()> dismissed = {});
    QDialog* sheet() const;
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
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class ContentFrame;
    // The top part and the bar with its divider, over the banners.
    void addTopAndBar();
    // Connects what the view shows to the board's changes.
    void followBoard();

    void setBoardHasFocus(bool focused);
    void moveSelection(ArrowDirection direction);
    // Home, End, Page Up, Page Down: within the selected card's column.
    void jumpSelection(ColumnJump jump);
    // The Menu key and Shift+F10: the selected card's menu, at its face.
    void openSelectedCardMenu();
    std::pair<BoardColumnView*, int> selectedCardsColumn() const;
    // The board's card of that id, when the board has one.
    std::optional<Card> cardNamed(const QString& id) const;
    void presentNewCardSheet();
    void presentProjectsAndTagsSheet();
    void appStateChanged(Qt::ApplicationState state);

    // Puts the content of the board's mode in place when it is not the one shown.
    void showContent();
    // Which content the board's mode shows now, and the makers of each.
    int contentKindNow() const;
    QWidget* makeContent(int kind);
    QWidget* makeFlatBoard();
    QWidget* makeGroupedBoard();
    QWidget* makeDueSoon();
    QWidget* makeArchived();
    void showBanners();
    // Connects the columns made since the last look (the rows rebuild their columns as the filter and lanes change).
    void hookColumns();
    void presentDroppedFiles();
    void presentBulkArchive();

    QPointer<BoardModel> m_board;
    BoardBodyFactories m_parts;
    bool m_shownOnce = false;
    QVBoxLayout* m_layout;
    QWidget* m_bar = nullptr;
    QWidget* m_updateBanner = nullptr;
    bool m_boardHasFocus = false;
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
    SheetPresenter* m_newCardSheet;
    QPointer<NewCardModel> m_shownNewCard;
    SheetPresenter* m_projectsAndTagsSheet;
    SheetPresenter* m_otherSheet;
    AttachedSheets* m_attachedSheets = nullptr;
};

} // namespace tolvan
