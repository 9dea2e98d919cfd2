// The display as the cab runs it: a kiosk program that holds a privilege,
// alone on an X server no one touches, its lines in the system journal.
//  - Rights: a copy of the program given CAP_SYS_RAWIO by setcap and started
//    by another user (the superuser's runs: a user of its own; an ordinary
//    user's: a user inside a user name space of its own, where setcap gives
//    the file a capability of that name space), with a toolkit module named
//    in GTK_MODULES and another in that user's resource file: the first is
//    never loaded, the second runs holding no capability (its own /proc
//    status), and neither does the display. Started with every right (the
//    superuser, or the superuser of a user name space), its modules run
//    holding none either. A probe program started the same way holds the
//    capability: the runs would see one kept.
//  - The panel stays lit: under an X server whose saver starts after 3 s of
//    no X input (minutes on a real server, shortened: the saver's own clock
//    decides either way), the saver stays off while the display runs three
//    of those times without X input, and comes on once the display has
//    ended.
//  - The journal: the components' debug lines go at debug priority where
//    standard output is the journal's stream (systemd-cat's, or a service's
//    named by JOURNAL_STREAM), the display's own lines at the stream's own
//    priority; elsewhere the lines are as they were.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <memory>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "NewProcess.h"
#include "ProgramSupport.h"
#include "TestSupport.h"
#include "WindowPictures.h"

