/*
 * Shows the diagnostics window: a page while the database opens, a page for a failed load, and a
 * report once the model is ready. DiagnosticsView follows the model's state signal and makes a new
 * ReportView for each ready state, so most report sections are drawn once and never updated. Two
 * sections change in place: "Updates" is redrawn when the view's own update check ends, and the
 * notification section when the model signals. Both are emptied with clear and refilled with
 * DiagnosticRow widgets made from the rows that DiagnosticRows supplies.
 */
#include "settings/ui/DiagnosticsView.h"

#include "base/DateTexts.h"
#include "base/PostedTask.h"
#include "look/SignalColor.h"
#include "look/ThemeColor.h"
#include "look/ui/SymbolLabel.h"
#include "look/ui/ThemedLabel.h"
#include "platform/BundleInfo.h"
#include "platform/SizeScale.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

namespace {

using DiagnosticRows::Row;
using DiagnosticRows::Signal;
using DiagnosticRows::Style;

constexpr DynamicColor secondary = ThemeColor::secondaryText;
constexpr DynamicColor green = SignalColor::green;
constexpr DynamicColor orange = SignalColor::orange;
constexpr DynamicColor red = SignalColor::red;

QFont calloutFont(const QFont& base) {
    return scaledFont(base, 12);
}

// Takes the face from the system's fixed-width font but the size from the callout, so that values
// in it match the small texts around them.
QFont monospaced(const QFont& base) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The callout's size as it was given: in points (a font sized in points has no pixel size).
    const QFont callout = calloutFont(base);
    if (callout.pixelSize() > 0)
        font.setPixelSize(callout.pixelSize());
    else
        font.setPointSizeF(callout.pointSizeF());
    return font;
}

// Plain text matters here: values such as paths, table names or error messages would otherwise be
// read as rich text if they looked like markup. The same label is returned so that the call can
// wrap its creation.
QLabel* selectable(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// The signal's mark: its bundled symbol in its colour, 13 points across.
SymbolLabel* signalMark(Signal signal, QWidget* parent) {
    // Whatever is neither ok nor warning ends up with the red cross, neutral included, so a caller
    // has to leave neutral out itself, as DiagnosticRow does.
    const auto [name, color] = [signal]() -> std::pair<QString, DynamicColor> {
        switch (signal) {
        case Signal::ok:
            return {QStringLiteral("checkmark.circle.fill"), green};
        case Signal::warning:
            return {QStringLiteral("exclamationmark.circle.fill"), orange};
        default:
            return {QStringLiteral("xmark.circle.fill"), red};
        }
    }();
    SymbolLabel* mark = SymbolLabel::fitted(name, color, scaledPixels(13), parent);
    mark->setObjectName(QStringLiteral("diagnostics.mark"));
    return mark;
}

QWidget* sectionHeader(const QString& title, QWidget* parent) {
    auto* header = new QLabel(title, parent);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    header->setContentsMargins(0, scaledPixels(10), 0, scaledPixels(2));
    return header;
}

// Empties a section's rows before they are drawn again. A row is released on a later turn but hidden and unnamed at
// once, so it neither shows through nor answers for its label until then.
void clear(QVBoxLayout* layout) {
    // takeAt hands over the layout item but not its widget, so the item is deleted here and the
    // widget separately. Only widgets placed directly in the layout are released; those inside a
    // nested layout would stay behind, which is why each row is a single widget.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        delete item;
    }
}

void addRows(QVBoxLayout* layout, const QList<Row>& rows, QWidget* parent) {
    for (const Row& row : rows)
        layout->addWidget(new DiagnosticRow(row, parent));
}

QString timeOfDay(const QDateTime& instant) {
    return DateTexts::current().timeOfDay(instant);
}

} // namespace

