/*
 * Works out what the focus panel shows next as a pure function of the current value and one event:
 * a start or a raised rating replaces it, a silent end hides it.
 */
#include "timing/FocusPresentation.h"

namespace tolvan {

FocusPresentation FocusPresentation::reduce(const FocusPresentation& current, const Event& event) {
    switch (event.kind()) {
    case Event::Kind::sessionStarted:
        return running(*event.session());
    case Event::Kind::sessionAdopted:
        return current;
    case Event::Kind::ratingRaised:
        return rating(*event.session());
    case Event::Kind::ratingResolved:
        switch (current.stage()) {
        case Stage::running:
            return current;
        case Stage::rating:
            // A late answer for session A leaves the panel alone when it already rates session B.
            return current.session()->id == event.sessionID() ? hidden() : current;
        case Stage::hidden:
            return hidden();
        }
        return current;
    case Event::Kind::sessionEndedSilently:
        return hidden();
    }
    return current;
}

} // namespace tolvan
