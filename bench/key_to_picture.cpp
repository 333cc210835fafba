// Key press to picture, measured from outside the game as a player sees it:
// a key goes to the window through XTest and the window's pixels are read
// back through X until they change. The peer is a window of this tool's own
// that repaints itself on each key press, timed the same way in the same
// run: what X alone takes from a key to a changed picture.
//   key_to_picture WINDOW_NAME PRESSES [SPACING_MS STILL_MS]
// The named window must show the duel: the arrow keys move KALDREN, right
// and left in turn, so that he stays where he is. The presses come at
// random moments 40 to 140 ms apart, or, with SPACING_MS and STILL_MS, that
// many ms apart after STILL_MS of stillness: a window that sleeps while the
// game is still is then asleep at each press.
//   key_to_picture --start-up RUNS WINDOW_NAME PROGRAM [ARGUMENTS]
// times the start of PROGRAM to the first lit pixel of its window instead.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double refresh_ms = 1000.0 / 60.0;
constexpr double target_median_ms = 10.0;
constexpr double target_still_median_ms = 6.0;  // presses into a window that sleeps
constexpr double target_slowest_ms = refresh_ms + 5.0;
constexpr auto give_up = std::chrono::milliseconds(500);

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

std::optional<Window> find_window(Display* display, Window under, const char* name) {
    char* window_name = nullptr;
    if (XFetchName(display, under, &window_name) != 0 && window_name != nullptr) {
        const bool same = std::strcmp(window_name, name) == 0;
        XFree(window_name);
        if (same) return under;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) found = find_window(display, children[i], name);
    if (children != nullptr) XFree(children);
    return found;
}

// The pixels of a part of a window, as X gives them.
std::vector<char> pixels(Display* display, Window window, const Box& box) {
    XImage* image = XGetImage(display, window, box.x, box.y, static_cast<unsigned>(box.width),
                              static_cast<unsigned>(box.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<char> bytes(image->data, image->data + image->bytes_per_line * image->height);
    XDestroyImage(image);
    return bytes;
}

Box whole(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return {0, 0, attributes.width, attributes.height};
}

// The smallest box around the pixels that differ between two whole-window
// pictures of the given width.
std::optional<Box> changed_box(const std::vector<char>& before, const std::vector<char>& after,
                               const Box& all) {
    if (before.size() != after.size() || before.empty()) return std::nullopt;
    const std::size_t row_bytes = before.size() / static_cast<std::size_t>(all.height);
    const std::size_t pixel_bytes = row_bytes / static_cast<std::size_t>(all.width);
    int left = all.width, right = -1, top = all.height, bottom = -1;
    for (int y = 0; y < all.height; ++y)
        for (int x = 0; x < all.width; ++x) {
            const std::size_t at =
                static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x) * pixel_bytes;
            if (std::memcmp(&before[at], &after[at], pixel_bytes) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0) return std::nullopt;
    return Box{left, top, right - left + 1, bottom - top + 1};
}

void tap(Display* display, KeySym key, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), down ? True : False, CurrentTime);
    XFlush(display);
}

// When the presses come: at random moments (spacing_ms 0), or spacing_ms
// apart after still_ms without a press.
struct PressTiming {
    int spacing_ms = 0;
    int still_ms = 0;
};

// Milliseconds from each press to the first read that shows a change in box.
std::vector<double> time_presses(Display* display, Window window, const Box& box, int presses,
                                 const PressTiming& timing) {
    std::vector<double> times;
    std::mt19937 random(16);
    std::uniform_int_distribution<int> pause_ms(40, 140);
    std::this_thread::sleep_for(std::chrono::milliseconds(timing.still_ms));
    for (int press = 0; press < presses; ++press) {
        const auto pressed = Clock::now();
        const KeySym key = press % 2 == 0 ? XK_Right : XK_Left;
        const std::vector<char> before = pixels(display, window, box);
        tap(display, key, true);
        const auto start = Clock::now();
        bool changed = false;
        while (Clock::now() - start < give_up)
            if ((changed = pixels(display, window, box) != before)) break;
        const std::chrono::duration<double, std::milli> taken = Clock::now() - start;
        tap(display, key, false);
        if (changed) times.push_back(taken.count());
        // Presses at random moments, not in step with the refresh.
        if (timing.spacing_ms == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
        else
            std::this_thread::sleep_until(pressed + std::chrono::milliseconds(timing.spacing_ms));
    }
    return times;
}

// The peer: a window that paints itself another colour at each key press,
// served by a thread with a connection of its own.
class EchoWindow {
public:
    explicit EchoWindow(const char* display_name) : display_(XOpenDisplay(display_name)) {
        if (display_ == nullptr) return;
        const int screen = DefaultScreen(display_);
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 200, 200, 0,
                                      BlackPixel(display_, screen), BlackPixel(display_, screen));
        XSelectInput(display_, window_, KeyPressMask | ExposureMask);
        XMapRaised(display_, window_);
        XSync(display_, False);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        thread_ = std::thread([this] { serve(); });
    }
    ~EchoWindow() {
        if (display_ == nullptr) return;
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        XFreeGC(display_, gc_);
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    Window window() const { return window_; }
    bool ok() const { return display_ != nullptr; }

private:
    void serve() {
        unsigned long colour = 0x202020;
        while (!stop_) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != KeyPress) continue;
                colour ^= 0xFFFFFF;
                XSetForeground(display_, gc_, colour);
                XFillRectangle(display_, window_, gc_, 0, 0, 200, 200);
                XFlush(display_);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    Display* display_;
    Window window_ = 0;
    GC gc_{};
    std::thread thread_;
    volatile bool stop_ = false;
};

struct Summary {
    double median = 0, slowest = 0, tenth_slowest = 0;
    std::size_t count = 0;
};

Summary summarise(std::vector<double> times) {
    Summary summary;
    summary.count = times.size();
    if (times.empty()) return summary;
    std::sort(times.begin(), times.end());
    summary.median = times[times.size() / 2];
    summary.slowest = times.back();
    summary.tenth_slowest = times[times.size() * 9 / 10];
    return summary;
}

// Windows come and go while they are looked at: an error about one that has
// gone is no fault of the measurement.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

bool any_lit(const std::vector<char>& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char byte) { return byte != 0; });
}

