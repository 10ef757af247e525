/*
 * Builds the content of the settings window: section widgets that show their models and write the
 * user's changes straight back, and the view that stacks them in one column. Model signals drive
 * the redraws, so a change made elsewhere reaches the controls too. Checking the folder, choosing
 * it and checking for updates are coroutines that test a guard after their await before they touch
 * the section. On a start-up signal the view compares what has been built with what it last
 * showed, replaces just the sections whose models differ, lays the column out again and refits its
 * height.
 */
#include "settings/ui/SettingsView.h"

#include "base/ChangeSignal.h"
#include "folders/NewCardLocationSettings.h"
#include "look/ThemeColor.h"
#include "look/ui/SymbolLabel.h"
#include "look/ui/ThemedLabel.h"
#include "platform/BundleInfo.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"
#include "settings/AppearanceSetting.h"
#include "settings/SettingsRows.h"
#include "settings/ui/DesktopLabelSection.h"
#include "settings/ui/FinderSection.h"
#include "settings/ui/SettingsSectionWidgets.h"
#include "switcher/ui/WorkspaceShortcutsSection.h"
#include "timing/FocusSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

using namespace SettingsSectionWidgets;

AppearanceSection::AppearanceSection(AppearanceSetting& setting, QWidget* parent)
    : QWidget(parent)
    , m_setting(&setting) {
    setObjectName(QStringLiteral("settings.appearance"));
    auto* layout = column(this);
    layout->addWidget(sectionTitle(QStringLiteral("Appearance"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Theme"), this));
    row->addStretch(1);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // Names pair with the preferences by index, so this list must follow the order of
    // allAppearancePreferences() and be at least as long; a preference added there needs its label
    // here.
    const QStringList names{QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")};
    const QList<AppearancePreference> values = allAppearancePreferences();
    for (int i = 0; i < values.size(); ++i) {
        const auto position = i == 0                   ? SegmentButton::Position::first
                              : i == values.size() - 1 ? SegmentButton::Position::last
                                                       : SegmentButton::Position::middle;
        auto* button = new SegmentButton(names[i], position, this);
        button->setObjectName(QStringLiteral("settings.theme.") + rawValue(values[i]));
        group->addButton(button, i);
        row->addWidget(button);
    }
    row->setSpacing(0);
    layout->addLayout(row);
    // The button's id is its index in values, copied into the handler because the list is local to
    // the constructor. idClicked comes from clicks, not from setChecked(), so show() can check a
    // segment without writing the preference back.
    connect(group, &QButtonGroup::idClicked, this, [this, values](int id) {
        if (m_setting)
            m_setting->setPreference(values[id]);
    });
    connect(&setting, &AppearanceSetting::preferenceChanged, this, &AppearanceSection::show);
    layout->addWidget(
        note(QStringLiteral("The board's colors are declared for both appearances rather than inverted, so cards sit "
                            "lighter than the column behind them in dark and darker in light. Switching here changes "
                            "Tolvan only, not the rest of the system."),
             this));
    show();
}

// Checks the segment whose object name ends in the current preference's raw value; the exclusive
// group unchecks the one before it. The name hides QWidget::show(), which is not virtual, so
// making the section visible takes a call through a QWidget pointer, as SettingsView::arrange()
// does.
void AppearanceSection::show() {
    if (!m_setting)
        return;
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->objectName() == QStringLiteral("settings.theme.") + rawValue(m_setting->preference()))
            button->setChecked(true);
    }
}

FocusSection::FocusSection(FocusSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings) {
    setObjectName(QStringLiteral("settings.focus"));
    auto* layout = column(this);
    layout->addWidget(sectionTitle(QStringLiteral("Focus"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Session length"), this));
    row->addStretch(1);
    auto* lengths = new QComboBox(this);
    lengths->setObjectName(QStringLiteral("settings.focus.length"));
    row->addWidget(lengths);
    layout->addLayout(row);
    // activated reports the user's picks alone, so refilling the box does not write a length. The
    // seconds travel as item data, apart from the label.
    connect(lengths, &QComboBox::activated, this,
            [this, lengths](int index) { m_settings.setTargetSeconds(lengths->itemData(index).toLongLong()); });
    connect(&settings, &FocusSettings::targetSecondsChanged, this, &FocusSection::showLengths);
    layout->addWidget(note(
        QStringLiteral("What a focus session aims for. Each Start asks, and the length you pick becomes this setting. "
                       "The timer keeps running past it rather than cutting you off mid-thought — the target decides "
                       "whether a session is recorded as completed, not when it stops."),
        this));

    auto* names = new QCheckBox(QStringLiteral("Show card names on screen"), this);
    names->setObjectName(QStringLiteral("settings.focus.cardNames"));
    names->setChecked(settings.showsCardNameInFocusPanel());
    connect(names, &QCheckBox::toggled, this, [this](bool on) { m_settings.persistShowsCardNames(on); });
    // The box and the model answer each other, and the loop ends because setChecked() with the
    // state the box already has emits no toggled.
    connect(&settings, &FocusSettings::showsCardNameInFocusPanelChanged, names,
            [this, names] { names->setChecked(m_settings.showsCardNameInFocusPanel()); });
    layout->addWidget(names);
    layout->addWidget(
        note(QStringLiteral(
                 "Card names appear in the focus panel, in Tolvan's tray icon or strip and the panel it opens, and on "
                 "desktop "
                 "labels. The focus panel is on every desktop while a timer runs and comes above other apps to "
                 "ask for a rating, including over a full-screen presentation, and the desktop overview shows every "
                 "desktop at once — so what they say is visible in a screen share or a recording. Window titles "
                 "never carry a card name; this switches off the names inside them too."),
             this));
    showLengths();
}

// Refills the box from the model's choices and selects the one equal to the target. It runs at
// construction and after each change of the target, and looks the box up by its object name, which
// must therefore stay as the constructor set it.
void FocusSection::showLengths() {
    auto* lengths = findChild<QComboBox*>(QStringLiteral("settings.focus.length"));
    const QSignalBlocker quiet(lengths);
    lengths->clear();
    for (const SettingsRows::LengthChoice& choice : SettingsRows::lengthChoices(m_settings.lengthChoices())) {
        lengths->addItem(choice.label, QVariant::fromValue(choice.seconds));
        // The item just added is the last one: a match on the third choice selects index 2.
        if (choice.seconds == m_settings.targetSeconds())
            lengths->setCurrentIndex(lengths->count() - 1);
    }
}

NewCardsSection::NewCardsSection(NewCardLocationSettings& location, QWidget* parent)
    : QWidget(parent)
    , m_location(location) {
    setObjectName(QStringLiteral("settings.newCards"));
    auto* layout = column(this);
    layout->addWidget(sectionTitle(QStringLiteral("New Cards"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("New cards go in"), this), 0, Qt::AlignTop);
    row->addStretch(1);
    m_folder = new ThemedLabel(QString(), secondary, this);
    m_folder->setObjectName(QStringLiteral("settings.newCards.folder"));
    m_folder->setTextFormat(Qt::PlainText);
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_folder->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(m_folder, 0, Qt::AlignTop);
    layout->addLayout(row);
    auto* chooseRow = new QHBoxLayout;
    chooseRow->addStretch(1);
    auto* chooseButton = new QPushButton(QStringLiteral("Choose…"), this);
    chooseButton->setObjectName(QStringLiteral("settings.newCards.choose"));
    chooseButton->setAccessibleName(QStringLiteral("settings.newCards.choose"));
    chooseRow->addWidget(chooseButton);
    layout->addLayout(chooseRow);
    connect(chooseButton, &QPushButton::clicked, this, [this] { choose(); });

    m_problemRow = new QWidget(this);
    m_problemRow->setObjectName(QStringLiteral("settings.newCards.problem"));
    auto* problem = new QHBoxLayout(m_problemRow);
    problem->setContentsMargins(0, 0, 0, 0);
    auto* sign =
        SymbolLabel::fitted(QStringLiteral("exclamationmark.triangle.fill"), warning, scaledPixels(14), m_problemRow);
    problem->addWidget(sign, 0, Qt::AlignTop);
    m_problemText = new QLabel(m_problemRow);
    m_problemText->setObjectName(QStringLiteral("settings.newCards.problemText"));
    // The failure names folders: never read as markup.
    m_problemText->setTextFormat(Qt::PlainText);
    m_problemText->setWordWrap(true);
    m_problemText->setFont(scaledFont(m_problemText->font(), 12));
    m_problemText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    problem->addWidget(m_problemText, 1);
    // Hidden explicitly, so showing the section does not bring the row up with it; showProblem()
    // decides from then on.
    m_problemRow->setVisible(false);
    layout->addWidget(m_problemRow);

    layout->addWidget(
        note(QStringLiteral("New Card… (Ctrl+N) creates one empty folder here for each new card and adds it to the "
                            "board. Tolvan never renames, moves or deletes that folder afterwards, even if you rename "
                            "or remove the card."),
             this));
    connect(&location, &NewCardLocationSettings::rootDisplayPathChanged, this, &NewCardsSection::showFolder);
    connect(&location, &NewCardLocationSettings::rootBookmarkChanged, this, [this] { validate(); });
    showFolder();
    validate();
}

void NewCardsSection::showFolder() {
    m_folder->setText(SettingsRows::newCardsFolderText(m_location.rootDisplayPath()));
}

// Shows or hides the problem row to match m_problem. The message names the picked folder when
// choose() left a name, and otherwise the stored root. Without a problem the old text stays in the
// hidden row.
void NewCardsSection::showProblem() {
    m_problemRow->setVisible(m_problem.has_value());
    if (m_problem)
        m_problemText->setText(
            m_problem->message(std::nullopt, m_pickedName ? m_pickedName : m_location.rootName(), false));
}

// Asks the model about the stored folder and replaces the shown problem with the answer, an empty
// one clearing it. The guard takes its place in m_validations before the check starts, so that a
// later validate(), or a folder chosen meanwhile, leaves this one's answer unused.
QCoro::Task<> NewCardsSection::validate() {
    const RequestGuard guard(this, m_validations);
    auto checking = m_location.validateRoot();
    std::optional<NewCardFolder::Failure> problem = co_await std::move(checking);
    if (!guard)
        co_return;
    m_problem = std::move(problem);
    // This answer is about the stored folder, so a name left by a failed pick must not appear in
    // its message.
    m_pickedName.reset();
    showProblem();
}

// Lets the user pick a folder through the model and shows the outcome. Its guard is given no
// generation, so checks started meanwhile do not cancel the choice. Cancelling leaves the row as
// it was, including a problem shown for the stored folder.
QCoro::Task<> NewCardsSection::choose() {
    const RequestGuard guard(this);
    auto choosing = m_location.chooseRoot();
    const NewCardLocationSettings::RootChoice choice = co_await std::move(choosing);
    if (!guard)
        co_return;
    switch (choice.kind()) {
    case NewCardLocationSettings::RootChoice::Kind::cancelled:
        co_return;
    case NewCardLocationSettings::RootChoice::Kind::failed:
        m_problem = choice.failure();
        m_pickedName = choice.pickedName();
        break;
    case NewCardLocationSettings::RootChoice::Kind::chosen:
        // A check of the new folder may be under way; it will not bring back this choice's problem.
        m_validations.supersede();
        m_problem.reset();
        m_pickedName.reset();
        break;
    }
    showProblem();
}

UpdateSection::UpdateSection(UpdateChecker checker, std::function<void(const QUrl&)> open, QWidget* parent)
    : QWidget(parent)
    , m_checker(std::move(checker))
    , m_open(std::move(open))
    , m_downloadPage(SettingsRows::downloadPage(UpdateChecker::feedURL())) {
    setObjectName(QStringLiteral("settings.updates"));
    auto* layout = column(this);
    layout->addWidget(sectionTitle(QStringLiteral("Updates"), this));
    auto* row = new QHBoxLayout;
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("settings.updates.label"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1);
    m_value = new ThemedLabel(QString(), secondary, this);
    m_value->setObjectName(QStringLiteral("settings.updates.value"));
    row->addWidget(m_value);
    m_link = new QPushButton(this);
    m_link->setObjectName(QStringLiteral("settings.updates.download"));
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; }"));
    connect(m_link, &QPushButton::clicked, this, [this] {
        if (m_open)
            m_open(m_downloadPage);
    });
    row->addWidget(m_link);
    m_retry = new QPushButton(SettingsRows::updateRetryTitle(), this);
    m_retry->setObjectName(QStringLiteral("settings.updates.retry"));
    connect(m_retry, &QPushButton::clicked, this, [this] { refresh(); });
    row->addWidget(m_retry);
    layout->addLayout(row);
    // A failed check says so on a line of its own under the version, wrapped at the column's width.
    m_failure = new ThemedLabel(QString(), secondary, this);
    m_failure->setObjectName(QStringLiteral("settings.updates.failure"));
    m_failure->setWordWrap(true);
    layout->addWidget(m_failure);
    showRow();
    refresh();
}

// Works the whole row out from the verdict and the stale date, so callers set those members first
// and then call it. An empty verdict stands for a check under way.
void UpdateSection::showRow() {
    const SettingsRows::UpdateRow row = SettingsRows::updateRow(
        m_verdict, m_staleSince,
        SettingsRows::runningVersion(BundleInfo::main().text(QString::fromLatin1(BundleInfo::versionKey))),
        &SettingsRows::staleDateText);
    m_label->setText(row.label);
    const bool link = row.value == SettingsRows::UpdateRow::Value::download ||
                      row.value == SettingsRows::UpdateRow::Value::downloadLatest;
    const bool failed = row.value == SettingsRows::UpdateRow::Value::failed;
    // One of three widgets carries the value: the link for both download cases, the line below for
    // a failure, the plain label otherwise. The casts give the branches a common pointer type.
    QWidget* value = link ? static_cast<QWidget*>(m_link) : failed ? static_cast<QWidget*>(m_failure) : m_value;
    for (QWidget* each : std::initializer_list<QWidget*>{m_value, m_link, m_failure})
        each->setVisible(each == value);
    // The chosen widget is a label or a button; both have a text property, so one call fills
    // either.
    value->setProperty("text", SettingsRows::updateValueText(row.value));
    m_retry->setVisible(row.offersRetry);
}

// Clears the last outcome, shows the row as checking, then awaits a new check. Each call enters
// m_checks, so when Retry starts a second check before the first has ended, just the second fills
// the row.
QCoro::Task<> UpdateSection::refresh() {
    const RequestGuard guard(this, m_checks);
    // Checking again: the row says so until this check ends.
    m_verdict.reset();
    m_staleSince.reset();
    showRow();
    auto checking = m_checker.check(UpdateChecker::runningBuild(), QDateTime::currentDateTimeUtc());
    Appcast::Verdict verdict = co_await std::move(checking);
    if (!guard)
        co_return;
    m_verdict = std::move(verdict);
    m_staleSince = SettingsRows::staleSince(m_checker.lastSuccessfulCheck(), QDateTime::currentDateTimeUtc());
    showRow();
}

SettingsView::SettingsView(Models models, QWidget* parent)
    : QWidget(parent)
    , m_started(std::move(models.started))
    , m_makeFinderIntegration(std::move(models.makeFinderIntegration))
    , m_reinstallShortcuts(std::move(models.reinstallShortcuts))
    , m_openWindow(std::move(models.openWindow))
    , m_migration(models.desktopIdentityMigration) {
    setObjectName(QStringLiteral("settings.view"));
    setFixedWidth(scaledPixels(480));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaledPixels(20), scaledPixels(8), scaledPixels(20), scaledPixels(16));
    layout->setSpacing(scaledPixels(4));
    m_appearance = new AppearanceSection(models.appearance, this);
    m_focus = new FocusSection(models.focus, this);
    m_newCards = new NewCardsSection(models.newCardLocation, this);
    m_startingUp = new ThemedLabel(QStringLiteral("Tolvan is still starting up."), secondary, this);
    m_startingUp->setObjectName(QStringLiteral("settings.startingUp"));
    m_startingUp->setContentsMargins(0, scaledPixels(12), 0, 0);
    m_updates = new UpdateSection(std::move(models.checker), std::move(models.open), this);
    // Without this signal start-up is looked at once, in the call below, and sections that become
    // possible later do not appear.
    if (models.startupChanges)
        connect(models.startupChanges, &ChangeSignal::changed, this, &SettingsView::showStartup);
    showStartup();
    // showStartup() returns early when nothing has been built yet, so the first layout is made
    // here in any case.
    arrange();
    fitHeight();
}

// Watches for layout requests and answers with one queued fit. m_fitting joins them: five requests
// in one turn post one call, the first setting the flag and the other four finding it set.
bool SettingsView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && !m_fitting) {
        // Once the sections have settled their own layouts on this turn.
        m_fitting = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before fitting, so that a request raised by the fit itself posts a new
                // call instead of being swallowed.
                m_fitting = false;
                fitHeight();
            },
            Qt::QueuedConnection);
    }
    return handled;
}

