// A stand-in for a file manager in another process, speaking the X drag-and-drop protocol (XDND 5) itself as file
// managers do: a small window titled "File drag source"; pressing the pointer in it drags the file named on the
// command line, offering a copy or a move and proposing the move, as a file manager does within one disk. When the
// drop target performs a move, it deletes the original, as a file manager would. It prints "dropped: copy",
// "dropped: move" or "dropped: none" and ends.
//
//   tolvan_test_file_drag_source <file> [x y]   (the window's place on the screen, 0 0 when not given)
#include <xcb/xcb.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

// Connects to the X server, shows one small window and runs a single event loop that turns pointer
// events into the source side of a drag. A button press takes the drag selection, motion looks for
// a window that speaks the protocol and tells it where the pointer is, and the release ends in a
// drop or a leave. Answers from the target come back through the same loop as client messages and
// selection requests. The helpers share the connection, the root, the window and the atom table
// set here, so main fills these before it calls the helpers that use them.
xcb_connection_t* c = nullptr;
xcb_window_t root = XCB_NONE;
xcb_window_t source = XCB_NONE;

// Creates the atom when the server does not have it yet (the 0 is only_if_exists), so XCB_NONE
// comes back only when the request itself fails. The reply is the caller's to free.
xcb_atom_t atom(const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return a;
}

// The order of the fields is the order of the list in main, which fills them by position: a field
// added or moved here must be added or moved there too.
struct Atoms {
    xcb_atom_t aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, actionMove,
        actionList, uriList, plainText, wmName, utf8;
} A;

// The percent-encoded file URL of an absolute path.
std::string fileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned, because isalnum takes no negative values and ch >> 4 must stay within 0 to 15 as
    // an index into hex.
    for (unsigned char ch : path) {
        if (std::isalnum(ch) || std::strchr("/-._~", ch)) {
            url += static_cast<char>(ch);
        } else {
            url += '%';
            url += hex[ch >> 4];
            url += hex[ch & 15];
        }
    }
    return url;
}

std::optional<uint32_t> xdndVersion(xcb_window_t window) {
    // Reads one 32-bit unit at most, as the property holds a single number. A window without the
    // property answers with another type and length 0, which leaves the version empty.
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, A.aware, XCB_ATOM_ATOM, 0, 1), nullptr);
    std::optional<uint32_t> version;
    if (reply && reply->type == XCB_ATOM_ATOM && xcb_get_property_value_length(reply) >= 4)
        version = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return version;
}

// The XDND-aware window under the root point, going down from the top-level frame to the client window.
xcb_window_t awareWindowAt(int16_t x, int16_t y) {
    // Each step asks for the child of the current window that holds the point. The coordinates
    // stay those of the root throughout, because the root is the source window of each
    // translation. At most eight levels are tried.
    xcb_window_t window = root;
    for (int depth = 0; depth < 8; ++depth) {
        auto* reply = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, root, window, x, y), nullptr);
        const xcb_window_t child = reply ? reply->child : XCB_NONE;
        std::free(reply);
        // The bottom of the tree, or this program's own window: no target, so a drag that has not
        // left the source window sends nothing.
        if (child == XCB_NONE || child == source)
            return XCB_NONE;
        // Only the presence of a version counts here; its number is not compared with the 5 that
        // main announces.
        if (xdndVersion(child))
            return child;
        window = child;
    }
    return XCB_NONE;
}

void sendMessage(xcb_window_t to, xcb_atom_t type, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
    xcb_client_message_event_t event{};
    // Format 32 makes the server treat the data as five 32-bit values. The first one names the
    // sender in each of these messages, which is how the target knows where to send its answers.
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = to;
    event.type = type;
    event.data.data32[0] = source;
    event.data.data32[1] = l1;
    event.data.data32[2] = l2;
    event.data.data32[3] = l3;
    event.data.data32[4] = l4;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever that client has selected.
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // The main loop waits on the socket and does not flush, so a message left in the output buffer
    // would stay there.
    xcb_flush(c);
}