// Milliseconds from the fork of the program to the first read of its window
// that shows a pixel other than black; negative when that never came.
double start_to_picture(Display* display, const char* window_name, char** program) {
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        execvp(program[0], program);
        _exit(127);
    }
    double taken = -1;
    while (Clock::now() - start < std::chrono::seconds(10)) {
        const std::optional<Window> window = find_window(display, DefaultRootWindow(display), window_name);
        XWindowAttributes attributes{};
        if (window && XGetWindowAttributes(display, *window, &attributes) != 0 &&
            attributes.map_state == IsViewable &&
            any_lit(pixels(display, *window, whole(display, *window)))) {
            taken = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return taken;
}

int time_start_up(Display* display, int runs, const char* window_name, char** program) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double ms = start_to_picture(display, window_name, program);
        if (ms >= 0) times.push_back(ms);
    }
    const Summary summary = summarise(times);
    std::printf(
        "Start to the first picture in the window, %zu of %d runs: median %.1f ms, slowest %.1f ms; "
        "target at most 100 ms %s\n",
        summary.count, runs, summary.median, summary.slowest,
        summary.count > 0 && summary.median <= 100.0 ? "met" : "MISSED");
    return summary.count == static_cast<std::size_t>(runs) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--start-up") == 0) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            std::fprintf(stderr, "key_to_picture: no X display\n");
            return 1;
        }
        XSetErrorHandler(ignore_x_error);
        const int status = time_start_up(display, std::max(1, std::atoi(argv[2])), argv[3], argv + 4);
        XCloseDisplay(display);
        return status;
    }
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr,
                     "usage: key_to_picture WINDOW_NAME PRESSES [SPACING_MS STILL_MS]\n"
                     "       key_to_picture --start-up RUNS WINDOW_NAME PROGRAM [ARGUMENTS]\n");
        return 2;
    }
    const int presses = std::max(2, std::atoi(argv[2]));
    PressTiming timing;
    if (argc == 5) timing = PressTiming{std::max(1, std::atoi(argv[3])), std::max(0, std::atoi(argv[4]))};
    const double median_target_ms = timing.spacing_ms > 0 ? target_still_median_ms : target_median_ms;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "key_to_picture: no X display\n");
        return 1;
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "key_to_picture: the X server has no XTest\n");
        return 1;
    }
    const std::optional<Window> game = find_window(display, DefaultRootWindow(display), argv[1]);
    if (!game) {
        std::fprintf(stderr, "key_to_picture: no window named %s\n", argv[1]);
        return 1;
    }
    // Where the picture changes when KALDREN moves: found from one press.
    XSetInputFocus(display, *game, RevertToParent, CurrentTime);
    const Box all = whole(display, *game);
    const std::vector<char> before = pixels(display, *game, all);
    tap(display, XK_Right, true);
    tap(display, XK_Right, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::optional<Box> box = changed_box(before, pixels(display, *game, all), all);
    if (!box) {
        std::fprintf(stderr, "key_to_picture: the window did not change at a key press\n");
        return 1;
    }
    tap(display, XK_Left, true);
    tap(display, XK_Left, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Summary window = summarise(time_presses(display, *game, *box, presses, timing));

    Summary peer;
    {
        EchoWindow echo(nullptr);
        if (echo.ok()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            XSetInputFocus(display, echo.window(), RevertToParent, CurrentTime);
            XSync(display, False);
            peer = summarise(time_presses(display, echo.window(), Box{0, 0, 200, 200}, presses, timing));
        }
    }
    XCloseDisplay(display);

    if (timing.spacing_ms > 0)
        std::printf(
            "Key to picture from outside (XTest key, X pixel reads), %zu of %d presses %d ms apart after %d "
            "ms "
            "of stillness, ms:\n",
            window.count, presses, timing.spacing_ms, timing.still_ms);
    else
        std::printf("Key to picture from outside (XTest key, X pixel reads), %zu of %d presses, ms:\n",
                    window.count, presses);
    std::printf("  window   median %.2f, 90%% within %.2f, slowest %.2f (changes in %dx%d at %d,%d)\n",
                window.median, window.tenth_slowest, window.slowest, box->width, box->height, box->x, box->y);
    std::printf("  peer     median %.2f, 90%% within %.2f, slowest %.2f (an X window repainting itself)\n",
                peer.median, peer.tenth_slowest, peer.slowest);
    const bool median_met = window.count > 0 && window.median <= median_target_ms;
    const bool slowest_met = window.count > 0 && window.slowest <= target_slowest_ms;
    std::printf("  targets: median at most %.0f ms %s; slowest at most %.1f ms (a refresh + 5 ms) %s\n",
                median_target_ms, median_met ? "met" : "MISSED", target_slowest_ms,
                slowest_met ? "met" : "MISSED");
    return window.count == static_cast<std::size_t>(presses) ? 0 : 1;
}
