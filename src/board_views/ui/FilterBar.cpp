/*
 * Builds the bar's controls and keeps them in step with the board in a loop: a control's handler
 * writes to the board, the board's signals call refresh, and refresh reads a new FilterBarState
 * and puts it into the controls. Handlers therefore listen to user actions, or are silenced during
 * refresh, so that showing a value does not write it back. Separately, fitToWidth measures the
 * main row with and without button titles and keeps the form that fits. The constructor makes the
 * rows first, then the controls, and only then connects, refreshes, orders the tabs and fits.
 */
#include "board_views/ui/FilterBar.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/ui/ActiveFilterChips.h"
#include "board_views/ui/FilterBarFieldFrame.h"
#include "board_views/ui/FilterBarFocusRing.h"
#include "board_views/ui/FilterBarPresetButton.h"
#include "board_views/ui/FilterBarSearchField.h"
#include "board_views/ui/FilterMenu.h"
#include "board_views/ui/ModeSegmentButton.h"
#include "folders/FolderChooser.h"
#include "look/ThemeColor.h"
#include "look/ui/PlainToolButton.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

constexpr DynamicColor addCardTint{u"#2A6FD6", u"#2A6FD6"};

// With TabFocus the button can be reached by keyboard, but a click on it does not take the focus
// out of the search field.
QToolButton* iconButton(QWidget* parent) {
    auto* button = new PlainToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Both arguments are passed by value, so they live in the coroutine's own frame while the chooser
// is open. The board may be destroyed during that wait, which is why its QPointer is tested after
// the co_await and not before.
QCoro::Task<> addChosenFolders(FolderChooser* chooser, QPointer<BoardModel> board) {
    auto choosing = chooser->chooseFolders(FolderChooser::addPrompt(), FolderChooser::addMessage());
    const QList<QUrl> folders = co_await std::move(choosing);
    if (folders.isEmpty() || !board)
        co_return; // cancelled, or nothing chosen: nothing changes
    auto adding = board->addFolders(folders);
    co_await std::move(adding);
}

} // namespace

// Members are initialised in the order the header declares them: m_searchFrame has to stay above
// the search controls there, as they take it for their parent. m_filterMenu and m_newFolder are
// null until makeFilterMenu and makeAddCardMenu have run.
FilterBar::FilterBar(BoardModel* board, FolderChooser* chooser, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_chooser(chooser)
    , m_modes(new QButtonGroup(this))
    , m_searchFrame(new FilterBarFieldFrame(this))
    , m_search(new FilterBarSearchField(m_searchFrame))
    , m_searchIcon(iconButton(m_searchFrame))
    , m_clearSearch(iconButton(m_searchFrame))
    , m_filterMenu(nullptr)
    , m_presetRow(new QWidget(this))
    , m_group(new QToolButton(this))
    , m_addCard(new PlainToolButton(this))
    , m_addCardMenu(new QMenu(this))
    , m_newFolder(nullptr)
    , m_chips(new ActiveFilterChips(board, this)) {
    setObjectName(QStringLiteral("filterBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Creates m_row, which every addWidget below needs.
    layOutRows();
    m_row->addWidget(makeModePicker());
    m_row->addWidget(makeSearchField());
    m_row->addWidget(makeFilterMenu());
    m_row->addWidget(makePresetToggles());
    m_row->addWidget(makeGroupToggle());
    m_row->addStretch(1);
    m_row->addWidget(makeAddCardMenu());
    followBoard();
    refreshLook();
    refresh();
    // Comes after all the make methods, since the chain includes the preset buttons and the Filter
    // menu's button.
    orderTabs();
    // refresh fits the bar as well, but returns early without a board; this call measures the row
    // in that case too.
    fitToWidth();
    followFocus();
}

void FilterBar::layOutRows() {
    // The main row, and under it the chips.
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(14, 10, 14, 10);
    m_row->setSpacing(10);
    stack->addLayout(m_row);
    stack->addWidget(m_chips);
}

QWidget* FilterBar::makeModePicker() {
    // One segment per mode, kept at its ideal size.
    auto* picker = new QWidget(this);
    m_picker = picker;
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_modes->setExclusive(true);
    const QList<ModeSegment> modes = modeSegments();
    for (const ModeSegment& segment : modes) {
        using Position = ModeSegmentButton::Position;
        // The place is found by comparing addresses, which works because the loop refers to the
        // elements of the const list itself and not to copies. Three segments give first, middle,
        // last; a single one counts as first.
        const Position position = &segment == &modes.first()  ? Position::first
                                  : &segment == &modes.last() ? Position::last
                                                              : Position::middle;
        auto* button = new ModeSegmentButton(position, picker);
        button->setText(segment.title);
        button->setAccessibleName(segment.title);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(scaledPixels(12), scaledPixels(12)));
        button->setSymbol(segment.symbol);
        // The mode's integer value serves as the button's id: the click handler turns it back into
        // a BoardMode, and refresh finds the button to check by the same number.
        m_modes->addButton(button, int(segment.mode));
        segments->addWidget(button);
    }
    // idClicked is emitted for clicks and not for setChecked, so refresh can check a segment
    // without setting the mode again.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_board)
            m_board->setMode(BoardMode(id));
    });
    return picker;
}

