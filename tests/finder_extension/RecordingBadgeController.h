/*
 * Stores the arguments of each call in public members for a test to compare. Images and badges
 * pile up in call order, while the folder list holds the last assignment, with a count beside it.
 */
#pragma once

#include "finder_extension/BadgeController.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace tolvan::test {

// A badge controller that draws nothing and records every call.
class RecordingBadgeController : public BadgeController {
public:
    struct Image {
        QByteArray svg;
        QString label;
        QString identifier;
    };

    void setBadgeImage(const QByteArray& svg, const QString& label, const QString& identifier) override {
        images.append({svg, label, identifier});
    }
    void setBadgeIdentifier(const QString& identifier, const QUrl& folder) override {
        badges.append({identifier, folder});
    }
    void setDirectoryURLs(const QList<QUrl>& list) override {
        directories = list;
        ++directoryAssignments;
    }

    // Leaves images and directories alone, so directories can still show a list assigned before
    // the call.
    void clear() {
        badges.clear();
        directoryAssignments = 0;
    }

    QList<Image> images;
    QList<QPair<QString, QUrl>> badges;
    QList<QUrl> directories;
    int directoryAssignments = 0;
};

} // namespace tolvan::test
