// Revealing a card's folder, copying its briefing, and pointing a lost card at its folder again.
#include "board/BoardModel.h"

#include "base/InBackground.h"
#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "board/BoardCommandTexts.h"
#include "folders/BookmarkError.h"
#include "folders/FolderEntry.h"
#include "folders/SecurityScopedBookmark.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "store/CardRepository.h"
#include "store/KeyFileRepository.h"
#include "store/LinkRepository.h"
#include "timing/TimerModel.h"

#include <QDir>
#include <QFileInfo>

namespace tolvan {

namespace {
// The folder's listing; nothing when it cannot be listed.
std::optional<QList<FolderEntry>> listFolder(QUrl folder) {
    // Anything thrown turns into an empty optional, which briefingMarkdown reports as contents
    // unavailable; a folder with nothing in it gives an empty list instead.
    try {
        const SecurityScopedBookmark::ScopedAccess access(folder);
        return FolderEntry::list(folder);
    } catch (...) {
        return std::nullopt;
    }
}
} // namespace

// Resolves a copy of the card in the background, stores the outcome in the picture and gives it
// back. Nothing comes back when the guard fails; a folder that cannot be reached is still a
// resolution, with its own availability.
QCoro::Task<std::optional<CardResolution>> BoardModel::resolveAfresh(Card card) {
    const RequestGuard guard(this);
    auto resolving = inBackground(&CardResolution::resolve, card);
    CardResolution resolution = co_await std::move(resolving);
    if (!guard)
        co_return std::nullopt;
    // Copied after the wait, so outcomes stored meanwhile for other cards are not lost.
    CardResolution::Map resolutions = m_picture.resolutions();
    resolutions.insert(card.id, resolution);
    setResolutions(std::move(resolutions));
    co_return resolution;
}

// Shows the folder by a fresh resolution, then writes to the card's row what the resolution
// changed. Without a location it ends with an error and the row stays untouched; with one that is
// not available, the error appears and the row can still be updated.
QCoro::Task<> BoardModel::openInFinder(Card card) {
    const RequestGuard guard(this);
    auto resolving = resolveAfresh(card);
    const std::optional<CardResolution> resolution = co_await std::move(resolving);
    if (!guard || !resolution)
        co_return;
    if (!resolution->locationURL) {
        setErrorMessage(BoardCommandTexts::folderCouldNotBeOpened(resolution->displayName, resolution->failure));
        co_return;
    }
    if (m_workspace) {
        // The board does not wait for the file manager; when nothing could be asked to show the folder (no file
        // manager answers and no application opens folders), that is the board's error.
        const SecurityScopedBookmark::ScopedAccess access(*resolution->locationURL);
        auto revealing = m_workspace->reveal(QList<QUrl>{*resolution->locationURL});
        // The three values go in as parameters, not captures: parameters live in the coroutine's
        // frame, while captures would die with the lambda object at the end of this statement. The
        // weak pointer covers a board that is gone when the answer comes.
        [](QPointer<BoardModel> board, QCoro::Task<bool> asked, QString name) -> QCoro::Task<> {
            const bool shown = co_await std::move(asked);
            if (!shown && board)
                board->setErrorMessage(BoardCommandTexts::folderCouldNotBeOpened(name, BoardCommandTexts::noOpener()));
        }(QPointer<BoardModel>(this), std::move(revealing), resolution->displayName);
    }
    if (resolution->availability != CardResolution::Availability::available)
        setErrorMessage(BoardCommandTexts::folderUnreachable(resolution->displayName, resolution->failure));
    if (!CardResolution::needsRowUpdate(card, *resolution))
        co_return;
    QHash<QString, CardRowUpdate> updates;
    // Written only while the row still holds the bookmark that was resolved.
    updates.insert(card.id, CardRowUpdate{card.id, resolution->availability == CardResolution::Availability::missing,
                                          resolution->displayName, resolution->displayPath,
                                          resolution->refreshedBookmark, card.bookmark});
    auto applying = settle(m_services.database->writeIfChanged(&CardRepository::applyResolutions, updates));
    const Settled<int> applied = co_await std::move(applying);
    if (!guard)
        co_return;
    if (applied.failed()) {
        setErrorMessage(applied.errorText());
        co_return;
    }
    // Reads back just the cards; a full reload would clear an unreachable message set above.
    auto reading = settle(m_services.database->run(&CardRepository::cards));
    Settled<QList<Card>> cards = co_await std::move(reading);
    if (!guard)
        co_return;
    if (cards.failed()) {
        setErrorMessage(cards.errorText());
        co_return;
    }
    setCards(std::move(*cards));
}

// Gathers folder, key files, links, project and tags, then builds the text. A failed read of key
// files or links does not stop it: the banner shows the error and that part stays empty. A failed
// guard gives an empty text, so the caller has to test its own guard before using it.
QCoro::Task<CardBriefing::Outcome> BoardModel::briefingMarkdown(Card card) {
    const RequestGuard guard(this);
    CardBriefing::Input input;
    input.card = card;
    auto resolving = resolveAfresh(card);
    const std::optional<CardResolution> resolution = co_await std::move(resolving);
    if (!guard)
        co_return CardBriefing::Outcome(QString());
    std::optional<QList<FolderEntry>> listing;
    // Listing needs an available folder, the path below just a location, so a briefing can name a
    // folder it could not list.
    if (resolution && resolution->availability == CardResolution::Availability::available && resolution->locationURL) {
        auto listingTask = inBackground(&listFolder, *resolution->locationURL);
        listing = co_await std::move(listingTask);
        if (!guard)
            co_return CardBriefing::Outcome(QString());
    }
    if (resolution && resolution->locationURL)
        input.folderPath = resolution->locationURL->toLocalFile();
    // Keeps a folder that was not listed apart from one that is empty, as both give an empty
    // contents list.
    input.contentsUnavailable = !listing.has_value();
    input.contents = listing.value_or(QList<FolderEntry>());

    auto readingKeyFiles = settle(m_services.database->run(&KeyFileRepository::checklistItems, card.id));
    Settled<QList<ChecklistItem>> keyFiles = co_await std::move(readingKeyFiles);
    if (!guard)
        co_return CardBriefing::Outcome(QString());
    if (keyFiles.failed())
        setErrorMessage(keyFiles.errorText());
    else
        input.keyFiles = std::move(*keyFiles);

    auto readingLinks = settle(m_services.database->run(&LinkRepository::cardLinks, card.id));
    Settled<QList<Link>> links = co_await std::move(readingLinks);
    if (!guard)
        co_return CardBriefing::Outcome(QString());
    if (links.failed())
        setErrorMessage(links.errorText());
    else
        input.links = std::move(*links);

    // Looked up after the waits, so they follow the board as it is now; the card in the input is
    // the copy passed in.
    input.project = project(card);
    input.tags = cardTags(card);
    co_return CardBriefing::markdown(input, m_timer.now());
}

QCoro::Task<> BoardModel::copyBriefing(Card card) {
    const RequestGuard guard(this);
    auto building = briefingMarkdown(card);
    const CardBriefing::Outcome outcome = co_await std::move(building);
    if (!guard)
        co_return;
    // Nothing is copied when a card field is refused. Leaving here also keeps std::get below from
    // throwing on this alternative.
    if (const auto* unsafe = std::get_if<CardBriefing::UnsafeCardField>(&outcome)) {
        setErrorMessage(CardBriefing::unsafeCardFieldText(*unsafe));
        co_return;
    }
    if (m_pasteboard)
        m_pasteboard->setText(std::get<QString>(outcome));
    setBriefingCopiedAt(m_timer.now());
}

// Asks for the folder, makes a bookmark for it and writes both in one call. The bookmark comes
// before the write, so a failed bookmark or a cancelled panel leaves the card as it was.
QCoro::Task<> BoardModel::locate(Card card) {
    const RequestGuard guard(this);
    if (!m_locatePanel)
        co_return;
    LocateRequest request;
    request.prompt = BoardCommandTexts::locatePrompt();
    const std::optional<CardResolution> stored = resolution(card);
    if (stored && stored->availability == CardResolution::Availability::unreachable) {
        request.message = BoardCommandTexts::locateAgainMessage(card.displayName);
        // Starts the panel in the parent of the last known place. cleanPath takes off a trailing
        // slash first: /a/b/ would otherwise give /a/b, not /a.
        if (stored->locationURL)
            request.directory =
                QUrl::fromLocalFile(QFileInfo(QDir::cleanPath(stored->locationURL->toLocalFile())).absolutePath());
    } else {
        request.message = BoardCommandTexts::locateNewPlaceMessage(card.displayName);
    }
    auto choosing = m_locatePanel(request);
    const std::optional<QUrl> chosen = co_await std::move(choosing);
    if (!guard || !chosen)
        co_return;
    QByteArray bookmark;
    try {
        bookmark = SecurityScopedBookmark::create(*chosen);
    } catch (const BookmarkError& error) {
        setErrorMessage(error.description());
        co_return;
    }
    auto relocating = settle(m_services.database->write(&CardRepository::relocateCard, card.id, *chosen, bookmark));
    const Settled<void> relocated = co_await std::move(relocating);
    if (!guard)
        co_return;
    if (relocated.failed()) {
        setErrorMessage(relocated.errorText());
        co_return;
    }
    auto reloading = reload();
    co_await std::move(reloading);
}

bool BoardModel::needsLocating(const Card& card) const {
    if (card.isMissing)
        return true;
    // Unreachable is read from the resolutions, not from the row, so a card that has no resolution
    // yet and is not flagged missing gives false.
    const auto found = m_picture.resolutions().constFind(card.id);
    return found != m_picture.resolutions().constEnd() &&
           found->availability == CardResolution::Availability::unreachable;
}

} // namespace tolvan