QWidget* FilterBar::makeSearchField() {
    // The symbol, the field and its clear button in a field frame.
    QHBoxLayout* searchRow = m_searchFrame->row();
    m_searchIcon->setIconSize(QSize(scaledPixels(11), scaledPixels(11)));
    // The symbol is a button only for its looks: it takes no focus, and mouse events pass through
    // it to the frame.
    m_searchIcon->setFocusPolicy(Qt::NoFocus);
    m_searchIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    searchRow->addWidget(m_searchIcon);
    m_search->setObjectName(QStringLiteral("filter.search"));
    m_search->setPlaceholderText(QStringLiteral("Search folders"));
    m_search->setFrame(false);
    // Replaces the fixed width policy the frame gives itself, so the search field can give way
    // when the row is narrow.
    m_searchFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The frame behind shows through the field.
    m_search->setAutoFillBackground(false);
    QPalette searchPalette = m_search->palette();
    // Set for all three colour groups, or the field's own base colour would return when the window
    // is inactive or the field disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        searchPalette.setColor(group, QPalette::Base, Qt::transparent);
    m_search->setPalette(searchPalette);
    m_search->setTextMargins(0, 0, 0, 0);
    QFont searchFont = m_search->font();
    searchFont = scaledFont(searchFont, 13);
    m_search->setFont(searchFont);
    searchRow->addWidget(m_search);
    m_clearSearch->setIconSize(QSize(scaledPixels(11), scaledPixels(11)));
    m_clearSearch->setObjectName(QStringLiteral("filter.clearSearch"));
    m_clearSearch->setAccessibleName(QStringLiteral("Clear search"));
    searchRow->addWidget(m_clearSearch);
    // textEdited comes from the user's editing and not from setText, so the text refresh puts in
    // is not sent back to the board.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_board)
            m_board->setFilter(withSearchText(m_board->filter(), text));
    });
    // Only the board's filter is changed here; the field itself is emptied when refresh next reads
    // the board.
    connect(m_clearSearch, &QToolButton::clicked, this, [this] {
        if (m_board)
            m_board->setFilter(withSearchText(m_board->filter(), QString()));
    });
    return m_searchFrame;
}

QWidget* FilterBar::makeFilterMenu() {
    // The Filter menu in its field frame.
    auto* menuFrame = new FilterBarFieldFrame(this);
    m_filterMenu = new FilterMenu(m_board, menuFrame);
    menuFrame->row()->addWidget(m_filterMenu);
    return menuFrame;
}

