// New cards made from nothing: the sheet's model, the folder made off the main thread, and its card.
#include "board/BoardModel.h"

#include "base/DescribedError.h"
#include "base/InBackground.h"
#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "base/Text.h"
#include "folders/NewCardLocationSettings.h"
#include "folders/NewCardModel.h"
#include "folders/SecurityScopedBookmark.h"

#include <QPointer>

namespace tolvan {

namespace {

NewCardFolder::Created createFolder(QString typedName, QByteArray rootBookmark, QSet<QString> cardPaths) {
    return NewCardFolder::create(typedName, rootBookmark, cardPaths,
                                 [](const QUrl& location) { return SecurityScopedBookmark::create(location); });
}

} // namespace

BoardModel::NewCardCreator BoardModel::folderCreatorInBackground() {
    // The lambda captures nothing. A coroutine refers to its lambda's captures through the
    // closure, which may be gone when it resumes, while parameters live in its own frame.
    return
        [](QString typedName, QByteArray rootBookmark, QSet<QString> cardPaths) -> QCoro::Task<NewCardFolder::Created> {
            auto creating =
                inBackground(&createFolder, std::move(typedName), std::move(rootBookmark), std::move(cardPaths));
            NewCardFolder::Created created = co_await std::move(creating);
            co_return created;
        };
}

QCoro::Task<> BoardModel::startNewCard() {
    if (!canStartNewCard())
        co_return;
    const RequestGuard guard(this);
    // The root folder is asked for only while none is remembered; otherwise the sheet opens at
    // once.
    if (!m_newCardLocation.rootBookmark()) {
        QStringList displayPaths;
        for (const Card& card : m_picture.cards())
            displayPaths.append(card.displayPath);
        auto choosing = m_newCardLocation.chooseRoot(NewCardLocationSettings::suggestedRoot(displayPaths));
        const NewCardLocationSettings::RootChoice choice = co_await std::move(choosing);
        if (!guard)
            co_return;
        switch (choice.kind()) {
        case NewCardLocationSettings::RootChoice::Kind::failed:
            // No sheet is open yet, so the failure goes to the board's error message. A cancelled
            // choice ends without a word.
            setErrorMessage(choice.failure()->message(std::nullopt, choice.pickedName(), true));
            co_return;
        case NewCardLocationSettings::RootChoice::Kind::cancelled:
            co_return;
        case NewCardLocationSettings::RootChoice::Kind::chosen:
            break;
        }
        // Something else of the board may have opened meanwhile. The window's count of attached sheets is not asked:
        // it still holds the root panel that has just answered.
        if (m_newCard || m_isCreatingNewCard || m_isManagingTaxonomy || !m_pendingFileDrops.isEmpty())
            co_return;
    }
    setNewCard(std::make_unique<NewCardModel>(&m_newCardLocation));
}

QCoro::Task<> BoardModel::createNewCardFolder() {
    // The plain pointer is used only up to the creator's start. After that wait the sheet may have
    // been closed, and the QPointer below takes over.
    NewCardModel* const current = m_newCard.get();
    if (!current || m_isCreatingNewCard)
        co_return;
    const std::optional<QString> plannedName = current->plannedFolderName().folderName();
    if (!plannedName)
        co_return;
    // Set before the first wait, so a second call returns at the check above. Each later exit that
    // still has the board must clear it, or canStartNewCard would stay false.
    setCreatingNewCard(true);
    const std::optional<QByteArray> rootBookmark = m_newCardLocation.rootBookmark();
    // The root can be unset although the sheet is open. The problem is then shown on the sheet,
    // which stays open.
    if (!rootBookmark) {
        current->setProblem(NewCardFolder::Failure::rootUnavailable());
        current->setPickedRootName(std::nullopt);
        setCreatingNewCard(false);
        co_return;
    }

    // The creator gets copies: it runs while the board and the sheet go on.
    const RequestGuard guard(this);
    const QPointer<NewCardModel> model(current);
    // Read now because the sheet's model, which holds it, may be gone when the failure message
    // needs it.
    const std::optional<QString> rootName = current->rootName();
    QSet<QString> cardPaths;
    for (const Card& card : m_picture.cards())
        cardPaths.insert(card.displayPath);
    std::optional<NewCardFolder::Created> created;
    std::optional<NewCardFolder::Failure> failure;
    // Afterwards exactly one of created and failure is set, which is why the branches below read
    // failure without testing it. A failure of the creator's own type keeps its kind; anything
    // else thrown becomes couldNotCreate.
    try {
        auto creating = m_newCardCreator(current->typedName(), *rootBookmark, std::move(cardPaths));
        created = co_await std::move(creating);
    } catch (const NewCardFolder::Failure& thrown) {
        failure = thrown;
    } catch (...) {
        failure = NewCardFolder::Failure::couldNotCreate(describeError(std::current_exception()));
    }
    if (!guard)
        co_return;
    // The first test matters when the sheet is closed: both pointers are then null and would
    // compare equal.
    const bool sheetStillOpen = model && m_newCard.get() == model.data();

    if (created) {
        m_newCardLocation.replaceRoot(created->refreshedRootBookmark, created->rootURL.toLocalFile(), rootBookmark);
        // The folder exists from here on, so the sheet closes before the registration, whose
        // errors go to the board instead.
        if (sheetStillOpen)
            setNewCard(nullptr);
        auto registering = registerCreatedFolder(*created);
        co_await std::move(registering);
        if (!guard)
            co_return;
    } else if (failure->kind() == NewCardFolder::Failure::Kind::couldNotBookmark) {
        if (sheetStillOpen)
            setNewCard(nullptr);
        setErrorMessage(NewCardFolder::registrationFailureMessage(failure->createdFolder(), failure->reason(), true));
    } else if (sheetStillOpen) {
        model->setProblem(*failure);
        model->setPickedRootName(std::nullopt);
    } else {
        // With the sheet gone nothing on screen tells which folder was meant, so the message names
        // it.
        setErrorMessage(QStringLiteral("Could not create ") + text::quotedName(*plannedName) + QStringLiteral(". ") +
                        failure->message(plannedName, rootName, true));
    }
    // Reached only after the registration has ended, so no other new card can be started while
    // this one is being added.
    setCreatingNewCard(false);
}

QCoro::Task<> BoardModel::registerCreatedFolder(NewCardFolder::Created created) {
    // Registration shares the adds' turn: a folder added meanwhile from elsewhere is found, not made twice.
    const std::shared_ptr<AsyncGate> gate = addGate();
    const RequestGuard guard(this);
    // The turn is held until this coroutine ends, through the insert and the reload, so the next
    // add finds the new card in the picture. Nothing called under it may wait for the same gate,
    // or both would wait forever. The local gate pointer keeps the gate alive if the board goes
    // away during the wait.
    const AsyncGate::Lease turn = co_await gate->acquire();
    if (!guard)
        co_return;
    auto registering = registerCreatedFolderInTurn(std::move(created));
    co_await std::move(registering);
}

QCoro::Task<> BoardModel::registerCreatedFolderInTurn(NewCardFolder::Created created) {
    const RequestGuard guard(this);
    showNotice(std::nullopt);
    auto inserting = settle(insertNewCard(created.url, created.bookmark));
    const auto inserted = co_await std::move(inserting);
    if (!guard)
        co_return;
    // A failed insert leaves the folder on disk without a card; the message names its location.
    if (!inserted) {
        setErrorMessage(NewCardFolder::registrationFailureMessage(created.url, inserted.errorText(), false));
        co_return;
    }
    const QString cardID = *inserted;
    auto reloading = reload();
    co_await std::move(reloading);
    if (!guard)
        co_return;
    if (m_mode == BoardMode::archived)
        setMode(BoardMode::board);
    // The selection waits for the reload because the picture does not hold the new card before it.
    // The mode is changed first, since a new card is not among the archived ones.
    setSelectedCardID(cardID);
    // Both remarks, the changed folder name and the card hidden from view, are joined into one
    // notice so that neither replaces the other.
    QStringList parts;
    if (const auto renamed = created.renameNotice())
        parts.append(*renamed);
    if (const auto hidden = addedCardsNotice({cardID}))
        parts.append(*hidden);
    if (!parts.isEmpty())
        showNotice(parts.join(u' '));
}

} // namespace tolvan
