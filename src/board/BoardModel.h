#pragma once

#include "base/AsyncGate.h"
#include "base/Completion.h"
#include "board/BoardFilter.h"
#include "board/BoardGeometry.h"
#include "board/BoardMode.h"
#include "board/BoardPicture.h"
#include "board/BoardPreset.h"
#include "board/BoardQueries.h"
#include "board/PendingFileDrop.h"
#include "board/StartFocus.h"
#include "board/Swimlane.h"
#include "card_detail/CardBriefing.h"
#include "folders/NewCardFolder.h"
#include "store/DatabaseChangeNotifier.h"
#include "store/TolvanServices.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class BoardViewSettings;
class FinderTagMirroring;
class FocusBudgetAsking;
class NewCardLocationSettings;
class NewCardModel;
class Pasteboard;
class ReloadCoalescer;
class TimerModel;
class WorkCoordinating;
class Workspace;
class WorkspaceProviding;

// The board's single picture of the database together with the board's view state. Every window, menu, panel and
// service that shows or changes cards goes through it; views never touch the database or the folders. Lives on
// the main thread; every operation starts and ends there, and the database and folder work runs elsewhere while
// the operation is suspended.
//
// Observed properties have a change signal that fires only when an assignment changes the value; an equal value is
// stored silently. The setters of errorMessage, mode, filter, sortByPriority and groupByProject do more, as each
// says.
//
// Loads run one after another in the order they were asked for, each request getting a full load of its own. A
// load reads the cards, resolves their folders on the thread pool, reads projects, tags, tag links and key-file
// progress, writes the resolutions back, reads the cards again, brings the file tags in line, and tells the work
// coordinator. Change notices from the store ask for loads too, coalesced so that a burst costs at most two.
class BoardModel final : public QObject {
    Q_OBJECT

public:
    // The board's notice: a message, and the cards whose archive it can undo (none: no Undo).
    struct Notice {
        QString message;
        QSet<QString> undoableCardIDs;
        bool operator==(const Notice&) const = default;
    };

    // Makes a new card's folder: the typed name, the bookmark of the new-card root and the display paths of all
    // cards; suspends and returns the folder made, or throws NewCardFolder::Failure.
    using NewCardCreator = std::function<QCoro::Task<NewCardFolder::Created>(QString typedName, QByteArray rootBookmark,
                                                                             QSet<QString> cardDisplayPaths)>;

    // Reads nothing from the database. The filter starts as the default one with the priorities and visible
    // statuses of the view settings, and sorting and grouping come from them too (written back in the settings'
    // own form when they differ from the defaults). Without a tag mirror the board mirrors nothing. The timer, the
    // view settings, the desktops and the new-card location must outlive the model.
    BoardModel(TolvanServices services, TimerModel& timer, BoardViewSettings& viewSettings,
               WorkspaceProviding& workspaces, NewCardLocationSettings& newCardLocation, NewCardCreator newCardCreator,
               std::shared_ptr<FinderTagMirroring> tagMirror, QObject* parent = nullptr);
    ~BoardModel() override;

    // ---- Collaborators.
    const TolvanServices& services() const { return m_services; }
    TimerModel& timer() const { return m_timer; }
    FinderTagMirroring* tagMirror() const { return m_tagMirror.get(); }
    BoardViewSettings& viewSettings() const { return m_viewSettings; }
    WorkspaceProviding& workspaces() const { return m_workspaces; }
    // Set once by start-up after construction; it must outlive the model or be taken off it first.
    WorkCoordinating* workCoordinator() const { return m_workCoordinator; }
    void setWorkCoordinator(WorkCoordinating* coordinator) { m_workCoordinator = coordinator; }
    FocusBudgetAsking* budgetPrompt() const { return m_budgetPrompt; }
    void setBudgetPrompt(FocusBudgetAsking* prompt) { m_budgetPrompt = prompt; }
    NewCardLocationSettings& newCardLocation() const { return m_newCardLocation; }
    const NewCardCreator& newCardCreator() const { return m_newCardCreator; }

