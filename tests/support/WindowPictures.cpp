/*
 * Reads programs' windows from the X server as pixel pictures, and drives the display under test
 * through a pseudo-terminal keypad. PrivateXServer starts an Xvfb and points DISPLAY at it.
 * WithWindow finds a program's viewable top-level window by _NET_WM_PID, and WindowPicture,
 * CloseWindow and WindowSize act on that window; Differing compares two pictures outside the title
 * bar's clock. ScreenKeys writes key bytes to the keypad and waits, through WaitSettled and Await,
 * for the window to settle, reach a given screen or change. current_ and settled_ carry the last
 * picture between calls.
 */
#include "WindowPictures.h"

#include "ProgramSupport.h"
#include "TestSupport.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace testsupport {

PrivateXServer::~PrivateXServer()
{
    // Only a server that was started is signalled and reaped.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool PrivateXServer::Start()
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The server's own messages are discarded.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::close(pipeFds[0]);
        // -displayfd makes Xvfb choose a free display number and write it to this descriptor,
        // which pipe left open across exec. The screen is 1024x768 at depth 24, TCP is off, and
        // -noreset keeps the server from resetting when its last client leaves.
        const std::string fd = std::to_string(pipeFds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The server writes its display number and a line feed once it listens.
    char number[16] = {};
    ssize_t n = 0, got = 0;
    // Reads until a line feed arrives, 15 bytes are in, or the pipe ends (the server exited; with
    // the parent's write end closed, read returns 0). number stays zero-terminated because it
    // started all zero and one byte is kept free.
    while (got < static_cast<ssize_t>(sizeof number) - 1 &&
           (n = ::read(pipeFds[0], number + got, sizeof number - 1 - got)) > 0 && !std::strchr(number, '\n'))
        got += n;
    ::close(pipeFds[0]);
    // pid_ < 0 means fork failed, and the pipe then ended unread; no line feed means no display
    // number was given.
    if (pid_ < 0 || !std::strchr(number, '\n'))
        return false;
    // For example, "5\n" becomes DISPLAY ":5", which later XOpenDisplay(nullptr) calls in this
    // process use and started programs inherit.
    number[std::strcspn(number, "\n")] = '\0';
    ::setenv("DISPLAY", (std::string(":") + number).c_str(), 1);
    return true;
}

namespace {

// The title bar's clock, in window pixels.
struct Area {
    int x, y, width, height;
    bool Holds(int column, int row) const
    {
        // Half-open on both axes: column x + width is already outside.
        return column >= x && column < x + width && row >= y && row < y + height;
    }
};
// Differing skips these pixels, so the ticking clock never counts as a change of screen.
const Area kClock = {316, 40, 168, 12};

// Other test programs may share the X server: a window of theirs may be
// gone between the tree query and the property read. Such errors are ignored.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The pixels of an image of the screen's format, 0xRRGGBB each.
void ReadPixels(XImage* image, Picture& picture)
{
    picture.width = image->width;
    picture.height = image->height;
    picture.pixels.resize(std::size_t(image->width) * std::size_t(image->height));
    // Fast path for four-byte pixels stored least significant first: the low three bytes make the
    // value, so bytes 0x33, 0x66, 0x99 give 0x996633.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    std::size_t at = 0;
    for (int row = 0; row < image->height; ++row) {
        // Rows advance by bytes_per_line, which may include padding.
        const unsigned char* line = reinterpret_cast<const unsigned char*>(image->data) + row * image->bytes_per_line;
        for (int column = 0; column < image->width; ++column, ++at) {
            if (direct) {
                const unsigned char* p = line + 4 * column;
                picture.pixels[at] = unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16;
            } else {
                // Any other layout goes through XGetPixel, masked to 24 bits.
                picture.pixels[at] = static_cast<unsigned>(XGetPixel(image, column, row)) & 0xFFFFFFu;
            }
        }
    }
}

// Calls look(x, window, attributes) with the program's mapped top-level
// window, found by its _NET_WM_PID; false when there is no X server.
template <typename Look>
bool WithWindow(pid_t program, Look look)
{
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return false;
    // Installed before the queries and restored only after the connection is closed.
    const XErrorHandler previous = XSetErrorHandler(&IgnoreXError);
    bool found = false;
    // True means "only if it exists": if no client ever created the atom, no window can carry it,
    // and the search is skipped.
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", True);
    Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned count = 0;
    // Only the root's direct children are searched, and the first match ends the loop.
    if (pidAtom != None && XQueryTree(x, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            Atom type;
            int format;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            XWindowAttributes a;
            // Reads one item of _NET_WM_PID as CARDINAL; Xlib returns format-32 data as unsigned
            // long, hence the cast. Only a viewable window counts, so an unmapped window of the
            // program is passed over.
            if (XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &data) == Success && data && items == 1 &&
                static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == program &&
                XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable) {
                look(x, children[i], a);
                found = true;
            }
            if (data)
                XFree(data);
        }
        if (children)
            XFree(children);
    }
    // XSync processes the errors from the queries while IgnoreXError is still installed.
    XSync(x, False);
    XCloseDisplay(x);
    XSetErrorHandler(previous);
    // True whenever the server was reachable, found or not; callers tell a missing window by look
    // never having run.
    return true;
}

}  // namespace

