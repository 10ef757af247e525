#pragma once

#include "base/Clock.h"
#include "base/Completion.h"
#include "base/ReloadCoalescer.h"
#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "card_detail/CardTask.h"
#include "card_detail/CardTaskStatuses.h"
#include "card_detail/TaskCardText.h"
#include "folders/CardResolution.h"
#include "folders/FolderEntry.h"
#include "folders/NewTaskFolder.h"
#include "folders/SecurityScopedBookmark.h"
#include "store/Card.h"
#include "store/ChecklistItem.h"
#include "store/Link.h"
#include "store/Mood.h"
#include "store/TaskStatusRecord.h"
#include "store/TimeSession.h"
#include "store/TolvanServices.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tolvan {

class Pasteboard;
class Workspace;

// The model behind the selected card's detail pane: the card as last read, its folder and the folder's direct
// children, its key files, tasks with their stored statuses, time sessions and links, the files that arrived since
// the pane last looked, and the pane's error banner. One model serves the pane while it exists; every change of the
// selected card calls load() again, so a load always starts from a model that may still show another card.
//
// Everything runs on the main thread. The slow work (resolving the card folder, listing it, checking the key files,
// reading the tasks' working files) runs on the thread pool with its inputs by value; every result is stored only
// while the model still shows the card it was read for, and a load that a newer load superseded stores nothing.
class CardDetailModel final : public QObject {
    Q_OBJECT

public:
    // The platform work the model reaches through replaceable functions. Every one of them may run on a pool
    // thread (watchFolder excepted): they take values and must not touch the model.
    struct Closures {
        // Creates a numbered task folder with its BRIEFING.md (name, briefing text, card bookmark); throws
        // NewTaskFolder::Failure.
        std::function<NewTaskFolder::Created(const QString&, const QString&, const QByteArray&)> createTaskFolder;
        // Turns the folder's entries and the stored status rows into the task list.
        std::function<QList<CardTask>(const QList<FolderEntry>&, const QList<TaskStatusRecord>&)> readTaskList;
        // The facts about a task folder before a status write or a briefing copy.
        std::function<CardTaskStatuses::Facts(const CardTask&, const QByteArray&, const QList<TaskStatusRecord>&)>
            gatherStatusFacts;
        // Starts watching a folder (main thread); the watch lasts as long as the handle. The callback may be
        // called on any thread. Null when the folder cannot be watched.
        std::function<std::shared_ptr<void>(const QUrl&, std::function<void()>)> watchFolder;
        // Resolves a card's folder, away from the main thread.
        std::function<QCoro::Task<CardResolution>(Card)> resolveFolder;

        static Closures defaults();
    };

    using ReportOnBoard = std::function<void(const QString&)>;

    // The answer of a task-status request.
    struct TaskStatusChange {
        enum class Kind { refused, set, unchanged };
        Kind kind = Kind::unchanged;
        QString sentence; // refused only
        static TaskStatusChange refused(QString sentence) { return {Kind::refused, std::move(sentence)}; }
        static TaskStatusChange set() { return {Kind::set, {}}; }
        static TaskStatusChange unchanged() { return {Kind::unchanged, {}}; }
        bool operator==(const TaskStatusChange&) const = default;
    };
    // The outcome of adding a task: absent when ignored (another add runs), an empty optional text when added,
    // the refusal's sentence otherwise.
    using AddTaskOutcome = std::optional<std::optional<QString>>;
    // The outcome of a briefing copy.
    struct BriefingCopy {
        bool copied = false;
        QString text; // the briefing when copied, the refusal's sentence otherwise
        bool operator==(const BriefingCopy&) const = default;
    };
    // The copied mark is the one the task cards read (TaskCardText.h).
    using TaskBriefingCopied = tolvan::TaskBriefingCopied;
    struct TaskRefusalShown {
        QString sentence;
        qint64 serial = 0;
        bool operator==(const TaskRefusalShown&) const = default;
    };

    // What the folder pane shows.
    struct FolderListing {
        enum class State { unreadable, empty, entries };
        State state = State::unreadable;
        QList<FolderEntry> entries;
        bool operator==(const FolderListing&) const = default;
    };
    // What the tasks pane of a card shows.
    struct TaskListing {
        enum class State { nothingToShow, unreadable, empty, tasks };
        State state = State::nothingToShow;
        QList<CardTask> tasks;
        bool operator==(const TaskListing&) const = default;
    };

