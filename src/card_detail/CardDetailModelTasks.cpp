// The card's tasks: the listing, opening a task's folder and briefing, adding a task, and setting task statuses in
// the order they were asked for.
#include "card_detail/CardDetailModel.h"

#include "base/InBackground.h"
#include "card_detail/CardDetailModelSteps.h"
#include "card_detail/CardTasks.h"
#include "platform/Workspace.h"
#include "store/CardRepository.h"
#include "store/RepositoryError.h"
#include "store/TaskStatusRepository.h"

#include <QFile>
#include <QPointer>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace tolvan {

// The order of the tests decides the answer: a missing folder URL gives unreadable even if m_tasks
// still holds something, so empty is reported only for a card whose folder URL is known.
CardDetailModel::TaskListing CardDetailModel::taskListing(const QString& cardID) const {
    if (!shows(cardID))
        return {TaskListing::State::nothingToShow, {}};
    if (!m_folderURL)
        return {TaskListing::State::unreadable, {}};
    if (m_tasks.isEmpty())
        return {TaskListing::State::empty, {}};
    return {TaskListing::State::tasks, m_tasks};
}

void CardDetailModel::openTaskFolder(const CardTask& task) {
    if (CardTasks::isPlainFolder(task.url)) {
        m_workspace.open(task.url);
        return;
    }
    setErrorMessage(card_detail::quoted(task.name) +
                    QStringLiteral(" is no longer a plain folder on this computer, so Tolvan did not "
                                   "open it."));
}

void CardDetailModel::openTaskBriefing(const CardTask& task) {
    const QString path = task.url.toLocalFile() + u'/' + QString::fromLatin1(CardTasks::briefingFileName);
    struct stat status {};
    // lstat does not follow a symbolic link in the last part of the path, so a briefing replaced
    // by a link fails the regular-file test and is not opened.
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && (status.st_mode & S_IFMT) == S_IFREG) {
        m_workspace.open(QUrl::fromLocalFile(path));
        return;
    }
    setErrorMessage(card_detail::quoted(task.name) + QStringLiteral(" no longer has a briefing Tolvan can open."));
}

// Taken numbers come from all numbered directories in m_entries, tasks or not, while the highest
// comes from tasks alone. With tasks 1 and 2 and a directory numbered 7 that has no briefing,
// nextFreeNumber gets 2 as the highest and a taken set that holds 7.
std::optional<std::int64_t> CardDetailModel::nextTaskNumber() const {
    QSet<std::int64_t> taken;
    for (const FolderEntry& entry : m_entries) {
        if (!entry.isDirectory)
            continue;
        if (const auto number = CardTasks::leadingNumber(entry.name))
            taken.insert(*number);
    }
    std::int64_t highest = 0;
    for (const CardTask& task : m_tasks)
        highest = std::max(highest, task.number);
    return NewTaskFolder::nextFreeNumber(highest, taken);
}

// The result has three forms: nullopt when another addition is running or the model is gone, an
// empty sentence optional when the task was added, and a sentence when it was not.
QCoro::Task<CardDetailModel::AddTaskOutcome> CardDetailModel::addTask(QString name, QString briefing, QString cardID) {
    if (m_isAddingTask)
        co_return std::nullopt;
    if (!shows(cardID))
        co_return std::optional<QString>(QStringLiteral(
            "The pane moved to another card while this sheet was open. Cancel, then add the task from the card "
            "you mean."));
    const QPointer<CardDetailModel> self(this);
    // Set before the first co_await, so a second call arriving while this one is suspended returns
    // at the top. Each return below that still has a model must set it back to false, or no
    // further task could be added.
    setIsAddingTask(true);
    // Copied because m_card may change during the awaits; the copy also stands in when the row
    // cannot be read.
    const Card kept = *m_card;

    auto reading = settle(database().run(&CardRepository::card, cardID));
    auto row = co_await std::move(reading);
    if (!self)
        co_return std::nullopt;
    const Card card = row && row->has_value() ? **row : kept;
    if (card.isArchived()) {
        setIsAddingTask(false);
        co_return std::optional<QString>(
            QStringLiteral("This card is archived, so no task was added. Unarchive it, then add the task."));
    }

    auto creating = settle(inBackground(m_closures.createTaskFolder, name, briefing, card.bookmark));
    auto created = co_await std::move(creating);
    if (!self)
        co_return std::nullopt;
    if (created) {
        if (shows(kept.id)) {
            auto loading = load(kept);
            co_await std::move(loading);
            if (!self)
                co_return std::nullopt;
        }
        setIsAddingTask(false);
        co_return std::optional<QString>();
    }

    auto refreshing = refresh();
    co_await std::move(refreshing);
    if (!self)
        co_return std::nullopt;
    const NewTaskFolder::Failure failure =
        created.errorAs<NewTaskFolder::Failure>().value_or(NewTaskFolder::Failure::couldNotCreate(created.errorText()));
    const QString sentence = failure.message();
    // This kind also goes to the board, if a reporter is set, with the name of the card the task
    // was meant for, since the pane may show another card by now.
    if (failure.kind() == NewTaskFolder::Failure::Kind::couldNotWriteBriefing && m_reportOnBoard)
        m_reportOnBoard(card_detail::quoted(kept.displayName) + QStringLiteral(": ") + sentence);
    setIsAddingTask(false);
    co_return std::optional<QString>(sentence);
}