Picture WindowPicture(pid_t program)
{
    Picture picture;
    WithWindow(program, [&picture](Display* x, Window window, const XWindowAttributes& a) {
        // The whole window from 0,0 at its size; a failed capture leaves picture empty.
        if (XImage* image = XGetImage(x, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap)) {
            ReadPixels(image, picture);
            XDestroyImage(image);
        }
    });
    return picture;
}

bool CloseWindow(pid_t program)
{
    bool sent = false;
    // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, the close request a window manager
    // sends; sent only says that XSendEvent accepted it, not how the program answers.
    WithWindow(program, [&sent](Display* x, Window window, const XWindowAttributes&) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
    });
    return sent;
}

// Declared with the other program helpers (ProgramSupport.h).
std::string WindowSize(pid_t pid)
{
    // "0x0" stays when no window is found; "no X" when the display cannot be opened.
    std::string size = "0x0";
    const bool x = WithWindow(pid, [&size](Display*, Window, const XWindowAttributes& a) {
        size = std::to_string(a.width) + "x" + std::to_string(a.height);
    });
    return x ? size : "no X";
}

bool SavePicture(const Picture& picture, const std::string& pngPath)
{
    if (picture.empty())
        return false;
    std::vector<guint8> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    // Unpacks each 0xRRGGBB into three bytes, red first.
    for (unsigned pixel : picture.pixels) {
        rgb.push_back(static_cast<guint8>(pixel >> 16));
        rgb.push_back(static_cast<guint8>(pixel >> 8));
        rgb.push_back(static_cast<guint8>(pixel));
    }
    // No destroy function: the pixbuf borrows rgb's buffer, which outlives both the save and the
    // unref. Rows are width * 3 bytes with no padding.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, picture.width,
                                                 picture.height, picture.width * 3, nullptr, nullptr);
    if (!pixbuf)
        return false;
    MakeParentDirs(pngPath);
    const bool saved = gdk_pixbuf_save(pixbuf, pngPath.c_str(), "png", nullptr, NULL) != FALSE;
    g_object_unref(pixbuf);
    return saved;
}

double Differing(const Picture& a, const Picture& b)
{
    // An empty picture, or one of another size, counts as wholly different.
    if (a.empty() || b.empty() || a.width != b.width || a.height != b.height)
        return 1.0;
    std::size_t differ = 0, counted = 0, at = 0;
    for (int row = 0; row < a.height; ++row)
        for (int column = 0; column < a.width; ++column, ++at) {
            // Clock pixels leave both counts, while at still advances so both indexes stay
            // aligned. For 800x600, counted is 480000 - 2016 = 477984.
            if (kClock.Holds(column, row))
                continue;
            ++counted;
            differ += a.pixels[at] != b.pixels[at];
        }
    // 0 only when every pixel lies in the clock.
    return counted ? double(differ) / double(counted) : 0.0;
}

