#pragma once

#include <QObject>

namespace tolvan {

// The desktop's Reduce Motion setting: whether animations should be left out. Views read it when they are about to
// animate and follow its changes. Lives on the main thread.
class MotionPreference : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True when the user asked for less motion: changes then happen at once, without animation.
    virtual bool reduceMotion() const = 0;

signals:
    // The setting changed.
    void reduceMotionChanged();
};

// The animation length to use: the given one, or none while motion is reduced. Without a preference it animates.
int animationMilliseconds(const MotionPreference* preference, int milliseconds);

} // namespace tolvan
