/*
 * Creates the notice at first use and returns that same object afterwards.
 */
#include "settings/UpdateAvailabilityNotice.h"

namespace tolvan {

UpdateAvailabilityNotice& UpdateAvailabilityNotice::shared() {
    static UpdateAvailabilityNotice notice;
    return notice;
}

} // namespace tolvan