QWidget* FilterBar::makePresetToggles() {
    auto* presets = new QHBoxLayout(m_presetRow);
    presets->setContentsMargins(0, 0, 0, 0);
    presets->setSpacing(6);
    for (BoardPreset preset : allBoardPresets()) {
        auto* button = new FilterBarPresetButton(m_presetRow);
        connect(button, &QAbstractButton::clicked, this, [this, preset] {
            if (m_board)
                m_board->applyPreset(preset);
            refresh(); // the toggle shows what the board now says, not its own click
        });
        presets->addWidget(button);
        // The order of allBoardPresets is kept, because refresh matches these buttons to
        // m_state.presets by index.
        m_presets.append(button);
    }
    m_presetRow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return m_presetRow;
}

QWidget* FilterBar::makeGroupToggle() {
    m_group->setCheckable(true);
    m_group->setIconSize(QSize(scaledPixels(12), scaledPixels(12)));
    m_group->setObjectName(QStringLiteral("filter.groupByProject"));
    m_group->setAccessibleName(QStringLiteral("Group by project"));
    m_group->setToolTip(QStringLiteral("Group the board into a row of columns per project"));
    m_group->setAccessibleDescription(m_group->toolTip());
    connect(m_group, &QToolButton::toggled, this, [this](bool on) {
        if (m_board)
            m_board->setGroupByProject(on);
    });
    return m_group;
}

QWidget* FilterBar::makeAddCardMenu() {
    m_addCard->setObjectName(QStringLiteral("filter.addCard"));
    m_addCard->setText(AddCardTexts::title);
    m_addCard->setAccessibleName(AddCardTexts::title);
    m_addCard->setToolTip(AddCardTexts::help);
    m_addCard->setAccessibleDescription(AddCardTexts::hint);
    m_addCard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addCard->setPopupMode(QToolButton::InstantPopup);
    m_addCard->setIconSize(QSize(scaledPixels(11), scaledPixels(11)));
    m_addCard->setMenu(m_addCardMenu);
    m_addCard->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont addFont = m_addCard->font();
    addFont = scaledFont(addFont, 13);
    addFont.setWeight(QFont::Medium);
    m_addCard->setFont(addFont);
    m_newFolder = m_addCardMenu->addAction(AddCardTexts::newFolder);
    QAction* existing = m_addCardMenu->addAction(AddCardTexts::existingFolder);
    // Reads the board once more just before the menu appears, so the new folder item is enabled or
    // disabled by the current state.
    connect(m_addCardMenu, &QMenu::aboutToShow, this, &FilterBar::refresh);
    connect(m_newFolder, &QAction::triggered, this, [this] {
        if (m_board)
            m_board->startNewCard();
    });
    connect(existing, &QAction::triggered, this, &FilterBar::addExistingFolders);
    return m_addCard;
}

void FilterBar::followBoard() {
    if (!m_board)
        return;
    // The braced list needs one common type, so a signal with different parameters cannot join it
    // and needs a connect of its own.
    for (auto signal : {&BoardModel::modeChanged, &BoardModel::filterChanged, &BoardModel::groupByProjectChanged,
                        &BoardModel::sortByPriorityChanged, &BoardModel::cardsChanged, &BoardModel::tagIDsByCardChanged,
                        &BoardModel::projectsChanged, &BoardModel::tagsChanged, &BoardModel::newCardChanged,
                        &BoardModel::isCreatingNewCardChanged, &BoardModel::isManagingTaxonomyChanged,
                        &BoardModel::pendingFileDropsChanged, &BoardModel::hasAttachedSheetChanged}) {
        connect(m_board, signal, this, &FilterBar::refresh);
    }
}

void FilterBar::followFocus() {
    m_focusRing = new FilterBarFocusRing(this);
    // A null or foreign focus widget fails the cast or the ancestor test and leaves the ring
    // following nothing. The Add Card button is left out on purpose by the condition, while tool
    // buttons nested deeper, such as the clear button in its frame, count as the bar's.
    m_focusFollowing = connect(qApp, &QApplication::focusChanged, m_focusRing, [this](QWidget*, QWidget* now) {
        auto* button = qobject_cast<QToolButton*>(now);
        const bool ours = button && button != m_addCard && isAncestorOf(button);
        m_focusRing->follow(ours ? button : nullptr);
    });
}

