// cabtour: drives the display on a bench without a person at it. Starts the
// display program with a pseudo-terminal as its keypad line, then follows a
// tour script: key bytes on the keypad line, waits, and pictures of the X
// display saved as PNG files.
//
//   cabtour --out DIR --script FILE [--window WxH] -- PROGRAM [ARGS...]
//
// Script lines ('#' starts a comment; sim/README.md has the format with the
// keypad's byte codes):
//   at <ms>              wait until <ms> after the display's first frame
//                        (its first poll: mvbsim's clock starts there)
//   wait <ms>            wait <ms>
//   key <byte>...        keypad bytes, 250 ms apart (the display takes one
//                        key byte per 100 ms decode tick)
//   shot <name> <screen> save DIR/<name>.png of the screen with that index
//                        (19 the fault pop-up, 20 the diagnostics table)
// Before each picture the tour waits (up to 10 s, times
// CABDISPLAY_TEST_TIME_FACTOR) until the display says that screen is in
// front (its window's property _CABDISPLAY_SCREEN), and after it checks
// that it still is. The program is stopped once the script has run. Exit
// status: 0 when the script ran to its end with the program still running,
// every picture saved and showing its screen; 1 otherwise.
// The program gets this environment, keypad line aside: name its bus in
// CABDISPLAY_MVB (the tour runs the display against mvbsim, sim:PATH).
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

struct Options {
    std::string out, script;
    int width = 800, height = 600;
    std::vector<char*> program;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc)
            return false;
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--out") options.out = value;
        else if (name == "--script") options.script = value;
        else if (name == "--window") {
            if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2)
                return false;
        } else return false;
    }
    for (++i; i < argc; ++i)
        options.program.push_back(argv[i]);
    options.program.push_back(nullptr);
    return !options.out.empty() && !options.script.empty() && options.program.size() > 1;
}

// The master side of a fresh pseudo-terminal; its slave's path in slave.
int OpenKeypad(std::string& slave)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || !::ptsname(master))
        return -1;
    slave = ::ptsname(master);
    return master;
}

pid_t Start(const Options& options, const std::string& keypad)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the display ends with its tour
        ::setenv("CABDISPLAY_KEYPAD", keypad.c_str(), 1);
        ::execvp(options.program[0], options.program.data());
        std::fprintf(stderr, "cabtour: cannot start %s: %s\n", options.program[0], std::strerror(errno));
        ::_exit(127);
    }
    return pid;
}

bool Running(pid_t pid, int& status)
{
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

// The screen the display says is in front: the property of a window of
// the X display that the program with this process id owns (a top-level
// window, or one a window manager framed), or -1 when none says it yet.
long ScreenInFront(pid_t display)
{
    Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Atom screenAtom = XInternAtom(x, "_CABDISPLAY_SCREEN", False);
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    // A 32-bit property's first value, as Xlib gives it (a long).
    auto first = [x](Window window, Atom name, long& value) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool read = XGetWindowProperty(x, window, name, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                             &after, &data) == Success &&
                          format == 32 && count == 1 && data;
        if (read)
            value = *reinterpret_cast<long*>(data);
        if (data)
            XFree(data);
        return read;
    };
    std::vector<Window> windows(1, DefaultRootWindow(x));
    for (int depth = 0; depth < 3 && !windows.empty(); ++depth) {
        std::vector<Window> below;
        for (Window window : windows) {
            long screen = -1, pid = 0;
            if (depth > 0 && first(window, screenAtom, screen) && (!first(window, pidAtom, pid) || pid == display))
                return screen;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(x, window, &root, &parent, &children, &count)) {
                below.insert(below.end(), children, children + count);
                if (children)
                    XFree(children);
            }
        }
        windows.swap(below);
    }
    return -1;
}

// The tests' time factor (a whole number from 1 to 100, else 1).
int TimeFactor()
{
    const char* text = std::getenv("CABDISPLAY_TEST_TIME_FACTOR");
    const long factor = text ? std::strtol(text, nullptr, 10) : 1;
    return factor >= 1 && factor <= 100 ? static_cast<int>(factor) : 1;
}

