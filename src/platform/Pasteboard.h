#pragma once

#include <QString>

namespace tolvan {

// The desktop's general clipboard, as plain text. Called on the main thread.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Replaces whatever the clipboard holds with the text, as plain text only.
    virtual void setText(const QString& text) = 0;
    // The plain text the clipboard holds now (empty when it holds none).
    virtual QString text() const = 0;
};

} // namespace tolvan