// Requests form a chain: each takes the Completion of the one before it and leaves its own as the
// new tail. With requests A, B and C made in a row, B waits for A's answer and C for B's, so their
// writes do not overlap although each spans several awaits.
QCoro::Task<CardDetailModel::TaskStatusChange> CardDetailModel::setTaskStatus(CardStatus status, CardTask task,
                                                                              QString cardID) {
    if (!shows(cardID))
        co_return refuseTaskChange(QStringLiteral("The pane moved to another card before this status was set, so "
                                                  "nothing was changed. Set it again on the card you mean."));
    // Taken before the wait, so a refusal shown meanwhile by an earlier request in the chain
    // counts as newer than this request and outlives its success.
    const qint64 startingSerial = m_taskRefusalSerial;
    // The old tail has to be copied before it is replaced, and no co_await may come between, or
    // two requests could wait for the same predecessor.
    std::optional<Completion<TaskStatusChange>> previous = m_lastStatusSet;
    Completion<TaskStatusChange> answer(this);
    m_lastStatusSet = answer;
    auto request =
        runStatusRequest(std::move(previous), status, std::move(task), std::move(cardID), startingSerial, answer);
    TaskStatusChange change = co_await std::move(request);
    co_return change;
}

QCoro::Task<CardDetailModel::TaskStatusChange>
CardDetailModel::runStatusRequest(std::optional<Completion<TaskStatusChange>> previous, CardStatus status,
                                  CardTask task, QString cardID, qint64 startingSerial,
                                  Completion<TaskStatusChange> answer) {
    const QPointer<CardDetailModel> self(this);
    if (previous) {
        try {
            co_await *previous;
        } catch (...) {
            // Only the order matters here, not the earlier answer.
        }
    }
    TaskStatusChange change = TaskStatusChange::unchanged();
    if (self) {
        // Tested after the wait, when earlier requests have had their effect. If a task shows
        // notStarted, one request changes it and the next asks for notStarted again, a test made
        // before the wait would take the second as already done and drop it.
        if (!taskAlreadyShows(status, task, cardID)) {
            auto writing = writeTaskStatus(status, task, cardID, startingSerial);
            change = co_await std::move(writing);
        }
    }
    // Reached also when the model is gone or nothing was written, because the next request in the
    // chain waits for this answer.
    answer.finish(change);
    co_return change;
}

bool CardDetailModel::taskAlreadyShows(CardStatus status, const CardTask& task, const QString& cardID) const {
    // Shown statuses that were not read from the store prove nothing about the stored row, so then
    // the write goes ahead.
    if (!shows(cardID) || !m_shownStatusesWereRead)
        return false;
    const auto it =
        std::find_if(m_tasks.cbegin(), m_tasks.cend(), [&](const CardTask& shown) { return shown.id() == task.id(); });
    return it != m_tasks.cend() && it->status == status;
}

