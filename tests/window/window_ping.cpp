// Asks an X11 window whether its program still serves its events, the way a window manager does:
// a _NET_WM_PING message, which the program's window thread sends back to the root window while it
// handles events. Prints how long the answer took, in ms.
// Usage: roror_window_ping <window id> <budget ms>; exits 0 when answered within the budget, 1 when
// not, 2 on a usage or display error.

#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <window id> <budget ms>\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const long budgetMs = std::strtol(argv[2], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // The answer is sent to the root window for whoever listens to its structure.
    XSelectInput(display, root, StructureNotifyMask);
    // A stamp of our own, so that an answer to someone else's ping is not taken for ours.
    const long stamp = static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    const auto sent = std::chrono::steady_clock::now();
    if (!XSendEvent(display, window, False, NoEventMask, &event)) {
        std::fprintf(stderr, "cannot send to the window\n");
        return 2;
    }
    XFlush(display);
    const auto elapsedMs = [&sent] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
    };
    while (elapsedMs() <= budgetMs) {
        while (XPending(display) > 0) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.message_type == protocols
                && static_cast<Atom>(answer.xclient.data.l[0]) == ping && answer.xclient.data.l[1] == stamp) {
                const long took = static_cast<long>(elapsedMs());
                std::printf("%ld\n", took);
                XCloseDisplay(display);
                return took <= budgetMs ? 0 : 1;
            }
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 10);
    }
    std::printf("no answer within %ld ms\n", budgetMs);
    XCloseDisplay(display);
    return 1;
}