QWidget* FilterBar::focusRing() const {
    return m_focusRing;
}

QList<QAbstractButton*> FilterBar::modeButtons() const {
    return m_modes->buttons();
}

QList<QAbstractButton*> FilterBar::presetButtons() const {
    return m_presets;
}

QAbstractButton* FilterBar::groupButton() const {
    return m_group;
}

// The one place where the board's state reaches the controls. It can run any number of times, as
// it writes nothing to the board.
void FilterBar::refresh() {
    if (!m_board)
        return;
    m_state = FilterBarState::of(*m_board);
    // A mode without a segment finds no button, and the segment checked before then stays checked.
    if (QAbstractButton* mode = m_modes->button(int(m_state.mode)))
        mode->setChecked(true);
    // setText moves the cursor to the end and drops the selection, so it is skipped when the text
    // is already the same. Otherwise typing in the middle of a word would throw the cursor to its
    // end on every key.
    if (m_search->text() != m_state.searchText)
        m_search->setText(m_state.searchText);
    m_clearSearch->setVisible(m_state.showsClearSearch);
    m_presetRow->setVisible(m_state.showsPresetsAndGrouping);
    m_group->setVisible(m_state.showsPresetsAndGrouping);
    // Stops at the shorter of the two lists. The cast holds because makePresetToggles puts nothing
    // but FilterBarPresetButton into m_presets.
    for (qsizetype i = 0; i < m_state.presets.size() && i < m_presets.size(); ++i)
        static_cast<FilterBarPresetButton*>(m_presets[i])->show(m_state.presets[i]);
    {
        // Unlike idClicked and textEdited, toggled is also emitted by setChecked, and its handler
        // writes to the board; blocking it keeps this a pure read.
        const QSignalBlocker quiet(m_group);
        m_group->setChecked(m_state.groupByProject);
    }
    m_newFolder->setEnabled(m_state.newFolderEnabled);
    m_chips->setVisible(m_state.showsChipRow);
    // The counts, the presets and the chips change the room the controls take.
    fitToWidth();
}

void FilterBar::addExistingFolders() {
    if (!m_chooser || !m_board)
        return;
    // Copied into locals so that the task does not capture this, as the bar may be gone by the
    // time it runs.
    FolderChooser* chooser = m_chooser;
    QPointer<BoardModel> board(m_board);
    // Begins after the menu has closed; owned by the board, so it runs on when the bar goes away.
    postTask(m_board, [chooser, board]() { return addChosenFolders(chooser, board); });
}

// Child widgets are deleted by the base class after this body, when the bar's own members are
// already gone. The connection would otherwise last until the ring itself is deleted, and a focus
// change before that would run the lambda on a half-destroyed bar.
FilterBar::~FilterBar() {
    // The focus moves while the bar's children go: the ring stops following it first.
    disconnect(m_focusFollowing);
}

QToolButton* FilterBar::addTrailingAction(QAction* action) {
    auto* button = new QToolButton(this);
    button->setObjectName(action->objectName());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setIconSize(QSize(scaledPixels(13), scaledPixels(13)));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_row->addWidget(button);
    // Has to come before the three calls below: orderTabs and setCompact go through m_trailing, so
    // this is how the new button gets its tab place and the bar's current form. fitToWidth then
    // measures the row with the button in it.
    m_trailing.append(button);
    orderTabs();
    setCompact(m_compact);
    fitToWidth();
    return button;
}

// The width is the one fitToWidth last measured for the compact form, whichever form is showing.
// With the titled width here, a layout would not let the bar become narrow enough to turn compact.
QSize FilterBar::minimumSizeHint() const {
    return {m_compactWidth, QWidget::minimumSizeHint().height()};
}

