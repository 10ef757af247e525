#pragma once

#include "base/RequestGuard.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/DetailPaneSettings.h"
#include "card_detail_views/PaneLayout.h"
#include "platform/Defaults.h"
#include "store/Card.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tolvan {

class Announcer;
class CardPropertyRows;
class CardTagsRow;
class GoalRow;
class DesktopSection;
class BoardModel;
class Clock;
class MotionPreference;
class PaneButton;
class Pasteboard;
class SessionsSection;
class SheetPresenter;
class TasksSection;
class Workspace;

// What the card detail pane is made with besides the board: the platform its model reaches and the suite its
// fold settings live in.
struct CardDetailServices {
    Workspace& workspace;
    Pasteboard& pasteboard;
    Clock& clock;
    Announcer* announcer = nullptr;
    MotionPreference* motion = nullptr;
    // The suite of the fold settings: the app's standard one when none is given.
    std::optional<Defaults> defaults = std::nullopt;
    CardDetailModel::Closures closures = CardDetailModel::Closures::defaults();
};

// The card detail pane: the content of the board window's inspector column for the board's selected card. It owns
// the pane's CardDetailModel (made once, loaded again for each card selected) and its view state, shows the header
// (the editable title, the folder line, the briefing, Finder and Locate buttons, the line about new files, the
// error banner) and below it the places of the property rows, the goal, the tasks and the five collapsible panes.
// It follows the board's selected card by itself; the board window deletes it once no card is selected.
class CardDetailView : public QWidget {
    Q_OBJECT
public:
    CardDetailView(BoardModel& board, CardDetailServices services, QWidget* parent = nullptr);
    ~CardDetailView() override;

    // The shell's factory for the board window's inspector.
    static QWidget* make(BoardModel& board, CardDetailServices services, QWidget* parent);

    const std::optional<Card>& card() const { return m_card; }
    CardDetailModel& detail() { return *m_detail; }
    DetailPaneSettings& paneSettings() { return m_paneSettings; }
    PaneLayout paneLayout() const { return m_layout; }

    QScrollArea* scrollArea() const { return m_scroll; }
    QLineEdit* titleField() const { return m_title; }
    QLabel* folderLine() const { return m_folder; }
    PaneButton* briefingButton() const { return m_briefing; }
    PaneButton* locateButton() const { return m_locate; }
    QWidget* buttonRow() const { return m_buttons; }
    // The new-files line (hidden while there are none) and its text.
    QWidget* newFilesLine() const { return m_newFiles; }
    QLabel* newFilesLabel() const { return m_newFilesText; }
    // The error banner now shown, or null.
    QWidget* errorBanner() const { return m_banner; }
    // The place of each part below the header, by name: "propertyRows", "goalRow", "tasksPane", "timePane",
    // "desktopPane", "keyFilesPane", "linksPane", "folderPane".
    QWidget* slot(const QString& name) const;
    QDialog* previewSheet() const;
    CardPropertyRows* propertyRows() const { return m_propertyRows; }
    CardTagsRow* tagsRow() const { return m_tagsRow; }
    TasksSection* tasksSection() const { return m_tasks; }
    GoalRow* goalRow() const { return m_goalRow; }
    // The Desktop pane, once a card that is not archived was shown (it stays, hidden, for an archived one).
    DesktopSection* desktopSection() const { return m_desktopSection; }
    // The Time pane, once a card was shown.
    SessionsSection* sessionsSection() const { return m_sessionsSection; }

    // The load of the card shown; done once its model is loaded and its one board reload (if any) is back.
    bool isLoading() const { return m_loadsRunning > 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    QVBoxLayout* makeTitleLines(QWidget* header);
    QWidget* makeButtonRow(QWidget* header);
    QWidget* makeNewFilesLine(QWidget* header);
    void buildSlots(QVBoxLayout* column);
    void takeSelectedCard();
    void showCard();
    void showBriefingFace();
    QCoro::Task<> returnToCopyBriefing(std::chrono::milliseconds after, quint64 ticket);
    void showNewFiles();
    void showError();
    void showPreview();
    QCoro::Task<> loadCard(Card card);
    // Writes the draft as the title of the card it was typed for, when it changed.
    void commitTitle();

    QPointer<BoardModel> m_board;
    CardDetailServices m_services;
    std::unique_ptr<CardDetailModel> m_detail;
    DetailPaneSettings m_paneSettings;
    std::optional<Card> m_card;
    PaneLayout m_layout = PaneLayout::regular;
    int m_loadsRunning = 0;
    quint64 m_briefingFaceTicket = 0;

    QScrollArea* m_scroll = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_folder = nullptr;
    QWidget* m_buttons = nullptr;
    PaneButton* m_briefing = nullptr;
    PaneButton* m_finder = nullptr;
    PaneButton* m_locate = nullptr;
    QWidget* m_newFiles = nullptr;
    QLabel* m_newFilesIcon = nullptr;
    QLabel* m_newFilesText = nullptr;
    QVBoxLayout* m_bannerPlace = nullptr;
    QWidget* m_banner = nullptr;
    QWidget* m_desktopSlot = nullptr;
    DesktopSection* m_desktopSection = nullptr;
    QWidget* m_timeSlot = nullptr;
    SessionsSection* m_sessionsSection = nullptr;
    CardPropertyRows* m_propertyRows = nullptr;
    CardTagsRow* m_tagsRow = nullptr;
    TasksSection* m_tasks = nullptr;
    GoalRow* m_goalRow = nullptr;
    SheetPresenter* m_preview = nullptr;
};

} // namespace tolvan
