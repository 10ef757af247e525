/*
 * Answers each desktop switch with false, without waiting for anything.
 */
#include "board/NoWorkspaces.h"

namespace tolvan {

QCoro::Task<bool> NoWorkspaces::goToDesktop(QString) {
    co_return false;
}

} // namespace tolvan