    // ---- The picture, written by the load only (observed).
    // Every card, archived ones too, in stored order.
    const QList<Card>& cards() const { return m_picture.cards(); }
    const QList<Project>& projects() const { return m_picture.projects(); }
    const QList<Tag>& tags() const { return m_picture.tags(); }
    const QHash<QString, QSet<QString>>& tagIDsByCard() const { return m_picture.tagIDsByCard(); }
    const QHash<QString, ChecklistProgress>& checklistProgress() const { return m_picture.checklistProgress(); }
    const CardResolution::Map& resolutions() const { return m_picture.resolutions(); }
    const BoardPicture& picture() const { return m_picture; }
    bool isLoading() const { return m_isLoading; }

    // ---- Messages (observed).
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // Every assignment, also of an equal value or of none, counts as a write; observers hear only of changes.
    void setErrorMessage(std::optional<QString> message);
    qint64 errorMessageWrites() const { return m_errorMessageWrites; }
    // The banner's Dismiss: no error (a write).
    void dismissError() { setErrorMessage(std::nullopt); }
    const std::optional<Notice>& notice() const { return m_notice; }
    void setNotice(std::optional<Notice> notice);
    // A text becomes a notice without Undo; none removes the notice.
    void showNotice(const std::optional<QString>& message);

    // ---- View state (observed).
    const BoardFilter& filter() const { return m_filter; }
    // Stores the filter, then writes the priorities and visible statuses to the view settings where they differ
    // from the previous filter's (also when the filter as a whole did not change).
    void setFilter(BoardFilter filter);
    bool groupByProject() const { return m_groupByProject; }
    void setGroupByProject(bool group);
    bool sortByPriority() const { return m_sortByPriority; }
    void setSortByPriority(bool sort);
    BoardMode mode() const { return m_mode; }
    // Stores the mode, then checks the selection (also when the mode stayed).
    void setMode(BoardMode mode);
    // The filter bar's preset buttons: the active preset pressed again clears the priorities and priority sorting;
    // another preset sets its priorities, sorting by priority for This Week only.
    void applyPreset(BoardPreset preset);

    const std::optional<QString>& selectedCardID() const { return m_selectedCardID; }
    void setSelectedCardID(std::optional<QString> cardID);
    // Drops a selection that the mode does not show: an archived card outside the archived list, an active card in
    // it, or a card that is gone. The filter plays no part.
    void validateSelection();

    const QList<PendingFileDrop>& pendingFileDrops() const { return m_pendingFileDrops; }
    void setPendingFileDrops(QList<PendingFileDrop> drops);
    bool isManagingTaxonomy() const { return m_isManagingTaxonomy; }
    void setManagingTaxonomy(bool managing);
    // The model of the open new-card sheet; null when none is open.
    NewCardModel* newCard() const { return m_newCard.get(); }
    void setNewCard(std::unique_ptr<NewCardModel> model);
    bool isCreatingNewCard() const { return m_isCreatingNewCard; }
    void setCreatingNewCard(bool creating);
    bool hasAttachedSheet() const { return m_hasAttachedSheet; }
    void setHasAttachedSheet(bool attached);
    // When a briefing was last copied; never cleared (views show the copied mark for 2.5 s after it).
    const std::optional<QDateTime>& briefingCopiedAt() const { return m_briefingCopiedAt; }
    void setBriefingCopiedAt(std::optional<QDateTime> at);
    // The cards of a request to archive every completed card, awaiting confirmation.
    const std::optional<QStringList>& pendingBulkArchive() const { return m_pendingBulkArchive; }
    void setPendingBulkArchive(std::optional<QStringList> cardIDs);

    // The most recently requested load, finished or not.
    const std::optional<Completion<bool>>& loadChain() const { return m_loadChain; }