// Wrapped text makes the height depend on the width, so the layout is asked for its height at the
// view's own width; the plain size hint could answer for another one.
void SettingsView::fitHeight() {
    QLayout* content = layout();
    const int height =
        content->hasHeightForWidth() ? content->totalHeightForWidth(width()) : content->totalSizeHint().height();
    // Both are compared because the view can already have the right height without being fixed to
    // it. When both match, nothing is set and no further layout follows from here.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

namespace {

// A section that goes: out of sight at once, deleted on a later turn (one of its buttons may be the sender).
template <typename Section> void retire(Section*& section) {
    if (!section)
        return;
    section->hide();
    section->deleteLater();
    // The pointer is passed by reference and cleared here, so arrange() and the accessors no
    // longer see a section that is waiting to be deleted.
    section = nullptr;
}

} // namespace

// Brings the start-up sections in line with what exists now. A section is tied to the objects it
// was made with, so a changed pointer retires it, and a new one is made if its objects are there;
// a pointer that became null just retires it.
void SettingsView::showStartup() {
    const Started now = m_started ? m_started() : Started{};
    if (now == m_shown)
        return;
    // This section needs both objects. If the board comes first and the mirror later, the first
    // pass makes nothing and the second makes the section.
    if (now.board != m_shown.board || now.tagMirror != m_shown.tagMirror) {
        retire(m_finder);
        if (now.board && now.tagMirror && m_makeFinderIntegration)
            m_finder = new FinderSection(*now.board, *now.tagMirror, m_makeFinderIntegration(), this);
    }
    if (now.desktopLabels != m_shown.desktopLabels) {
        retire(m_desktops);
        if (now.desktopLabels)
            m_desktops = new DesktopLabelSection(*now.desktopLabels, m_migration, m_openWindow, this);
    }
    if (now.workspaceShortcuts != m_shown.workspaceShortcuts) {
        retire(m_shortcuts);
        if (now.workspaceShortcuts) {
            m_shortcuts = new WorkspaceShortcutsSection(*now.workspaceShortcuts, [self = QPointer<SettingsView>(this)] {
                if (self)
                    self->reinstallShortcuts();
            });
            m_shortcuts->setParent(this);
            // Set off from the section above as the other sections are.
            m_shortcuts->setContentsMargins(0, scaledPixels(12), 0, 0);
        }
    }
    m_shown = now;
    if (layout())
        arrange();
}

void SettingsView::arrange() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Deleting a layout item leaves its widget alone, still a child of the view. The stretch goes
    // as well, which is why it is added again at the end.
    while (QLayoutItem* item = column->takeAt(0))
        delete item;
    using Section = SettingsRows::Section;
    // This row stays a child for the view's whole life, so it must be hidden here in case the new
    // order leaves it out.
    m_startingUp->hide();
    for (const Section section :
         SettingsRows::sections(m_finder != nullptr, m_desktops != nullptr, m_shortcuts != nullptr)) {
        QWidget* widget = nullptr;
        switch (section) {
        case Section::appearance:
            widget = m_appearance;
            break;
        case Section::focus:
            widget = m_focus;
            break;
        case Section::newCards:
            widget = m_newCards;
            break;
        case Section::startingUp:
            widget = m_startingUp;
            break;
        case Section::finder:
            widget = m_finder;
            break;
        case Section::desktops:
            widget = m_desktops;
            break;
        case Section::workspaceShortcuts:
            widget = m_shortcuts;
            break;
        case Section::updates:
            widget = m_updates;
            break;
        }
        column->addWidget(widget);
        // Sections made after the window is on screen start hidden, and the starting-up row was
        // hidden above, so each placed widget is shown.
        widget->show();
    }
    column->addStretch(1);
}

// Asks for the current state instead of relying on m_shown, which may be out of date if the
// shortcuts were released since the last signal.
void SettingsView::reinstallShortcuts() {
    if (m_started && m_started().workspaceShortcuts && m_reinstallShortcuts)
        m_reinstallShortcuts();
}

} // namespace tolvan
