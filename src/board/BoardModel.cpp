/*
 * Holds the board's view state and passes each change to its observers, and for some values to the
 * view settings too. The setters go through a shared update step that signals only real changes;
 * those for the filter, sorting and grouping also save what changed. Construction loads the saved
 * view state first and only then listens for store notices, which ask for reloads through a
 * coalescer. The selection is checked against the card picture and the mode, so it depends on both
 * being current.
 */
#include "board/BoardModel.h"

#include "base/Observable.h"
#include "base/ReloadCoalescer.h"
#include "board/BoardViewSettings.h"
#include "board/FinderTagMirroring.h"
#include "folders/NewCardModel.h"

#include <QCoreApplication>

namespace tolvan {

namespace {

QObject* gateContext(QObject* fallback) {
    // The gate's resumptions must outlive every waiting load, which may outlive the model.
    QObject* app = QCoreApplication::instance();
    return app ? app : fallback;
}

} // namespace

BoardModel::BoardModel(TolvanServices services, TimerModel& timer, BoardViewSettings& viewSettings,
                       WorkspaceProviding& workspaces, NewCardLocationSettings& newCardLocation,
                       NewCardCreator newCardCreator, std::shared_ptr<FinderTagMirroring> tagMirror, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_timer(timer)
    , m_tagMirror(std::move(tagMirror))
    , m_viewSettings(viewSettings)
    , m_workspaces(workspaces)
    , m_newCardLocation(newCardLocation)
    , m_newCardCreator(std::move(newCardCreator))
    , m_loadGate(std::make_shared<AsyncGate>(gateContext(this))) {
    // Starting from the default filter keeps its other fields. Going through setFilter means that
    // settings are written back only where they differ from those defaults.
    BoardFilter stored = m_filter;
    stored.priorities = m_viewSettings.priorities();
    stored.visibleStatuses = m_viewSettings.visibleStatuses();
    setFilter(std::move(stored));
    setSortByPriority(m_viewSettings.sortByPriority());
    setGroupByProject(m_viewSettings.groupByProject());

    // The coalescer must exist before the observation, whose callback uses it. The members are
    // declared in the same order, so on destruction the observation goes first.
    m_noticeReloads = std::make_unique<ReloadCoalescer>([this] { return reloadForNotice(); });
    m_noticeObservation = m_services.notifier.observe(this, [this] { m_noticeReloads->request(); });
}

// Defined here because the header only forward-declares NewCardModel and ReloadCoalescer, and
// deleting them through unique_ptr needs their full types.
BoardModel::~BoardModel() = default;

void BoardModel::setErrorMessage(std::optional<QString> message) {
    // Counted before the value is stored, so a listener to errorMessageChanged already reads the
    // new count.
    ++m_errorMessageWrites;
    updateProperty(this, m_errorMessage, std::move(message), &BoardModel::errorMessageChanged);
}

void BoardModel::setNotice(std::optional<Notice> notice) {
    updateProperty(this, m_notice, std::move(notice), &BoardModel::noticeChanged);
}

void BoardModel::showNotice(const std::optional<QString>& message) {
    // The empty id set means that a plain text shown over an archive notice also takes away its
    // Undo.
    if (message)
        setNotice(Notice{*message, {}});
    else
        setNotice(std::nullopt);
}

void BoardModel::setFilter(BoardFilter filter) {
    // A copy is needed, because persistFilter compares the old values with m_filter after it has
    // been overwritten.
    const BoardFilter previous = m_filter;
    updateProperty(this, m_filter, std::move(filter), &BoardModel::filterChanged);
    persistFilter(previous);
}

void BoardModel::persistFilter(const BoardFilter& previous) {
    if (m_filter.priorities != previous.priorities)
        m_viewSettings.setPriorities(m_filter.priorities);
    if (m_filter.visibleStatuses != previous.visibleStatuses)
        m_viewSettings.setVisibleStatuses(m_filter.visibleStatuses);
}

void BoardModel::setGroupByProject(bool group) {
    // The settings are written only when the value changed, so loading a saved value equal to the
    // default writes nothing.
    if (updateProperty(this, m_groupByProject, group, &BoardModel::groupByProjectChanged))
        m_viewSettings.setGroupByProject(group);
}

void BoardModel::setSortByPriority(bool sort) {
    if (updateProperty(this, m_sortByPriority, sort, &BoardModel::sortByPriorityChanged))
        m_viewSettings.setSortByPriority(sort);
}

void BoardModel::setMode(BoardMode mode) {
    updateProperty(this, m_mode, mode, &BoardModel::modeChanged);
    // Comes after the mode is stored, since the check reads m_mode: going from the board to the
    // archived list drops a selected active card.
    validateSelection();
}

void BoardModel::applyPreset(BoardPreset preset) {
    std::optional<BoardPreset> active;
    // The active preset is not remembered but recognised by its exact set of priorities, so the
    // same priorities chosen by hand count as the preset too.
    for (BoardPreset candidate : allBoardPresets()) {
        if (presetPriorities(candidate) == m_filter.priorities) {
            active = candidate;
            break;
        }
    }
    // Working on a copy of the whole filter leaves the project, tags, statuses and search text
    // untouched in both branches.
    BoardFilter filter = m_filter;
    if (active == preset) {
        filter.priorities.clear();
        setFilter(std::move(filter));
        setSortByPriority(false);
        return;
    }
    filter.priorities = presetPriorities(preset);
    setFilter(std::move(filter));
    // Sorting is set either way: going from This Week to another preset switches it off again.
    setSortByPriority(preset == BoardPreset::thisWeek);
}

void BoardModel::setSelectedCardID(std::optional<QString> cardID) {
    updateProperty(this, m_selectedCardID, std::move(cardID), &BoardModel::selectedCardIDChanged);
}

void BoardModel::validateSelection() {
    if (!m_selectedCardID)
        return;
    // The lookup gives null for a card that is gone, so that is tested before its archived state.
    // The due-soon list counts like the board here: only active cards may stay selected.
    const Card* selected = m_picture.card(*m_selectedCardID);
    const bool wantsArchived = m_mode == BoardMode::archived;
    if (!selected || selected->isArchived() != wantsArchived)
        setSelectedCardID(std::nullopt);
}

void BoardModel::setPendingFileDrops(QList<PendingFileDrop> drops) {
    updateProperty(this, m_pendingFileDrops, std::move(drops), &BoardModel::pendingFileDropsChanged);
}

void BoardModel::setManagingTaxonomy(bool managing) {
    updateProperty(this, m_isManagingTaxonomy, managing, &BoardModel::isManagingTaxonomyChanged);
}

void BoardModel::setNewCard(std::unique_ptr<NewCardModel> model) {
    // Two unique_ptrs should not own the same object, so this in effect catches closing when
    // nothing is open.
    if (model.get() == m_newCard.get())
        return;
    // The previous model is destroyed here, before the signal, so a listener must not use a
    // pointer it kept to it.
    m_newCard = std::move(model);
    emit newCardChanged();
}

void BoardModel::setCreatingNewCard(bool creating) {
    updateProperty(this, m_isCreatingNewCard, creating, &BoardModel::isCreatingNewCardChanged);
}

void BoardModel::setHasAttachedSheet(bool attached) {
    updateProperty(this, m_hasAttachedSheet, attached, &BoardModel::hasAttachedSheetChanged);
}

void BoardModel::setBriefingCopiedAt(std::optional<QDateTime> at) {
    updateProperty(this, m_briefingCopiedAt, std::move(at), &BoardModel::briefingCopiedAtChanged);
}

void BoardModel::setPendingBulkArchive(std::optional<QStringList> cardIDs) {
    updateProperty(this, m_pendingBulkArchive, std::move(cardIDs), &BoardModel::pendingBulkArchiveChanged);
}

void BoardModel::setCards(QList<Card> cards) {
    // The picture reports whether the cards differ, and only then is the signal sent. The
    // selection is not checked here; validateSelection does that.
    if (m_picture.setCards(std::move(cards)))
        emit cardsChanged();
}

void BoardModel::setResolutions(CardResolution::Map resolutions) {
    if (m_picture.setResolutions(std::move(resolutions)))
        emit resolutionsChanged();
}

void BoardModel::setLoading(bool loading) {
    updateProperty(this, m_isLoading, loading, &BoardModel::isLoadingChanged);
}

} // namespace tolvan
