#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace tolvan {

// Where the badge companion's badges go: the images of the badges with their labels, the badge of each folder,
// and the folders whose contents the file manager shows with badges. Main thread only.
class BadgeController {
public:
    virtual ~BadgeController() = default;

    // The image (an SVG document) and label of a badge identifier.
    virtual void setBadgeImage(const QByteArray& svg, const QString& label, const QString& identifier) = 0;
    // Badges the folder with the identifier's badge; "" removes the folder's badge.
    virtual void setBadgeIdentifier(const QString& identifier, const QUrl& folder) = 0;
    // The folders whose items are badged; an empty list clears every badge this controller set.
    virtual void setDirectoryURLs(const QList<QUrl>& directories) = 0;
};

} // namespace tolvan