// Reads the rows, gathers facts from the disk in the background, judges them, then saves in a
// transaction. The model may be destroyed during each await, so self is tested before a member is
// touched again.
QCoro::Task<CardDetailModel::TaskStatusChange> CardDetailModel::writeTaskStatus(CardStatus status, CardTask task,
                                                                                QString cardID, qint64 startingSerial) {
    static const QString couldNotSave = QStringLiteral("Tolvan could not save that status. Nothing was changed.");
    static const QString removed =
        QStringLiteral("This card has been removed from the board, so the status was not changed.");
    static const QString archived =
        QStringLiteral("This card is archived, so the status was not changed. Unarchive it, then set the status.");
    const QPointer<CardDetailModel> self(this);

    // The card's row and its tasks' status rows, read in one job.
    struct Rows {
        std::optional<Card> card;
        QList<TaskStatusRecord> statuses;
    };
    auto reading = settle(database().run(
        [](SQLiteConnection& connection, const QString& id) {
            Rows rows{CardRepository::card(connection, id), {}};
            if (rows.card)
                rows.statuses = TaskStatusRepository::taskStatuses(connection, id);
            return rows;
        },
        cardID));
    auto rows = co_await std::move(reading);
    if (!self)
        co_return TaskStatusChange::unchanged();
    if (!rows)
        co_return refuseTaskChange(couldNotSave);
    if (!rows->card)
        co_return refuseTaskChange(removed);
    if (rows->card->isArchived())
        co_return refuseTaskChange(archived);
    const QByteArray cardBookmark = rows->card->bookmark;

    auto gathering = inBackground(m_closures.gatherStatusFacts, task, cardBookmark, rows->statuses);
    const CardTaskStatuses::Facts facts = co_await std::move(gathering);
    if (!self)
        co_return TaskStatusChange::unchanged();
    const CardTaskStatuses::Verdict verdict = CardTaskStatuses::verdict(facts);
    if (verdict.refusal)
        co_return refuseTaskChange(taskStatusRefusalText(*verdict.refusal));

    auto saving = settle(database().transaction(
        [](SQLiteConnection& connection, QString id, QByteArray bookmark, std::optional<QString> speakingRow,
           QByteArray taskBookmark, CardStatus newStatus) {
            TaskStatusRepository::saveTaskStatus(connection, id, bookmark, speakingRow, taskBookmark, newStatus);
        },
        cardID, cardBookmark, verdict.speakingRow, verdict.bookmark, status));
    auto saved = co_await std::move(saving);
    if (!self)
        co_return TaskStatusChange::unchanged();
    if (!saved) {
        // The card may be archived or removed while the facts are gathered, so both cases can come
        // back as repository errors although the row passed the same tests above.
        const auto repository = saved.errorAs<RepositoryError>();
        if (repository && repository->kind() == RepositoryError::Kind::cardArchived)
            co_return refuseTaskChange(archived);
        if (repository && repository->kind() == RepositoryError::Kind::notFound &&
            repository->table() == QStringLiteral("cards"))
            co_return refuseTaskChange(removed);
        co_return refuseTaskChange(couldNotSave);
    }

    ++m_statusRevision;
    if (shows(cardID)) {
        QList<CardTask> tasks = m_tasks;
        const auto it =
            std::find_if(tasks.begin(), tasks.end(), [&](const CardTask& shown) { return shown.id() == task.id(); });
        if (it != tasks.end()) {
            it->status = status;
            setTasks(std::move(tasks));
        }
    }
    clearTaskRefusal(startingSerial);
    co_return TaskStatusChange::set();
}

CardDetailModel::TaskStatusChange CardDetailModel::refuseTaskChange(const QString& sentence) {
    showTaskRefusal(sentence);
    return TaskStatusChange::refused(sentence);
}

void CardDetailModel::showTaskRefusal(const QString& sentence) {
    ++m_taskRefusalSerial;
    setErrorMessage(sentence);
    m_taskRefusalShown = TaskRefusalShown{sentence, m_taskRefusalSerial};
}

// Removes a refusal that was already there when the request began. With startingSerial 4, a
// refusal with serial 4 is cleared, but one with serial 5, shown while the request waited or ran,
// stays.
void CardDetailModel::clearTaskRefusal(qint64 startingSerial) {
    if (!m_taskRefusalShown || m_taskRefusalShown->serial > startingSerial)
        return;
    // The banner may have been given another message since, which must stay; the record of the
    // refusal is dropped either way.
    if (m_errorMessage == m_taskRefusalShown->sentence)
        setErrorMessage(std::nullopt);
    m_taskRefusalShown.reset();
}

} // namespace tolvan