    // ---- Operations.
    // Suspends until a full load that began after this call has run: true when it ran to its end, false when a
    // read or write failed (the error banner says why) or the model went away.
    QCoro::Task<bool> reload();
    // The settings switch for mirroring status into file tags: the mirror stores it and rewrites every tag, then
    // the board reloads.
    QCoro::Task<> setMirrorsStatusToFinderTags(bool mirrors);

    // ---- Queries over the picture and the filter (main thread; they change nothing).
    BoardQueries queries() const { return BoardQueries(m_picture, m_filter, m_sortByPriority); }
    QList<Card> activeCards() const { return queries().activeCards(); }
    std::optional<Card> activeCard(const QString& id) const { return queries().activeCard(id); }
    // The selected card, archived or not.
    std::optional<Card> selectedCard() const;
    QList<Card> columnCards(CardStatus status, const ProjectFilter& lane) const {
        return queries().columnCards(status, lane);
    }
    QList<Swimlane> swimlanes() const { return queries().swimlanes(); }
    // In the user's current calendar.
    QList<Card> dueSoonCards(const QDateTime& now) const;
    QList<Card> archivedCards() const { return queries().archivedCards(); }
    ArchivedListState archivedListState() const { return queries().archivedListState(); }
    bool filterHidesEverything() const { return queries().filterHidesEverything(); }
    QString filteredEmptyMessage() const { return queries().filteredEmptyMessage(); }
    qsizetype presetCount(BoardPreset preset) const { return queries().presetCount(preset); }
    std::optional<Project> project(const Card& card) const { return m_picture.project(card); }
    QList<Tag> cardTags(const Card& card) const { return m_picture.cardTags(card); }
    std::optional<ChecklistProgress> progress(const Card& card) const { return m_picture.progress(card); }
    std::optional<CardResolution> resolution(const Card& card) const { return m_picture.resolution(card); }
    std::optional<QUrl> folderURL(const Card& card) const { return m_picture.folderURL(card); }
    QList<Card> archivableCompletedCards() const { return queries().archivableCompletedCards(); }
    bool canStartNewCard() const;
    bool canArchiveSelection() const;
    bool canUnarchiveSelection() const;
    bool canReorderSelection() const;

    // ---- Selection and keyboard geometry.
    // The selected card's row (its project's on a grouped board, else the whole board), as shown.
    BoardGeometry selectionGeometry() const;
    // The selected card when the selection geometry shows it.
    std::optional<Card> visibleSelectedCard() const;
    // Whether Move to Column Left or Right can apply to the card (up and down never), from its optimistic status.
    bool canMove(const Card& card, ArrowDirection direction) const;

    // ---- Moves, drops, key files from drops, adding folders and new cards.
    // Every write below is followed by a full reload when it succeeded; a failure goes to the error banner and
    // nothing reloads for it. None of them throws.

    // The reorder commands, in the order the menus offer them.
    enum class ReorderMove { top, up, down, bottom };
    // Whether the move changes the card's place in its column as shown: not while sorting by priority, not up from
    // the top nor down from the bottom (so never for the only card of a column).
    bool canReorder(const Card& card, ReorderMove move) const;

    // What the items of one drop held, each list in the order of the items: card ids dragged on the board and
    // file locations from the file manager.
    struct DroppedItems {
        QStringList cardIDs;
        QList<QUrl> locations;
    };

    // The panel in which the user picks the folder of loose dropped files again (one folder, no files, no new
    // folders); the answer is the picked folder, or none when the user cancelled.
    struct DropFolderPanel {
        QString prompt;
        QString message;
        QUrl directory;
        bool operator==(const DropFolderPanel&) const = default;
    };
    using DropFolderPicker = std::function<QCoro::Task<std::optional<QUrl>>(DropFolderPanel panel)>;
    // Set once by start-up; without one every pending drop is discarded as if cancelled.
    void setDropFolderPicker(DropFolderPicker picker) { m_dropFolderPicker = std::move(picker); }

