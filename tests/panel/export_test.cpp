// Copy of the log to a USB stick under a temporary media root: ordinary
// sticks, sticks holding links, pipes and folders where the copy goes, a
// stick pulled out or full half-way.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <glib.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Bounded.h"
#include "DataLog.h"
#include "DiagnosticModes.h"
#include "FileIo.h"
#include "MediaListing.h"
#include "PanelFixture.h"

// While set, an open of the log on any thread but the test's waits until
// it is cleared again (10 s at most): a copy that came to the log late.
static std::atomic<bool> g_holdLogOpens{false};

// Every openat of this program: the system's, after the hold above.
extern "C" int openat(int at, const char* path, int flags, ...)
{
    int mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, int);
        va_end(args);
    }
    if (g_holdLogOpens && std::strcmp(path, "DiagnosticsData.csv") == 0 &&
        ::syscall(SYS_gettid) != ::getpid())
        for (int ms = 0; ms < 10000 && g_holdLogOpens; ++ms) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return static_cast<int>(::syscall(SYS_openat, at, path, flags, mode));
}

namespace {

const char* const kLog = "\"1\" \" F0101P1\" \" 1\" \" SS 01 \" \" 2024-05-06  14:03:59\" \" M\" \" 1\"\n";

std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// The main loop runs until the copy's result is in (the copy runs on a
// thread of its own).
void AwaitCopy(DataLog& log)
{
    while (log.Copying()) g_main_context_iteration(nullptr, TRUE);
}

// The export as the keys start it, and its result.
void ExportWith(DataLog& log)
{
    log.findUsb();
    AwaitCopy(log);
}

class ExportTest : public paneltest::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ::setenv("CABDISPLAY_MEDIA", (dir.path() + "/media").c_str(), 1);
        store->FunctionKeyMode = FunctionKeyCopy;
    }
    void TearDown() override
    {
        ::unsetenv("CABDISPLAY_MEDIA");
        StoreFixture::TearDown();
    }
    void Stick(const std::string& name) { ASSERT_EQ(::mkdir(("media/" + name).c_str(), 0755), 0); }
    void MediaRoot() { ASSERT_EQ(::mkdir("media", 0755), 0); }
    void Export() { ExportWith(log); }

    DataLog log;
};

TEST_F(ExportTest, OneStickGetsAByteForByteCopy)
{
    dir.WriteFile("DiagnosticsData.csv", kLog);
    MediaRoot();
    Stick("STICK");
    EXPECT_EQ(log.findUsb(), 0);
    EXPECT_EQ(store->UsbCopyStatus, 3) << "the copy runs";
    AwaitCopy(log);
    EXPECT_EQ(store->UsbCopyStatus, 2);
    EXPECT_EQ(dir.ReadFile("media/STICK/DiagnosticsData.csv"), kLog);
    EXPECT_EQ(dir.ReadFile("DiagnosticsData.csv"), kLog);
}

TEST_F(ExportTest, EmptyMediaRoot)
{
    dir.WriteFile("DiagnosticsData.csv", kLog);
    MediaRoot();
    Export();
    EXPECT_EQ(store->UsbCopyStatus, 1);
}

TEST_F(ExportTest, NoMediaRootIsStickNotFound)
{
    dir.WriteFile("DiagnosticsData.csv", kLog);
    testing::internal::CaptureStdout();
    Export();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("USB NOT FOUND\r\n"), std::string::npos);
    EXPECT_EQ(store->UsbCopyStatus, 1);
}

TEST_F(ExportTest, F3NeverCopies)
{
    dir.WriteFile("DiagnosticsData.csv", kLog);
    MediaRoot();
    Stick("STICK");
    store->UsbCopyStatus = 2;
    store->FunctionKeyMode = FunctionKeySearch;
    Export();
    EXPECT_EQ(store->UsbCopyStatus, 1);
    EXPECT_FALSE(paneltest::Exists("media/STICK/DiagnosticsData.csv"));
}

