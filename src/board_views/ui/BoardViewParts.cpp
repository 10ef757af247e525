// The parts of the board window body that the app builds from widgets of their own. Each is left out until its
// widget exists: the filter bar, the update banner, the due-soon list, the new-card sheet and the projects-and-tags
// sheet take their places here.
#include "board_views/ui/BoardViewParts.h"

namespace tolvan {

BoardViewParts BoardViewParts::standard() {
    BoardViewParts parts;
    return parts;
}

} // namespace tolvan