bool Shot(const std::string& path, int width, int height)
{
    GdkWindow* root = gdk_get_default_root_window();
    int w = 0, h = 0;
    gdk_drawable_get_size(root, &w, &h);
    GdkPixbuf* picture = gdk_pixbuf_get_from_drawable(nullptr, root, nullptr, 0, 0, 0, 0, width < w ? width : w,
                                                      height < h ? height : h);
    const bool saved = picture && gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, nullptr);
    if (picture)
        g_object_unref(picture);
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: cabtour --out DIR --script FILE [--window WxH] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    if (!gdk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "cabtour: no X display\n");
        return 1;
    }
    std::ifstream script(options.script.c_str());
    if (!script) {
        std::fprintf(stderr, "cabtour: cannot read %s\n", options.script.c_str());
        return 1;
    }
    std::string keypad;
    const int master = OpenKeypad(keypad);
    if (master < 0) {
        std::fprintf(stderr, "cabtour: no pseudo-terminal for the keypad\n");
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const pid_t display = Start(options, keypad);
    int status = 0;
    bool ok = true;       // the display still runs
    bool wrong = false;   // a picture not saved or of another screen, a script line not understood
    // The script's clock starts with the first frame, however long the
    // display took to start (the sanitizer tree, a busy machine).
    const Clock::time_point first = Clock::now() + std::chrono::seconds(10 * TimeFactor());
    while (ok && ScreenInFront(display) < 0 && Clock::now() < first) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ok = Running(display, status);
    }
    if (ok && ScreenInFront(display) < 0) {
        std::fprintf(stderr, "cabtour: the display showed no screen within %d s\n", 10 * TimeFactor());
        wrong = true;
    }
    const Clock::time_point start = Clock::now();
    std::string line;
    while (ok && std::getline(script, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string command;
        if (!(words >> command))
            continue;
        if (command == "at" || command == "wait") {
            long ms = 0;
            words >> ms;
            const Clock::time_point until =
                (command == "at" ? start : Clock::now()) + std::chrono::milliseconds(ms);
            while (ok && Clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ok = Running(display, status);
            }
        } else if (command == "key") {
            unsigned value = 0;
            while (ok && words >> value) {
                const unsigned char byte = static_cast<unsigned char>(value);
                ok = ::write(master, &byte, 1) == 1 && Running(display, status);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        } else if (command == "shot") {
            std::string name;
            long screen = -1;
            if (!(words >> name >> screen)) {
                std::fprintf(stderr, "cabtour: a picture without the screen it shows: %s\n", line.c_str());
                wrong = true;
                continue;
            }
            // The screen must come; once one did not, the others are only
            // looked at.
            const Clock::time_point until = Clock::now() + std::chrono::seconds(10 * TimeFactor());
            long front = ScreenInFront(display);
            const bool atOnce = front == screen;
            while (ok && !wrong && front != screen && Clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ok = Running(display, status);
                front = ScreenInFront(display);
            }
            if (front == screen && !atOnce)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));   // it came late: let it be drawn
            const std::string path = options.out + "/" + name + ".png";
            if (!Shot(path, options.width, options.height)) {
                std::fprintf(stderr, "cabtour: cannot save %s\n", path.c_str());
                wrong = true;
            }
            const long after = ScreenInFront(display);
            if (front != screen || after != screen) {
                std::fprintf(stderr, "cabtour: %s shows screen %ld, not %ld\n", name.c_str(),
                             front != screen ? front : after, screen);
                wrong = true;
            }
        } else {
            std::fprintf(stderr, "cabtour: unknown script line: %s\n", line.c_str());
            wrong = true;
        }
        ok = ok && Running(display, status);
    }
    if (!ok) {
        std::fprintf(stderr, "cabtour: the display ended early (status %d)\n",
                     WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        ::close(master);
        return 1;
    }
    ::kill(display, SIGTERM);
    ::waitpid(display, &status, 0);
    ::close(master);
    return wrong ? 1 : 0;
}