TEST_F(ExportTest, MissingSourceIsNoCopy)
{
    MediaRoot();
    Stick("STICK");
    Export();
    EXPECT_EQ(store->UsbCopyStatus, 1);
    EXPECT_FALSE(paneltest::Exists("media/STICK/DiagnosticsData.csv"));
}

TEST_F(ExportTest, TargetThatIsAFileIsNoCopy)
{
    dir.WriteFile("DiagnosticsData.csv", kLog);
    MediaRoot();
    dir.WriteFile("media/STICK", "not a folder");
    Export();
    EXPECT_EQ(store->UsbCopyStatus, 1);
    EXPECT_EQ(dir.ReadFile("media/STICK"), "not a folder");
}

TEST_F(ExportTest, FailedCopyGoesOnWithTheNextName)
{
    dir.WriteFile("DiagnosticsData.csv", kLog);
    MediaRoot();
    dir.WriteFile("media/AAAA", "a file");
    Stick("BBBB");
    Export();
    EXPECT_EQ(store->UsbCopyStatus, 2);
    EXPECT_EQ(dir.ReadFile("media/BBBB/DiagnosticsData.csv"), kLog);
}

TEST_F(ExportTest, ShellSignsInANameRunNothing)
{
    dir.WriteFile("DiagnosticsData.csv", kLog);
    MediaRoot();
    const std::string name = "X;touch`PWNED`;<Q>\\";
    Stick(name);
    const std::set<std::string> workBefore = Entries(".");
    Export();
    EXPECT_EQ(store->UsbCopyStatus, 2);
    EXPECT_EQ(dir.ReadFile("media/" + name + "/DiagnosticsData.csv"), kLog);
    EXPECT_EQ(Entries("."), workBefore);
    EXPECT_EQ(Entries("media"), std::set<std::string>{name});
    EXPECT_EQ(Entries("media/" + name), std::set<std::string>{"DiagnosticsData.csv"});
}

TEST_F(ExportTest, ListingIsCutAt200Bytes)
{
    dir.WriteFile("DiagnosticsData.csv", kLog);
    MediaRoot();
    dir.WriteFile("media/" + std::string(196, 'A'), "file, not a stick");   // 197 bytes with its line feed
    Stick("BBBBBB");   // starts at byte 198: cut to "BBB", no line end
    Export();
    EXPECT_EQ(store->UsbCopyStatus, 1);
}

// ------------------------------------------------- sticks that are not sticks

// Everything under a folder, links and pipes not followed: path -> kind and
// content ("d", "f:<bytes>", "l:<target>", "p", "?").
using Tree = std::map<std::string, std::string>;

void Walk(const std::string& path, Tree& tree)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        tree[path] = "d";
        for (const std::string& name : Entries(path)) Walk(path + "/" + name, tree);
    } else if (S_ISREG(st.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        tree[path] = "f:" + bytes.str();
    } else if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        tree[path] = "l:" + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
    } else {
        tree[path] = S_ISFIFO(st.st_mode) ? "p" : "?";
    }
}

Tree TreeOf(const std::string& path)
{
    Tree tree;
    Walk(path, tree);
    return tree;
}

// The tree of "." without the entries at and below `folder`.
Tree Without(Tree tree, const std::string& relative)
{
    const std::string folder = "./" + relative;
    for (auto it = tree.begin(); it != tree.end();)
        it = (it->first == folder || it->first.compare(0, folder.size() + 1, folder + "/") == 0) ? tree.erase(it)
                                                                                                   : std::next(it);
    return tree;
}

bool TemporaryLeft(const Tree& tree)
{
    for (const auto& entry : tree)
        if (entry.first.find("/.DiagnosticsData.csv.") != std::string::npos) return true;
    return false;
}

const char* const kStick = "media/STICK";
const char* const kOnStick = "media/STICK/DiagnosticsData.csv";