// The label text also becomes part of the object name, so a reworded label changes the name by
// which the row is found.
DiagnosticRow::DiagnosticRow(const Row& row, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("diagnostics.row.") + row.label);
    setAccessibleName(row.label);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, scaledPixels(3), 0, scaledPixels(3));
    auto* label = selectable(new QLabel(row.label, this));
    label->setObjectName(QStringLiteral("diagnostics.label"));
    layout->addWidget(label, 0, Qt::AlignTop);
    layout->addStretch(1);
    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addStretch(1);
    if (row.signal != Signal::neutral)
        line->addWidget(signalMark(row.signal, this), 0, Qt::AlignVCenter);
    auto* value = selectable(new QLabel(row.value, this));
    value->setObjectName(QStringLiteral("diagnostics.value"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A long value (the migrations of a new store) wraps within the window rather than widening it.
    value->setWordWrap(true);
    // The font has to be set before the width is measured below. With unscaled pixels, a value 200
    // wide gets a minimum of 202 and stays on one line, while one 900 wide is held to 440 and
    // wraps.
    if (row.style == Style::monospaced)
        value->setFont(monospaced(font()));
    // A wrapping label asks for little width: a value that fits on one line keeps it.
    value->setMinimumWidth(
        std::min(value->fontMetrics().horizontalAdvance(row.value) + scaledPixels(2), scaledPixels(440)));
    line->addWidget(value, 0, Qt::AlignVCenter);
    trailing->addLayout(line);
    if (row.detail) {
        auto* detail = selectable(new ThemedLabel(*row.detail, secondary, this));
        detail->setObjectName(QStringLiteral("diagnostics.detail"));
        detail->setFont(calloutFont(font()));
        detail->setWordWrap(true);
        detail->setAlignment(Qt::AlignRight | Qt::AlignTop);
        trailing->addWidget(detail);
    }
    // Three parts against the one of the stretch between: spare width goes mostly to the value and
    // its detail.
    layout->addLayout(trailing, 3);
}

// The order matters: addSections creates the two row layouts that showUpdates and showNotification
// fill, so neither may run before it.
ReportView::ReportView(DiagnosticsReport report, DiagnosticsModel& model, LaunchCadence cadence, UpdateChecker checker,
                       QWidget* parent)
    : QWidget(parent)
    , m_report(std::move(report))
    , m_model(&model)
    , m_cadence(std::move(cadence))
    , m_checker(std::move(checker)) {
    setObjectName(QStringLiteral("diagnostics.report"));
    QWidget* content = makeScrollingContent();
    // Holds only because makeScrollingContent installs a QVBoxLayout on the widget it returns; the
    // two have to change together.
    auto* column = static_cast<QVBoxLayout*>(content->layout());
    addSections(*column, content);
    addButtons(*column, content);
    // The braced list compiles only while the three signals share one signature.
    for (auto signal : {&DiagnosticsModel::notificationsReceivedChanged, &DiagnosticsModel::lastNotificationAtChanged,
                        &DiagnosticsModel::observationChanged})
        connect(&model, signal, this, &ReportView::showNotification);
    // Drawn before the check has an answer, from the stored time of the last successful one and a
    // verdict not yet filled in.
    showUpdates();
    showNotification();
    // The check starts on a later turn, when the view may already have been replaced, hence the
    // guarded pointer. It runs for each new report without asking isDue, so a reload that builds a
    // new report also checks again.
    postTask(this, [self = QPointer<ReportView>(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->checkForUpdates();
    });
}

QWidget* ReportView::makeScrollingContent() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The content follows the width of the window; with the horizontal bar switched off, long
    // texts have to wrap to stay readable.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(scaledPixels(20), scaledPixels(10), scaledPixels(20), scaledPixels(16));
    column->setSpacing(0);
    scroll->setWidget(content);
    return content;
}

void ReportView::addSections(QVBoxLayout& column, QWidget* content) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Adds a header and an empty layout below it, and returns that layout for the rows. Clearing
    // the layout later leaves the header in place.
    const auto section = [&](const QString& title) {
        column.addWidget(sectionHeader(title, content));
        auto* rows = new QVBoxLayout;
        rows->setSpacing(0);
        column.addLayout(rows);
        return rows;
    };
    addRows(section(QStringLiteral("Data folder")), DiagnosticRows::appGroup(m_report.container), content);
    addRows(section(QStringLiteral("Settings")), {DiagnosticRows::settingsFiles(m_report.keptAsideSettings)}, content);
    addRows(section(QStringLiteral("Database")), DiagnosticRows::database(m_report.database), content);
    addRows(section(QStringLiteral("Migrations")), {DiagnosticRows::migration(m_report.migration)}, content);
    addTables(section(QStringLiteral("Tables")), content);
    addRows(section(QStringLiteral("Quit cadence")), DiagnosticRows::quitCadence(m_cadence, now), content);
    // These two stay empty here and are kept as members, because their rows are replaced while the
    // report is open.
    m_updates = section(QStringLiteral("Updates"));
    m_notification = section(QStringLiteral("Cross-process notification"));
}

