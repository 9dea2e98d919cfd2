// The program started the wrong ways: each wrong start is said at start in
// one line that names the cause and the mend (the variable, the folder, the
// right, the packages), before the bus device is configured where the
// display cannot run at all (then it ends with its status), and the display
// runs on where it can. The program runs on the device model inside it; each
// case ends once its lines are out and the device is configured, or the
// program has ended. Beside the table: one display a working directory, for
// as long as it runs.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <memory>
#include <ostream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "DeviceHold.h"
#include "PortFilter.h"
#include "TestSupport.h"
#include "WindowPictures.h"

namespace {

// The device configured: the start is over.
const char kConfigured[] = "MVB Initialized";

enum class Work {
    Prepared,   // pictures, fault table and both settings files
    Fresh,      // pictures only
    NoPictures, // no Images folder
    ReadOnly,   // prepared, but the display may not write there
    LogLocked,  // prepared, with a diagnostics log the display may not append to
    DeadSocket, // prepared, with a socket "mvb.sock" nobody listens on
    Held,       // prepared, and a display already runs there
};

struct StartCase {
    const char* name;
    Work work;
    std::vector<std::string> env;       // beside CABDISPLAY_MVB=model and a keypad
    bool refusePorts;                   // every request for the I/O ports refused
    std::vector<std::string> said;      // each in the output
    std::vector<std::string> notSaid;   // none in the output
    int status;                         // the exit status; -1: it runs on
    const char* saidBefore;             // the first `said` comes before this, when given
};

// A case by its name in failures.
void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

// What a prepared start must not say.
const std::vector<std::string> kWrongStarts = {"cannot be written", "no picture folder", "no fault look-up table",
                                               "not written yet", "no keypad line", "No X display", "not reached",
                                               "not understood", "another display", "No fonts",
                                               "cannot be appended to"};

const std::string kLogLine = "/DiagnosticsData.csv: cannot be appended to (";

const StartCase kCases[] = {
    {"EverythingInPlace", Work::Prepared, {}, false, {kConfigured}, kWrongStarts, -1, nullptr},
    {"SimWithoutASocket", Work::Prepared, {"CABDISPLAY_MVB=sim:"}, false,
     {"CABDISPLAY_MVB=\"sim:\" is not understood: set it to", "sim:PATH"}, {kConfigured}, 2, nullptr},
    {"PortsWithoutTheRight", Work::Prepared, {"CABDISPLAY_MVB=ports"}, true,
     {"MVB I/O ports 0x4F8 and 0x4FD not reached: ioperm refused (" + std::string(std::strerror(EPERM)) +
          "): run the display as root",
      "setcap cap_sys_rawio+ep " CABDISPLAY_BIN ", then name the install's lib folder in /etc/ld.so.conf.d/ and run "
      "ldconfig",
      "MVB link not open"},
     {kConfigured}, -1, "MVB link not open"},
    {"NoXDisplay", Work::Prepared, {"DISPLAY="}, false,
     {"No X display: DISPLAY is not set: start the display from the cab's X session"}, {kConfigured}, 1, nullptr},
    {"NoKeypadLine", Work::Prepared, {"CABDISPLAY_KEYPAD=/nonexistent/tty"}, false,
     {"/nonexistent/tty: no keypad line there (" + std::string(std::strerror(ENOENT)) +
          "): set CABDISPLAY_KEYPAD to the keypad's serial line (the default is /dev/ttyS1)",
      "/nonexistent/tty: " + std::string(std::strerror(ENOENT))},
     {kConfigured}, 255, nullptr},
    {"KeypadPathNamesAFolder", Work::Prepared, {"CABDISPLAY_KEYPAD=/"}, false,
     {"/: a folder, not a keypad line: set CABDISPLAY_KEYPAD to the keypad's serial line (the default is /dev/ttyS1)",
      "/: " + std::string(std::strerror(EISDIR))},
     {kConfigured}, 255, nullptr},
    // The display runs without a controlling terminal, as under the X session.
    {"KeypadIsATerminalThatCannotBeOpened", Work::Prepared, {"CABDISPLAY_KEYPAD=/dev/tty"}, false,
     {"/dev/tty: a terminal that cannot be opened (" + std::string(std::strerror(ENXIO)) +
          "): set CABDISPLAY_KEYPAD to the keypad's serial line (the default is /dev/ttyS1), one with the keypad "
          "behind it",
      "/dev/tty: " + std::string(std::strerror(ENXIO))},
     {kConfigured}, 255, nullptr},
    {"ReadOnlyWorkingDirectory", Work::ReadOnly, {}, false,
     {": the working directory cannot be written (", "start the display in a folder this user may write",
      kConfigured},
     {}, -1, kConfigured},
    {"NoPictureFolder", Work::NoPictures, {}, false,
     {"/Images: no picture folder (" + std::string(std::strerror(ENOENT)) +
      "): the display runs without its pictures; copy Images from the install's share/cabdisplay/ there",
      "Picture missing: ./Images/Background.jpg", kConfigured},
     {}, -1, "Picture missing"},
    {"FreshWorkingDirectory", Work::Fresh, {}, false,
     {"/wheeldiameteroutput.txt: not written yet (\"File not found\" below): the wheel diameters start at 0",
      "/ActualSpeedVal.txt: not written yet (\"File not found\" below): the inching speed starts at 0",
      "/LookUpError.csv: no fault look-up table: faults are shown and logged without their texts; copy "
      "LookUpError.csv from the install's share/cabdisplay/ there",
      "File not found\n", kConfigured},
     {}, -1, "File not found"},
    {"SecondDisplayInTheFolder", Work::Held, {}, false,
     {": another display runs in this working directory (process ",
      "): end it first, or start this display in another folder"},
     {kConfigured, kLogLine, "no keypad line", "cannot be written"}, 1, nullptr},
    {"NoFonts", Work::Prepared, {"FONTCONFIG_FILE=" CABDISPLAY_NO_FONTS_CONF}, false,
     {"No fonts: the toolkit finds no font for the screens' texts: install fonts-dejavu-core and fonts-liberation "
      "(apt-get install --no-install-recommends fonts-dejavu-core fonts-liberation), or mend the font "
      "configuration FONTCONFIG_FILE names (\"" CABDISPLAY_NO_FONTS_CONF "\")"},
     {kConfigured, "BadAlloc", "Gtk-WARNING", "No X display"}, 1, nullptr},
    {"LogCannotBeAppendedTo", Work::LogLocked, {}, false,
     {kLogLine, "): fault rows are not on the disk until it can be; make DiagnosticsData.csv writable by the "
                "display's user",
      kConfigured},
     {"cannot be written"}, -1, kConfigured},
    {"NoSocketThere", Work::Prepared, {"CABDISPLAY_MVB=sim:/nonexistent/mvb.sock"}, false,
     {"MVB device model at /nonexistent/mvb.sock not reached (" + std::string(std::strerror(ENOENT)) +
          "): start mvbsim --socket /nonexistent/mvb.sock, or set CABDISPLAY_MVB to sim: and the socket it listens on",
      "MVB link not open: tried again every 5 s"},
     {kConfigured}, -1, "MVB link not open"},
    {"SocketRefuses", Work::DeadSocket, {"CABDISPLAY_MVB=sim:mvb.sock"}, false,
     {"MVB device model at mvb.sock not reached (" + std::string(std::strerror(ECONNREFUSED)) +
          "): start mvbsim --socket mvb.sock",
      "MVB link not open: tried again every 5 s"},
     {kConfigured}, -1, "MVB link not open"},
};

// In the program's process, before it starts: every iopl and ioperm refused
// (EPERM) by a system-call filter, which the program keeps. Where none can
// be installed (under an emulator), the superuser gives up the right to the
// ports; a superuser who cannot must not start it.
void RefusePorts()
{
    if (testsupport::FilterPortRequests(testsupport::PortRequest::Refused))
        return;
    if (::geteuid() == 0 && ::prctl(PR_CAPBSET_DROP, CAP_SYS_RAWIO, 0, 0, 0) != 0)
        ::_exit(125);
}

// Its standard output and error in `output`, or its error in `errors` when
// that is given.
pid_t Start(const std::vector<std::string>& env, bool refusePorts, const std::string& keypad, const std::string& work,
            const std::string& output, const std::string& errors = "")
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::setsid();
    ::setenv("CABDISPLAY_MVB", "model", 1);
    ::setenv("CABDISPLAY_KEYPAD", keypad.c_str(), 1);
    ::setenv("G_DEBUG", "fatal-criticals", 1);
    for (const std::string& e : env)
        ::putenv(const_cast<char*>(e.c_str()));
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(errors.empty() ? out : ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    if (::chdir(work.c_str()) != 0)
        ::_exit(126);
    if (refusePorts)
        RefusePorts();
    ::execl(CABDISPLAY_BIN, CABDISPLAY_BIN, static_cast<char*>(nullptr));
    ::_exit(127);
}

// The folder as the program names it (the temporary folder may lie behind a
// link).
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? resolved : path;
}

