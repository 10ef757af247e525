#pragma once

#include "platform/Defaults.h"
#include "settings/UpdateChecker.h"

#include <QString>
#include <QUrl>

namespace tolvan::test {

// The standard checker over the test's defaults, its feed fetched by the real transport from the local server's
// port.
inline UpdateChecker localUpdateChecker(const QString& defaultsPath, quint16 port) {
    UpdateChecker made = UpdateChecker::standard();
    made.defaults = Defaults(defaultsPath);
    made.transport = [port](QUrl url) {
        url.setPort(port);
        return UpdateChecker::fetchFeed(url);
    };
    return made;
}

} // namespace tolvan::test
