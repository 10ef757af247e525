#pragma once

#include "platform/Announcer.h"

#include <QStringList>

namespace tolvan::test {

// Records every sentence announced, in order.
class RecordingAnnouncer : public Announcer {
public:
    void announce(const QString& sentence) override {
        if (!sentence.isEmpty())
            announced.append(sentence);
    }

    QStringList announced;
};

} // namespace tolvan::test
