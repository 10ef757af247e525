/*
 * Carries one request from a list of source URLs to a relocation and its report. start() posts a
 * coroutine that waits for the app, builds a model from the board's cards and shows a panel
 * controller whose callbacks lead back to commit() and dismiss(). commit() resolves the selected
 * card to a folder and starts a run that holds only weak pointers to the model and the board, so
 * it can outlast both. dismiss() takes the panel down, emits ended() once and schedules the
 * service's own deletion.
 */
#include "services/ui/SendToFolderService.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "folders/FolderContentsNotice.h"
#include "services/RelocationQueue.h"
#include "services/RelocationReport.h"
#include "services/ui/SendToFolderPanelController.h"

#include <QCoreApplication>
#include <QHash>

namespace tolvan {

namespace {

// The phase is set last, so whatever reacts to it finds the lines and the summary already in
// place.
void writeReport(SendToFolderModel& model, const QList<RelocationOutcome>& outcomes, const QString& cardName) {
    model.setReportLines(RelocationReport::lines(outcomes));
    model.setReportSummary(RelocationReport::summary(outcomes, cardName));
    model.setPhase(SendToFolderModel::Phase::reported);
}

// The run, independent of the service and the panel: a dismissed panel drops the report, while the reload and the
// notice still follow the run.
QCoro::Task<> runInQueue(RelocationJob job, QString cardName, QPointer<SendToFolderModel> model,
                         QPointer<BoardModel> board) {
    // Copied before the job is moved into the queue, because the notice after the run still needs
    // it.
    const QUrl folder = job.destination;
    const QList<RelocationOutcome> outcomes = co_await RelocationQueue::shared().run(std::move(job));
    if (model)
        writeReport(*model, outcomes, cardName);
    // A board that is already loading gets no further reload from here. The reload is not awaited,
    // so the notice below does not wait for it to finish.
    if (board && !board->isLoading()) {
        postTask(board, [board]() -> QCoro::Task<> {
            // Checked again when the task runs, as the board can go between posting and running.
            if (board)
                co_await board->reload();
        });
    }
    FolderContentsNotice::shared().post(folder);
}

} // namespace

// m_app is a plain reference, so the app's lifetime object is tracked beside it: a null
// m_appLifetime means m_app must no longer be touched.
SendToFolderService::SendToFolderService(ServicesApp& app, std::function<X11Connection*()> x11, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_appLifetime(app.lifetime())
    , m_x11(std::move(x11)) {}

// Covers a service destroyed by its parent while the panel is still open. After dismiss()
// m_controller is empty and there is nothing left to remove.
SendToFolderService::~SendToFolderService() {
    if (m_controller)
        m_controller->removeKeyMonitor();
}

void SendToFolderService::start(QList<QUrl> sources, std::optional<quint32> userTime) {
    if (!m_appLifetime) {
        dismiss();
        return;
    }
    QPointer<SendToFolderService> self(this);
    postTask(this, [self, sources = std::move(sources), userTime]() -> QCoro::Task<> {
        // Tested on entry and again after the await, since the service or the app can go at either
        // point.
        if (!self || !self->m_appLifetime)
            co_return;
        co_await self->m_app.start();
        if (!self)
            co_return;
        BoardModel* board = self->m_appLifetime ? self->m_app.board() : nullptr;
        if (!board) {
            self->dismiss();
            co_return;
        }
        // The candidates are a snapshot of the board at this moment, which is why commit() looks
        // the card up again.
        auto model = std::make_unique<SendToFolderModel>(candidates(*board), int(sources.size()));
        QPointer<BoardModel> boardPointer(board);
        // After dismiss() the controller lives until its deferred deletion, so its callbacks hold
        // weak pointers and do nothing once the service has gone.
        self->m_controller = std::make_unique<SendToFolderPanelController>(
            std::move(model),
            [self, sources, boardPointer](SendToFolderModel& model) {
                if (self && boardPointer)
                    self->commit(model, sources, *boardPointer);
            },
            [self] {
                if (self)
                    self->dismiss();
            },
            self->m_x11 ? self->m_x11() : nullptr);
        self->m_controller->show(userTime);
    });
}

QList<DestinationCandidate> SendToFolderService::candidates(const BoardModel& board) {
    QHash<QString, QString> projectNames;
    for (const Project& project : board.projects()) {
        // With a repeated project ID the first name is kept; insert() alone would let the last one
        // win.
        if (!projectNames.contains(project.id))
            projectNames.insert(project.id, project.name);
    }
    QList<DestinationCandidate> result;
    for (const Card& card : board.activeCards()) {
        DestinationCandidate candidate;
        candidate.id = card.id;
        candidate.name = card.displayName;
        if (card.projectID) {
            const auto found = projectNames.constFind(*card.projectID);
            if (found != projectNames.constEnd())
                candidate.projectName = *found;
        }
        // A card without a folder stays in the list, marked as not available, instead of being
        // left out.
        candidate.isAvailable = board.folderURL(card).has_value();
        result.append(candidate);
    }
    return result;
}

// Resolves the selection by ID against the board as it is now. No selection, no matching card and
// a card without a folder all leave the folder unset and end in the same refusal.
void SendToFolderService::commit(SendToFolderModel& model, const QList<QUrl>& sources, BoardModel& board) {
    std::optional<QUrl> folder;
    QString cardName;
    if (const std::optional<QString>& id = model.selectedID()) {
        for (const Card& card : board.cards()) {
            if (card.id == *id) {
                folder = board.folderURL(card);
                cardName = card.displayName;
                break;
            }
        }
    }
    // Nothing is queued here. Each source gets its own refusal, so three sources give a report on
    // three outcomes.
    if (!folder) {
        QList<RelocationOutcome> outcomes;
        for (const QUrl& source : sources)
            outcomes.append({source, RelocationOutcome::Result::refused(RelocationRefusal::destinationUnreadable)});
        writeReport(model, outcomes, u"the card"_qs);
        return;
    }
    RelocationJob job{sources, *folder,
                      model.mode() == SendToFolderModel::Mode::move ? RelocationMode::move : RelocationMode::copy};
    // Not awaited: commit() returns while the run is under way, and the report is written when the
    // run resumes.
    runInQueue(std::move(job), cardName, QPointer<SendToFolderModel>(&model), QPointer<BoardModel>(&board));
}

// May be called repeatedly: the first call gives up the controller, and m_ended keeps the signal
// and the deletion to one time.
void SendToFolderService::dismiss() {
    if (m_controller) {
        m_controller->removeKeyMonitor();
        m_controller->orderOut();
        // Possibly called from within the panel's own key handling: the controller goes on a later turn.
        m_controller.release()->deleteLater();
    }
    if (!m_ended) {
        // Set before the signal, so a slot that calls dismiss() again does not emit a second time.
        m_ended = true;
        emit ended();
        deleteLater();
    }
}

} // namespace tolvan