class WorkingDirectory : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        x_.reset(new testsupport::PrivateXServer);
        ASSERT_TRUE(x_->Start()) << "no X server";
    }
    static void TearDownTestSuite() { x_.reset(); }

    void TearDown() override
    {
        for (pid_t pid : {display_, first_, beside_, holder_})
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        for (int fd : {keypad_, firstKeypad_, besideKeypad_, bound_})
            if (fd >= 0)
                ::close(fd);
        if (!mounted_.empty())
            ::umount2(mounted_.c_str(), MNT_DETACH);
        ::chmod(Work().c_str(), 0755);
    }

    std::string Work() const { return dir_.path() + "/work"; }
    std::string Output() const { return testsupport::ReadWholeFile(dir_.path() + "/cabdisplay.out"); }

    void Prepare(::Work work)
    {
        ASSERT_EQ(0, ::mkdir(Work().c_str(), 0755));
        if (work != ::Work::NoPictures) {
            ASSERT_EQ(0, ::symlink(CABDISPLAY_IMAGE_DIR, (Work() + "/Images").c_str()));
        }
        if (work != ::Work::Fresh && work != ::Work::NoPictures) {
            testsupport::WriteWholeFile(Work() + "/LookUpError.csv", "\"F0101P1\",\"SS01 : MAIN_POWER\",\"VCB\",\"\"\n");
            testsupport::WriteWholeFile(Work() + "/ActualSpeedVal.txt", "ActualSpeedVal=0.500000");
            std::string wheels;
            for (int n = 1; n <= 6; ++n)
                wheels += "BOGIE" + std::to_string(n) + "WHEELDIAMval" + std::to_string(n) + "=1050\n";
            testsupport::WriteWholeFile(Work() + "/wheeldiameteroutput.txt", wheels);
        }
        if (work == ::Work::ReadOnly) {
            MakeReadOnly();
        }
        if (work == ::Work::LogLocked) {
            testsupport::WriteWholeFile(Work() + "/DiagnosticsData.csv", "\"1\" \" F0107P2\"\n");
            MakeReadOnly("/DiagnosticsData.csv");
        }
        if (work == ::Work::DeadSocket) {
            // Bound and closed: the name stays, and connecting to it is refused.
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            const std::string path = Work() + "/mvb.sock";
            ASSERT_LT(path.size(), sizeof address.sun_path);
            std::memcpy(address.sun_path, path.c_str(), path.size());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address)) << std::strerror(errno);
            ::close(fd);
        }
        if (work == ::Work::Held) {
            ASSERT_NO_FATAL_FAILURE(StartConfigured(Work(), first_, firstKeypad_, "first.out"));
        }
    }

    // A display started as the table's prepared case is, in `work`, until
    // its device is configured.
    void StartConfigured(const std::string& work, pid_t& pid, int& keypad, const std::string& output)
    {
        ASSERT_NO_FATAL_FAILURE(OpenKeypad(keypad));
        pid = Start({}, false, ::ptsname(keypad), work, dir_.path() + "/" + output);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return testsupport::ReadWholeFile(dir_.path() + "/" + output).find(kConfigured) != std::string::npos; },
            15000))
            << testsupport::ReadWholeFile(dir_.path() + "/" + output);
    }

    bool Runs(pid_t pid) { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }

    // Read-only for the program (the folder, or one file in it): a
    // read-only mount in a mount name space of the test's own, or (where
    // the kernel gives this user none) the write bits taken off.
    void MakeReadOnly(const std::string& file = "")
    {
        const std::string target = Work() + file;
        if (testsupport::EnterMountNamespace().empty()) {
            mounted_ = target;
            ASSERT_EQ("", testsupport::BindMount(target, true));
        } else {
            ASSERT_EQ(0, ::chmod(target.c_str(), file.empty() ? 0555 : 0444));
        }
        const int probe = file.empty() ? ::open((target + "/probe").c_str(), O_WRONLY | O_CREAT, 0644)
                                       : ::open(target.c_str(), O_WRONLY | O_APPEND);
        ASSERT_LT(probe, 0) << target << " is still writable";
    }

    void OpenKeypad(int& keypad)
    {
        keypad = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(keypad, 0);
        ASSERT_EQ(0, ::grantpt(keypad));
        ASSERT_EQ(0, ::unlockpt(keypad));
    }

    static std::unique_ptr<testsupport::PrivateXServer> x_;
    testsupport::TempWorkDir dir_;
    pid_t display_ = -1, first_ = -1, beside_ = -1, holder_ = -1;
    int keypad_ = -1, firstKeypad_ = -1, besideKeypad_ = -1, bound_ = -1;
    std::string mounted_;
};