void FilterBar::orderTabs() {
    // Tab goes through the bar as it reads, leading to trailing, then on to the board.
    QList<QWidget*> chain;
    for (QAbstractButton* button : m_modes->buttons())
        chain.append(button);
    chain << m_search << m_clearSearch << m_filterMenu->button();
    for (QAbstractButton* preset : std::as_const(m_presets))
        chain.append(preset);
    chain << m_group << m_addCard;
    for (QToolButton* button : std::as_const(m_trailing))
        chain.append(button);
    // setTabOrder places its second widget right after its first, so the pairs run from front to
    // back: a, b, c is set as (a, b) and then (b, c).
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void FilterBar::setCompact(bool compact) {
    m_compact = compact;
    const Qt::ToolButtonStyle style = compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    for (QAbstractButton* button : m_modes->buttons()) {
        auto* tool = static_cast<QToolButton*>(button);
        tool->setToolButtonStyle(style);
        // The title is the tooltip only while it is hidden; beside a visible title it would say
        // the same twice.
        tool->setToolTip(compact ? tool->text() : QString());
    }
    for (QToolButton* button : std::as_const(m_trailing))
        button->setToolButtonStyle(style);
    // The picker's size is asked again now, not once its own layout has caught up on a later turn.
    if (m_picker)
        m_picker->updateGeometry();
    m_row->setSpacing(compact ? 6 : 10);
    m_row->setContentsMargins(compact ? 10 : 14, 10, compact ? 10 : 14, 10);
    // Drops the row's cached sizes, so that fitToWidth measures the form just set and not the one
    // before.
    m_row->invalidate();
}

// Tries both forms and keeps the titled one if it fits. With least widths of 520 compact and 760
// titled, a bar 700 wide ends compact and one 760 wide keeps its titles; m_compactWidth is 520
// either way.
void FilterBar::fitToWidth() {
    // Switching forms changes sizes and could lead back here in the middle of measuring, so a
    // nested call is dropped.
    if (m_fitting || !m_row)
        return;
    m_fitting = true;
    // The least width of the bar: every control at its least width, with the symbols alone.
    setCompact(true);
    const int compactWidth = m_row->minimumSize().width();
    // With the titles, is there room for every control at its least width?
    setCompact(false);
    const bool fits = m_row->minimumSize().width() <= width();
    if (!fits)
        setCompact(true);
    m_fitting = false;
    // The parent layout is asked again only when the least width has really changed, not on every
    // resize.
    if (compactWidth != m_compactWidth) {
        m_compactWidth = compactWidth;
        updateGeometry();
    }
}

void FilterBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The form depends on the width alone, so a change of height needs no new measuring.
    if (event->size().width() != event->oldSize().width())
        fitToWidth();
}

// The icons are made with their colours already resolved, so they do not follow the palette by
// themselves; changeEvent runs this again when it changes.
void FilterBar::refreshLook() {
    const QPalette& palette = this->palette();
    const QColor text = ThemeColor::text.resolve(palette);
    const QColor searchSymbol = ThemeColor::fieldIcon.resolve(palette);
    m_searchIcon->setIcon(symbolIcon(QStringLiteral("magnifyingglass"), searchSymbol));
    m_clearSearch->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), searchSymbol));
    m_group->setIcon(symbolIcon(QStringLiteral("rectangle.split.1x2"), text));
    m_addCard->setIcon(symbolIcon(QStringLiteral("plus"), QColor(Qt::white)));
    // darker(120) divides the colour's brightness value by 1.2, here from 214 to about 178.
    const QColor tint = addCardTint.resolve(palette);
    // m_addCard is declared as a plain QToolButton, but the constructor makes it a
    // PlainToolButton, and the cast relies on that.
    static_cast<PlainToolButton*>(m_addCard)->setFill(
        PlainToolButton::Fill{tint, tint.darker(120), QColor(Qt::white), QMargins(8, 3, 19, 3), 6, true});
}

void FilterBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
}

void FilterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::background.resolve(palette()));
}

} // namespace tolvan
