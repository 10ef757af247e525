/*
 * Turns the appearance preference into an application palette through a callback that
 * AppearanceSetting holds.
 */
#include "shell/ui/AppearanceApplier.h"

#include "look/LookPalette.h"
#include "settings/AppearanceSetting.h"

#include <QApplication>
#include <QPalette>

namespace tolvan {

void installAppearanceApplier() {
    // Copied before the applier can set a palette; taken later, it could hold the light or dark
    // one, and system would restore that.
    const QPalette platform = QApplication::palette();
    AppearanceSetting::setApplier([platform](AppearancePreference preference) {
        if (!qApp)
            return;
        switch (preference) {
        case AppearancePreference::system:
            // An equal palette is not set again.
            if (QApplication::palette() != platform)
                QApplication::setPalette(platform);
            break;
        case AppearancePreference::light:
            QApplication::setPalette(applicationPalette(Appearance::light));
            break;
        case AppearancePreference::dark:
            QApplication::setPalette(applicationPalette(Appearance::dark));
            break;
        }
    });
}

} // namespace tolvan
