/*
 * Yields zero only for a non-null preference that reduces motion.
 */
#include "platform/MotionPreference.h"

namespace tolvan {

int animationMilliseconds(const MotionPreference* preference, int milliseconds) {
    return preference && preference->reduceMotion() ? 0 : milliseconds;
}

} // namespace tolvan
