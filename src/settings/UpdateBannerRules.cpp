/*
 * Derives the banner's look afresh from the pending offer and the download phase, keeping nothing
 * between calls.
 */
#include "settings/UpdateBannerRules.h"

namespace tolvan::UpdateBannerRules {

QString text(const QString& version) {
    return QStringLiteral("Tolvan ") + version +
           QStringLiteral(
               " is out. Download it, unpack the archive and install it as its README says, then reopen Tolvan.");
}

Look look(const std::optional<UpdateChecker::Offer>& pending, Phase phase) {
    // Without an offer the phase is ignored and the default, hidden look is returned.
    if (!pending)
        return {};
    Look shown;
    shown.visible = true;
    shown.text = text(pending->version);
    switch (phase) {
    case Phase::idle:
        shown.action = Action::download;
        break;
    case Phase::working:
        shown.action = Action::downloading;
        break;
    // After a failure the link takes the place of the download button.
    case Phase::failed:
        shown.action = Action::browserLink;
        break;
    }
    return shown;
}

} // namespace tolvan::UpdateBannerRules