std::unique_ptr<testsupport::PrivateXServer> WorkingDirectory::x_;

class WrongStart : public WorkingDirectory, public ::testing::WithParamInterface<StartCase> {};

TEST_P(WrongStart, IsSaidInOneLineWithItsMend)
{
    const StartCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare(c.work));
    ASSERT_NO_FATAL_FAILURE(OpenKeypad(keypad_));
    display_ = Start(c.env, c.refusePorts, ::ptsname(keypad_), Work(), dir_.path() + "/cabdisplay.out");
    ASSERT_GT(display_, 0);

    // Until it ended, or said all it must (the device configured, where
    // that is among it).
    int status = 0;
    bool ended = false;
    const bool done = testsupport::WaitFor([&] {
        if (!ended && ::waitpid(display_, &status, WNOHANG) == display_) {
            ended = true;
            display_ = -1;
        }
        if (ended)
            return true;
        const std::string out = Output();
        for (const std::string& part : c.said)
            if (out.find(part) == std::string::npos)
                return false;
        return c.status < 0;
    }, 15000);
    const std::string out = Output();
    EXPECT_TRUE(done) << "neither ended nor said it all:\n" << out;
    if (c.status >= 0) {
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == c.status)
            << "ended " << ended << ", status " << status << ":\n" << out;
    } else {
        EXPECT_FALSE(ended) << "it ended (status " << status << "):\n" << out;
    }
    for (const std::string& part : c.said)
        EXPECT_NE(std::string::npos, out.find(part)) << part << "\nnot in:\n" << out;
    for (const std::string& part : c.notSaid)
        EXPECT_EQ(std::string::npos, out.find(part)) << part << "\nin:\n" << out;
    if (c.saidBefore) {
        EXPECT_NE(std::string::npos, out.find(c.saidBefore)) << c.saidBefore << "\nnot in:\n" << out;
        EXPECT_LT(out.find(c.said.front()), out.find(c.saidBefore)) << out;
    }
    EXPECT_EQ(std::string::npos, out.find("CRITICAL")) << out;
    if (c.work == ::Work::Held) {
        const std::string line = RealPath(Work()) + ": another display runs in this working directory (process " +
                                 std::to_string(first_) + ")";
        EXPECT_NE(std::string::npos, out.find(line)) << line << "\nnot in:\n" << out;
        EXPECT_TRUE(Runs(first_)) << "the first display ended";
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, WrongStart, ::testing::ValuesIn(kCases), testsupport::CaseName());