// The export as the f1 key runs it, on a thread: an export that waits on a
// pipe fails the test instead of hanging it (once the deadline has passed
// the pipes named are held open at both ends until it ends).
void RunExport(DataLog& log, const std::vector<std::string>& pipes = {})
{
    testsupport::FinishesWithin(5000, [&] { ExportWith(log); }, pipes);
}

struct StickCase {
    const char* name;
    std::function<void(const std::string& work)> make;   // what the stick holds
    unsigned short status;                               // UsbCopyStatus after f1
};

class HostileStick : public ExportTest, public ::testing::WithParamInterface<StickCase> {};

// After the export: the log unchanged, nothing outside the stick folder
// created or changed, no temporary file anywhere; with state 2 the stick
// holds a regular file that is the log, otherwise the stick is as it was.
TEST_P(HostileStick, WritesOnlyARegularFileInsideTheStick)
{
    dir.WriteFile("DiagnosticsData.csv", kLog);
    MediaRoot();
    ::mkdir("outside", 0755);
    dir.WriteFile("outside/target.csv", "not the stick's\n");
    GetParam().make(dir.path());
    const Tree before = TreeOf(".");

    RunExport(log, {kOnStick});

    const Tree after = TreeOf(".");
    EXPECT_EQ(store->UsbCopyStatus, GetParam().status);
    EXPECT_EQ(dir.ReadFile("DiagnosticsData.csv"), kLog);
    EXPECT_EQ(Without(after, kStick), Without(before, kStick));
    if (GetParam().status == 2) {
        Tree expected = before;
        expected[std::string("./") + kOnStick] = std::string("f:") + kLog;
        // What earlier copies left under the copy's own names goes.
        for (auto it = expected.begin(); it != expected.end();)
            it = fileio::IsOwnTemporary(fileio::NameOf(it->first), "DiagnosticsData.csv") ? expected.erase(it)
                                                                                          : std::next(it);
        EXPECT_EQ(after, expected);
    } else {
        EXPECT_EQ(after, before);
    }
}

void Link(const std::string& target, const std::string& name) { ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0); }

