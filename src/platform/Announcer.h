#pragma once

#include <QString>

namespace tolvan {

// The one road of every spoken announcement: a sentence handed to assistive technologies (a screen reader reads it
// out), with nothing shown on screen. Called on the main thread.
class Announcer {
public:
    virtual ~Announcer() = default;

    // Announces the sentence; an empty sentence announces nothing.
    virtual void announce(const QString& sentence) = 0;
};

} // namespace tolvan