namespace {

using Clock = std::chrono::steady_clock;

// Drawn: more than one colour.
bool Drawn(const Picture& picture)
{
    // An empty picture has no pixel to compare, so it is not drawn.
    for (unsigned pixel : picture.pixels)
        if (pixel != picture.pixels[0])
            return true;
    return false;
}

// Waits until the window has shown one drawn picture for quietMs, taking a
// picture every 50 ms or so; that picture, empty when the time ran out.
Picture WaitSettled(pid_t display, int quietMs, int ms, Picture& last)
{
    // The caller passes both times already scaled.
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    Clock::time_point since = Clock::now();
    Picture steady;
    while (Clock::now() < until) {
        last = WindowPicture(display);
        // A missing or single-colour picture clears steady, so a blank window never counts as
        // settled.
        if (last.empty() || !Drawn(last)) {
            steady = Picture();
        } else if (steady.empty() || Differing(steady, last) > 0.0) {
            steady = last;
            since = Clock::now();
        } else if (MsSince(since) >= quietMs) {
            return steady;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Time ran out; last holds the final picture for the caller's report.
    return Picture();
}

}  // namespace

namespace {

// The line sides OpenKeypadTerminal opened, by the controlling side's
// descriptor. A descriptor number the system hands out again belonged to a
// keypad closed since: its entry is stale and goes.
std::map<int, int>& KeypadLines()
{
    // A function-local static, created on first use.
    static std::map<int, int> lines;
    return lines;
}

// The line side of the keypad: the one opened with it when it is still
// that terminal, else opened now (before the display opens it, or as the
// superuser).
int OpenLineSide(int keypad)
{
    const char* name = ::ptsname(keypad);
    struct stat line, kept;
    const auto found = KeypadLines().find(keypad);
    // The kept line is reused only while the name still leads to the same device (st_rdev), since
    // a descriptor number handed out again may now belong to another terminal.
    if (name && found != KeypadLines().end() && ::stat(name, &line) == 0 && ::fstat(found->second, &kept) == 0 &&
        line.st_rdev == kept.st_rdev)
        return ::fcntl(found->second, F_DUPFD_CLOEXEC, 0);
    // Otherwise a fresh open; -1 when the name cannot be had.
    return name ? ::open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
}

}  // namespace

int OpenKeypadTerminal(int flags)
{
    // flags are added by the caller, for example O_NONBLOCK.
    const int keypad = ::posix_openpt(O_RDWR | O_NOCTTY | flags);
    // grantpt and unlockpt must both succeed before the line side can be opened; on failure the
    // descriptor is closed and -1 returned.
    if (keypad < 0 || ::grantpt(keypad) != 0 || ::unlockpt(keypad) != 0) {
        if (keypad >= 0)
            ::close(keypad);
        return -1;
    }
    // Getting the same descriptor number again means its former keypad was closed: its line is
    // closed and forgotten.
    const auto stale = KeypadLines().find(keypad);
    if (stale != KeypadLines().end()) {
        ::close(stale->second);
        KeypadLines().erase(stale);
    }
    // Opened now and kept for OpenLineSide; a failed open leaves no entry.
    const int line = ::open(::ptsname(keypad), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line >= 0)
        KeypadLines()[keypad] = line;
    return keypad;
}

// line_ is -1 when the line side could not be opened.
ScreenKeys::ScreenKeys(pid_t display, int keypad, std::string output, int quietMs)
    : display_(display),
      keypad_(keypad),
      line_(OpenLineSide(keypad)),
      output_(std::move(output)),
      quietMs_(quietMs)
{
}

ScreenKeys::~ScreenKeys()
{
    // Closes only this object's duplicate; the map keeps its own line.
    if (line_ >= 0)
        ::close(line_);
}

::testing::AssertionResult ScreenKeys::PressTaken(unsigned char key, int ms)
{
    if (::write(keypad_, &key, 1) != 1)
        return ::testing::AssertionFailure() << "key " << unsigned(key) << " not written: " << std::strerror(errno);
    // The window may change from now on; a later Press against a picture settles first.
    settled_ = false;
    // The byte reaches the line a moment after the write; a look whether it
    // can be read hands it on there, so the count that follows holds it.
    pollfd line = {line_, POLLIN, 0};
    ::poll(&line, 1, 0);
    // Starts at 1, so a failing ioctl never reads as an empty line.
    int waiting = 1;
    // Done once no unread byte is queued on the line, meaning the display has read the key.
    if (WaitFor([&] { return ::ioctl(line_, FIONREAD, &waiting) == 0 && waiting == 0; }, ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "key " << unsigned(key) << " was not read off the line: " << waiting
                                         << " bytes wait there; " << Describe(nullptr, 0.0);
}

::testing::AssertionResult ScreenKeys::Write(const std::vector<unsigned char>& keys, int ms)
{
    // Keys go in groups of kKeysWaiting. The window must settle before every group after the
    // first, and before the first when no picture is known yet.
    for (std::size_t first = 0; first < keys.size(); first += kKeysWaiting) {
        if (first > 0 || current_.empty()) {
            ::testing::AssertionResult settled = Settle(ms);
            if (!settled)
                return settled << " (after key " << first << " of " << keys.size() << ")";
        }
        // The last group may be shorter.
        const std::size_t count = std::min(kKeysWaiting, keys.size() - first);
        if (::write(keypad_, keys.data() + first, count) != ssize_t(count))
            return ::testing::AssertionFailure() << "keys " << first + 1 << " to " << first + count << " of "
                                                 << keys.size() << " not written: " << std::strerror(errno);
        settled_ = false;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenKeys::Settle(int ms)
{
    Picture last;
    // Both the quiet time and the limit are stretched by TimeFactor.
    current_ = WaitSettled(display_, Scaled(quietMs_), Scaled(ms), last);
    settled_ = !current_.empty();
    if (!settled_)
        return ::testing::AssertionFailure() << "the window never settled: " << Describe(&last, 1.0);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenKeys::PressTo(unsigned char key, const Picture& screen, int ms)
{
    return Press(key, Leads::ToScreen, &screen, ms);
}

::testing::AssertionResult ScreenKeys::PressToAnotherScreen(unsigned char key, int ms)
{
    return Press(key, Leads::ToAnotherScreen, nullptr, ms);
}

::testing::AssertionResult ScreenKeys::PressToAChange(unsigned char key, int ms)
{
    return Press(key, Leads::ToAChange, nullptr, ms);
}

::testing::AssertionResult ScreenKeys::PressEachToAChange(const std::vector<unsigned char>& keys, int ms)
{
    // Each key must change the window; a failure names the key, counting from 1.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ::testing::AssertionResult pressed = PressToAChange(keys[i], ms);
        if (!pressed)
            return pressed << " (key " << i + 1 << " of " << keys.size() << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenKeys::AwaitScreen(const Picture& screen, int ms)
{
    return Await(Leads::ToScreen, &screen, ms, "the window did not show the screen it should");
}

::testing::AssertionResult ScreenKeys::AwaitAnotherScreen(int ms)
{
    ::testing::AssertionResult settled = SettledBefore(Leads::ToAnotherScreen);
    if (!settled)
        return settled;
    // This waits for a key pressed elsewhere, so it is compared with a settled picture, just as
    // Press does.
    return Await(Leads::ToAnotherScreen, nullptr, ms, "the window did not switch to another screen");
}

::testing::AssertionResult ScreenKeys::SettledBefore(Leads leads)
{
    // Another screen or a change is told from a settled picture only.
    if (!settled_ && (leads != Leads::ToScreen || current_.empty()))
        return Settle();
    // Reached when already settled, or for ToScreen with any earlier picture: its target is a
    // known screen, not current_.
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenKeys::Press(unsigned char key, Leads leads, const Picture* screen, int ms)
{
    ::testing::AssertionResult settled = SettledBefore(leads);
    if (!settled)
        return settled << " (before key " << unsigned(key) << ")";
    if (::write(keypad_, &key, 1) != 1)
        return ::testing::AssertionFailure() << "key " << unsigned(key) << " not written: " << std::strerror(errno);
    // The text names the key by its number.
    return Await(leads, screen, ms, "key " + std::to_string(key) + " was not answered");
}

::testing::AssertionResult ScreenKeys::Await(Leads leads, const Picture* screen, int ms, const std::string& failure)
{
    // A copy, because current_ is replaced below.
    const Picture before = current_;
    const Clock::time_point start = Clock::now();
    Picture seen;
    double differing = 0.0;
    // Each try takes a fresh picture, runs the whileWaiting_ hook if one is set, and compares it
    // with the target screen or with the picture from before the key.
    const bool answered = WaitFor([&] {
        seen = WindowPicture(display_);
        if (whileWaiting_)
            whileWaiting_();
        differing = Differing(seen, leads == Leads::ToScreen ? *screen : before);
        switch (leads) {
        // Below kSameScreen counts as the screen. Another screen needs more than kOtherScreen
        // differing, and an empty picture, which differs by 1.0, is excluded explicitly; a change
        // needs any differing pixel outside the clock.
        case Leads::ToScreen: return differing < kSameScreen;
        case Leads::ToAnotherScreen: return !seen.empty() && differing > kOtherScreen;
        case Leads::ToAChange: return !seen.empty() && differing > 0.0;
        }
        return false;
    }, ms);
    // Kept even on failure; the message reports it.
    answerMs_ = MsSince(start);
    if (!answered) {
        // Saved only when CABDISPLAY_TEST_PICTURES names a folder.
        SaveFailure(seen, leads == Leads::ToScreen ? *screen : before);
        return ::testing::AssertionFailure()
               << failure << " within " << answerMs_ << " ms: "
               << (leads == Leads::ToScreen ? "it differs from that screen in " : "it changed in ")
               << Describe(&seen, differing);
    }
    // A matched known screen becomes current_ at once, unsettled. The next ToAnotherScreen or
    // ToAChange therefore settles first.
    if (leads == Leads::ToScreen) {
        current_ = seen;
        settled_ = false;
        return ::testing::AssertionSuccess();
    }
    // A picture not known before: the whole new screen, once it has settled.
    Picture last;
    // The new screen is waited on until steady, so the next comparison starts from its final
    // picture.
    current_ = WaitSettled(display_, Scaled(quietMs_), Scaled(ms), last);
    settled_ = !current_.empty();
    if (!settled_)
        return ::testing::AssertionFailure() << failure << ": the window never settled after the change, "
                                             << Describe(&last, Differing(last, before));
    return ::testing::AssertionSuccess();
}

namespace {

// A process that runs, neither ended nor waiting to be reaped.
bool Runs(pid_t pid)
{
    // The third field of /proc/<pid>/stat is the state: Z is a zombie, X is dead. Once the process
    // is reaped the file is gone and the read fails, giving false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    return stat >> number >> name >> state && state != "Z" && state != "X";
}

}  // namespace

void ScreenKeys::SaveFailure(const Picture& seen, const Picture& expected) const
{
    const char* folder = std::getenv("CABDISPLAY_TEST_PICTURES");
    if (!folder || !*folder)
        return;
    static int failures = 0;
    // Names from the process id and a per-process counter, such as "4711-0-seen.png" and
    // "4711-0-expected.png", so test programs and failures that share one folder do not overwrite
    // each other.
    const std::string name = std::string(folder) + "/" + std::to_string(::getpid()) + "-" + std::to_string(failures++);
    // SavePicture writes nothing for an empty picture.
    SavePicture(seen, name + "-seen.png");
    SavePicture(expected, name + "-expected.png");
}

std::string ScreenKeys::Describe(const Picture* seen, double differing) const
{
    std::ostringstream text;
    // The fraction is followed by both pictures' pixel counts, which show an empty or resized
    // window.
    if (seen)
        text << differing << " of the pixels (pictures of " << current_.pixels.size() << " and "
             << seen->pixels.size() << " pixels), ";
    text << "display " << (Runs(display_) ? "running" : "ended");
    if (!output_.empty()) {
        const std::string all = ReadWholeFile(output_);
        // Only the last 3000 bytes of the output, its latest messages.
        text << ", its output ends:\n" << (all.size() > 3000 ? all.substr(all.size() - 3000) : all);
    }
    return text.str();
}

}  // namespace testsupport
