#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QUrl>

namespace tolvan::test {

// A workspace that shows nothing and records every request, answering with the set outcomes.
class RecordingWorkspace : public Workspace {
public:
    QCoro::Task<bool> reveal(QList<QUrl> items) override {
        reveals.append(items);
        co_return revealAnswer;
    }
    bool open(const QUrl& url) override {
        opened.append(url);
        return openAnswer;
    }

    QList<QList<QUrl>> reveals;
    QList<QUrl> opened;
    bool revealAnswer = true;
    bool openAnswer = true;
};

} // namespace tolvan::test