INSTANTIATE_TEST_SUITE_P(Table, HostileStick, ::testing::Values(
    StickCase{"EmptyStick", [](const std::string&) { ::mkdir(kStick, 0755); }, 2},
    StickCase{"EarlierCopyReplaced",
              [](const std::string&) {
                  ::mkdir(kStick, 0755);
                  std::ofstream(kOnStick) << "an earlier copy\n";
              }, 2},
    StickCase{"LinkOutOfTheMediaRoot",
              [](const std::string& work) {
                  ::mkdir(kStick, 0755);
                  Link(work + "/outside/target.csv", kOnStick);
              }, 2},
    StickCase{"DanglingLinkOut",
              [](const std::string& work) {
                  ::mkdir(kStick, 0755);
                  Link(work + "/outside/created.csv", kOnStick);
              }, 2},
    StickCase{"LinkToTheDisplaysOwnLog",
              [](const std::string& work) {
                  ::mkdir(kStick, 0755);
                  Link(work + "/DiagnosticsData.csv", kOnStick);
              }, 2},
    StickCase{"RelativeLinkToTheOwnLog",
              [](const std::string&) {
                  ::mkdir(kStick, 0755);
                  Link("../../DiagnosticsData.csv", kOnStick);
              }, 2},
    StickCase{"NamedPipe",
              [](const std::string&) {
                  ::mkdir(kStick, 0755);
                  ASSERT_EQ(::mkfifo(kOnStick, 0644), 0);
              }, 2},
    StickCase{"DirectoryInItsPlace",
              [](const std::string&) {
                  ::mkdir(kStick, 0755);
                  ::mkdir(kOnStick, 0755);
                  std::ofstream(std::string(kOnStick) + "/inside.txt") << "kept\n";
              }, 1},
    StickCase{"StickFolderIsALink",
              [](const std::string& work) {
                  ::mkdir("outside/folder", 0755);
                  Link(work + "/outside/folder", kStick);
              }, 1},
    StickCase{"StickFolderLinksToTheWorkingDirectory",
              [](const std::string& work) { Link(work, kStick); }, 1},
    StickCase{"StickIsAPlainFile", [](const std::string&) { std::ofstream(kStick) << "a file\n"; }, 1},
    StickCase{"StickIsAPipe", [](const std::string&) { ASSERT_EQ(::mkfifo(kStick, 0644), 0); }, 1},
    StickCase{"TemporaryNameTakenByALink",
              [](const std::string& work) {
                  ::mkdir(kStick, 0755);
                  Link(work + "/outside/target.csv",
                       std::string(kStick) + "/.DiagnosticsData.csv." + std::to_string(::getpid()) + ".0");
              }, 2},
    // Killed copies of earlier versions left files and a hundred links
    // under the names they used; a killed copy of now, one of its own.
    StickCase{"LeftoversOfKilledCopies",
              [](const std::string& work) {
                  ::mkdir(kStick, 0755);
                  for (int n = 0; n < 100; ++n)
                      Link(work + "/outside/target.csv",
                           std::string(kStick) + "/.DiagnosticsData.csv." + std::to_string(1000 + n) + "." +
                               std::to_string(n % 3));
                  for (int pid : {4711, 4712})
                      std::ofstream(std::string(kStick) + "/.DiagnosticsData.csv." + std::to_string(pid) + ".0")
                          << std::string(100000, 'x');
                  std::ofstream(std::string(kStick) + "/.DiagnosticsData.csv.0123456789abcdef") << "half a copy";
                  std::ofstream(std::string(kStick) + "/notes.txt") << "the driver's own file\n";
              }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The display's own log in an unusual shape is not read.
struct LogCase {
    const char* name;
    std::function<void(const std::string& work)> make;
};

class UnusualLog : public ExportTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(UnusualLog, IsNotCopied)
{
    MediaRoot();
    ::mkdir(kStick, 0755);
    dir.WriteFile("elsewhere.csv", kLog);
    GetParam().make(dir.path());
    const Tree before = TreeOf(".");
    RunExport(log, {"DiagnosticsData.csv"});
    EXPECT_EQ(store->UsbCopyStatus, 1);
    EXPECT_EQ(TreeOf("."), before);
}

INSTANTIATE_TEST_SUITE_P(Table, UnusualLog, ::testing::Values(
    LogCase{"Link", [](const std::string& work) { Link(work + "/elsewhere.csv", "DiagnosticsData.csv"); }},
    LogCase{"NamedPipe", [](const std::string&) { ASSERT_EQ(::mkfifo("DiagnosticsData.csv", 0644), 0); }},
    LogCase{"Directory", [](const std::string&) { ::mkdir("DiagnosticsData.csv", 0755); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------ the stick goes away

// Runs `during` once, at the first write onto the stick.
class MidCopy : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        during_ = nullptr;
        datalog::Write = &MidCopy::WriteStep;
        // A log of many writes.
        std::string big;
        while (big.size() < 200000) big += kLog;
        dir.WriteFile("DiagnosticsData.csv", big);
        logBytes = big;
        MediaRoot();
        ::mkdir(kStick, 0755);
        std::ofstream(kOnStick) << "an earlier good copy\n";
    }
    void TearDown() override
    {
        datalog::Write = &::write;
        during_ = nullptr;
        if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
        ExportTest::TearDown();
    }
    static ssize_t WriteStep(int fd, const void* data, std::size_t size)
    {
        if (during_) {
            std::function<ssize_t()> step = during_;
            during_ = nullptr;
            const ssize_t result = step();
            if (result != 0) return result;
        }
        return ::write(fd, data, size);
    }
public:
    // The held write step has begun the copy; the test let it go on.
    static std::atomic<bool>& Started()
    {
        static std::atomic<bool> started{false};
        return started;
    }
    static std::atomic<bool>& Released()
    {
        static std::atomic<bool> released{false};
        return released;
    }

protected:
    static std::function<ssize_t()> during_;
    std::string logBytes;
    std::string mounted;
};

std::function<ssize_t()> MidCopy::during_;

TEST_F(MidCopy, StickRemovedIsNoCopy)
{
    during_ = [] {
        testsupport::RemoveTree(kStick);
        return ssize_t(0);
    };
    Export();
    EXPECT_EQ(store->UsbCopyStatus, 1);
    EXPECT_FALSE(paneltest::Exists(kStick));
    EXPECT_EQ(Entries("media"), std::set<std::string>{});
    EXPECT_EQ(dir.ReadFile("DiagnosticsData.csv"), logBytes);
}

// As after a stick pulled out: the name now leads to another folder.
TEST_F(MidCopy, StickReplacedIsNoCopy)
{
    ::mkdir("away", 0755);
    during_ = [] {
        ::rename(kStick, "away/STICK");
        ::mkdir(kStick, 0755);
        return ssize_t(0);
    };
    Export();
    EXPECT_EQ(store->UsbCopyStatus, 1);
    EXPECT_EQ(Entries(kStick), std::set<std::string>{});
    EXPECT_FALSE(TemporaryLeft(TreeOf(".")));
    EXPECT_EQ(dir.ReadFile("DiagnosticsData.csv"), logBytes);
}

TEST_F(MidCopy, FailedWriteKeepsTheEarlierCopy)
{
    during_ = [] {
        errno = ENOSPC;
        return ssize_t(-1);
    };
    const Tree before = TreeOf(".");
    Export();
    EXPECT_EQ(store->UsbCopyStatus, 1);
    EXPECT_EQ(TreeOf("."), before);
}

// A really full stick: a small file system of its own, mounted in a mount
// name space of this test program.
TEST_F(MidCopy, FullStickKeepsTheEarlierCopy)
{
    ASSERT_EQ(testsupport::EnterMountNamespace(), "")
        << "a full stick needs a small file system of the test's own, in a mount name space that the kernel "
           "does not give this user here";
    ASSERT_EQ(::mount("cabstick", kStick, "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    mounted = dir.path() + "/" + kStick;
    std::ofstream(kOnStick) << "an earlier good copy\n";
    {
        std::ofstream filler("media/STICK/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    const Tree before = TreeOf(".");
    Export();
    EXPECT_EQ(store->UsbCopyStatus, 1);
    EXPECT_EQ(TreeOf("."), before);
}

// A stick whose file system cannot hold the log: refused before a byte is
// written onto it, with one line that says why, and the state back as for
// any failed copy; the stick keeps its earlier copy. A small tmpfs has too
// little room; FAT takes no file of 4 GB (a loop-mounted image, where the
// test may mount one).
TEST_F(MidCopy, AStickThatCannotHoldTheLogIsRefusedAtOnce)
{
    ASSERT_EQ(testsupport::EnterMountNamespace(), "")
        << "a small stick needs a file system of the test's own, in a mount name space that the kernel "
           "does not give this user here";
    std::atomic<bool> written{false};
    const std::string target = std::string(kStick) + "/DiagnosticsData.csv";
    auto refused = [&](const std::string& why) {
        std::ofstream(kOnStick) << "an earlier good copy\n";
        during_ = [&written] {
            written = true;
            return ssize_t(0);
        };
        fileio::ForgetReported();
        const Tree before = TreeOf(".");
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        Export();
        const std::string out = testing::internal::GetCapturedStdout();
        std::printf("refused after %lld ms\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - start).count()));
        EXPECT_FALSE(written) << "a byte was written onto the stick";
        EXPECT_EQ(store->UsbCopyStatus, 1);
        EXPECT_EQ(TreeOf("."), before);
        EXPECT_EQ(testsupport::CountOf(out, dir.path() + "/" + target + ": not written: " + why), 1u) << out;
    };
    ASSERT_EQ(::mount("cabstick", kStick, "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    mounted = dir.path() + "/" + kStick;
    refused("longer than the room left there (");
    ::umount2(mounted.c_str(), MNT_DETACH);
    mounted.clear();

    // FAT: a log one row over 4 GB (sparse: nothing of it is read).
    const std::string image = dir.path() + "/fat.img";
    const int fd = ::open(image.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
    ::close(fd);
    if (std::system(("mkfs.vfat -F 32 " + image + " >/dev/null 2>&1").c_str()) != 0 ||
        std::system(("mount -o loop " + image + " " + kStick + " 2>/dev/null").c_str()) != 0) {
        std::printf("(no FAT file system to mount here: the limit of a FAT stick not tried)\n");
        return;
    }
    mounted = dir.path() + "/" + kStick;
    const int log = ::open("DiagnosticsData.csv", O_WRONLY | O_TRUNC);
    ASSERT_GE(log, 0);
    ASSERT_EQ(::pwrite(log, kLog, std::strlen(kLog), 4ll << 30), static_cast<ssize_t>(std::strlen(kLog)));
    ::close(log);
    refused("longer than its file system takes for one file (4096 MB less a byte)\n");
}

// ------------------------------------------------- the copy in the background

// The copy holds at its first write onto the stick until the test lets it
// go on: meanwhile the keys start nothing, the state stays 3, and a row
// appended to the log waits for the next copy.
TEST_F(MidCopy, WhileACopyRunsTheKeysStartNothingAndItsResultComesAfter)
{
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<bool> writing{false};
    during_ = [go, &writing] {
        writing = true;
        go.wait_for(std::chrono::seconds(10));  // a copy on this thread would hold the test that long
        return ssize_t(0);
    };
    EXPECT_EQ(log.findUsb(), 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return writing.load(); }, 5000)) << "the copy did not start";
    EXPECT_TRUE(log.Copying());
    EXPECT_EQ(store->UsbCopyStatus, 3);
    const Tree during = TreeOf(".");
    EXPECT_TRUE(TemporaryLeft(during)) << "the copy writes its new file";
    log.findUsb();   // f1 again
    store->FunctionKeyMode = FunctionKeySearch;
    log.findUsb();   // f3
    EXPECT_EQ(store->UsbCopyStatus, 3);
    EXPECT_EQ(TreeOf("."), during) << "a second copy started";
    const std::string row = "\"9\" \" F0202P2\" \" 2\" \" SS 02 \" \" 2024-05-06  14:05:00\" \" N\" \" 1\"\n";
    ASSERT_TRUE(faultlog::AppendRow("DiagnosticsData.csv", row));
    release.set_value();
    AwaitCopy(log);
    EXPECT_EQ(store->UsbCopyStatus, 2);
    EXPECT_EQ(dir.ReadFile(kOnStick), logBytes) << "the log as it was when the copy began";
    EXPECT_EQ(dir.ReadFile("DiagnosticsData.csv"), logBytes + row);
    EXPECT_FALSE(TemporaryLeft(TreeOf(".")));
}

// f1, and at once an onset's row: the copy holds the log as it was at the
// key (its last row whole), however late its thread comes to the log; the
// row waits for the next copy.
TEST_F(MidCopy, TheCopyHoldsTheLogAsItWasAtTheKey)
{
    g_holdLogOpens = true;
    log.findUsb();
    const std::string row = "\"9\" \" F0202P2\" \" 2\" \" SS 02 \" \" 2024-05-06  14:05:00\" \" N\" \" 1\"\n";
    const bool appended = faultlog::AppendRow("DiagnosticsData.csv", row);
    g_holdLogOpens = false;
    ASSERT_TRUE(appended);
    AwaitCopy(log);
    EXPECT_EQ(store->UsbCopyStatus, 2);
    const std::string copied = dir.ReadFile(kOnStick);
    EXPECT_EQ(copied.size(), logBytes.size()) << "bytes on the stick, of the log as it was at the key";
    EXPECT_TRUE(copied == logBytes) << "the stick holds the log as it was at the key";
    EXPECT_TRUE(dir.ReadFile("DiagnosticsData.csv") == logBytes + row) << "the log with the row";
}

// The first write onto the stick holds until the test lets it go on (or
// 10 s have passed: a copy on the test's own thread would hold it that long).
ssize_t HeldWrite(int fd, const void* data, std::size_t size)
{
    if (!MidCopy::Started().exchange(true))
        for (int ms = 0; ms < 10000 && !MidCopy::Released(); ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ::write(fd, data, size);
}

// The program ends (the export goes with the main layout) while a copy
// runs: the copy stops after the write under way, its new file goes, the
// stick keeps the earlier copy.
TEST_F(MidCopy, ACopyCutShortLeavesTheStickAsItWas)
{
    const Tree before = TreeOf(".");
    datalog::Write = &HeldWrite;
    Started() = false;
    Released() = false;
    std::thread release;
    {
        DataLog ending;
        ending.findUsb();
        const bool started = testsupport::WaitFor([] { return Started().load(); }, 5000);
        EXPECT_TRUE(started) << "the copy did not start";
        EXPECT_TRUE(TemporaryLeft(TreeOf(".")));
        // The write under way ends while the export goes.
        release = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Released() = true;
        });
    }
    release.join();
    EXPECT_EQ(TreeOf("."), before);
}

struct ScanCase {
    const char* name;
    std::string listing;
    std::vector<std::string> names;
};

class VolumeNames : public ::testing::TestWithParam<ScanCase> {};

TEST_P(VolumeNames, ScanRule)
{
    EXPECT_EQ(datalog::VolumeNames(GetParam().listing), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeNames, ::testing::Values(
    ScanCase{"Single", "STICK\n", {"STICK"}},
    ScanCase{"DashEndsARunOfFour", "1234-5678\n", {"1234", "5678"}},
    ScanCase{"ShortRunJoinsNext", "ab\nSTICK\n", {"abSTICK"}},
    ScanCase{"BlankSkipped", "MY DISK\n", {"MYDISK"}},
    ScanCase{"UnderscoreKept", "MY_DISK\n", {"MY_DISK"}},
    ScanCase{"TwoSticks", "DISK1\nDISK2\n", {"DISK1", "DISK2"}},
    ScanCase{"NoLineEnd", "STICK", {}},
    ScanCase{"Empty", "", {}},
    ScanCase{"ShortOnly", "ab\n", {}},
    ScanCase{"HighBytesSkipped", "ST\xC3\xA4ICK\n", {"STICK"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, MediaListingLikeLs)
{
    EXPECT_EQ(cabmedia::MediaRoot(), dir.path() + "/media");
    std::string listing = "stale";
    EXPECT_FALSE(cabmedia::ListMediaRoot(listing));
    MediaRoot();
    Stick("b");
    Stick("B");
    Stick(".hidden");
    dir.WriteFile("media/a", "");
    Stick("\xC3\xA4");
    ASSERT_TRUE(cabmedia::ListMediaRoot(listing));
    EXPECT_EQ(listing, "B\na\nb\n\xC3\xA4\n");
    ::unsetenv("CABDISPLAY_MEDIA");
    EXPECT_EQ(cabmedia::MediaRoot(), "/media");
    ::setenv("CABDISPLAY_MEDIA", "", 1);
    EXPECT_EQ(cabmedia::MediaRoot(), "/media");
}

}  // namespace