// Gives the dragged file to the target that asks for it.
void answer(const xcb_selection_request_event_t* request, const std::string& uri) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    // XCB_NONE is the refusal. It stays for another selection or a type not offered, so the
    // requestor still gets an answer and does not wait in vain.
    notify.property = XCB_NONE;
    if (request->selection == A.selection && (request->target == A.uriList || request->target == A.plainText)) {
        // A text/uri-list ends its lines with CR LF; the plain text is the bare URL.
        const std::string data = request->target == A.uriList ? uri + "\r\n" : uri;
        // A requestor that names no property gets the data under the target's own atom, the
        // convention for old clients.
        const xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
        // The data must be in the property before the notice goes out, as the requestor reads it
        // on receiving the notice.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, request->target, 8,
                            static_cast<uint32_t>(data.size()), data.data());
        notify.property = property;
    }
    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}

// The next event, or null after the time-out.
xcb_generic_event_t* nextEvent(int timeoutMs) {
    // Looks in the queue first: while awareWindowAt waits for its replies, xcb may read events off
    // the socket too, and poll would then sleep although an event is at hand.
    if (xcb_generic_event_t* event = xcb_poll_for_event(c))
        return event;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return nullptr;
    // Can still be null when what arrived was no event; the caller counts that as a quiet turn.
    return xcb_poll_for_event(c);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file> [x y]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const std::string uri = fileUrl(path);
    // The place counts only when both numbers are given; with x alone the window goes to 0 0.
    const int16_t placeX = static_cast<int16_t>(argc >= 4 ? std::atoi(argv[2]) : 0);
    const int16_t placeY = static_cast<int16_t>(argc >= 4 ? std::atoi(argv[3]) : 0);

    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    root = screen->root;
    A = Atoms{atom("XdndAware"),     atom("XdndEnter"),      atom("XdndPosition"),   atom("XdndStatus"),
              atom("XdndLeave"),     atom("XdndDrop"),       atom("XdndFinished"),   atom("XdndSelection"),
              atom("XdndTypeList"),  atom("XdndActionCopy"), atom("XdndActionMove"), atom("XdndActionList"),
              atom("text/uri-list"), atom("text/plain"),     atom("_NET_WM_NAME"),   atom("UTF8_STRING")};

    source = xcb_generate_id(c);
    // The values follow the order of the mask bits, background before events. A press in the
    // window also grabs the pointer until the release, so motion and release keep coming when the
    // pointer is over other windows.
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                                        XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_MOTION};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source, root, placeX, placeY, 240, 160, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char* title = "File drag source";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, source, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(std::strlen(title)), title);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, source, A.wmName, A.utf8, 8,
                        static_cast<uint32_t>(std::strlen(title)), title);
    // Where the window goes: asked for by the program, as a user placing it would.
    const uint32_t hints[18] = {1u | 4u, 0, 0, 240, 160}; // USPosition | PPosition... then x, y (obsolete), w, h
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, source, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    const xcb_atom_t types[] = {A.uriList, A.plainText};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, source, A.typeList, XCB_ATOM_ATOM, 32, 2, types);
    const xcb_atom_t actions[] = {A.actionCopy, A.actionMove};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, source, A.actionList, XCB_ATOM_ATOM, 32, 2, actions);
    xcb_map_window(c, source);
    xcb_flush(c);

    bool dragging = false;
    xcb_window_t target = XCB_NONE;
    bool accepted = false;
    xcb_atom_t acceptedAction = XCB_NONE;
    xcb_timestamp_t lastTime = XCB_CURRENT_TIME;
    // Empty while the outcome is open. XCB_NONE inside it is an outcome too, "nothing was done",
    // and ends the loop as an action does.
    std::optional<xcb_atom_t> performed;
    bool dropped = false;
    // Only turns without an event add to idle, and just the drop sets it back: 600 turns of up to
    // 100 ms are about a minute of quiet in all, after which the program gives up.
    for (int idle = 0; idle < 600 && !performed;) {
        xcb_generic_event_t* event = nextEvent(100);
        if (!event) {
            ++idle;
            if (dropped && idle > 50)
                break; // no answer from the target within 5 s
            continue;
        }
        // The top bit marks events sent by another client, as the target's answers are; without
        // the mask they would match no case.
        switch (event->response_type & ~0x80) {
        case XCB_BUTTON_PRESS: {
            const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
            dragging = true;
            lastTime = press->time;
            // Owning the selection is what brings the target's requests for the data to this
            // window.
            xcb_set_selection_owner(c, source, A.selection, press->time);
            xcb_flush(c);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            if (!dragging || dropped)
                break;
            const auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            lastTime = motion->time;
            const xcb_window_t under = awareWindowAt(motion->root_x, motion->root_y);
            if (under != target) {
                if (target != XCB_NONE)
                    sendMessage(target, A.leave, 0, 0, 0, 0);
                target = under;
                // The former target's consent must not count for the new one, which has yet to
                // answer.
                accepted = false;
                // The version sits in the top byte. Bit 0 is clear, meaning no more than three
                // types, so the target finds them in the message and needs no look at the type
                // list.
                if (target != XCB_NONE)
                    sendMessage(target, A.enter, 5u << 24, A.uriList, A.plainText, XCB_NONE);
            }
            // The point is packed with x in the upper half: 300, 40 becomes 0x012C0028. The cast
            // of y keeps a negative value from spilling into x.
            if (target != XCB_NONE)
                sendMessage(target, A.position, 0,
                            (static_cast<uint32_t>(motion->root_x) << 16) | static_cast<uint16_t>(motion->root_y),
                            motion->time, A.actionMove);
            break;
        }
        case XCB_BUTTON_RELEASE: {
            if (!dragging)
                break;
            dragging = false;
            lastTime = reinterpret_cast<xcb_button_release_event_t*>(event)->time;
            if (target != XCB_NONE && accepted) {
                sendMessage(target, A.drop, 0, lastTime, 0, 0);
                dropped = true;
                // Quiet turns from before the drop must not use up the time the target has to
                // answer.
                idle = 0;
            } else {
                if (target != XCB_NONE)
                    sendMessage(target, A.leave, 0, 0, 0, 0);
                performed = XCB_NONE;
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // The first value is the sender, so a late status from a window the pointer has left
            // is ignored.
            if (message->type == A.status && message->data.data32[0] == target) {
                accepted = message->data.data32[1] & 1u;
                acceptedAction = message->data.data32[4];
            } else if (message->type == A.finished && dropped) {
                // Bit 0 says whether the target took the drop. When it did but names no action,
                // the action of its last status stands.
                const bool took = message->data.data32[1] & 1u;
                performed = took ? message->data.data32[2] : XCB_NONE;
                if (took && *performed == XCB_NONE)
                    performed = acceptedAction;
            }
            break;
        }
        case XCB_SELECTION_REQUEST:
            answer(reinterpret_cast<xcb_selection_request_event_t*>(event), uri);
            break;
        default:
            break;
        }
        // The typed pointers in the cases point into this block, so nothing may keep them beyond
        // the turn.
        std::free(event);
    }
    const xcb_atom_t action = performed.value_or(XCB_NONE);
    const char* taken = action == A.actionCopy ? "copy" : action == A.actionMove ? "move" : "none";
    // Comes after the loop, when the target has reported that it is done. Without such a report
    // the action is XCB_NONE and the file stays.
    if (action == A.actionMove)
        ::unlink(path.c_str());
    std::printf("dropped: %s\n", taken);
    // The line is written after the deletion, so whoever reads "dropped: move" finds the deletion
    // already attempted. The exit code is 0 for "none" as well.
    std::fflush(stdout);
    xcb_disconnect(c);
    return 0;
}
