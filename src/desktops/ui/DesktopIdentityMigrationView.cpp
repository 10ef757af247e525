/*
 * Shows leftover desktop names in a window where they can be revealed, exported, deleted or
 * dismissed, and opens that window when the model asks for it. The model holds the state: buttons
 * only call into it, and its change signals lead back to update() or followConfirmation(), which
 * bring the widgets in line. Showing the window refreshes the model and hiding it resets the
 * model's window state. The presenter works apart from the view, waiting until a request is
 * pending and the root view is visible.
 */
#include "desktops/ui/DesktopIdentityMigrationView.h"

#include "base/PostedTask.h"
#include "desktops/DesktopIdentityMigration.h"
#include "look/ThemeColor.h"
#include "look/ui/ConfirmationDialog.h"
#include "look/ui/PlainLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// These are unscaled sizes; each goes through scaledPixels() before it reaches a widget. At scale
// 1 the margins leave 440 - 2 * 20 = 400 for the text.
constexpr qreal contentWidth = 440; // margins included
constexpr qreal margin = 20;
constexpr qreal itemSpacing = 14;
constexpr qreal nameSpacing = 4;
constexpr qreal namesMaximumHeight = 160;
constexpr qreal symbolSide = 14;

// The failure line's red.
constexpr DynamicColor failureRed{u"#FF6961", u"#C5221F"};

ConfirmationTexts deletionTexts() {
    ConfirmationTexts texts;
    texts.title = QStringLiteral("Delete the desktop names from earlier versions?");
    texts.message = QStringLiteral("The names and colors are removed from this computer and cannot be restored. Your "
                                   "cards, projects and desktops are not changed. Export them first if you might "
                                   "want them.");
    texts.confirmButton = QStringLiteral("Delete");
    texts.cancelButton = QStringLiteral("Cancel");
    // What it deletes cannot be restored: Return never deletes.
    texts.cancelIsDefault = true;
    return texts;
}

} // namespace

DesktopIdentityMigrationView::DesktopIdentityMigrationView(DesktopIdentityMigration* model, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_model(model) {
    setObjectName(QLatin1String(identifier));
    setWindowTitle(QLatin1String(windowTitleText));
    build();
    connect(model, &DesktopIdentityMigration::legacyChanged, this, &DesktopIdentityMigrationView::update);
    connect(model, &DesktopIdentityMigration::isRevealedChanged, this, &DesktopIdentityMigrationView::update);
    connect(model, &DesktopIdentityMigration::exportedFileNameChanged, this, &DesktopIdentityMigrationView::update);
    connect(model, &DesktopIdentityMigration::errorMessageChanged, this, &DesktopIdentityMigrationView::update);
    connect(model, &DesktopIdentityMigration::isConfirmingDeleteChanged, this,
            &DesktopIdentityMigrationView::followConfirmation);
    // The signals report only later changes, so the first fill has to be made by hand.
    update();
}

// Cuts the box's signals to this view. A box that outlasts this destructor could otherwise call
// back into a view whose own members are already gone.
DesktopIdentityMigrationView::~DesktopIdentityMigrationView() {
    if (m_confirmation)
        m_confirmation->disconnect(this);
}

// Hands back the two labels through the reference parameters, still empty: colourSymbols() sets
// the picture and update() the text. The name goes to the symbol label; the caller names the line
// itself.
QWidget* DesktopIdentityMigrationView::makeSymbolLine(const char* name, QLabel*& symbol, QLabel*& text) {
    auto* line = new QWidget(this);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scaledPixels(6));
    symbol = new QLabel(line);
    symbol->setObjectName(QLatin1String(name));
    symbol->setAlignment(Qt::AlignTop);
    text = plainLabel(QString(), line);
    text->setWordWrap(true);
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return line;
}