// A working directory is held while its display runs, and only that one:
// a display in another folder runs beside it, and once the display is
// killed (no orderly end, nothing cleaned up) the next one starts there.
TEST_F(WorkingDirectory, IsHeldWhileItsDisplayRuns)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(::Work::Prepared));
    ASSERT_NO_FATAL_FAILURE(StartConfigured(Work(), first_, firstKeypad_, "first.out"));
    const std::string other = dir_.path() + "/other";
    ASSERT_EQ(0, ::mkdir(other.c_str(), 0755));
    ASSERT_NO_FATAL_FAILURE(StartConfigured(other, beside_, besideKeypad_, "beside.out"));
    EXPECT_TRUE(Runs(first_) && Runs(beside_));

    ASSERT_EQ(0, ::kill(first_, SIGKILL));
    ASSERT_EQ(first_, ::waitpid(first_, nullptr, 0));
    first_ = -1;
    ASSERT_NO_FATAL_FAILURE(StartConfigured(Work(), display_, keypad_, "cabdisplay.out"));
    EXPECT_EQ(std::string::npos, Output().find("another display")) << Output();
    EXPECT_TRUE(Runs(display_) && Runs(beside_));
}

// One display a device and a keypad line, wherever it runs: a second
// display in another folder on the same device (named through a linked
// folder) and keypad, or on the same keypad with a device of its own, ends
// at once, status 1, with one line naming the first's process and working
// directory; the first runs on. Once the first is killed (nothing cleaned
// up), a display on that device and keypad starts. The device is a
// socket's path nobody listens on (the display holds it and tries it every
// 5 s), the keypad a FIFO (a terminal would stay the killed display's
// alone while the test keeps its other side).
TEST_F(WorkingDirectory, SecondDisplayOnItsDeviceOrKeypadEndsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(::Work::Prepared));
    const std::string device = dir_.path() + "/device", linked = dir_.path() + "/linked", other = dir_.path() + "/other";
    const std::string keypad = dir_.path() + "/keypad";
    for (const std::string& folder : {device, other})
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
    ASSERT_EQ(0, ::symlink(device.c_str(), linked.c_str()));
    ASSERT_EQ(0, ::mkfifo(keypad.c_str(), 0600));
    const char kWaiting[] = "MVB link not open: tried again every 5 s";
    auto said = [&](const std::string& output) { return testsupport::ReadWholeFile(dir_.path() + "/" + output); };
    first_ = Start({"CABDISPLAY_MVB=sim:" + device + "/mvb.sock"}, false, keypad, Work(), dir_.path() + "/first.out");
    ASSERT_TRUE(testsupport::WaitFor([&] { return said("first.out").find(kWaiting) != std::string::npos; }, 15000))
        << said("first.out");

    const std::string holder = "(process " + std::to_string(first_) + ", working directory " + RealPath(Work()) + ")";
    const struct {
        const char* name;
        std::string bus;
        std::string line;
    } cases[] = {
        {"the same device by another path, the same keypad", "CABDISPLAY_MVB=sim:" + linked + "/mvb.sock",
         "MVB device sim:" + linked + "/mvb.sock: another display drives it " + holder +
             ": end that display first, or set CABDISPLAY_MVB to a device of this display's own"},
        {"the same keypad, a device of its own", "CABDISPLAY_MVB=model",
         keypad + ": another display reads this keypad line " + holder +
             ": end that display first, or set CABDISPLAY_KEYPAD to a keypad line of this display's own"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        beside_ = Start({c.bus}, false, keypad, other, dir_.path() + "/beside.out");
        int status = -1;
        const bool ended =
            testsupport::WaitFor([&] { return ::waitpid(beside_, &status, WNOHANG) == beside_; }, 5000);
        const long ms = testsupport::MsSince(start);
        if (ended)
            beside_ = -1;
        EXPECT_TRUE(ended) << c.name << ": still running after " << ms << " ms:\n" << said("beside.out");
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.name << ": status " << status;
        EXPECT_EQ(c.line + "\n", said("beside.out")) << c.name;
        EXPECT_TRUE(Runs(first_)) << c.name << ": the first display ended";
    }

    ASSERT_EQ(0, ::kill(first_, SIGKILL));
    ASSERT_EQ(first_, ::waitpid(first_, nullptr, 0));
    first_ = -1;
    display_ = Start({"CABDISPLAY_MVB=sim:" + linked + "/mvb.sock"}, false, keypad, other,
                     dir_.path() + "/cabdisplay.out");
    EXPECT_TRUE(testsupport::WaitFor([&] { return said("cabdisplay.out").find(kWaiting) != std::string::npos; }, 15000))
        << said("cabdisplay.out");
    EXPECT_EQ(std::string::npos, said("cabdisplay.out").find("another display")) << said("cabdisplay.out");
    EXPECT_TRUE(Runs(display_));
}

