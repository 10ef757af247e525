/*
 * Shows a strip offering a newer release and carries its download through. The checker supplies
 * the offer, and the click handlers change the offer or the phase; both pass through setters that
 * redraw the whole strip from those two values. A posted notice makes the banner read the offer
 * again, so a dismissal made elsewhere reaches it too. Downloading runs as a posted coroutine that
 * checks the feed afresh, fetches the file and reveals it, testing that the banner still exists
 * before touching it again.
 */
#include "settings/ui/UpdateBanner.h"

#include "base/PostedTask.h"
#include "look/ThemeColor.h"
#include "look/ui/Banners.h"
#include "look/ui/PlainToolButton.h"
#include "look/ui/SymbolLabel.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/Workspace.h"
#include "settings/UpdateAvailabilityNotice.h"
#include "settings/UpdateDownload.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QUrl>

namespace tolvan {

namespace {

// The leading symbol, "arrow.down.circle" as high as a line of the banner's text, in the secondary pair.
class DownloadSymbol final : public SymbolLabel {
public:
    explicit DownloadSymbol(QWidget* parent)
        : SymbolLabel(QStringLiteral("arrow.down.circle"), ThemeColor::secondaryText, 0, parent) {
        setObjectName(QStringLiteral("update.symbol"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAlignment(Qt::AlignCenter);
        draw();
    }

protected:
    void fitSide() override {
        QFont font = this->font();
        font = scaledFont(font, 12);
        const int line = QFontMetrics(font).height();
        setFixedSize(line, line);
        setSide(int(line * 0.85));
    }
};

} // namespace

UpdateBanner::UpdateBanner(UpdateChecker checker, std::function<Workspace&()> workspace, QWidget* parent)
    : QWidget(parent)
    , m_checker(std::move(checker))
    , m_workspace(std::move(workspace)) {
    setObjectName(QStringLiteral("update.banner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The notice may come from another thread: the refresh runs on this one.
    connect(&UpdateAvailabilityNotice::shared(), &UpdateAvailabilityNotice::availabilityChanged, this,
            &UpdateBanner::refresh, Qt::AutoConnection);
    showState();
    // The first refresh on a later turn, once the window is made.
    postCall(this, [this] { refresh(); });
}

// The strip's parts, made when something is first on offer: until then the banner is an empty, hidden widget.
void UpdateBanner::makeContents() {
    // showState() calls this on each visible redraw; the chrome marks that the parts exist, and
    // they are kept while the banner is hidden.
    if (m_chrome)
        return;
    m_chrome = new BannerChrome(ThemeColor::bannerFill, ThemeColor::bannerRule, this);
    layout()->addWidget(m_chrome);
    QHBoxLayout* row = m_chrome->row();
    row->addWidget(new DownloadSymbol(m_chrome), 0, Qt::AlignTop);
    auto* message = new ThemedLabel(QString(), ThemeColor::text, m_chrome);
    message->setObjectName(QStringLiteral("update.message"));
    // The version comes from the feed: shown as plain text, never as markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    QFont font = message->font();
    font = scaledFont(font, 12);
    message->setFont(font);
    row->addWidget(message, 1, Qt::AlignTop);
    m_message = message;

    // addLink() appends to the row, so the order of these calls and of the label added between
    // them is the order on screen.
    m_download = addLink(UpdateBannerRules::downloadTitle, QStringLiteral("update.download"), [this] { download(); });
    m_downloading = new ThemedLabel(UpdateBannerRules::downloadingText, ThemeColor::secondaryText, m_chrome);
    m_downloading->setObjectName(QStringLiteral("update.downloading"));
    m_downloading->setTextFormat(Qt::PlainText);
    m_downloading->setFont(font);
    row->addWidget(m_downloading, 0, Qt::AlignTop);
    m_browser = addLink(UpdateBannerRules::browserLinkTitle, QStringLiteral("update.browser"),
                        [this] { m_workspace().open(siteURL()); });
    m_notNow = addLink(UpdateBannerRules::notNowTitle, QStringLiteral("update.notNow"), [this] { dismiss(); });
    colourLinks();
}

QToolButton* UpdateBanner::addLink(const QString& title, const QString& identifier, std::function<void()> action) {
    auto* link = new PlainToolButton(m_chrome);
    link->setObjectName(identifier);
    link->setText(title);
    link->setAccessibleName(title);
    link->setToolButtonStyle(Qt::ToolButtonTextOnly);
    link->setCursor(Qt::PointingHandCursor);
    link->setFocusPolicy(Qt::TabFocus);
    QFont font = link->font();
    font = scaledFont(font, 12);
    link->setFont(font);
    connect(link, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
    m_chrome->row()->addWidget(link, 0, Qt::AlignTop);
    return link;
}

// Links in the palette's link colour, followed when the look changes.
void UpdateBanner::colourLinks() {
    if (!m_chrome)
        return;
    for (QToolButton* link : {m_download, m_browser, m_notNow}) {
        QPalette linkPalette = link->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            linkPalette.setColor(group, QPalette::ButtonText, palette().color(group, QPalette::Link));
        link->setPalette(linkPalette);
    }
}

void UpdateBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        colourLinks();
}

QUrl UpdateBanner::siteURL() {
    QUrl site;
    site.setScheme(QStringLiteral("https"));
    // Just the host is taken from the feed's address: a feed path such as /a/feed.xml gives way to
    // the site's root.
    site.setHost(UpdateChecker::feedURL().host());
    site.setPath(QStringLiteral("/"));
    return site;
}

void UpdateBanner::refresh() {
    setPending(m_checker.available(UpdateChecker::runningBuild()));
}

void UpdateBanner::dismiss() {
    if (!m_pending)
        return;
    // The build is stored before the notice goes out, because the notice makes listening banners,
    // this one included, ask the checker again.
    m_checker.defaults.setInteger(m_checker.dismissedKey, m_pending->build);
    setPending(std::nullopt);
    UpdateAvailabilityNotice::shared().post();
}

void UpdateBanner::download() {
    if (!m_pending || m_phase == Phase::working)
        return;
    // Set before the work is posted, so a second click in between finds the phase working and is
    // ignored.
    setPhase(Phase::working);
    postTask(this, [self = QPointer<UpdateBanner>(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->runDownload();
    });
}

// Checks the feed again before fetching, as the offer may be old by the time of the click, and
// ends in idle, or in failed if the fetch failed. The banner can be destroyed during an await, so
// what is needed later is copied into locals first and the QPointer is tested before members are
// used.
QCoro::Task<> UpdateBanner::runDownload() {
    QPointer<UpdateBanner> self(this);
    const QString pendingVersion = m_pending ? m_pending->version : QString();
    const UpdateChecker checker = m_checker;
    auto checking = checker.check(UpdateChecker::runningBuild(), QDateTime::currentDateTimeUtc());
    const Appcast::Verdict verdict = co_await std::move(checking);
    if (!self)
        co_return;
    // The offer no longer stands, so it is withdrawn and nothing is fetched.
    if (verdict.kind == Appcast::Verdict::Kind::upToDate) {
        self->setPending(std::nullopt);
        self->setPhase(Phase::idle);
        co_return;
    }
    // A fresh offer wins: with 1.4 on the strip and 1.5 now in the feed, 1.5 is fetched. A check
    // that gave neither answer falls back to the version that was pending at the start.
    const QString version =
        verdict.kind == Appcast::Verdict::Kind::updateAvailable ? verdict.item.shortVersion : pendingVersion;
    auto fetching = UpdateDownload::fetch(version);
    const std::variant<QString, UpdateDownload::Failure> fetched = co_await std::move(fetching);
    if (!self)
        co_return;
    if (const QString* saved = std::get_if<QString>(&fetched)) {
        // Shown selected in the file manager; the app never opens or runs it.
        auto revealing = self->m_workspace().reveal({QUrl::fromLocalFile(*saved)});
        // Idle is set before the reveal is awaited, so the strip does not wait on the file
        // manager; nothing touches the banner after that await.
        if (self)
            self->setPhase(Phase::idle);
        co_await std::move(revealing);
        co_return;
    }
    self->setPhase(Phase::failed);
}

void UpdateBanner::setPending(std::optional<UpdateChecker::Offer> pending) {
    if (m_pending == pending)
        return;
    m_pending = std::move(pending);
    showState();
}

void UpdateBanner::setPhase(Phase phase) {
    if (m_phase == phase)
        return;
    m_phase = phase;
    showState();
}

// Redraws the strip from the offer and the phase. At most one of the download link, the
// downloading text and the browser link is visible, as each is tied to a different action; the
// link that dismisses the offer stays throughout.
void UpdateBanner::showState() {
    const UpdateBannerRules::Look look = UpdateBannerRules::look(m_pending, m_phase);
    // The parts are made before the banner shows, so they show with it.
    if (look.visible)
        makeContents();
    setVisible(look.visible);
    if (!m_chrome)
        return;
    m_message->setText(look.text);
    m_download->setVisible(look.action == UpdateBannerRules::Action::download);
    m_downloading->setVisible(look.action == UpdateBannerRules::Action::downloading);
    m_browser->setVisible(look.action == UpdateBannerRules::Action::browserLink);
}

} // namespace tolvan