    // A location handed in from outside (a drop, the command line, a file manager's service menu) as the board
    // uses it: a local file URL without host, with an absolute path free of NUL, "." and ".." components and
    // doubled "/", trailing "/" removed. Anything else is refused (none).
    static std::optional<QUrl> checkedLocation(const QUrl& location);
    // The creator used by the app: makes the folder with NewCardFolder::create on the thread pool, with copies of
    // the three inputs, and resumes on the calling thread.
    static NewCardCreator folderCreatorInBackground();

    // A status menu: the card goes to the top of the other column; the same status does nothing.
    QCoro::Task<> setStatus(Card card, CardStatus status);
    // The one write path of status changes: the card at index (0 = top) of the status column.
    QCoro::Task<> writeStatus(QString cardID, CardStatus status, qint64 index);
    // The index in the whole status column (every card of the status, by sort order) of a slot of the shown
    // column of that status and lane: right before the card shown at the slot, or the end past the shown ones.
    qint64 columnIndex(qint64 visibleIndex, CardStatus status, const ProjectFilter& lane) const;
    // Nothing while sorting by priority or when the move would not change the card's place.
    QCoro::Task<> reorder(Card card, ReorderMove move);
    // The keyboard's move of the selected card to the next shown column left or right (up and down do nothing).
    // Presses during a running commit only step the card's pending status on.
    QCoro::Task<> moveToAdjacentColumn(ArrowDirection direction);
    // Writes the card's pending status until none is left, then says which hidden columns the burst jumped.
    QCoro::Task<> commitPendingMove(QString cardID);
    // "<titles> is/are hidden — moved to <reached> instead." for the hidden statuses strictly between the two.
    std::optional<QString> hiddenMoveNotice(CardStatus origin, CardStatus reached) const;

    // A drop on a column: the cards move to the slot (every card to the same index, taken before any write) and,
    // on a lane of the grouped board, take the lane's project; the file locations follow acceptDroppedURLs.
    QCoro::Task<> handleDrop(QCoro::Task<DroppedItems> loading, CardStatus status, qint64 slot, ProjectFilter lane);
    // Folders become cards (addFolders); loose files are grouped by folder into pendingFileDrops, replacing what
    // was pending. Locations that are refused or have nothing behind them are passed over.
    QCoro::Task<> acceptDroppedURLs(QList<QUrl> locations);
    // Sets or clears the card's project; true when the write succeeded.
    QCoro::Task<bool> setProject(std::optional<QString> projectID, QString cardID);

    // Offers the folder of every pending drop in a panel, adds each picked folder with the dropped files as key
    // files, then reloads. The last failure of the whole run stays on the error banner after that reload.
    QCoro::Task<> choosePendingDropFolders();
    static DropFolderPanel dropFolderPanel(const PendingFileDrop& drop);
    // Adds the folder (addFolders) and the named files in it as key files of its card. Returns the last failure
    // of its own steps (the error banner shows it too).
    QCoro::Task<std::optional<QString>> addDroppedFolder(QUrl folder, QStringList fileNames);
    // Whether the card's folder is available at this location.
    bool cardHasFolder(const Card& card, const QUrl& folder) const;
    // The files that exist in the folder become key files of the card, after its last one; no reload.
    struct KeyFilesAdded {
        int written = 0;
        std::optional<QString> lastFailure;
    };
    QCoro::Task<KeyFilesAdded> addKeyFiles(QStringList names, QUrl folder, Card card);

    // Inserts a card for the folder at the bottom of Not Started, priority Later, no project, taking the bottom
    // key and inserting in one job; returns its id, throws the store's error. No reload, notice or error.
    QCoro::Task<QString> insertNewCard(QUrl folder, QByteArray bookmark);
    // Which of the cards the filter or view hides; none when none is hidden.
    std::optional<QString> addedCardsNotice(const QStringList& cardIDs) const;

