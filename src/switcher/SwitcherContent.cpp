/*
 * Turns cards, projects and timing state into the plain values the switcher displays: a row for
 * each desktop, the shortlist, the footer and the timer block. The functions keep no state between
 * calls and work only from their arguments and the project palette. With showsNames off, card and
 * project names stay out of the results, and numbered labels or general wording take their place.
 * rows() builds each row's menu here too, while a row's mark and colour name are derived later
 * from the colour stored in it.
 */
#include "switcher/SwitcherContent.h"

#include "base/ClockText.h"
#include "base/DurationText.h"
#include "base/NaturalOrder.h"
#include "base/Text.h"
#include "store/ProjectPalette.h"

#include <algorithm>
#include <vector>

namespace tolvan {

namespace {

constexpr qsizetype labelLength = 40;

// The card's name as shown: trimmed, none when nothing is left.
std::optional<QString> shownName(const Card& card) {
    QString name = text::trimmedWhitespaceAndNewlines(card.name());
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// The map points into the list it was given, so it must not outlive that list or be used after the
// list changes.
template <typename T> QHash<QString, const T*> byID(const QList<T>& items) {
    QHash<QString, const T*> map;
    map.reserve(items.size());
    for (const T& item : items)
        if (!map.contains(item.id))
            map.insert(item.id, &item); // the first occurrence wins
    return map;
}

// With names hidden the menu loses renaming and the list of projects, and the colour item speaks
// of "this project" instead of naming it. A card without a project gets no colour item at all.
WorkspaceRowMenu boundMenu(const Card& card, const Project* project, const QList<Project>& projects, bool isTiming,
                           bool showsNames) {
    WorkspaceRowMenu menu;
    menu.timer = isTiming ? WorkspaceRowMenu::TimerItem::stop : WorkspaceRowMenu::TimerItem::start;
    menu.offersFolder = true;
    menu.offersUnassign = true;
    menu.offersRename = showsNames;
    if (project) {
        if (showsNames)
            menu.projectColor =
                WorkspaceRowMenu::ProjectColorItem{QStringLiteral("Project Color \u2014 ") + project->name,
                                                   QStringLiteral("Recolors every card in ") + project->name};
        else
            menu.projectColor = WorkspaceRowMenu::ProjectColorItem{
                QStringLiteral("Project Color"), QStringLiteral("Recolors every card in this project")};
    }
    if (showsNames) {
        menu.projects.reserve(projects.size());
        // The last value is true for the card's present project; a card without a project has none
        // marked.
        for (const Project& choice : projects)
            menu.projects.append({choice.id, choice.name, card.projectID && *card.projectID == choice.id});
    }
    return menu;
}

} // namespace

WorkspaceRowMenu WorkspaceRowMenu::unbound() {
    WorkspaceRowMenu menu;
    menu.offersCard = true;
    return menu;
}

// Compares with the light value of each palette slot, ignoring case. The fallback gray is tested
// before the palette, so it reads "Gray" whatever the slots hold; a colour found in neither reads
// "Custom".
std::optional<QString> WorkspaceRow::colorName() const {
    if (!colorHex)
        return std::nullopt;
    if (colorHex->compare(SwitcherContent::fallbackGray, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Gray");
    for (const ProjectPalette::Slot& slot : ProjectPalette::allSlots())
        if (colorHex->compare(slot.light, Qt::CaseInsensitive) == 0)
            return slot.name;
    return QStringLiteral("Custom");
}

// A colour decides first. Without one, isBound separates a card that has no known project from a
// desktop that has no card.
DesktopMark WorkspaceRow::mark() const {
    if (colorHex)
        return {DesktopMark::Kind::swatch, *colorHex, colorName().value_or(QString())};
    return {isBound ? DesktopMark::Kind::noProject : DesktopMark::Kind::unbound, {}, {}};
}

QString shortlistActionTitle(ShortlistAction action) {
    switch (action) {
    case ShortlistAction::assignHere:
        return QStringLiteral("Assign to This Desktop");
    case ShortlistAction::startFocus:
        break;
    }
    return QStringLiteral("Start Focus");
}

namespace SwitcherContent {

// Rows come out in the order of spaceUUIDs, and the number in "Desktop 3" is the place in that
// order: the third desktop is called so even when the first two show card names.
QList<WorkspaceRow> rows(const QStringList& spaceUUIDs, const std::optional<QString>& currentSpaceUUID,
                         const QHash<QString, QString>& cardBySpace, const QList<Card>& cards,
                         const QList<Project>& projects, const std::optional<QString>& timingCardID, bool showsNames) {
    // Only the bound cards are looked up: the card map holds those, found in one walk (the first occurrence wins).
    QHash<QString, const Card*> cardsByID;
    cardsByID.reserve(cardBySpace.size());
    // A null entry marks an id still to be found. Desktops bound to cards A, A and B give two
    // entries, so missing starts at 2 and the walk ends as soon as both are found. An id that no
    // card has keeps its null entry, and the walk then runs to the end of the list.
    for (const QString& id : cardBySpace)
        cardsByID.insert(id, nullptr);
    qsizetype missing = cardsByID.size();
    for (auto it = cards.cbegin(); it != cards.cend() && missing > 0; ++it) {
        const auto wanted = cardsByID.find(it->id);
        // The null test keeps the first card of a repeated id and stops missing from being lowered
        // twice for it.
        if (wanted != cardsByID.end() && !*wanted) {
            *wanted = &*it;
            --missing;
        }
    }
    const QHash<QString, const Project*> projectsByID = byID(projects);
    QList<WorkspaceRow> rows;
    rows.reserve(spaceUUIDs.size());
    for (qsizetype index = 0; index < spaceUUIDs.size(); ++index) {
        const QString& space = spaceUUIDs[index];
        WorkspaceRow row;
        row.spaceUUID = space;
        const auto bound = cardBySpace.constFind(space);
        const Card* card = bound == cardBySpace.cend() ? nullptr : cardsByID.value(*bound, nullptr);
        const Project* project = card && card->projectID ? projectsByID.value(*card->projectID, nullptr) : nullptr;
        // cardName keeps the whole trimmed name and only the label is shortened: a name of 45
        // plain letters gives a label of the first 40.
        if (card && showsNames)
            row.cardName = shownName(*card);
        // A name of at most 40 code units has at most 40 characters: only a longer one is cut.
        if (row.cardName)
            row.label =
                row.cardName->size() <= labelLength ? *row.cardName : text::graphemePrefix(*row.cardName, labelLength);
        else
            row.label = QStringLiteral("Desktop ") + QString::number(index + 1);
        row.isCurrent = currentSpaceUUID && *currentSpaceUUID == space;
        row.isTiming = card && timingCardID && *timingCardID == card->id;
        // A project whose stored colour is not a valid hex value still gets a colour, the gray; no
        // colour at all means that no project was found.
        if (project)
            row.colorHex = ProjectPalette::isValidHex(project->color) ? project->color : fallbackGray;
        // A desktop whose card id matches no card counts as unbound and gets the unbound menu.
        row.isBound = card != nullptr;
        row.menu = card ? boundMenu(*card, project, projects, row.isTiming, showsNames) : WorkspaceRowMenu::unbound();
        rows.append(std::move(row));
    }
    return rows;
}

// Takes the cards that are in progress or have priority now, leaves out those in boundCardIDs, and
// orders the rest by priority and then by name.
QList<ShortlistRow> shortlist(const QList<Card>& cards, const QSet<QString>& boundCardIDs,
                              const std::optional<QString>& timingCardID, bool showsNames) {
    struct Entry {
        const Card* card;
        NaturalOrder::Key key;
    };
    std::vector<Entry> entries;
    for (const Card& card : cards) {
        if (card.status != CardStatus::inProgress && card.priority != Priority::now)
            continue;
        if (boundCardIDs.contains(card.id))
            continue;
        // The sort key is made once for each card here, so the comparisons in the sort don't have
        // to build it again.
        entries.push_back({&card, NaturalOrder::key(card.name())});
    }
    // The lower priority value comes first. Being stable, the sort leaves cards with equal
    // priority and equal name keys in the order of the input list.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.card->priority != b.card->priority)
            return a.card->priority < b.card->priority;
        return NaturalOrder::compareKeys(a.key, b.key) < 0;
    });
    QList<ShortlistRow> rows;
    rows.reserve(static_cast<qsizetype>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Card& card = *entries[i].card;
        const std::optional<QString> name = showsNames ? shownName(card) : std::nullopt;
        // The number is the place in the sorted list, counted from 1: a third card with a blank
        // name reads "Card 3" even when the two before it show their names.
        rows.append({card.id, name ? *name : QStringLiteral("Card ") + QString::number(i + 1),
                     timingCardID && *timingCardID == card.id});
    }
    return rows;
}

// The status code picks the text, and isPaused changes the wording for code 4 only. Every code but
// 9 offers the toggle, with isPaused passed on unchanged.
SwitcherFooter footer(bool showsNames, int status, bool isPaused) {
    SwitcherFooter footer;
    footer.showsNames = showsNames;
    if (status == 9)
        return footer; // no work coordinator: neither the toggle nor a status
    const QString unavailable =
        QStringLiteral("On-desktop time is unavailable with this window manager. Focus still works.");
    std::optional<QString> text;
    switch (status) {
    case 1:
        text = QStringLiteral("This desktop's card is complete. Nothing is recorded here.");
        break;
    case 2:
        text = QStringLiteral("Paused. Nothing is recorded on desktops.");
        break;
    case 3:
    case 8:
        text = unavailable;
        break;
    case 4:
        text = isPaused ? QStringLiteral("Paused. Focus still records.")
                        : QStringLiteral("Focus is running. On-desktop time waits until it stops.");
        break;
    case 5:
        text = QStringLiteral("Recording time on this desktop.");
        break;
    // The toggle is offered here without any text.
    case 6:
        break;
    case 7:
        text = QStringLiteral("Could not record time on this desktop.");
        break;
    default: // 0, and any code outside the table
        text = QStringLiteral("This desktop has no card. Nothing is recorded here.");
        break;
    }
    footer.timing = {SwitcherFooter::Timing::Kind::offered, isPaused, text};
    return footer;
}

// Without a focus card the block stays at its defaults. Otherwise the times are filled in even
// when no name can be shown.
TimerBlock timerBlock(const std::optional<QString>& focusCardID, const QList<Card>& cards,
                      const std::optional<QString>& focusCardName, double elapsedSeconds, bool showsNames) {
    if (!focusCardID)
        return {};
    std::optional<QString> name = focusCardName;
    const auto found =
        std::find_if(cards.cbegin(), cards.cend(), [&](const Card& card) { return card.id == *focusCardID; });
    // The name in the card list replaces focusCardName, which serves only when the card isn't in
    // the list. A listed card with a blank name therefore leaves the tracking line unset, even if
    // focusCardName has text.
    if (found != cards.cend())
        name = found->name();
    TimerBlock block;
    if (showsNames && name) {
        const QString trimmed = text::trimmedWhitespaceAndNewlines(*name);
        if (!trimmed.isEmpty())
            block.tracking = QStringLiteral("Focus on ") + trimmed;
    }
    // Both texts come from the same number of seconds, so they describe the same moment.
    block.elapsed = durationText(elapsedSeconds);
    block.clock = clockText(elapsedSeconds);
    return block;
}

// One sentence to a line. The 5 minutes and the quoted name of the toggle are fixed text here, not
// taken from a constant.
QString onDesktopExplanation() {
    return QStringList{
        QStringLiteral("Tolvan records time on a card while you work on its desktop."),
        QStringLiteral("It keeps when each visit started and ended. Nothing else, and nothing leaves this computer."),
        QStringLiteral("After 5 minutes with no keyboard or pointer input, the visit ends where the input stopped."),
        QStringLiteral("Input in any app counts. Tolvan reads how long ago it was, never what it was."),
        QStringLiteral("To stop recording, tick \"Pause on-desktop time\"."),
    }
        .join(u'\n');
}

} // namespace SwitcherContent

} // namespace tolvan