// A name a display holds its device or keypad line by, held first by
// something else: it is obeyed only from a display of this cab. The kernel
// names the process that listens on the name and its user; a holder of
// this display's user (or the superuser's), or one running this very
// program, is a display: the second display ends, status 1, its one line on
// standard error. A holder of another user, or one that takes no connection
// (bound without listening: a display listens at once), is no display: the
// display says so in one line on standard output, naming it, and runs (the
// link retried every 5 s on its device, its device configured beside the
// keypad's).
// The other user is 65534 in the superuser's runs. An ordinary user cannot
// become another without privileged helpers: there the holder is the same
// user inside a user name space of its own (65534 in there), which the
// kernel still reports as that user, so the display must obey it. Each row
// holds both ways, against a display that obeys every holder in the first
// and one that obeys none in the second; the holder running this very
// program is obeyed both ways, as 65534 only in the superuser's runs.
const uid_t kOtherUser = 65534;

enum class Holder {
    BoundOnly,    // this test, bound without listening
    OtherUser,    // a process of the other user, listening and answering as a display does
    ThisProgram,  // the display run by the other user
};

struct HeldCase {
    const char* name;
    bool keypad;  // the keypad line's name, else the device's
    Holder holder;
};

void PrintTo(const HeldCase& c, std::ostream* os)
{
    *os << c.name;
}

