// Takes a picture of a region of an X11 window once the region has stood still for a while: the
// region is read many times a second, so a short pause between two changes is caught, which a
// picture now and then by a separate program would mostly miss on a loaded machine.
// Usage: roror_still_picture <window id> <WxH+X+Y> <still ms> <limit ms> <out.ppm>
// Exits 0 with the picture written (binary PPM), 1 when the region did not stand still for that
// long within the limit, 2 on bad arguments or when the window cannot be read at all.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The region's pixels as the server holds them; empty when it cannot be read (window unmapped,
// region outside it).
std::vector<char> readRegion(Display* display, Window window, int x, int y, unsigned width, unsigned height,
                             XImage** kept)
{
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<char> bytes(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * image->height);
    if (*kept)
        XDestroyImage(*kept);
    *kept = image;
    return bytes;
}

// The position of the lowest set bit of a colour mask.
int shiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

bool writePpm(const char* path, XImage* image)
{
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    std::fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
    const int shifts[3] = {shiftOf(image->red_mask), shiftOf(image->green_mask), shiftOf(image->blue_mask)};
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    std::vector<unsigned char> line(static_cast<size_t>(image->width) * 3);
    for (int row = 0; row < image->height; ++row) {
        for (int column = 0; column < image->width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            for (int channel = 0; channel < 3; ++channel) {
                const unsigned long top = masks[channel] >> shifts[channel];
                const unsigned long value = (pixel & masks[channel]) >> shifts[channel];
                line[static_cast<size_t>(column) * 3 + channel]
                    = static_cast<unsigned char>(top ? value * 255 / top : 0);
            }
        }
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned width = 0;
    unsigned height = 0;
    int x = 0;
    int y = 0;
    if (argc != 6 || std::sscanf(argv[2], "%ux%u+%d+%d", &width, &height, &x, &y) != 4 || !width || !height) {
        std::fprintf(stderr, "usage: %s <window id> <WxH+X+Y> <still ms> <limit ms> <out.ppm>\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const auto still = std::chrono::milliseconds(std::atoi(argv[3]));
    const auto limit = std::chrono::milliseconds(std::atoi(argv[4]));
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);

    const auto start = Clock::now();
    XImage* image = nullptr;
    std::vector<char> last;
    auto since = start;
    bool everRead = false;
    int result = 1;
    while (Clock::now() - start < limit) {
        const auto now = Clock::now();
        std::vector<char> shot = readRegion(display, window, x, y, width, height, &image);
        if (shot.empty()) {
            last.clear();
        } else {
            everRead = true;
            if (shot != last) {
                last = std::move(shot);
                since = now;
            } else if (now - since >= still) {
                result = writePpm(argv[5], image) ? 0 : 2;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    if (result == 1 && !everRead) {
        std::fprintf(stderr, "the window's region could not be read\n");
        result = 2;
    }
    if (image)
        XDestroyImage(image);
    XCloseDisplay(display);
    return result;
}
