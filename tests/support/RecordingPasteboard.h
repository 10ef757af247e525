#pragma once

#include "platform/Pasteboard.h"

#include <QStringList>

namespace tolvan::test {

// A clipboard of its own that records every text put on it.
class RecordingPasteboard : public Pasteboard {
public:
    void setText(const QString& text) override { written.append(text); }
    QString text() const override { return written.isEmpty() ? QString() : written.last(); }

    QStringList written;
};

} // namespace tolvan::test