void ReportView::addTables(QVBoxLayout* tables, QWidget* content) {
    // A row from tablesFound stands in for the list of names, so the loop below runs only when
    // there is none.
    if (const std::optional<Row> none = DiagnosticRows::tablesFound(m_report.database.tables)) {
        addRows(tables, {*none}, content);
        return;
    }
    for (const QString& name : m_report.database.tables) {
        auto* table = selectable(new ThemedLabel(name, secondary, content));
        table->setObjectName(name);
        table->setFont(monospaced(font()));
        tables->addWidget(table);
    }
}

void ReportView::addButtons(QVBoxLayout& column, QWidget* content) {
    auto* buttons = new QHBoxLayout;
    auto* post = new QPushButton(QStringLiteral("Post change notification"), content);
    post->setObjectName(QStringLiteral("diagnostics.post"));
    auto* reload = new QPushButton(QStringLiteral("Reload"), content);
    reload->setObjectName(QStringLiteral("diagnostics.reload"));
    buttons->addWidget(post);
    buttons->addStretch(1);
    buttons->addWidget(reload);
    column.addSpacing(scaledPixels(6));
    column.addLayout(buttons);
    auto* hint = selectable(new ThemedLabel(DiagnosticRows::probeHint, secondary, content));
    hint->setObjectName(QStringLiteral("diagnostics.hint"));
    hint->setFont(calloutFont(font()));
    hint->setWordWrap(true);
    column.addWidget(hint);
    column.addStretch(1);
    // Posting changes nothing in the view directly; the notification section is redrawn only when
    // the model signals a change.
    connect(post, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->services().notifier.post();
    });
    connect(reload, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        // The task is tied to the model, not to this view: a load can change the state, upon which
        // DiagnosticsView discards this report while the load is still running. For the same
        // reason the lambda captures the model and not the view.
        postTask(m_model, [model = m_model]() -> QCoro::Task<> {
            if (model)
                co_await model->load();
        });
    });
}

// The view can be destroyed while the check is awaited, so after that point members are reached
// only through the guarded pointer.
QCoro::Task<> ReportView::checkForUpdates() {
    QPointer<ReportView> self(this);
    // A copy in the coroutine's own frame: check is a member coroutine that may still use its
    // checker after m_checker has gone with the view.
    const UpdateChecker checker = m_checker;
    auto checking = checker.check(UpdateChecker::runningBuild(), QDateTime::currentDateTimeUtc());
    const Appcast::Verdict verdict = co_await std::move(checking);
    if (!self)
        co_return;
    self->m_verdict = verdict;
    self->showUpdates();
}

// Runs once at construction and again when the verdict arrives. The stored check time is read anew
// each time, so a check that has just succeeded shows up with its verdict.
void ReportView::showUpdates() {
    clear(m_updates);
    addRows(m_updates,
            DiagnosticRows::updates(UpdateChecker::feedURL(),
                                    BundleInfo::main().text(QString::fromLatin1(BundleInfo::buildKey)), m_verdict,
                                    m_checker.lastSuccessfulCheck(), QDateTime::currentDateTimeUtc()),
            m_updates->parentWidget());
}

// Redraws the whole section for any of the three signals. The time format is passed in as a
// function, which leaves DiagnosticRows free of the date settings.
void ReportView::showNotification() {
    if (!m_model)
        return;
    clear(m_notification);
    addRows(m_notification,
            DiagnosticRows::notification(m_report.notificationName, m_model->isObserving(),
                                         m_model->notificationsReceived(), m_model->lastNotificationAt(), &timeOfDay),
            m_notification->parentWidget());
}

