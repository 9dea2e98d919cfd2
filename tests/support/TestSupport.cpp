/*
 * Shared helpers for test programs: a temporary working folder, bounded file reads, waiting and
 * timing, toolkit set-up with off-screen widget snapshots and their checks, and entry into a
 * private mount name space. ReadPart is the one low-level reader; ReadWholeFile, ReadFileHead,
 * WaitedForAProcessorMs and TempWorkDir::ReadFile all build on it. InitToolkit must run before any
 * toolkit call, and WritePicture and SnapshotWidget call it themselves. WaitFor stretches its time
 * by TimeFactor, which is read once from the environment.
 */
#include "TestSupport.h"

#include <gtkmm/settings.h>

#include <gtkmm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <dirent.h>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <ftw.h>

namespace testsupport {

namespace {

// Every test program lays its texts out in the fonts of the tree's own font
// configuration, whatever fonts the machine has, so that sizes, cuts and
// pictures are the same everywhere; the programs it starts inherit it. Set
// before main, so before the toolkit or anything else reads fonts.
struct ProjectFonts {
    // Overwrite flag 1: the tree's configuration replaces any FONTCONFIG_FILE already in the
    // caller's environment.
    ProjectFonts() { ::setenv("FONTCONFIG_FILE", CABDISPLAY_FONTS_CONF, 1); }
};
// A namespace-scope constant, so its constructor runs during static initialisation, before main.
[[maybe_unused]] const ProjectFonts kProjectFonts;

// nftw callback: removes each entry it is given; a non-zero result from remove ends the walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

}  // namespace

TempWorkDir::TempWorkDir()
{
    // previous_ stays empty when the current folder cannot be read (for example, a path longer
    // than 4096 bytes), and the destructor then does not change folder.
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd))
        previous_ = cwd;
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X's in place, so
    // pattern holds the created path afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/cabdisplay-test-XXXXXX";
    if (!::mkdtemp(&pattern[0]))
        throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
    // From here on, relative paths in the test resolve against path_.
    if (::chdir(path_.c_str()) != 0)
        throw std::runtime_error("cannot enter " + path_);
}

TempWorkDir::~TempWorkDir()
{
    // Leaves the temporary folder first, so it is no longer the working directory when it is
    // removed.
    if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) {
        // Nothing sensible to do in a destructor; the tree is removed anyway.
    }
    RemoveTree(path_);
}

