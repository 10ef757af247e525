#pragma once

#include "settings/UpdateBannerRules.h"
#include "settings/UpdateChecker.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace tolvan {

class BannerChrome;
class ThemedLabel;
class Workspace;

// The strip first in the board's main column that says a newer version is out: "Download" fetches the archive
// and shows it selected in the file manager, "Not now" puts the offer aside until a still newer build. Takes no
// space while nothing is on offer. Reads and writes only the update keys, and reaches the network only through
// the update checker and the download.
class UpdateBanner final : public QWidget {
    Q_OBJECT

public:
    using Phase = UpdateBannerRules::Phase;

    // The checker the banner asks (the standard one in the app) and the workspace that shows the saved archive and
    // opens the product's site, asked for when first needed; the workspace must outlive the banner.
    UpdateBanner(UpdateChecker checker, std::function<Workspace&()> workspace, QWidget* parent = nullptr);

    const std::optional<UpdateChecker::Offer>& pending() const { return m_pending; }
    Phase phase() const { return m_phase; }

    // pending from the stored keys (the running build and the dismissed one).
    void refresh();
    // "Download": checks the feed again, then fetches the version on offer.
    void download();
    // "Not now": stores the pending build as dismissed and posts the availability notice.
    void dismiss();

    // https://<the site's host>/, where "Download in your browser" goes.
    static QUrl siteURL();

protected:
    void changeEvent(QEvent* event) override;

private:
    void makeContents();
    QToolButton* addLink(const QString& title, const QString& identifier, std::function<void()> action);
    void colourLinks();
    QCoro::Task<> runDownload();
    void setPending(std::optional<UpdateChecker::Offer> pending);
    void setPhase(Phase phase);
    void showState();

    UpdateChecker m_checker;
    std::function<Workspace&()> m_workspace;
    std::optional<UpdateChecker::Offer> m_pending;
    Phase m_phase = Phase::idle;
    BannerChrome* m_chrome = nullptr;
    QLabel* m_message = nullptr;
    QToolButton* m_download = nullptr;
    ThemedLabel* m_downloading = nullptr;
    QToolButton* m_browser = nullptr;
    QToolButton* m_notNow = nullptr;
};

} // namespace tolvan
