#pragma once

// What the detail pane benchmarks share: a workspace that reveals and opens nothing, and a pane laid out at a size
// and painted completely into an image, as its window's frame would be.

#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QImage>
#include <QWidget>

namespace tolvan::bench {

class QuietWorkspace : public Workspace {
public:
    QCoro::Task<bool> reveal(QList<QUrl>) override { co_return true; }
    bool open(const QUrl&) override { return true; }
};

inline void paintAt(QWidget& widget, QSize size, QImage& image) {
    widget.resize(size);
    widget.show();
    QCoreApplication::sendPostedEvents();
    widget.render(&image);
}

} // namespace tolvan::bench