    // The classification of one folder against the cards of the last load.
    struct Match {
        enum class Kind { alreadyTracked, strandedCardAtSamePath, notTracked };
        Kind kind = Kind::notTracked;
        std::optional<Card> card;
    };
    Match match(const QUrl& folder) const;
    // Tracks every folder as a card, takes back a stranded card recorded at its path, or finds the card it is;
    // then one reload when something was written, one error for the failures, the selection and one notice.
    // Adds and new-card registrations run one at a time, in the order they were asked for.
    QCoro::Task<> addFolders(QList<QUrl> folders);
    static std::optional<QString> archivedAddNotice(qsizetype archivedCount, qsizetype folderCount);

    // New Card…: asks for the new-card root first when there is none, then opens the sheet.
    QCoro::Task<> startNewCard();
    // The sheet's Create: makes the folder through the creator, closes the sheet and adds the folder as a card.
    QCoro::Task<> createNewCardFolder();
    QCoro::Task<> registerCreatedFolder(NewCardFolder::Created created);

    // ---- Card commands: archive and removal, focus and desktops, folders and briefings, field edits, projects and
    // tags (BoardModelArchive.cpp, BoardModelFocus.cpp, BoardModelFolders.cpp, BoardModelEdits.cpp).
    // What the Locate panel is asked: folders only, one of them, no new folders; a start folder when known.
    struct LocateRequest {
        QString prompt;
        QString message;
        std::optional<QUrl> directory;
        bool operator==(const LocateRequest&) const = default;
    };
    // Shows the Locate panel and gives the chosen folder, or nothing when the user cancelled.
    using LocatePanel = std::function<QCoro::Task<std::optional<QUrl>>(LocateRequest)>;
    // The file manager, the clipboard and the Locate panel; start-up sets them, and the first two must outlive the
    // model. Without them the commands that need them show nothing.
    void setWorkspace(Workspace* workspace) { m_workspace = workspace; }
    void setPasteboard(Pasteboard* pasteboard) { m_pasteboard = pasteboard; }
    void setLocatePanel(LocatePanel panel) { m_locatePanel = std::move(panel); }

    // Archives one completed card, ending a session that runs on it first; the notice offers Undo.
    QCoro::Task<> archive(Card card);
    // The Complete column's "Archive Completed Cards…": asks for confirmation through pendingBulkArchive.
    void requestArchiveCompleted();
    // The confirmed bulk archive of the given cards.
    QCoro::Task<> archiveCompleted(QStringList cardIDs);
    void cancelBulkArchive();
    // The notice's Undo: returns the cards of the archive notice to the board.
    QCoro::Task<> undoArchive();
    // Returns an archived card to the board; in the archived list the selection moves to the next archived card.
    QCoro::Task<> unarchive(Card card);
    // Remove from Board: the card's row goes (its folder stays), with its desktop binding and its status tag.
    QCoro::Task<> remove(Card card);
    // The archived cards to select after unarchiving the card: those below it in the archived list, then those
    // above it, nearest first.
    QStringList unarchiveSelectionCandidates(const QString& cardID) const;

    // Starts focus on the card as decided: asks for the length, refuses an archived card, goes to its desktop,
    // opens its folder and starts the timer through the work coordinator (or only the timer for `start`).
    QCoro::Task<> startFocus(StartFocus decision, Card card);
    // What starting focus on the card does about its desktop; none while focus runs on it.
    std::optional<StartFocus> startFocusDecision(const Card& card) const;
    // The focus length: asked of the prompt (and kept as the focus target), else the stored target; none when
    // the user cancelled.
    QCoro::Task<std::optional<qint64>> chooseFocusTarget();
    // Binds the card to the desktop shown now and says how that went in the notice.
    void assignToCurrentDesktop(const Card& card);
    // Switches to the card's desktop; trouble goes to the notice.
    QCoro::Task<> goToDesktop(Card card);
    // Keeps only the desktop bindings of cards the board knows (none known: all are kept).
    void pruneDesktopBindings();
    // Whether starting focus must treat the card as archived: it is, an archive of it is under way or awaits its
    // load, or the board's row says so and it was not returned since its last archive.
    bool countsAsArchived(const Card& card) const;