void DesktopIdentityMigrationView::build() {
    m_layout = new QVBoxLayout(this);
    const int outer = scaledPixels(margin);
    m_layout->setContentsMargins(outer, outer, outer, outer);
    m_layout->setSpacing(scaledPixels(itemSpacing));

    auto* title = plainLabel(QStringLiteral("Desktop names from earlier versions"), this);
    title->setObjectName(QStringLiteral("desktopNamesTitle"));
    QFont headline = scaledFont(title->font(), 13);
    headline.setBold(true);
    title->setFont(headline);
    m_layout->addWidget(title);

    m_summary = plainLabel(QString(), this);
    m_summary->setObjectName(QStringLiteral("desktopNamesSummary"));
    m_summary->setWordWrap(true);
    m_layout->addWidget(m_summary);

    m_showNames = new QPushButton(QStringLiteral("Show the Names"), this);
    m_showNames->setObjectName(QStringLiteral("showNames"));
    m_showNames->setAutoDefault(false);
    connect(m_showNames, &QPushButton::clicked, this, [this] { m_model->setRevealed(true); });
    m_layout->addWidget(m_showNames, 0, Qt::AlignLeft);

    m_names = new QScrollArea(this);
    m_names->setObjectName(QStringLiteral("desktopNamesList"));
    m_names->setWidgetResizable(true);
    m_names->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_names->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_names->setFrameShape(QFrame::NoFrame);
    m_layout->addWidget(m_names);

    m_exported = makeSymbolLine("exportedSymbol", m_exportedSymbol, m_exportedText);
    m_exported->setObjectName(QStringLiteral("exportResult"));
    m_layout->addWidget(m_exported);
    m_failure = makeSymbolLine("failureSymbol", m_failureSymbol, m_failureText);
    m_failure->setObjectName(QStringLiteral("exportFailure"));
    m_layout->addWidget(m_failure);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(8));
    auto* remove = new QPushButton(QStringLiteral("Delete These\u2026"), this);
    remove->setObjectName(QStringLiteral("deleteNames"));
    auto* exporting = new QPushButton(QStringLiteral("Export\u2026"), this);
    exporting->setObjectName(QStringLiteral("exportNames"));
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), this);
    dismiss->setObjectName(QStringLiteral("dismissNames"));
    for (QPushButton* button : {remove, exporting, dismiss})
        button->setAutoDefault(false);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(exporting);
    buttons->addWidget(dismiss);
    m_layout->addLayout(buttons);

    // Only sets the flag. The question is opened by followConfirmation() when the model signals
    // the change, and nothing is deleted before it is answered.
    connect(remove, &QPushButton::clicked, this, [this] { m_model->setConfirmingDelete(true); });
    // Captures the model, not the view, so the export does not depend on this window staying
    // alive. The pointer is tested again when the posted task runs, as the model may be gone by
    // then.
    connect(exporting, &QPushButton::clicked, this, [model = QPointer<DesktopIdentityMigration>(m_model)] {
        postTask(model.data(), [model]() -> QCoro::Task<> {
            if (model)
                co_await model->exportLegacy();
        });
    });
    // close() hides the window, so hideEvent() resets the window state after the names have been
    // acknowledged.
    connect(dismiss, &QPushButton::clicked, this, [this] {
        m_model->acknowledge();
        close();
    });
    colourSymbols();
}

// Rebuilds the whole list instead of comparing it. takeWidget() passes ownership of the old
// content to the caller, hence the delete, which also accepts the null of the first run. The
// pointer is cleared at once so that it does not dangle when there are no names.
void DesktopIdentityMigrationView::updateNames() {
    const QStringList names = m_model->revealedNames();
    m_names->setVisible(!names.isEmpty());
    delete m_names->takeWidget();
    m_namesContent = nullptr;
    if (names.isEmpty())
        return;
    m_namesContent = new QWidget;
    m_namesContent->setObjectName(QStringLiteral("desktopNamesListContent"));
    auto* column = new QVBoxLayout(m_namesContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scaledPixels(nameSpacing));
    for (const QString& name : names) {
        auto* line = plainLabel(name, m_namesContent);
        line->setObjectName(QStringLiteral("desktopName"));
        column->addWidget(line);
    }
    column->addStretch(1);
    m_names->setWidget(m_namesContent);
    const int contentHeight = column->sizeHint().height();
    // The area is as tall as its content up to the maximum and scrolls beyond it: with a scaled
    // maximum of 160, content of 90 gives 90 and content of 400 gives 160.
    m_names->setFixedHeight(std::min(contentHeight, scaledPixels(namesMaximumHeight)));
}

// Sets every changeable part from the model, so it can run after any signal and in any order. It
// hides QWidget::update(): a plain update() in this class refreshes the content and does not
// schedule a repaint. The size is fitted last because the visibility changes above alter the
// height.
void DesktopIdentityMigrationView::update() {
    const DesktopIdentityMigration::Legacy& legacy = m_model->legacy();
    m_summary->setText(m_model->summary());
    m_showNames->setVisible(!m_model->isRevealed() && !legacy.labels.isEmpty());
    updateNames();
    const std::optional<QString>& exported = m_model->exportedFileName();
    m_exported->setVisible(exported.has_value());
    if (exported)
        m_exportedText->setText(QStringLiteral("Exported to \u201C") + *exported + QStringLiteral("\u201D."));
    const std::optional<QString>& failure = m_model->errorMessage();
    m_failure->setVisible(failure.has_value());
    if (failure)
        m_failureText->setText(*failure);
    fitToContent();
}

