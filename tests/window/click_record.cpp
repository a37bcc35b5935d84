// Records every pointer click the X server carries out, from the server's own event stream (the
// RECORD extension), whoever sent it: one line per button release, the moment the program acts on
// a click, as "<button> <wall-clock ns>". The moment is the server's own time stamp of the event,
// not when this program got to read it, so a loaded machine delays the line, never moves the time.
// The moment is the earliest the stamp allows (stamps are whole milliseconds), so a click is never
// placed after what it caused. A stamp that is not the server's monotonic clock in milliseconds (the
// clock the moments are converted from) gives "<button> unknown".
// Usage: roror_click_record (DISPLAY names the server). Prints "ready" once recording; runs until
// killed or until the server goes. Exits 2 when the server has no RECORD extension.

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <sys/select.h>

namespace {

int64_t nanoseconds(clockid_t clock)
{
    timespec at{};
    clock_gettime(clock, &at);
    return int64_t(at.tv_sec) * 1000000000 + at.tv_nsec;
}

// The wall-clock moment of a server time stamp: the server stamps events with its monotonic clock
// in milliseconds, cut to 32 bits; the same clock read here tells how long ago that was.
bool wallClockOf(uint32_t serverMs, int64_t& wall)
{
    const int64_t monotonicNow = nanoseconds(CLOCK_MONOTONIC);
    const int64_t wallNow = nanoseconds(CLOCK_REALTIME);
    const uint32_t nowMs = uint32_t(monotonicNow / 1000000);
    const int64_t agoMs = int64_t(uint32_t(nowMs - serverMs));
    // Anything but a recent past means another clock: no moment rather than a wrong one.
    if (agoMs > 600000)
        return false;
    wall = wallNow - (monotonicNow - (monotonicNow / 1000000 - agoMs) * 1000000);
    return true;
}

bool ended = false;

void received(XPointer, XRecordInterceptData* data)
{
    if (data->category == XRecordStartOfData) {
        std::printf("ready\n");
        std::fflush(stdout);
    } else if (data->category == XRecordEndOfData)
        ended = true;
    if (data->category == XRecordFromServer && data->data_len > 0) {
        const auto* event = reinterpret_cast<const xEvent*>(data->data);
        if ((event->u.u.type & 0x7f) == ButtonRelease) {
            int64_t wall = 0;
            if (wallClockOf(event->u.keyButtonPointer.time, wall)) {
                std::printf("%u %lld\n", unsigned(event->u.u.detail), static_cast<long long>(wall));
                std::fflush(stdout);
            } else {
                std::printf("%u unknown\n", unsigned(event->u.u.detail));
                std::fflush(stdout);
            }
        }
    }
    XRecordFreeData(data);
}

} // namespace

int main()
{
    // One connection to set up the recording, one that carries the recorded events.
    Display* control = XOpenDisplay(nullptr);
    Display* stream = XOpenDisplay(nullptr);
    if (!control || !stream) {
        std::fprintf(stderr, "click record: cannot open the display\n");
        return 2;
    }
    int major = 0;
    int minor = 0;
    if (!XRecordQueryVersion(control, &major, &minor)) {
        std::fprintf(stderr, "click record: the server has no RECORD extension\n");
        return 2;
    }
    XRecordRange* range = XRecordAllocRange();
    range->device_events.first = ButtonPress;
    range->device_events.last = ButtonRelease;
    XRecordClientSpec clients = XRecordAllClients;
    XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    XFree(range);
    if (!context) {
        std::fprintf(stderr, "click record: cannot create a recording context\n");
        return 2;
    }
    XSync(control, False);
    if (!XRecordEnableContextAsync(stream, context, received, nullptr)) {
        std::fprintf(stderr, "click record: cannot start recording\n");
        return 2;
    }
    XFlush(stream);
    // "ready" (said as the recording starts) comes before any click recorded.
    while (!ended) {
        // What Xlib already read (the start of the recording comes with the enabling) first.
        XRecordProcessReplies(stream);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ConnectionNumber(stream), &readable);
        timeval wait{1, 0};
        if (select(ConnectionNumber(stream) + 1, &readable, nullptr, nullptr, &wait) < 0 && errno != EINTR)
            return 1;
        // A server gone is a read that fails, which ends this program through Xlib's handler.
        if (FD_ISSET(ConnectionNumber(stream), &readable))
            XEventsQueued(stream, QueuedAfterReading);
    }
    return 0;
}