// FTW_DEPTH visits a folder's entries before the folder itself, so remove finds it empty; FTW_PHYS
// does not follow symbolic links, so a link is removed but not its target. At most 16 descriptors
// are kept open. For a missing path nftw fails and nothing happens.
void RemoveTree(const std::string& path)
{
    ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void MakeParentDirs(const std::string& path)
{
    // The search starts at index 1, so the leading '/' of an absolute path never yields mkdir("").
    // Each prefix up to a slash is created, so "a/b/c.png" creates "a" and then "a/b". Failures
    // such as an existing folder are ignored, and the last component is never created.
    for (std::string::size_type slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
}

void TempWorkDir::WriteFile(const std::string& relative, const std::string& content) const
{
    MakeParentDirs(relative);
    // binary keeps the bytes as given; trunc replaces an existing file's content.
    std::ofstream out(relative.c_str(), std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TempWorkDir::ReadFile(const std::string& relative) const
{
    // Relative names resolve against the working directory, which the constructor set to path_.
    return ReadWholeFile(relative);
}

unsigned long long CountsTieHash(const std::string& bytes)
{
    // For each byte, xor it into the hash, then multiply, wrapping modulo 2^64 as unsigned
    // arithmetic does; an empty text returns the starting value.
    unsigned long long hash = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string ReadWholeFile(const std::string& path, std::size_t limit)
{
    // Asks for one byte more than limit, so an overlong file is detected without reading all of
    // it. For example, with limit 4096 a 5000-byte file yields 4097 bytes, a failure, and the
    // first 4096.
    std::string content = ReadPart(path, 0, limit + 1);
    if (content.size() > limit) {
        // ADD_FAILURE records a non-fatal failure; the case goes on with the shortened text.
        ADD_FAILURE() << path << " is longer than " << limit << " bytes: only those read";
        content.resize(limit);
    }
    return content;
}

std::string ReadFileHead(const std::string& path, std::size_t bound)
{
    return ReadPart(path, 0, bound);
}

long MsSince(std::chrono::steady_clock::time_point from)
{
    // Truncates toward zero to whole milliseconds.
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count());
}

double WaitedForAProcessorMs(const std::vector<pid_t>& programs)
{
    double ms = 0;
    for (pid_t pid : programs) {
        // schedstat's first two numbers are nanoseconds on a processor and nanoseconds waiting in
        // the run queue. A program whose file cannot be read or parsed adds nothing, and a wait of
        // 2500000 ns adds 2.5 ms.
        std::istringstream stat(ReadPart("/proc/" + std::to_string(pid) + "/schedstat", 0, 256));
        unsigned long long onCpu = 0, waited = 0;
        if (stat >> onCpu >> waited)
            ms += static_cast<double>(waited) / 1e6;
    }
    return ms;
}

std::string ReadPart(const std::string& path, std::uint64_t offset, std::size_t size)
{
    std::string bytes;
    // O_NONBLOCK lets a FIFO open without a writer, and its read then returns at once instead of
    // blocking.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    // Blocks of 64 KiB; each pread asks only for what is still missing, so the result never
    // exceeds size.
    std::vector<char> block(1 << 16);
    while (bytes.size() < size) {
        // pread reads at offset plus the bytes gathered so far and leaves the descriptor's file
        // position alone.
        const ssize_t n = ::pread(fd, block.data(), std::min(block.size(), size - bytes.size()),
                                  static_cast<off_t>(offset + bytes.size()));
        // End of file (0) or an error (-1, including EAGAIN on an empty pipe) ends the read with
        // what was gathered so far.
        if (n <= 0)
            break;
        bytes.append(block.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& content)
{
    // A temporary stream: its destructor flushes and closes the file at the end of the statement.
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << content;
}

void WritePicture(const std::string& path, int width, int height, unsigned rgb)
{
    InitToolkit();
    MakeParentDirs(path);
    // 8 bits per channel, RGB, no alpha channel.
    Glib::RefPtr<Gdk::Pixbuf> picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, width, height);
    // Pixbuf::fill takes 0xRRGGBBAA, so the colour moves up one byte with alpha 0xFF; for example,
    // 0x336699 fills with 0x336699FF.
    picture->fill((rgb << 8) | 0xFF);
    const std::string::size_type dot = path.rfind('.');
    // The comparison is case-sensitive: ".JPG", any other extension or none saves a PNG.
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    picture->save(path, (ext == "jpg" || ext == "jpeg") ? "jpeg" : "png");
}

void InitToolkit()
{
    // One Gtk::Main per process, never deleted. argc and argv are static because Gtk::Main takes
    // them by reference and may strip options it recognises.
    static Gtk::Main* main = nullptr;
    if (!main) {
        static int argc = 1;
        static char name[] = "cabdisplay-test";
        static char* args[] = {name, nullptr};
        static char** argv = args;
        // The dpi setting below is in 1/1024ths of a dot per inch, hence 96 * 1024.
        main = new Gtk::Main(argc, argv);
        // Texts are laid out at the cab screen's 96 dpi, whatever the X server says.
        Gtk::Settings::get_default()->property_gtk_xft_dpi() = 96 * 1024;
    }
}

bool CopyFolder(const std::string& from, const std::string& to)
{
    DIR* folder = ::opendir(from.c_str());
    if (!folder)
        return false;
    // An existing target folder counts as created. On any other mkdir failure the loop reads no
    // entry and false is returned.
    bool copied = ::mkdir(to.c_str(), 0755) == 0 || errno == EEXIST;
    // copied turning false stops the loop: the first file that fails ends the copy, and later
    // files are left out.
    while (dirent* entry = copied ? ::readdir(folder) : nullptr) {
        const std::string name = entry->d_name;
        struct stat st;
        // Skips hidden names (including "." and ".."), entries stat cannot read, and anything that
        // is not a regular file once links are followed.
        if (name[0] == '.' || ::stat((from + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        std::ifstream in(from + "/" + name, std::ios::binary);
        std::ofstream out(to + "/" + name, std::ios::binary | std::ios::trunc);
        // Streaming rdbuf copies the whole file; closing first flushes, so out's state reflects
        // whether the bytes reached the file.
        out << in.rdbuf();
        out.close();
        copied = in && out;
    }
    ::closedir(folder);
    return copied;
}

namespace {

// One write of the whole text, as the kernel's map files want it.
bool WriteOnce(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    // A short write counts as failure.
    const bool done = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        ::close(fd);
    return done;
}

}  // namespace

std::string EnterMountNamespace()
{
    // Static: the user name space is created once per process. A later call by the same program
    // takes the else branch and only enters a further mount name space.
    static bool ownUsers = false;  // in a user name space of our own already
    if (::geteuid() != 0 && !ownUsers) {
        // The ids are read before unshare; inside the new, still unmapped user name space geteuid
        // would report the overflow id instead.
        const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
        // Both at once: the new user name space grants the capability that creating the mount name
        // space needs. EINVAL here is what the kernel gives for CLONE_NEWUSER in a process with
        // several threads.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no user name space of our own: ") + std::strerror(errno) +
                   (errno == EINVAL ? " (the test program runs threads)" : "");
        // Set as soon as the user name space exists, so a later call never tries to create a
        // second one, even when the maps below failed.
        ownUsers = true;
        // setgroups must be denied before an unprivileged process may write gid_map. Each map line
        // is "inside outside count", here the user mapped to itself, for example "1000 1000 1".
        if (!WriteOnce("/proc/self/setgroups", "deny") || !WriteOnce("/proc/self/uid_map", uid + " " + uid + " 1") ||
            !WriteOnce("/proc/self/gid_map", gid + " " + gid + " 1"))
            return std::string("the user name space maps no user: ") + std::strerror(errno);
    } else if (::unshare(CLONE_NEWNS) != 0) {
        // The superuser, or a second call, needs only a plain mount name space.
        return std::string("no mount name space: ") + std::strerror(errno);
    }
    // Nothing mounted here reaches the machine's name space.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts stay shared: ") + std::strerror(errno);
    // An empty text means success, as in every helper here that returns a reason.
    return "";
}

std::string RemountBound(const std::string& path, bool readOnly)
{
    // MS_REMOUNT with MS_BIND changes the flags of this one bind mount only, not of the file
    // system under it; a path that is not a mount of its own fails here.
    if (::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0), nullptr) != 0)
        return path + ": not mounted again " + (readOnly ? "read-only" : "writable") + ": " + std::strerror(errno);
    return "";
}

std::string BindMount(const std::string& path, bool readOnly)
{
    // Binding the path onto itself gives it a mount of its own, whose read-only flag can then
    // differ from its folder's.
    if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return path + ": not bound onto itself: " + std::strerror(errno);
    return RemountBound(path, readOnly);
}

int TimeFactor()
{
    // Read once, on the first call. An unset variable gives 1, and so do text with anything after
    // the digits, text with no digits, or a value outside 1 to 100: "3" gives 3, while "3x" and
    // "0" give 1.
    static const int factor = [] {
        const char* text = std::getenv("CABDISPLAY_TEST_TIME_FACTOR");
        char* end = nullptr;
        const long value = text ? std::strtol(text, &end, 10) : 1;
        return (text && (end == text || *end != '\0')) || value < 1 || value > 100 ? 1 : static_cast<int>(value);
    }();
    return factor;
}

int Scaled(int ms)
{
    // With a factor of 3, Scaled(200) gives 600.
    return ms * TimeFactor();
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Scaled(ms));
    while (std::chrono::steady_clock::now() < until) {
        // done is asked once more after the deadline, so a condition met during the last sleep
        // still counts, and even Scaled(0) asks once.
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

std::size_t CountOf(const std::string& text, const std::string& word)
{
    std::size_t n = 0;
    // Each search restarts one past the last match, so overlapping matches count ("aaa" holds "aa"
    // twice); an empty word counts 0.
    for (std::size_t at = text.find(word); !word.empty() && at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

void DrainEvents()
{
    // iteration(false) does not block; the loop also runs work that earlier iterations queued, and
    // ends only when nothing is pending.
    while (Gtk::Main::events_pending())
        Gtk::Main::iteration(false);
}

namespace {

// The widget's box in the window's pixels.
Gdk::Rectangle BoxInWindow(Gtk::Widget& widget, Gtk::Widget& top)
{
    // translate_coordinates gives the widget's origin in top's pixels; the size comes from the
    // allocation.
    int x = 0, y = 0;
    widget.translate_coordinates(top, 0, 0, x, y);
    const Gtk::Allocation a = widget.get_allocation();
    return Gdk::Rectangle(x, y, a.get_width(), a.get_height());
}

// A glyph's faint edge may lie a pixel or two beyond the text's own box (its
// side bearing); what lies further out is cut off or covers its neighbour.
constexpr int kInkOverhang = 2;

bool Inside(const Gdk::Rectangle& ink, const Gdk::Rectangle& box)
{
    // Each edge may stick out by up to kInkOverhang: a box at x 10 with width 50 accepts ink from
    // x 8 to x 62.
    return ink.get_x() >= box.get_x() - kInkOverhang && ink.get_y() >= box.get_y() - kInkOverhang &&
           ink.get_x() + ink.get_width() <= box.get_x() + box.get_width() + kInkOverhang &&
           ink.get_y() + ink.get_height() <= box.get_y() + box.get_height() + kInkOverhang;
}

// Every shown label below `widget` whose text, as drawn (its ink), is not
// whole inside the box the layout gave the label and inside its parent's
// box: a line each.
void CheckLabels(Gtk::Widget& widget, Gtk::Widget& top, std::ostringstream& faults)
{
    auto* label = dynamic_cast<Gtk::Label*>(&widget);
    // Only labels that are shown and mapped, with text, are judged.
    if (label && label->is_drawable() && !label->get_text().empty()) {
        Pango::Rectangle ink, logical;
        // Extents are relative to the layout's own origin; only the ink rectangle is used.
        label->get_layout()->get_pixel_extents(ink, logical);
        int layoutX = 0, layoutY = 0;
        label->get_layout_offsets(layoutX, layoutY);
        // Layout offsets are in the same coordinates as the allocation, so subtracting the
        // allocation's origin gives label-relative pixels. For example, offsets 105,20, ink x 1
        // and an allocation at 100,18 give 6,2.
        const Gtk::Allocation own = label->get_allocation();
        // The ink in the label's own pixels, then in the window's.
        const int x = layoutX + ink.get_x() - own.get_x(), y = layoutY + ink.get_y() - own.get_y();
        int topX = 0, topY = 0;
        label->translate_coordinates(top, x, y, topX, topY);
        const Gdk::Rectangle drawn(topX, topY, ink.get_width(), ink.get_height());
        const Gdk::Rectangle box = BoxInWindow(*label, top);
        const Gdk::Rectangle parent = BoxInWindow(*label->get_parent(), top);
        // Ink of zero width, such as text made only of blanks, is not judged.
        if (ink.get_width() > 0 && (!Inside(drawn, box) || !Inside(drawn, parent)))
            faults << "\n  label \"" << label->get_text().substr(0, 40) << "\" at "
                   << label->get_style()->get_font().get_size() / double(PANGO_SCALE) << " points drawn "
                   << drawn.get_width() << " x "
                   << drawn.get_height() << " at " << drawn.get_x() << "," << drawn.get_y() << " in its box of "
                   << box.get_width() << " x " << box.get_height() << " at " << box.get_x() << "," << box.get_y()
                   << ", its parent's of " << parent.get_width() << " x " << parent.get_height() << " at "
                   << parent.get_x() << "," << parent.get_y();
    }
    if (GTK_IS_CONTAINER(widget.gobj())) {
        // Internal children too (a button's label, a frame's title).
        struct Walk {
            Gtk::Widget& top;
            std::ostringstream& faults;
            static void Child(GtkWidget* child, gpointer walk)
            {
                auto* w = static_cast<Walk*>(walk);
                // Glib::wrap gives the C++ wrapper of the C widget; the recursion goes depth first
                // with the same window and fault text.
                CheckLabels(*Glib::wrap(child), w->top, w->faults);
            }
        } walk{top, faults};
        // gtk_container_forall, unlike foreach, also visits internal children.
        gtk_container_forall(GTK_CONTAINER(widget.gobj()), &Walk::Child, &walk);
    }
}

// More than one colour.
bool Drawn(const Glib::RefPtr<Gdk::Pixbuf>& picture)
{
    // Compares each pixel's first three bytes, its colour, with the top-left pixel, ignoring any
    // alpha; rows advance by rowstride, which may exceed width times channels.
    const guint8* pixels = picture->get_pixels();
    const int channels = picture->get_n_channels();
    for (int row = 0; row < picture->get_height(); ++row) {
        const guint8* line = pixels + row * picture->get_rowstride();
        for (int column = 0; column < picture->get_width(); ++column)
            if (std::memcmp(line + column * channels, pixels, 3) != 0)
                return true;
    }
    return false;
}

}  // namespace

::testing::AssertionResult SaveRender(Gtk::OffscreenWindow& window, int width, int height, const std::string& pngPath,
                                      Gtk::Widget* textsOf)
{
    Glib::RefPtr<Gdk::Pixbuf> picture = window.get_pixbuf();
    if (!picture)
        return ::testing::AssertionFailure() << pngPath << ": the window could not be captured";
    if (!pngPath.empty()) {
        MakeParentDirs(pngPath);
        // The C call with an empty, NULL-terminated option list.
        if (!gdk_pixbuf_save(picture->gobj(), pngPath.c_str(), "png", nullptr, NULL))
            return ::testing::AssertionFailure() << pngPath << ": could not be saved";
    }
    std::ostringstream faults;
    if (picture->get_width() != width || picture->get_height() != height)
        faults << "\n  the picture is " << picture->get_width() << " x " << picture->get_height() << ", not " << width
               << " x " << height;
    // (An off-screen window takes its default size whatever its child asks.)
    const Gtk::Requisition asked = window.get_child() ? window.get_child()->size_request() : Gtk::Requisition{0, 0};
    // Judged on its own: the picture keeps the size asked for, so only the child's size request
    // shows that it wants more room.
    if (asked.width > width || asked.height > height)
        faults << "\n  what it shows asks for " << asked.width << " x " << asked.height << ", more than " << width
               << " x " << height;
    if (!Drawn(picture))
        faults << "\n  the picture is all one colour";
    // Label boxes are measured in the window's pixels.
    if (textsOf)
        CheckLabels(*textsOf, window, faults);
    // Every fault found is reported together in one failure that names the file.
    if (!faults.str().empty())
        return ::testing::AssertionFailure() << pngPath << ":" << faults.str();
    return ::testing::AssertionSuccess() << pngPath;
}

::testing::AssertionResult SnapshotWidget(Gtk::Widget& widget, int width, int height, const std::string& pngPath,
                                          bool checkTexts)
{
    InitToolkit();
    // Off screen, so test programs sharing one X server never cover each other.
    Gtk::OffscreenWindow window;
    // The widget is shown at this default size, which the check in SaveRender compares against.
    window.set_default_size(width, height);
    window.add(widget);
    window.show_all();
    // Twenty rounds of draining events with 10 ms pauses, about 200 ms, let sizing, mapping and
    // drawing that arrive in later main-loop turns finish before the capture.
    for (int round = 0; round < 20; ++round) {
        DrainEvents();
        ::usleep(10000);
    }
    ::testing::AssertionResult rendered = SaveRender(window, width, height, pngPath, checkTexts ? &window : nullptr);
    // Detaches the caller's widget before the local window goes out of scope, so the widget can be
    // added elsewhere afterwards.
    window.remove();
    return rendered;
}

}  // namespace testsupport