// The pixmaps have their colour and pixel ratio baked in, so they must be made anew when the
// palette changes. The red goes to the failure label's own palette, which leaves the view's
// palette alone and does not trigger changeEvent() here again.
void DesktopIdentityMigrationView::colourSymbols() {
    const int side = scaledPixels(symbolSide);
    const qreal ratio = devicePixelRatioF();
    m_exportedSymbol->setPixmap(
        symbolPixmap(QStringLiteral("checkmark.circle"), side, palette().color(QPalette::WindowText), ratio));
    const QColor red = failureRed.resolve(palette());
    m_failureSymbol->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle"), side, red, ratio));
    QPalette text = m_failureText->palette();
    text.setColor(QPalette::WindowText, red);
    m_failureText->setPalette(text);
}

// The width is fixed and the height follows from how the wrapped labels break at that width.
// activate() first makes the layout take in hidden, shown or changed items. Without
// height-for-width the layout answers -1, and the size hint is used instead.
void DesktopIdentityMigrationView::fitToContent() {
    const int width = scaledPixels(contentWidth);
    m_layout->activate();
    const int height = m_layout->totalHeightForWidth(width);
    setFixedSize(width, height > 0 ? height : m_layout->totalSizeHint().height());
}

// Keeps the box in step with the model's flag: cleared closes an open box, set opens one unless it
// is already there. Dismissing the box clears the flag, which leads back here, where the first
// branch finds nothing more to do than close.
void DesktopIdentityMigrationView::followConfirmation() {
    if (!m_model->isConfirmingDelete()) {
        if (m_confirmation)
            m_confirmation->close();
        return;
    }
    if (m_confirmation)
        return;
    QPointer<DesktopIdentityMigrationView> self(this);
    m_confirmation = makeConfirmation(this, deletionTexts(), true, nullptr, [self] {
        // Cancel, Escape or any other dismissal; after "Delete" the flag is already clear.
        if (self)
            self->m_model->setConfirmingDelete(false);
    });
    m_confirmation->setObjectName(QStringLiteral("deleteConfirmation"));
    // "Delete" acts when the button is pressed, before the box's own dismissal clears the flag that the deletion
    // requires.
    QMessageBox* box = m_confirmation;
    connect(box, &QMessageBox::buttonClicked, this, [this, box](QAbstractButton* button) {
        if (button != box->findChild<QPushButton*>(QStringLiteral("confirm")))
            return;
        m_model->deleteLegacy();
        close();
    });
    m_confirmation->open();
}

// A spontaneous show comes from the window system, such as restoring a minimised window, and keeps
// what is there; only a show by the app reads the model afresh.
void DesktopIdentityMigrationView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model->refresh();
}

void DesktopIdentityMigrationView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window is still open; any other hiding closes it.
    if (!isMinimized())
        m_model->resetWindowState();
}

// Such events can arrive before build() has made the widgets, hence the pointer tests.
void DesktopIdentityMigrationView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_exportedSymbol)
        colourSymbols();
    if (event->type() == QEvent::FontChange && m_layout)
        fitToContent();
}

// As a child of the root view the presenter is destroyed with it, so m_rootView needs no guard.
// The filter and the signal cover both orders: request first or visibility first.
DesktopIdentityMigrationPresenter::DesktopIdentityMigrationPresenter(DesktopIdentityMigration* model, QWidget* rootView,
                                                                     std::function<void()> openWindow)
    : QObject(rootView)
    , m_model(model)
    , m_rootView(rootView)
    , m_openWindow(std::move(openWindow)) {
    rootView->installEventFilter(this);
    connect(model, &DesktopIdentityMigration::isPresentationRequestedChanged, this,
            &DesktopIdentityMigrationPresenter::present);
}

// Qt marks a widget visible before it sends Show, so the visibility test in present() already
// passes here. The event is only observed and goes on to the root view.
bool DesktopIdentityMigrationPresenter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_rootView && event->type() == QEvent::Show)
        present();
    return QObject::eventFilter(watched, event);
}

// A request made while the root view is hidden stays set, and the next Show picks it up. Clearing
// it after opening keeps later Show events from opening the window again; the signal from clearing
// ends at the first test.
void DesktopIdentityMigrationPresenter::present() {
    if (!m_model || !m_model->isPresentationRequested() || !m_rootView->isVisible())
        return;
    if (m_openWindow)
        m_openWindow();
    m_model->setPresentationRequested(false);
}

} // namespace tolvan