    // Resolves the card's folder afresh and shows it selected in the file manager; trouble goes to the error banner.
    QCoro::Task<> openInFinder(Card card);
    // Puts the card's briefing on the clipboard, or says in the error banner why it was refused.
    QCoro::Task<> copyBriefing(Card card);
    // The card's briefing from a fresh look at its folder and its key files and links.
    QCoro::Task<CardBriefing::Outcome> briefingMarkdown(Card card);
    // Asks for the card's folder in the Locate panel and binds the card to the folder chosen.
    QCoro::Task<> locate(Card card);
    // The card's row says missing, or its latest resolution says unreachable.
    bool needsLocating(const Card& card) const;

    QCoro::Task<> setPriority(Priority priority, Card card);
    // True when the store took the title.
    QCoro::Task<bool> setTitle(std::optional<QString> title, Card card);
    QCoro::Task<> setGoal(std::optional<QString> goal, Card card);
    QCoro::Task<> setDeadline(std::optional<QDateTime> deadline, Card card);
    QCoro::Task<> createProject(QString name, QString color);
    // True when the store took the change.
    QCoro::Task<bool> updateProject(Project project);
    QCoro::Task<> deleteProject(QString projectID);
    QCoro::Task<> addTag(QString name, Card card);
    QCoro::Task<> removeTag(QString tagID, Card card);
    QCoro::Task<> setTagColor(QString color, QString tagID);
    QCoro::Task<> deleteTag(QString tagID);

signals:
    void cardsChanged();
    void projectsChanged();
    void tagsChanged();
    void tagIDsByCardChanged();
    void checklistProgressChanged();
    void resolutionsChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void noticeChanged();
    void filterChanged();
    void groupByProjectChanged();
    void sortByPriorityChanged();
    void selectedCardIDChanged();
    void pendingFileDropsChanged();
    void modeChanged();
    void isManagingTaxonomyChanged();
    void newCardChanged();
    void isCreatingNewCardChanged();
    void hasAttachedSheetChanged();
    void briefingCopiedAtChanged();
    void pendingBulkArchiveChanged();

private:
    // The visible slot a reorder moves the card to, none when it cannot move.
    std::optional<qint64> reorderTarget(const Card& card, ReorderMove move) const;
    // One load, after the loads asked for before it. Holds the model weakly.
    static QCoro::Task<> runLoad(QPointer<BoardModel> model, std::shared_ptr<AsyncGate> gate, qint64 snapshot,
                                 Completion<bool> done);
    QCoro::Task<bool> load(qint64 errorWritesAtRequest);
    bool failLoad(const QString& message);
    QCoro::Task<> reloadForNotice();

    void setCards(QList<Card> cards);
    void setResolutions(CardResolution::Map resolutions);
    void setLoading(bool loading);
    void persistFilter(const BoardFilter& previous);

    // ---- Card commands.
    QCoro::Task<std::optional<QString>> stopTimersForArchive(QStringList cardIDs);
    QCoro::Task<> writeArchive(QStringList cardIDs, bool skipped);
    QCoro::Task<bool> goToFocusDesktop(StartFocus::Arrival arrival, Card card);
    // Resolves the card's folder on the thread pool and keeps the result among the resolutions; none when the model
    // went away meanwhile.
    QCoro::Task<std::optional<CardResolution>> resolveAfresh(Card card);
    // Awaits a store write; then loads the board and answers true, or shows the error and answers false.
    QCoro::Task<bool> writeAndReload(QCoro::Task<> writing);

