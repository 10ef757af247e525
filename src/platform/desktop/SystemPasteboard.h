#pragma once

#include "platform/Pasteboard.h"

namespace tolvan {

// The clipboard of the desktop session (QClipboard's clipboard mode). Needs a QGuiApplication.
class SystemPasteboard : public Pasteboard {
public:
    void setText(const QString& text) override;
    QString text() const override;
};

} // namespace tolvan
