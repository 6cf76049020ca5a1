// Drops files on an X window the way a file manager does, by the drag-and-drop protocol of the
// X desktops (XDND): enter, position, drop, then the file list handed over as the selection.
//
//   xdnd_drop WINDOW_ID FILE...
//
// Exit code 0 once the window has said it is finished with the drop.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Runs the source side of one drag-and-drop exchange from a single process. It builds the URI list
// first, takes ownership of the drag selection, then announces the drag to the target. From there
// an event loop reacts to whatever the target sends: an accepting status triggers the drop, a
// selection request is answered with the list, and a finished message ends the run. One deadline
// covers the whole exchange.
constexpr long XDND_VERSION = 5;
constexpr int TIMEOUT_SECONDS = 20;

struct Atoms {
    Atom aware, selection, enter, position, status, drop, finished, actionCopy, uriList;
};

Atoms InternAtoms(Display* display)
{
    // False makes the server create a name that does not exist yet, so the result is a usable atom
    // even if no other client has interned it.
    auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    return Atoms{atom("XdndAware"),    atom("XdndSelection"),  atom("XdndEnter"),
                 atom("XdndPosition"), atom("XdndStatus"),     atom("XdndDrop"),
                 atom("XdndFinished"), atom("XdndActionCopy"), atom("text/uri-list")};
}

void SendClientMessage(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected. XSendEvent only queues the request, hence the flush.
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// Paths go out as file URIs, every byte but the unreserved ones escaped.
std::string FileUri(const std::string& path)
{
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW_ID FILE...\n");
        return 2;
    }
    // Base 0 accepts both decimal and 0x-prefixed window IDs.
    const Window target = Window(std::strtoul(argv[1], nullptr, 0));
    std::string list;
    for (int i = 2; i < argc; ++i) list += FileUri(argv[i]) + "\r\n";

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xdnd_drop: no display\n");
        return 1;
    }
    const Atoms atoms = InternAtoms(display);
    // Never mapped; it serves as selection owner and as the address for the target's replies.
    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, atoms.selection, source, CurrentTime);

    // The drop lands in the middle of the window.
    XWindowAttributes attributes;
    XGetWindowAttributes(display, target, &attributes);
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
                          &rootX, &rootY, &child);

    // The version sits in the top byte, 5 << 24 = 0x05000000. The low bit stays clear, meaning the
    // offered types fit in this message.
    SendClientMessage(display, target, atoms.enter, long(source), XDND_VERSION << 24, long(atoms.uriList), 0, 0);
    // Root coordinates share one long, x in the upper half: (300, 200) gives 0x012C00C8.
    SendClientMessage(display, target, atoms.position, long(source), 0, (long(rootX) << 16) | rootY, CurrentTime,
                      long(atoms.actionCopy));

    bool dropped = false;
    const time_t until = time(nullptr) + TIMEOUT_SECONDS;
    while (time(nullptr) < until) {
        // XNextEvent blocks on an empty queue, which would keep the loop from noticing its
        // deadline.
        if (XPending(display) == 0) {
            struct timespec pause {
                0, 10 * 1000 * 1000
            };
            nanosleep(&pause, nullptr);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // A target may send several statuses; the flag keeps the drop to one.
        if (event.type == ClientMessage && event.xclient.message_type == atoms.status && !dropped) {
            if ((event.xclient.data.l[1] & 1) == 0) {
                std::fprintf(stderr, "xdnd_drop: the window refuses the drop\n");
                return 1;
            }
            SendClientMessage(display, target, atoms.drop, long(source), 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (event.type == SelectionRequest) {
            // The window asks for the file list: put it on its property and tell it so.
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // None tells the requestor the conversion was refused, so requests for other types
            // still get an answer.
            reply.xselection.property = None;
            if (request.target == atoms.uriList && request.property != None) {
                // The data must be stored before the notification goes out, since the requestor
                // reads the property on receiving it.
                XChangeProperty(display, request.requestor, request.property, atoms.uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
            // Selection ownership ends with the connection, so it stays open until the target is
            // done.
            XCloseDisplay(display);
            return 0;
        }
    }
    std::fprintf(stderr, "xdnd_drop: the window did not finish the drop\n");
    XCloseDisplay(display);
    return 1;
}