namespace {

using testsupport::ReadWholeFile;
using testsupport::WaitFor;
using testsupport::WriteWholeFile;

// The device configured: the start is over.
const char kConfigured[] = "MVB Initialized";
// A capability set that holds nothing, and one that holds CAP_SYS_RAWIO alone.
const char kNone[] = "0000000000000000";
const char kRawIo[] = "0000000000020000";
// The other user of the superuser's runs, and of an ordinary user's (inside
// the user name space of its own).
const uid_t kOtherUser = 65534;
const uid_t kOtherUserInside = 1000;

const char kRemovedLine[] = "Started with rights its user lacks: GTK_MODULES removed from the environment (the "
                            "toolkit loads no code they name)";

bool WriteOnce(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        ::close(fd);
    return written;
}

// This process in a user name space of its own, in which it is `inside`:
// the user and group it was (each one only) mapped to that number.
bool EnterUsers(unsigned inside, unsigned user, unsigned group)
{
    return ::unshare(CLONE_NEWUSER) == 0 && WriteOnce("/proc/self/setgroups", "deny") &&
           WriteOnce("/proc/self/uid_map", std::to_string(inside) + " " + std::to_string(user) + " 1") &&
           WriteOnce("/proc/self/gid_map", std::to_string(inside) + " " + std::to_string(group) + " 1");
}

std::string SetcapProgram()
{
    for (const char* path : {"/usr/sbin/setcap", "/sbin/setcap", "/usr/bin/setcap"})
        if (::access(path, X_OK) == 0)
            return path;
    return "setcap";
}

// setcap cap_sys_rawio+ep on the file; true when it was given.
bool GiveRawIo(const std::string& file)
{
    const pid_t setcap = ::fork();
    if (setcap == 0) {
        const std::string program = SetcapProgram();
        ::execlp(program.c_str(), program.c_str(), "cap_sys_rawio+ep", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = -1;
    return setcap > 0 && ::waitpid(setcap, &status, 0) == setcap && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

enum class Start {
    AnotherUserWithTheCapability,  // the file given CAP_SYS_RAWIO, started by another user
    EveryRight,                    // started by a superuser
};

// In the new process, before the program starts: the user it runs as and
// the capability of its file. False when the kernel refused.
bool Arrange(Start start, const std::string& program)
{
    const unsigned user = ::getuid(), group = ::getgid();
    if (start == Start::EveryRight)
        return user == 0 || EnterUsers(0, user, group);
    if (user == 0)
        return GiveRawIo(program) && ::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 &&
               ::setuid(kOtherUser) == 0;
    // The superuser of a name space of its own gives the file the
    // capability there; in a name space inside it this user is another.
    return EnterUsers(0, user, group) && GiveRawIo(program) && EnterUsers(kOtherUserInside, 0, 0);
}

// Starts `program` as `start` says, in `work`, with the environment entries
// added, its output in `output`. The process id; it ends with 125 when the
// start could not be arranged.
pid_t Launch(Start start, const std::string& program, const std::vector<std::string>& env, const std::string& work,
             const std::string& output)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(out, 1);
    ::dup2(out, 2);
    for (const std::string& e : env)
        ::putenv(const_cast<char*>(e.c_str()));
    if (::chdir(work.c_str()) != 0 || !Arrange(start, program))
        ::_exit(125);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

// What a module or the probe noted: its name and each status line's first
// field ("Uid" the real user, "CapEff" ...), "AT_SECURE" for the probe.
struct Noted {
    std::string name;
    std::map<std::string, std::string> fields;
};

std::vector<Noted> Records(const std::string& text)
{
    std::vector<Noted> records;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key, value;
        words >> key >> value;
        if (key == "module")
            records.push_back({value, {}});
        else if (!records.empty() && key != "end")
            records.back().fields[key.substr(0, key.find(':'))] = value;
    }
    return records;
}

// The status fields of a running process, as Records reads them.
std::map<std::string, std::string> StatusOf(pid_t pid)
{
    Noted noted = Records("module process\n" + ReadWholeFile("/proc/" + std::to_string(pid) + "/status")).front();
    return noted.fields;
}

// The capability sets a process gives up: none may hold anything.
const char* const kSets[] = {"CapEff", "CapPrm", "CapInh", "CapAmb"};

bool CopyProgram(const std::string& from, const std::string& to)
{
    const std::string bytes = ReadWholeFile(from);
    if (bytes.empty())
        return false;
    WriteWholeFile(to, bytes);
    return ::chmod(to.c_str(), 0755) == 0;
}

class Rights : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        x_.reset(new testsupport::PrivateXServer);
        ASSERT_TRUE(x_->Start()) << "no X server";
    }
    static void TearDownTestSuite() { x_.reset(); }

    // Everything the other user needs: the folders open to it, the copies
    // of the program and the probe, a keypad FIFO it may open, a home whose
    // resource file names the second module.
    void SetUp() override
    {
        ASSERT_EQ(0, ::chmod(dir_.path().c_str(), 0755));
        for (const std::string& folder : {Path("work"), Path("home"), Path("notes")}) {
            ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
            ASSERT_EQ(0, ::chmod(folder.c_str(), 0777));
        }
        // The copies where a file's capability counts: a temporary folder on
        // a file system mounted without (nosuid), a folder of the build tree.
        struct statvfs mounted;
        bin_ = Path("bin");
        if (::statvfs(dir_.path().c_str(), &mounted) == 0 && (mounted.f_flag & ST_NOSUID)) {
            char folder[] = BUILD_TREE "/kiosk-bin-XXXXXX";
            ASSERT_NE(nullptr, ::mkdtemp(folder)) << std::strerror(errno);
            bin_ = ownBin_ = folder;
        } else {
            ASSERT_EQ(0, ::mkdir(bin_.c_str(), 0755));
        }
        ASSERT_EQ(0, ::chmod(bin_.c_str(), 0755));
        ASSERT_TRUE(CopyProgram(CABDISPLAY_BIN, bin_ + "/cabdisplay"));
        ASSERT_TRUE(CopyProgram(RIGHTS_PROBE, bin_ + "/probe"));
        ASSERT_EQ(0, ::mkfifo(Path("work/keypad").c_str(), 0666));
        ASSERT_EQ(0, ::chmod(Path("work/keypad").c_str(), 0666));
        WriteWholeFile(Path("home/.gtkrc-2.0"), "gtk-modules = \"" RC_MODULE "\"\n");
    }

    void TearDown() override
    {
        if (display_ > 0) {
            ::kill(display_, SIGKILL);
            ::waitpid(display_, nullptr, 0);
        }
        if (!ownBin_.empty())
            testsupport::RemoveTree(ownBin_);
    }

    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
    std::vector<std::string> Env(bool envModule) const
    {
        std::vector<std::string> env = {"HOME=" + Path("home"), "CABTEST_MODULE_RECORD=" + Path("notes/modules"),
                                        "CABDISPLAY_MVB=model", "CABDISPLAY_KEYPAD=" + Path("work/keypad"),
                                        "G_DEBUG=fatal-criticals"};
        if (envModule)
            env.push_back("GTK_MODULES=" ENV_MODULE);
        return env;
    }
    std::vector<Noted> Notes() const { return Records(ReadWholeFile(Path("notes/modules"))); }

    // The probe started as `start` says: what it holds.
    Noted Probe(Start start)
    {
        const pid_t probe = Launch(start, bin_ + "/probe", Env(false), Path("work"), Path("probe.out"));
        int status = -1;
        EXPECT_EQ(probe, ::waitpid(probe, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << " (125: the kernel refused the start)\n" << ReadWholeFile(Path("probe.out"));
        std::vector<Noted> notes = Notes();
        ::unlink(Path("notes/modules").c_str());
        return notes.size() == 1 ? notes.front() : Noted();
    }

    // The display started as `start` says, until its window is up (every
    // module it loads is in by then): what it holds then. It is ended after.
    std::map<std::string, std::string> RunDisplay(Start start, bool envModule)
    {
        display_ = Launch(start, bin_ + "/cabdisplay", Env(envModule), Path("work"), Path("display.out"));
        const bool up = WaitFor(
            [&] {
                return testsupport::WindowSize(display_) == "800x600" || ::waitpid(display_, nullptr, WNOHANG) != 0;
            },
            15000);
        std::map<std::string, std::string> status = StatusOf(display_);
        EXPECT_TRUE(up && Output().find(kConfigured) != std::string::npos) << "not started:\n" << Output();
        ::kill(display_, SIGTERM);
        ::waitpid(display_, nullptr, 0);
        display_ = -1;
        return status;
    }
    std::string Output() const { return ReadWholeFile(Path("display.out")); }

    static std::unique_ptr<testsupport::PrivateXServer> x_;
    testsupport::TempWorkDir dir_;
    std::string bin_, ownBin_;  // the copies' folder; the build tree's, when one was made there
    pid_t display_ = -1;
};

std::unique_ptr<testsupport::PrivateXServer> Rights::x_;

TEST_F(Rights, AModuleOfAnotherUserNeverRunsHoldingTheCapability)
{
    // Started this way, a program holds the capability, as another user,
    // under secure execution.
    const Noted probe = Probe(Start::AnotherUserWithTheCapability);
    ASSERT_EQ("probe", probe.name) << ReadWholeFile(Path("probe.out"));
    const std::string other = probe.fields.at("Uid");
    EXPECT_NE(std::to_string(::getuid()), other) << "not another user";
    EXPECT_NE("0", other);
    EXPECT_EQ(kRawIo, probe.fields.at("CapEff"));
    EXPECT_EQ(kRawIo, probe.fields.at("CapPrm"));
    EXPECT_EQ("1", probe.fields.at("AT_SECURE"));

    const std::map<std::string, std::string> display = RunDisplay(Start::AnotherUserWithTheCapability, true);
    const std::string out = Output();
    // Seen from here: the other user, or (from outside the user name space
    // of its own) the user who runs the test.
    EXPECT_EQ(::getuid() == 0 ? other : std::to_string(::getuid()), display.at("Uid"));
    for (const char* set : kSets)
        EXPECT_EQ(kNone, display.at(set)) << set << " of the running display";
    EXPECT_EQ("1", display.at("NoNewPrivs")) << "a program it started could gain rights from its file";
    EXPECT_EQ(1u, testsupport::CountOf(out, std::string(kRemovedLine) + "\n")) << out;
    // The module named in GTK_MODULES is never loaded; the one of the
    // user's resource file runs, holding nothing.
    const std::vector<Noted> notes = Notes();
    ASSERT_EQ(1u, notes.size()) << ReadWholeFile(Path("notes/modules"));
    EXPECT_EQ("rc", notes[0].name);
    EXPECT_EQ(other, notes[0].fields.at("Uid"));
    for (const char* set : kSets)
        EXPECT_EQ(kNone, notes[0].fields.at(set)) << set << " of the module " << notes[0].name;
}

TEST_F(Rights, AModuleOfADisplayStartedWithEveryRightHoldsNone)
{
    const Noted probe = Probe(Start::EveryRight);
    ASSERT_EQ("probe", probe.name) << ReadWholeFile(Path("probe.out"));
    EXPECT_EQ("0", probe.fields.at("Uid"));
    EXPECT_NE(kNone, probe.fields.at("CapEff"));
    EXPECT_EQ("0", probe.fields.at("AT_SECURE"));

    const std::map<std::string, std::string> display = RunDisplay(Start::EveryRight, true);
    const std::string out = Output();
    for (const char* set : kSets)
        EXPECT_EQ(kNone, display.at(set)) << set << " of the running display";
    EXPECT_EQ(kNone, display.at("CapBnd")) << "a superuser's display gives up its bounding set";
    EXPECT_EQ("1", display.at("NoNewPrivs")) << "a program it started could gain rights from its file";
    EXPECT_EQ(std::string::npos, out.find("Started with rights")) << out;
    // Both modules load (nothing is removed for a superuser's own start),
    // and both run holding nothing.
    const std::vector<Noted> notes = Notes();
    ASSERT_EQ(2u, notes.size()) << ReadWholeFile(Path("notes/modules"));
    for (const Noted& noted : notes) {
        EXPECT_EQ("0", noted.fields.at("Uid")) << noted.name;
        for (const char* set : kSets)
            EXPECT_EQ(kNone, noted.fields.at(set)) << set << " of the module " << noted.name;
        EXPECT_EQ(kNone, noted.fields.at("CapBnd")) << noted.name;
    }
}

// ------------------------------------------------------------ the saver

// The X server's screen saver: on or not.
class Saver {
public:
    Saver() : display_(XOpenDisplay(nullptr)), info_(XScreenSaverAllocInfo()) {}
    ~Saver()
    {
        if (info_)
            XFree(info_);
        if (display_)
            XCloseDisplay(display_);
    }
    bool Open() const { return display_ && info_; }
    // The saver starts after `seconds` without X input, blanking.
    void StartAfter(int seconds)
    {
        XSetScreenSaver(display_, seconds, seconds, PreferBlanking, AllowExposures);
        XSync(display_, False);
    }
    bool On()
    {
        XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_);
        return info_->state == ScreenSaverOn;
    }
    // Milliseconds since the last X input.
    unsigned long Idle()
    {
        XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_);
        return info_->idle;
    }
    void Off()
    {
        XResetScreenSaver(display_);
        XSync(display_, False);
    }

private:
    Display* display_;
    XScreenSaverInfo* info_;
};

TEST(PanelLit, TheScreenSaverStaysOffWhileTheDisplayRunsWithoutXInput)
{
    constexpr int kSaverSeconds = 3;
    testsupport::TempWorkDir dir;
    testsupport::PrivateXServer x;
    ASSERT_TRUE(x.Start()) << "no X server";
    Saver saver;
    ASSERT_TRUE(saver.Open());
    saver.StartAfter(kSaverSeconds);
    // Without the display the saver comes on.
    ASSERT_TRUE(WaitFor([&] { return saver.On(); }, 30000)) << "the X server's saver never came on";
    saver.Off();

    ASSERT_EQ(0, ::mkdir((dir.path() + "/work").c_str(), 0755));
    const int keypad = testsupport::OpenKeypadTerminal(O_CLOEXEC);
    ASSERT_GE(keypad, 0);
    const pid_t display = testsupport::StartProgram(
        {CABDISPLAY_BIN}, {"CABDISPLAY_MVB=model", std::string("CABDISPLAY_KEYPAD=") + ::ptsname(keypad),
                           "G_DEBUG=fatal-criticals"},
        dir.path() + "/display.out", dir.path() + "/work");
    auto output = [&] { return ReadWholeFile(dir.path() + "/display.out"); };
    ASSERT_TRUE(WaitFor([&] { return output().find(kConfigured) != std::string::npos; }, 15000)) << output();

    // Three of the saver's times without any X input: never on.
    const auto start = std::chrono::steady_clock::now();
    bool everOn = false;
    unsigned long idle = 0;
    while (testsupport::MsSince(start) < 3 * kSaverSeconds * 1000) {
        everOn = everOn || saver.On();
        idle = saver.Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_FALSE(everOn) << "the saver came on while the display ran";
    EXPECT_GE(idle, 2u * kSaverSeconds * 1000) << "the X server had input meanwhile: the run proves nothing";
    EXPECT_EQ(::waitpid(display, nullptr, WNOHANG), 0) << "the display ended:\n" << output();
    const std::string line = "X screen saver suspended";
    EXPECT_EQ(1u, testsupport::CountOf(output(), line)) << output();
    EXPECT_NE(std::string::npos, output().find("while the display runs: the panel stays lit\n")) << output();

    // The suspension ends with the display.
    testsupport::StopProgram(display);
    EXPECT_TRUE(WaitFor([&] { return saver.On(); }, 30000)) << "the saver stayed off after the display";
    ::close(keypad);
}

// ------------------------------------------------------------ the journal

// Where systemd-cat connects the programs it starts.
const char kJournalStream[] = "/run/systemd/journal/stdout";

// How standard output reaches whoever reads it.
enum class Output {
    Journal,        // connected to the journal's stream socket, as by systemd-cat
    ServiceStream,  // a socket JOURNAL_STREAM names, as a service's output is
    PlainSocket,    // a socket that is neither
};

struct JournalCase {
    const char* name;
    Output output;
    bool priorities;  // the debug lines carry "<7>"
};

const JournalCase kJournalCases[] = {
    {"systemd-cat's stream", Output::Journal, true},
    {"a service's stream", Output::ServiceStream, true},
    {"a socket of no journal", Output::PlainSocket, false},
};

// The display with its output to `out` (and JOURNAL_STREAM naming it where
// asked), read from `in` until it is configured and a component has said a
// debug line, or 15 s have passed.
std::string ReadDisplay(int out, int in, bool named, const std::string& work, const std::string& keypad)
{
    const pid_t display = ::fork();
    if (display == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::close(in);
        struct stat stream;
        if (named && ::fstat(1, &stream) == 0)
            ::setenv("JOURNAL_STREAM",
                     (std::to_string(stream.st_dev) + ":" + std::to_string(stream.st_ino)).c_str(), 1);
        ::setenv("CABDISPLAY_MVB", "model", 1);
        ::setenv("CABDISPLAY_KEYPAD", keypad.c_str(), 1);
        ::setenv("G_DEBUG", "fatal-criticals", 1);
        if (::chdir(work.c_str()) != 0)
            ::_exit(126);
        ::execl(CABDISPLAY_BIN, CABDISPLAY_BIN, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out);
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    while (testsupport::MsSince(start) < testsupport::Scaled(15000) &&
           (text.find(kConfigured) == std::string::npos || text.find("Constructor ") == std::string::npos)) {
        pollfd wait = {in, POLLIN, 0};
        char bytes[4096];
        if (::poll(&wait, 1, 100) == 1) {
            const ssize_t got = ::read(in, bytes, sizeof bytes);
            if (got <= 0)
                break;
            text.append(bytes, static_cast<std::size_t>(got));
        }
    }
    ::kill(display, SIGTERM);
    ::waitpid(display, nullptr, 0);
    ::close(in);
    return text;
}

// The journal's stream socket in this process's mount name space, with
// nothing of the machine's journal behind it: a small file system mounted
// over /run/systemd (or /run), the socket bound there. Its descriptor.
int ListenAsTheJournal()
{
    if (!testsupport::EnterMountNamespace().empty())
        return -1;
    struct stat folder;
    const char* over = ::stat("/run/systemd", &folder) == 0 && S_ISDIR(folder.st_mode) ? "/run/systemd" : "/run";
    if (::mount("tmpfs", over, "tmpfs", 0, "mode=0755") != 0 ||
        (::mkdir("/run/systemd", 0755) != 0 && errno != EEXIST) || ::mkdir("/run/systemd/journal", 0755) != 0)
        return -1;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, kJournalStream);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0)
        return -1;
    return listener;
}

int ConnectToTheJournal()
{
    const int stream = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, kJournalStream);
    if (stream >= 0 && ::connect(stream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(stream);
        return -1;
    }
    return stream;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TEST(JournalLines, ComponentsDebugLinesGoAtDebugPriorityTheDisplaysOwnAtTheStreams)
{
    testsupport::ExpectPassesInNewProcess([] {
        testsupport::TempWorkDir dir;
        testsupport::PrivateXServer x;
        ASSERT_TRUE(x.Start()) << "no X server";
        const std::string work = dir.path() + "/work", keypad = work + "/keypad";
        ASSERT_EQ(0, ::mkdir(work.c_str(), 0755));
        ASSERT_EQ(0, ::mkfifo(keypad.c_str(), 0600));
        const int journal = ListenAsTheJournal();
        ASSERT_GE(journal, 0) << "no journal socket of the test's own: " << std::strerror(errno);
        for (const JournalCase& c : kJournalCases) {
            int out = -1, in = -1;
            if (c.output == Output::Journal) {
                out = ConnectToTheJournal();
                in = ::accept4(journal, nullptr, nullptr, SOCK_CLOEXEC);
            } else {
                int pair[2];
                ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
                out = pair[0];
                in = pair[1];
            }
            ASSERT_GE(out, 0) << c.name;
            ASSERT_GE(in, 0) << c.name;
            const std::string text = ReadDisplay(out, in, c.output == Output::ServiceStream, work, keypad);
            ASSERT_NE(std::string::npos, text.find(kConfigured)) << c.name << ":\n" << text;
            std::size_t debug = 0, plainDebug = 0, ownPrefixed = 0;
            for (const std::string& line : Lines(text)) {
                if (line.compare(0, 3, "<7>") == 0)
                    ++debug;
                if (line.compare(0, 12, "Constructor ") == 0)
                    ++plainDebug;
                if (line.compare(0, 1, "<") == 0 && line.find("MVB Initialized") != std::string::npos)
                    ++ownPrefixed;
            }
            EXPECT_EQ(0u, ownPrefixed) << c.name << ": the display's own line with a priority:\n" << text;
            if (c.priorities) {
                EXPECT_GT(debug, 0u) << c.name << ":\n" << text;
                EXPECT_EQ(0u, plainDebug) << c.name << ": a debug line without its priority:\n" << text;
                EXPECT_NE(std::string::npos, text.find("\n<7>Constructor ")) << c.name << ":\n" << text;
            } else {
                EXPECT_EQ(0u, debug) << c.name << ":\n" << text;
                EXPECT_GT(plainDebug, 0u) << c.name << ":\n" << text;
            }
        }
        ::close(journal);
    });
}

}  // namespace