const HeldCase kHeldCases[] = {
    {"DeviceBoundWithoutListening", false, Holder::BoundOnly},
    {"KeypadBoundWithoutListening", true, Holder::BoundOnly},
    {"DeviceHeldByAnotherUser", false, Holder::OtherUser},
    {"KeypadHeldByAnotherUser", true, Holder::OtherUser},
    {"DeviceHeldByThisProgramOfAnotherUser", false, Holder::ThisProgram},
};

// What the holder answers a display that asks, as a display would.
const char kHolderFolder[] = "/elsewhere";

bool WriteOnce(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        ::close(fd);
    return written;
}

// In a new process: the other user (see above).
bool BecomeOtherUser()
{
    if (::geteuid() == 0)
        return ::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0;
    const std::string user = std::to_string(::geteuid()), group = std::to_string(::getegid());
    return ::unshare(CLONE_NEWUSER) == 0 && WriteOnce("/proc/self/setgroups", "deny") &&
           WriteOnce("/proc/self/uid_map", std::to_string(kOtherUser) + " " + user + " 1") &&
           WriteOnce("/proc/self/gid_map", std::to_string(kOtherUser) + " " + group + " 1");
}

socklen_t AbstractAddress(const std::string& name, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// A socket bound to the abstract name (listening when asked), or -1.
int BindName(const std::string& name, bool listening)
{
    sockaddr_un address;
    const socklen_t length = AbstractAddress(name, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        (!listening || ::listen(fd, 8) == 0))
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

class HeldByAnother : public WorkingDirectory, public ::testing::WithParamInterface<HeldCase> {
protected:
    // A process of the other user holding `name` and answering every
    // display that asks; its process id once it listens.
    void StartHolder(const std::string& name)
    {
        int ready[2];
        ASSERT_EQ(0, ::pipe2(ready, O_CLOEXEC));
        holder_ = ::fork();
        ASSERT_GE(holder_, 0);
        if (holder_ == 0) {
            const int listener = BecomeOtherUser() ? BindName(name, true) : -1;
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (listener < 0)
                ::_exit(125);
            (void)!::write(ready[1], "!", 1);
            for (;;) {
                const int asker = ::accept(listener, nullptr, nullptr);
                const std::string line = std::string(kHolderFolder) + "\n";
                if (asker >= 0)
                    (void)!::send(asker, line.data(), line.size(), MSG_NOSIGNAL);
                ::close(asker);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        const bool listens = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ASSERT_TRUE(listens) << "the holder could not be made";
    }

    // The display itself, run by the other user in a folder of its own on
    // the device `bus`, until its link is tried.
    void StartProgramOfAnotherUser(const std::string& bus)
    {
        // The other user reaches the device's folder, its keypad and its
        // working directory.
        ASSERT_EQ(0, ::chmod(dir_.path().c_str(), 0755));
        const std::string folder = dir_.path() + "/theirs", keypad = dir_.path() + "/their-keypad";
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
        ASSERT_EQ(0, ::mkfifo(keypad.c_str(), 0666));
        ASSERT_EQ(0, ::chmod(keypad.c_str(), 0666));
        const std::string output = dir_.path() + "/first.out";
        first_ = ::fork();
        ASSERT_GE(first_, 0);
        if (first_ == 0) {
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::setsid();
            ::setenv("CABDISPLAY_KEYPAD", keypad.c_str(), 1);
            ::putenv(const_cast<char*>(bus.c_str()));
            if (!BecomeOtherUser() || ::chdir(folder.c_str()) != 0)
                ::_exit(125);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execl(CABDISPLAY_BIN, CABDISPLAY_BIN, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return testsupport::ReadWholeFile(output).find(kWaiting) != std::string::npos; }, 15000))
            << testsupport::ReadWholeFile(output);
    }

    static constexpr const char* kWaiting = "MVB link not open: tried again every 5 s";
};

TEST_P(HeldByAnother, IsObeyedOnlyWhenADisplayOfThisCab)
{
    const HeldCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare(::Work::Prepared));
    ASSERT_NO_FATAL_FAILURE(OpenKeypad(keypad_));
    const std::string keypad = ::ptsname(keypad_), device = dir_.path() + "/device";
    ASSERT_EQ(0, ::mkdir(device.c_str(), 0755));
    const std::string bus = c.keypad ? "CABDISPLAY_MVB=model" : "CABDISPLAY_MVB=sim:" + device + "/mvb.sock";

    // The name, as the display computes it from what it holds: the
    // terminal's device numbers, or the socket's folder resolved.
    std::string identity = "sim:" + RealPath(device) + "/mvb.sock";
    if (c.keypad) {
        struct stat line;
        ASSERT_EQ(0, ::stat(keypad.c_str(), &line));
        identity = "char " + std::to_string(major(line.st_rdev)) + ":" + std::to_string(minor(line.st_rdev));
    }
    const std::string name = devicehold::HeldName(c.keypad ? "keypad" : "mvb", identity);
    pid_t holder = -1;
    std::string folder = kHolderFolder;
    if (c.holder == Holder::BoundOnly) {
        bound_ = BindName(name, false);
        ASSERT_GE(bound_, 0) << name << ": " << std::strerror(errno);
    } else if (c.holder == Holder::OtherUser) {
        ASSERT_NO_FATAL_FAILURE(StartHolder(name));
        holder = holder_;
    } else {
        ASSERT_NO_FATAL_FAILURE(StartProgramOfAnotherUser(bus));
        holder = first_;
        folder = RealPath(dir_.path() + "/theirs");
    }
    const bool obeyed = c.holder == Holder::ThisProgram || (c.holder == Holder::OtherUser && ::geteuid() != 0);

    const std::string subject = c.keypad ? keypad : "MVB device sim:" + device + "/mvb.sock";
    const std::string heldBy = subject + ": " + (c.keypad ? "keypad line " : "") + "held by ";
    const std::string runsOn = ", not a display of this cab: not obeyed; the display runs without holding it, so a "
                               "second display on it would not be stopped: end ";
    std::string line;
    if (obeyed)
        line = subject + ": another display " + (c.keypad ? "reads this keypad line" : "drives it") + " (process " +
               std::to_string(holder) + ", working directory " + folder + "): end that display first, or set " +
               (c.keypad ? "CABDISPLAY_KEYPAD to a keypad line" : "CABDISPLAY_MVB to a device") +
               " of this display's own";
    else if (c.holder == Holder::BoundOnly)
        line = heldBy + "a process that accepts no connection within 2 s" + runsOn + "the process holding @" + name +
               " (as root, ss -xap names it)";
    else
        line = heldBy + "process " + std::to_string(holder) + " of user " + std::to_string(kOtherUser) + runsOn +
               "that process";
    // Its device configured beside the keypad's; its link tried on its own.
    const std::string works = c.keypad ? kConfigured : kWaiting;

    const std::string said = dir_.path() + "/cabdisplay.out", errors = dir_.path() + "/cabdisplay.err";
    display_ = Start({bus}, false, keypad, Work(), said, errors);
    ASSERT_GT(display_, 0);
    int status = 0;
    bool ended = false;
    const bool done = testsupport::WaitFor([&] {
        if (::waitpid(display_, &status, WNOHANG) == display_) {
            ended = true;
            display_ = -1;
            return true;
        }
        return testsupport::ReadWholeFile(said).find(works) != std::string::npos;
    }, 15000);
    const std::string out = testsupport::ReadWholeFile(said), err = testsupport::ReadWholeFile(errors);
    EXPECT_TRUE(done) << "neither ended nor ran:\n" << out << err;
    if (obeyed) {
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 1)
            << "ended " << ended << ", status " << status << ":\n" << out << err;
        EXPECT_EQ(line + "\n", err);
        EXPECT_EQ("", out);
    } else {
        EXPECT_FALSE(ended) << "it ended (status " << status << "):\n" << out << err;
        EXPECT_NE(std::string::npos, ("\n" + out).find("\n" + line + "\n")) << line << "\nnot in:\n" << out;
        EXPECT_LT(out.find(line), out.find(works)) << out;
        EXPECT_EQ(std::string::npos, out.find("another display")) << out;
        EXPECT_EQ(std::string::npos, err.find("another display")) << err;
        EXPECT_EQ(std::string::npos, err.find("not obeyed")) << err;
    }
    EXPECT_EQ(std::string::npos, (out + err).find("CRITICAL")) << out << err;
    if (holder > 0) {
        EXPECT_EQ(0, ::waitpid(holder, nullptr, WNOHANG)) << "the holder ended";
    }
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldByAnother, ::testing::ValuesIn(kHeldCases), testsupport::CaseName());

}  // namespace