    CardDetailModel(TolvanServices services, ReportOnBoard reportOnBoard, Workspace& workspace, Clock& clock,
                    Closures closures = Closures::defaults(), QObject* parent = nullptr);
    ~CardDetailModel() override;

    // Fields.
    const TolvanServices& services() const { return m_services; }
    const std::optional<Card>& card() const { return m_card; }
    const std::optional<QUrl>& folderURL() const { return m_folderURL; }
    const QList<FolderEntry>& entries() const { return m_entries; }
    const QList<ChecklistItem>& items() const { return m_items; }
    const QList<CardTask>& tasks() const { return m_tasks; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isLoading() const { return m_isLoading; }
    qint64 newFileCount() const { return m_newFileCount; }
    const QList<TimeSession>& sessions() const { return m_sessions; }
    const QList<Link>& links() const { return m_links; }
    const QList<Link>& allLinks() const { return m_allLinks; }
    const std::optional<QString>& selectedItemID() const { return m_selectedItemID; }
    void setSelectedItemID(std::optional<QString> id);
    const std::optional<QString>& selectedLinkID() const { return m_selectedLinkID; }
    void setSelectedLinkID(std::optional<QString> id);
    const std::optional<QUrl>& previewURL() const { return m_previewURL; }
    void setPreviewURL(std::optional<QUrl> url);
    bool didFindFolderUnreadable() const { return m_didFindFolderUnreadable; }
    bool isAddingTask() const { return m_isAddingTask; }
    const std::optional<TaskBriefingCopied>& taskBriefingCopied() const { return m_taskBriefingCopied; }
    qint64 statusRevision() const { return m_statusRevision; }
    bool hasFolderAccess() const { return m_access != nullptr; }
    bool isWatchingFolder() const { return m_folderWatch != nullptr; }
    bool isObservingChanges() const { return m_observation != nullptr; }

    // Loading and re-reading.
    QCoro::Task<> load(Card card);
    void showCard(const Card& card);
    QCoro::Task<> loadTasks(QList<FolderEntry> entries, QString cardID, bool reportFailure);
    QCoro::Task<> syncMissingKeyFiles();
    static QString folderAccessText(const std::exception_ptr& failure, const QUrl& folder);
    QCoro::Task<> refresh();
    QCoro::Task<> rereadFolder();
    QCoro::Task<> reloadSessions();
    QCoro::Task<> reloadLinks();
    // What the change notice asks for: sessions, then links, of the card shown when the re-read runs; notices that
    // arrive while one runs are folded into one more.
    Completion<> changeNoticeArrived();
    // How many of those re-reads have begun (for the diagnostics of notice bursts).
    int changeReloadsBegun() const { return m_changeReloadsBegun; }

    // Folder entries and key files.
    FolderListing folderListing() const;
    bool isKeyFile(const FolderEntry& entry) const;
    // Whether an add of this entry (by path) has begun and not yet ended with its key files read back. Such an
    // entry is taken as added: a second add of it, a double click's second click say, adds nothing.
    bool isAddingKeyFile(const FolderEntry& entry) const;
    QCoro::Task<> addKeyFile(FolderEntry entry);
    QCoro::Task<> toggleKeyFile(ChecklistItem item);
    QCoro::Task<> removeKeyFile(ChecklistItem item);
    void previewSelectedKeyFile();
    // Resolves the given key file's bookmark as previewSelectedKeyFile does and sets previewURL to it (none when
    // it does not resolve); the selection stays and nothing is written back.
    void previewKeyFile(const ChecklistItem& item);
    void openKeyFile(const ChecklistItem& item);
    QCoro::Task<> revealKeyFile(ChecklistItem item);

    // Time sessions.
    // The lengths of the ended sessions added up, in seconds.
    double trackedSeconds() const { return m_trackedSeconds; }
    QCoro::Task<> addSession(QDateTime start, QDateTime end, std::optional<Mood> mood);
    QCoro::Task<> updateSession(TimeSession session);
    QCoro::Task<> deleteSession(TimeSession session);

    // Tasks.
    TaskListing taskListing(const QString& cardID) const;
    void openTaskFolder(const CardTask& task);
    void openTaskBriefing(const CardTask& task);
    std::optional<std::int64_t> nextTaskNumber() const;
    QCoro::Task<AddTaskOutcome> addTask(QString name, QString briefing, QString cardID);
    void dismissError();
    QCoro::Task<TaskStatusChange> setTaskStatus(CardStatus status, CardTask task, QString cardID);
    QCoro::Task<BriefingCopy> copyTaskBriefing(CardTask task, QString cardID, Pasteboard& pasteboard);
    // How long the copied mark of a task briefing stays.
    static constexpr std::chrono::milliseconds copiedMarkDuration{2500};

    // Links.
    QList<Link> attachableLinks() const;
    QCoro::Task<> attachLink(Link link);
    QCoro::Task<> detachLink(Link link);
    QCoro::Task<bool> addLink(QString label, QString address, std::optional<QString> notes);
    QCoro::Task<bool> updateLink(Link link);
    QCoro::Task<> deleteLink(Link link);
    QCoro::Task<qint64> linkUsageCount(Link link);
    bool moveLinkSelection(int offset);
    void openLink(const Link& link);

    // Starts a refresh in a job of its own: the pane calls it when the application becomes active again.
    void applicationDidBecomeActive();

signals:
    void cardChanged();
    void folderURLChanged();
    void entriesChanged();
    void itemsChanged();
    void tasksChanged();
    void errorMessageChanged();
    void isLoadingChanged();
    void newFileCountChanged();
    void sessionsChanged();
    void linksChanged();
    void allLinksChanged();
    void selectedItemIDChanged();
    void keyFileAddsChanged();
    void selectedLinkIDChanged();
    void previewURLChanged();
    void didFindFolderUnreadableChanged();
    void isAddingTaskChanged();
    void taskBriefingCopiedChanged();

private:
    // What every step checks after an await; defined with the steps (CardDetailModelSteps.h).
    class StepGuard;
    enum class Step { superseded, failed, done };
    // How an edit ends besides its write and re-read.
    struct EditRules {
        // The banner's text for a failed write; the error's own description when not given.
        std::function<QString(const Settled<void>&)> writeFailureText = {};
        // The part is read again after a failed write too (a row deleted elsewhere leaves the list).
        bool rereadsAfterFailure = false;
        // A successful edit clears the banner.
        bool clearsBanner = false;
    };
    // The card's rows a load reads in one go, and the two link lists.
    struct CardRows;
    struct LinkLists {
        QList<Link> card;
        QList<Link> all;
    };

    Database& database() const { return *m_services.database; }
    bool shows(const QString& cardID) const { return m_card && m_card->id == cardID; }
    std::optional<QString> shownCardID() const { return m_card ? std::optional(m_card->id) : std::nullopt; }

    // The two steps every edit and re-read is made of. reread runs the read (a database operation of the card's id)
    // and hands its result to the setter while the guard holds; a failure goes to the banner unless it is quiet.
    template <typename Read, typename R>
    QCoro::Task<Step> reread(StepGuard guard, Read read, void (CardDetailModel::*apply)(R), bool quiet = false);
    // writeThenReread awaits the write, then (when it succeeded, or as the rules say) re-reads that part of the
    // card; the first failure goes to the banner. Answers whether the write succeeded.
    template <typename W, typename Read, typename R>
    QCoro::Task<bool> writeThenReread(StepGuard guard, QCoro::Task<W> writing, Read read,
                                      void (CardDetailModel::*apply)(R), EditRules rules = {});

    void setCard(std::optional<Card> card);
    void setFolderURL(std::optional<QUrl> url);
    void setEntries(QList<FolderEntry> entries);
    void setItems(QList<ChecklistItem> items);
    void setTasks(QList<CardTask> tasks);
    void setErrorMessage(std::optional<QString> text);
    void setIsLoading(bool loading);
    void setNewFileCount(qint64 count);
    void setSessions(QList<TimeSession> sessions);
    void setLinks(QList<Link> links);
    void setAllLinks(QList<Link> links);
    void setLinkLists(LinkLists lists);
    void setRows(CardRows rows);
    void setDidFindFolderUnreadable(bool unreadable);
    void setIsAddingTask(bool adding);
    void setTaskBriefingCopied(std::optional<TaskBriefingCopied> copied);

    // The reads of one job each: the rows a load shows, and the two link lists.
    static CardRows readRows(SQLiteConnection& connection, const QString& cardID);
    static LinkLists readLinkLists(SQLiteConnection& connection, const QString& cardID);

    // Lists the folder away from the main thread; marks the folder unreadable or readable when the model still
    // shows this card and folder.
    QCoro::Task<QList<FolderEntry>> listFolder(QUrl folder, QString cardID);
    // Takes the folder access and watch of a freshly loaded card (giving up the old ones after).
    void holdFolder(const std::optional<QUrl>& folder);
    // Lists the card's folder, counts and stores the files that arrived and reads the tasks, while the guard holds
    // and the model stays on that folder; the failure of the listing or the count's write, if any. A refresh shows
    // the card as read once the count is stored, and keeps quiet about unreadable statuses.
    QCoro::Task<Settled<void>> loadFolder(StepGuard guard, QUrl folder, Card card, bool isRefresh);
    QCoro::Task<> reloadSessionsAndLinks();
    void folderDidChange();

    bool taskAlreadyShows(CardStatus status, const CardTask& task, const QString& cardID) const;
    QCoro::Task<TaskStatusChange> runStatusRequest(std::optional<Completion<TaskStatusChange>> previous,
                                                   CardStatus status, CardTask task, QString cardID,
                                                   qint64 startingSerial, Completion<TaskStatusChange> answer);
    QCoro::Task<TaskStatusChange> writeTaskStatus(CardStatus status, CardTask task, QString cardID,
                                                  qint64 startingSerial);
    QCoro::Task<BriefingCopy> prepareTaskBriefing(CardTask task, QString cardID);
    // Shows a refusal of a task action in the banner, remembered so a later success can clear it.
    void showTaskRefusal(const QString& sentence);
    TaskStatusChange refuseTaskChange(const QString& sentence);
    BriefingCopy refuseBriefingCopy(const QString& sentence);
    void clearTaskRefusal(qint64 startingSerial);
    QCoro::Task<> clearCopiedMarkLater(QDateTime at);
    // A link edit: the write, then both link lists read again and the banner cleared.
    QCoro::Task<bool> editLinks(QCoro::Task<void> writing);

    TolvanServices m_services;
    ReportOnBoard m_reportOnBoard;
    Workspace& m_workspace;
    Clock& m_clock;
    Closures m_closures;

    std::optional<Card> m_card;
    std::optional<QUrl> m_folderURL;
    QList<FolderEntry> m_entries;
    QList<ChecklistItem> m_items;
    QList<CardTask> m_tasks;
    std::optional<QString> m_errorMessage;
    bool m_isLoading = false;
    qint64 m_newFileCount = 0;
    QList<TimeSession> m_sessions;
    double m_trackedSeconds = 0;
    QList<Link> m_links;
    QList<Link> m_allLinks;
    std::optional<QString> m_selectedItemID;
    // The paths of the entries whose add runs.
    QSet<QString> m_keyFileAdds;
    std::optional<QString> m_selectedLinkID;
    std::optional<QUrl> m_previewURL;
    std::unique_ptr<SecurityScopedBookmark::ScopedAccess> m_access;
    std::unique_ptr<DatabaseChangeNotifier::Observation> m_observation;
    std::shared_ptr<void> m_folderWatch;
    bool m_isRereadingFolder = false;
    bool m_folderChangedSinceReread = false;
    bool m_didFindFolderUnreadable = false;
    bool m_isAddingTask = false;
    std::optional<Completion<TaskStatusChange>> m_lastStatusSet;
    qint64 m_statusRevision = 0;
    bool m_shownStatusesWereRead = false;
    qint64 m_taskRefusalSerial = 0;
    std::optional<TaskRefusalShown> m_taskRefusalShown;
    std::optional<TaskBriefingCopied> m_taskBriefingCopied;

    RequestGeneration m_loads;
    int m_changeReloadsBegun = 0;
    // Declared last: destroyed first, so no re-read begins while the fields go.
    std::unique_ptr<ReloadCoalescer> m_changeReloads;
};

} // namespace tolvan