DiagnosticsView::DiagnosticsView(DiagnosticsModel& model, UpdateChecker checker, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_checker(std::move(checker))
    , m_pages(new QStackedLayout(this))
    , m_loading(new QWidget(this))
    , m_failure(new QWidget(this)) {
    setObjectName(QStringLiteral("diagnostics.view"));
    setMinimumSize(scaledPixels(640), scaledPixels(520));

    auto* loading = new QVBoxLayout(m_loading);
    loading->addStretch(1);
    auto* progress = new QProgressBar(m_loading);
    // An empty range makes the bar show activity without a percentage, as the length of the load
    // is not known.
    progress->setRange(0, 0);
    progress->setMaximumWidth(scaledPixels(160));
    progress->setTextVisible(false);
    loading->addWidget(progress, 0, Qt::AlignHCenter);
    auto* opening = new QLabel(QStringLiteral("Opening the shared database…"), m_loading);
    opening->setObjectName(QStringLiteral("diagnostics.loading"));
    loading->addWidget(opening, 0, Qt::AlignHCenter);
    loading->addStretch(1);
    m_pages->addWidget(m_loading);

    auto* failure = new QVBoxLayout(m_failure);
    failure->addStretch(1);
    failure->addWidget(
        new SymbolLabel(QStringLiteral("exclamationmark.triangle"), std::nullopt, scaledPixels(36), m_failure), 0,
        Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Could not open the shared database"), m_failure);
    title->setObjectName(QStringLiteral("diagnostics.failureTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    failure->addWidget(title, 0, Qt::AlignHCenter);
    m_failureMessage = selectable(new QLabel(m_failure));
    m_failureMessage->setObjectName(QStringLiteral("diagnostics.failureMessage"));
    m_failureMessage->setWordWrap(true);
    m_failureMessage->setAlignment(Qt::AlignHCenter);
    failure->addWidget(m_failureMessage);
    auto* retry = new QPushButton(QStringLiteral("Try again"), m_failure);
    retry->setObjectName(QStringLiteral("diagnostics.tryAgain"));
    failure->addWidget(retry, 0, Qt::AlignHCenter);
    failure->addStretch(1);
    m_pages->addWidget(m_failure);
    connect(retry, &QPushButton::clicked, this, &DiagnosticsView::startLoad);

    // The model may have reached its state before this view existed, so the first page is chosen
    // by hand after connecting. No load is started here; that is left to startLoad.
    connect(&model, &DiagnosticsModel::stateChanged, this, &DiagnosticsView::showState);
    showState();
}

void DiagnosticsView::startLoad() {
    // Captures the model rather than the view, so the running load touches nothing of the view; a
    // result comes back through stateChanged.
    postTask(this, [model = m_model]() -> QCoro::Task<> {
        if (model)
            co_await model->load();
    });
}

void DiagnosticsView::showState() {
    if (!m_model)
        return;
    const DiagnosticsModel::State& state = m_model->state();
    // A report belongs to one ready state and is dropped as soon as the model leaves it. Its
    // deletion is put off because the change may arrive while code of that report is still
    // running, such as its reload button's handler. Resetting the pointer keeps the ready case
    // from releasing it twice.
    if (m_report && state.kind != DiagnosticsModel::State::Kind::ready) {
        m_pages->removeWidget(m_report);
        m_report->deleteLater();
        m_report = nullptr;
    }
    switch (state.kind) {
    case DiagnosticsModel::State::Kind::loading:
        m_pages->setCurrentWidget(m_loading);
        break;
    case DiagnosticsModel::State::Kind::failed:
        m_failureMessage->setText(state.failure);
        m_pages->setCurrentWidget(m_failure);
        break;
    case DiagnosticsModel::State::Kind::ready:
        // Ready can follow ready without another state between; the old report then goes here,
        // since its fixed sections cannot take new data.
        if (m_report) {
            m_pages->removeWidget(m_report);
            m_report->deleteLater();
        }
        // Relies on the model having a report whenever it is ready, as the value is dereferenced
        // unchecked. The view receives its own copy, so later changes of the state do not reach
        // into it.
        m_report = new ReportView(*state.report, *m_model, LaunchCadence::standard(), m_checker, this);
        // The page has to be in the stack before it can be made the current one.
        m_pages->addWidget(m_report);
        m_pages->setCurrentWidget(m_report);
        break;
    }
}

} // namespace tolvan