    TolvanServices m_services;
    TimerModel& m_timer;
    std::shared_ptr<FinderTagMirroring> m_tagMirror;
    BoardViewSettings& m_viewSettings;
    WorkspaceProviding& m_workspaces;
    WorkCoordinating* m_workCoordinator = nullptr;
    FocusBudgetAsking* m_budgetPrompt = nullptr;

    BoardPicture m_picture;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    qint64 m_errorMessageWrites = 0;
    std::optional<Notice> m_notice;
    BoardFilter m_filter;
    bool m_groupByProject = false;
    bool m_sortByPriority = false;
    std::optional<QString> m_selectedCardID;
    QList<PendingFileDrop> m_pendingFileDrops;
    std::optional<Completion<bool>> m_loadChain;
    BoardMode m_mode = BoardMode::board;
    bool m_isManagingTaxonomy = false;
    NewCardLocationSettings& m_newCardLocation;
    NewCardCreator m_newCardCreator;
    std::unique_ptr<NewCardModel> m_newCard;
    bool m_isCreatingNewCard = false;
    bool m_hasAttachedSheet = false;
    // Plain bookkeeping of the moves and archives (not observed), kept by the operations that own it: the
    // optimistic status of cards being moved between columns, the cards whose commit runs and the status each burst
    // started from.
    QHash<QString, CardStatus> m_pendingStatus;
    QSet<QString> m_movesInFlight;
    QHash<QString, CardStatus> m_burstOrigin;
    std::optional<QDateTime> m_briefingCopiedAt;
    // The cards of each archive under way; those archived since the last successful load (every successful load
    // empties it); how often each card's archive was written; the returned cards awaiting their load with the
    // archive writes counted when they were returned; and the returns under way.
    QHash<QUuid, QSet<QString>> m_archivesInFlight;
    QSet<QString> m_archivedAwaitingReload;
    QHash<QString, int> m_archiveWrites;
    QHash<QString, int> m_returnedAwaitingReload;
    QHash<QUuid, QString> m_unarchivesInFlight;
    std::optional<QStringList> m_pendingBulkArchive;

    // Loads pass this gate one at a time, in request order; shared so that loads still waiting when the model goes
    // away find it valid.
    std::shared_ptr<AsyncGate> m_loadGate;
    std::unique_ptr<ReloadCoalescer> m_noticeReloads;
    std::unique_ptr<DatabaseChangeNotifier::Observation> m_noticeObservation;

    // ---- State of the moves, drops, adds and new cards.
    class FolderMatcher;
    // The gate that adds and new-card registrations pass one at a time (made on first use).
    std::shared_ptr<AsyncGate> addGate();
    // One run of addFolders in its turn, by steps: each folder in order (refused, already a card, a stranded card
    // taken back or a new card), one reload, the failures, the selection and the notice.
    struct AddRun;
    QCoro::Task<> addFoldersInTurn(QList<QUrl> folders);
    QCoro::Task<> addOneFolder(QUrl given, const FolderMatcher& matcher, AddRun& run);
    void showAddFailures(const QStringList& failures);
    // The reached cards that are not archived; the first of them is selected, on the board.
    QStringList selectAddedCards(const QStringList& reached);
    void noticeAddedCards(const QStringList& reached, const QStringList& visible, qsizetype folderCount);
    QCoro::Task<> registerCreatedFolderInTurn(NewCardFolder::Created created);
    // Puts back the operation's last failure when a load since has cleared the banner.
    void restoreFailure(const std::optional<QString>& lastFailure);

    DropFolderPicker m_dropFolderPicker;
    std::shared_ptr<AsyncGate> m_addGate;

    // ---- Card commands.
    Workspace* m_workspace = nullptr;
    Pasteboard* m_pasteboard = nullptr;
    LocatePanel m_locatePanel;
};

} // namespace tolvan
