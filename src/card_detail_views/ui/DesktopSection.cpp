/*
 * Shows how a card is bound to a desktop and offers the actions that fit, in a collapsible pane.
 * The section keeps the card and asks the board and the detail model for the rest each time, so it
 * has no copy of their state to keep in step. Changes to desktops, coordinator, timer or sessions,
 * and a new card, lead to redraw, which sets the summary and has the box replace its column with
 * one built from the section's answers. Buttons and context menu entries both end in perform,
 * which acts on the board directly or posts a task for it.
 */
#include "card_detail_views/ui/DesktopSection.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board/WorkCoordinating.h"
#include "board/WorkspaceProviding.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/SessionList.h"
#include "card_detail_views/ui/PaneButton.h"
#include "look/ui/Swatch.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "store/ProjectPalette.h"
#include "timing/TimerModel.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolvan {
namespace {

constexpr qreal boxSpacingPoints = 6;
constexpr qreal boxPaddingPoints = 10;
constexpr qreal cornerPoints = 8;
constexpr qreal headingSpacingPoints = 6;
constexpr qreal actionSpacingPoints = 8;
constexpr qreal actionGapPoints = 2;
constexpr qreal swatchPoints = 9;
constexpr qreal missingCirclePoints = 9;
// Stands in when a project's colour is not a valid hex value.
const QString fallbackProjectColour = QStringLiteral("#8E8E93");

// The outline of the box and of the missing desktop's circle: the pane's dividing line.
constexpr DynamicColor separator = PaneColor::rule;

// The callout text style.
const QFont& calloutFont() {
    return PaneFont::control();
}

// Plain text matters here because project and desktop names pass through: a name such as
// "<b>x</b>" is shown as typed instead of being read as markup.
ThemedLabel* makeText(const QString& text, DynamicColor colour, const QFont& font, QWidget* parent) {
    auto* label = new ThemedLabel(text, colour, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

ThemedLabel* makeWrappedText(const QString& text, QWidget* parent) {
    ThemedLabel* label = makeText(text, PaneColor::secondaryText, calloutFont(), parent);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

// The missing desktop's mark: a circle outlined with a dashed line.
class MissingDesktopMark : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {scaledPixels(missingCirclePoints), scaledPixels(missingCirclePoints)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(PaneColor::secondaryText.resolve(palette()), 1);
        // Dashes and gaps of 2 points, given in pen widths.
        pen.setDashPattern({scaledPoints(2), scaledPoints(2)});
        painter.setPen(pen);
        // Half a unit of inset keeps a pen of width 1 inside the widget. For a mark of 9 by 9 the
        // ellipse runs from 0.5 to 8.5, so its stroke covers 0 to 9.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// The "Start Focus" button: a small pane button filled with the accent colour.
class AccentPaneButton : public PaneButton {
public:
    AccentPaneButton(const QString& text, QWidget* parent)
        : PaneButton(Variant::small, {{QString(), text}}, parent) {}

protected:
    // Paints the whole button without calling the base, so a change to the base's own painting
    // does not appear here. The opacity is set before anything is drawn and so applies to fill and
    // text alike.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(faceOpacity());
        QPainterPath path;
        const qreal radius = scaledPoints(7);
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        // The Active group is named explicitly, so the button keeps its accent colour while the
        // window is in the background, where the palette's inactive colours would otherwise apply.
        painter.fillPath(path, palette().color(QPalette::Active, QPalette::Highlight));
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

// The pane's content: a rounded outline (dashed while the card has no desktop) around a column that is made again
// at each drawing.
class DesktopBox : public QWidget {
public:
    // The layout has to exist before rebuild, which adds the column to it. The section is stored
    // first too, as filling the column reads from it.
    DesktopBox(DesktopSection& section, QWidget* parent)
        : QWidget(parent)
        , m_section(section) {
        setObjectName(QStringLiteral("desktopBox"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        rebuild();
    }

    // Makes the column anew instead of updating its labels, since state, project, note and actions
    // can each add or drop widgets.
    void rebuild() {
        // Takes the labels and buttons along, together with their connections, and frees the place
        // in the layout. On the first call m_column is null and nothing happens.
        delete m_column;
        m_column = new QWidget(this);
        layout()->addWidget(m_column);
        fill(m_column);
        // Shown now, not on a later turn, so the new buttons take clicks at once.
        m_column->show();
        // The outline is painted by the box itself and changes between solid and dashed with the
        // state, so a new column alone would not refresh it.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(separator.resolve(palette()), 1);
        // Set before the pen goes to the painter, because setPen takes a copy. The other states
        // keep the solid line.
        if (m_section.state() == WorkspaceState::unbound)
            pen.setDashPattern({scaledPoints(4), scaledPoints(3)});
        painter.setPen(pen);
        const qreal radius = scaledPoints(cornerPoints);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    // The menu is made at each request, so it offers what fits the state at that moment, and it
    // deletes itself once closed.
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = m_section.makeContextMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

private:
    void fill(QWidget* column) {
        auto* layout = new QVBoxLayout(column);
        const int padding = scaledPixels(boxPaddingPoints);
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->setSpacing(scaledPixels(boxSpacingPoints));

        // Read once, so that the choice of branch and the texts of fillBound go by the same state.
        const WorkspaceState state = m_section.state();
        switch (state) {
        case WorkspaceState::unavailable:
            layout->addWidget(makeWrappedText(
                QStringLiteral("Desktops unavailable with this window manager. Timing by hand still works."), column));
            break;
        case WorkspaceState::unbound:
            layout->addWidget(
                makeWrappedText(QStringLiteral("Not on a desktop. Make a desktop in your desktop's settings, "
                                               "go to it, then assign this card to it."),
                                column));
            break;
        case WorkspaceState::onThisDesktop:
        case WorkspaceState::onAnotherDesktop:
            fillBound(layout, column, state);
            break;
        case WorkspaceState::desktopMissing:
            fillMissing(layout, column);
            break;
        }

        const QList<DesktopSectionAction> actions = m_section.actions();
        // Without actions the column ends here, leaving neither an empty row nor the extra gap
        // below the text.
        if (actions.isEmpty())
            return;
        layout->addSpacing(scaledPixels(actionGapPoints));
        auto* row = new QWidget(column);
        row->setObjectName(QStringLiteral("desktopActions"));
        auto* buttons = new QHBoxLayout(row);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(scaledPixels(actionSpacingPoints));
        for (const DesktopSectionAction& action : actions) {
            PaneButton* button = action.kind() == DesktopSectionAction::Kind::startFocus
                                     ? new AccentPaneButton(action.title(), row)
                                     : new PaneButton(PaneButton::Variant::small, {{QString(), action.title()}}, row);
            // The title doubles as the object name, so rewording a title also changes the name by
            // which the button can be found.
            button->setObjectName(action.title());
            // The action is captured by value because the list it comes from ends with this call.
            // With the section as context, the connection ends when the section does.
            QObject::connect(button, &QAbstractButton::clicked, &m_section,
                             [section = &m_section, action] { section->perform(action); });
            buttons->addWidget(button, 0, Qt::AlignVCenter);
        }
        // Takes up the spare width, so the buttons stay together at the left.
        buttons->addStretch();
        layout->addWidget(row);
    }

    // Returns the row's layout, not the row. Callers get the widget back through parentWidget(),
    // which they need as the parent of the labels they add.
    QHBoxLayout* headingRow(QVBoxLayout* layout, QWidget* column) {
        auto* row = new QWidget(column);
        row->setObjectName(QStringLiteral("desktopHeading"));
        auto* items = new QHBoxLayout(row);
        items->setContentsMargins(0, 0, 0, 0);
        items->setSpacing(scaledPixels(headingSpacingPoints));
        layout->addWidget(row);
        return items;
    }

    // Serves both bound states. They differ in the "you are on it" label and in what onDesktopNote
    // makes of the state passed to it.
    void fillBound(QVBoxLayout* layout, QWidget* column, WorkspaceState state) {
        QHBoxLayout* heading = headingRow(layout, column);
        QWidget* row = heading->parentWidget();
        heading->addWidget(makeText(m_section.desktopName().value_or(QStringLiteral("Desktop")), PaneColor::primaryText,
                                    PaneFont::paneTitle(), row),
                           0, Qt::AlignVCenter);
        BoardModel* board = m_section.board();
        // A card without a project, or a board that is gone, leaves out both swatch and name.
        if (const std::optional<Project> project = board ? board->project(m_section.card()) : std::nullopt) {
            const QString colour = ProjectPalette::isValidHex(project->color) ? project->color : fallbackProjectColour;
            auto* swatch = new Swatch(colour, swatchPoints, false, row);
            swatch->setObjectName(QStringLiteral("projectSwatch"));
            heading->addWidget(swatch, 0, Qt::AlignVCenter);
            ThemedLabel* name = makeText(project->name, PaneColor::primaryText, calloutFont(), row);
            name->setObjectName(QStringLiteral("projectName"));
            heading->addWidget(name, 0, Qt::AlignVCenter);
        }
        if (state == WorkspaceState::onThisDesktop)
            heading->addWidget(
                makeText(QStringLiteral("\u00B7 you are on it"), PaneColor::secondaryText, calloutFont(), row), 0,
                Qt::AlignVCenter);
        heading->addStretch();

        CardDetailModel* detail = m_section.detail();
        // Without a detail model the summary is made from an empty session list, so the line is
        // still there.
        layout->addWidget(
            makeWrappedText(SessionList::summary(detail ? detail->sessions() : QList<TimeSession>{}), column));
        // The note is optional, and without one no label is added, which avoids an empty line at
        // the end of the text.
        if (const std::optional<QString> note =
                DesktopSectionTexts::onDesktopNote(state, m_section.card(), m_section.paused()))
            layout->addWidget(makeWrappedText(*note, column));
    }

    void fillMissing(QVBoxLayout* layout, QWidget* column) {
        QHBoxLayout* heading = headingRow(layout, column);
        QWidget* row = heading->parentWidget();
        auto* mark = new MissingDesktopMark(row);
        mark->setObjectName(QStringLiteral("missingDesktopMark"));
        heading->addWidget(mark, 0, Qt::AlignVCenter);
        heading->addWidget(
            makeText(QStringLiteral("Desktop unavailable"), PaneColor::primaryText, PaneFont::paneTitle(), row), 0,
            Qt::AlignVCenter);
        heading->addStretch();
        CardDetailModel* detail = m_section.detail();
        // The text depends on whether the card has any sessions and on the seconds tracked; a
        // detail model that is gone counts as no sessions and 0 seconds.
        layout->addWidget(makeWrappedText(DesktopSectionTexts::missingText(detail && !detail->sessions().isEmpty(),
                                                                           detail ? detail->trackedSeconds() : 0),
                                          column));
    }

    // A plain reference is enough, because the box is built inside the disclosure, a child of the
    // section, and the section's own builder passes it in.
    DesktopSection& m_section;
    QWidget* m_column = nullptr;
};

} // namespace

// Board, card and detail are set in the initialiser list, before the disclosure receives its
// builder. A box reads all three while it is being built, so this order holds even if the
// disclosure calls the builder straight away.
DesktopSection::DesktopSection(BoardModel& board, Card card, CardDetailModel& detail, PaneDisclosure::Binding expanded,
                               MotionPreference* motion, QWidget* parent)
    : QWidget(parent)
    , m_board(&board)
    , m_card(std::move(card))
    , m_detail(&detail) {
    setObjectName(QStringLiteral("desktopSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_disclosure = new PaneDisclosure(
        QStringLiteral("Desktop"), std::move(expanded),
        [this](QWidget* parent) -> QWidget* { return new DesktopBox(*this, parent); }, motion, this);
    layout->addWidget(m_disclosure);

    connect(&board.workspaces().changes(), &ChangeSignal::changed, this, &DesktopSection::redraw);
    // A board may have no coordinator; then there is nothing to connect and paused gives no value.
    if (WorkCoordinating* coordinator = board.workCoordinator())
        connect(&coordinator->changes(), &ChangeSignal::changed, this, &DesktopSection::redraw);
    // Whether focus runs on the card decides the start action.
    connect(&board.timer(), &TimerModel::openSessionChanged, this, &DesktopSection::redraw);
    connect(&detail, &CardDetailModel::sessionsChanged, this, &DesktopSection::redraw);
    // Sets the first summary, as the signals above report just later changes.
    redraw();
}

// No signal announces a new card, so the redraw is called here. The detail model and the
// connections stay as they were.
void DesktopSection::setCard(Card card) {
    m_card = std::move(card);
    redraw();
}

BoardModel* DesktopSection::board() const {
    return m_board;
}

CardDetailModel* DesktopSection::detail() const {
    return m_detail;
}

QWidget* DesktopSection::box() const {
    return m_disclosure->content();
}

// A board that is gone reads as unavailable, which lets the box and the summary go on without a
// case of their own for it.
WorkspaceState DesktopSection::state() const {
    return m_board ? m_board->workspaces().workspaceState(m_card.id) : WorkspaceState::unavailable;
}

std::optional<StartFocus> DesktopSection::start() const {
    return m_board ? m_board->startFocusDecision(m_card) : std::nullopt;
}

// Both the buttons and the context menu take their entries from here, so the two offer the same
// choices in the same order.
QList<DesktopSectionAction> DesktopSection::actions() const {
    return DesktopSectionAction::choices(state(), start());
}

std::optional<QString> DesktopSection::desktopName() const {
    if (!m_board)
        return std::nullopt;
    const WorkspaceProviding& workspaces = m_board->workspaces();
    // Kept in a local so that the iterator found below stays valid while it is compared and read.
    const QHash<QString, QString> bound = workspaces.boundSpaceByCard();
    const auto found = bound.constFind(m_card.id);
    // An unbound card passes no id on, and the end iterator is never dereferenced. The list of all
    // desktops goes along with the id.
    return DesktopSectionTexts::desktopName(found == bound.cend() ? std::nullopt : std::optional(*found),
                                            workspaces.allSpaceUUIDs());
}

QString DesktopSection::summary() const {
    return DesktopSectionTexts::summary(state(), desktopName());
}

// Has three outcomes: true or false from the coordinator, and no value without one, so "not
// paused" can be told from "nobody to ask".
std::optional<bool> DesktopSection::paused() const {
    WorkCoordinating* coordinator = m_board ? m_board->workCoordinator() : nullptr;
    return coordinator ? std::optional(coordinator->isPaused()) : std::nullopt;
}

// Once the board is gone, an action still on show does nothing.
void DesktopSection::perform(const DesktopSectionAction& action) {
    if (!m_board)
        return;
    BoardModel* board = m_board.data();
    switch (action.kind()) {
    case DesktopSectionAction::Kind::startFocus: {
        // A task of the board's: it goes on when the pane is gone.
        postTask(board, [board, start = *action.start(), card = m_card]() -> QCoro::Task<> {
            auto starting = board->startFocus(start, card);
            co_await std::move(starting);
        });
        return;
    }
    case DesktopSectionAction::Kind::goTo:
        postTask(board, [board, card = m_card]() -> QCoro::Task<> {
            auto going = board->goToDesktop(card);
            co_await std::move(going);
        });
        return;
    case DesktopSectionAction::Kind::bindHere:
    case DesktopSectionAction::Kind::bindHereInstead:
        // Both kinds make the same call, whether or not the card had a desktop before.
        board->assignToCurrentDesktop(m_card);
        return;
    case DesktopSectionAction::Kind::unbind:
        // Reloaded also when the binding was gone already, so the pane and the coordinator catch up.
        board->workspaces().unbind(m_card.id);
        board->workspaces().reloadBindings();
        return;
    }
}

// The caller shows the menu and decides when it is deleted. Each entry holds its own copy of the
// action, as the list lasts no longer than the loop.
QMenu* DesktopSection::makeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (const DesktopSectionAction& action : actions()) {
        QAction* item = menu->addAction(action.title());
        connect(item, &QAction::triggered, this, [this, action] { perform(action); });
    }
    return menu;
}

void DesktopSection::redraw() {
    m_disclosure->setSummary(summary());
    // The cast gives null while the disclosure has no content, and then the summary is all there
    // is to refresh. Nothing is missed, since a box built later reads the current state in its
    // constructor.
    if (auto* box = dynamic_cast<DesktopBox*>(m_disclosure->content()))
        box->rebuild();
}

} // namespace tolvan
