// The file layer against every kind of thing that can stand under a file's
// name: each read, append and replace does its work on a regular file and
// refuses anything else at once (never waiting on a pipe, never writing
// through a link), says why, and reads within its limits; folders are
// listed within theirs; the change watch sees what the time stamps cannot.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Bounded.h"
#include "ChangeWatch.h"
#include "FileIo.h"
#include "TestSupport.h"

namespace {

using fileio::Outcome;
using fileio::Refusal;

// The name under which each case plants its thing, used relative to the working folder. The
// fixture's dir reads and writes it as well, so the tests rely on both naming the same file.
const char* const kFile = "f";
// The target of the link cases. Every append and replace test rereads it and expects kOutsideText
// unchanged, which shows that nothing was written through a link.
const char* const kOutside = "outside.txt";
const char kOutsideText[] = "outside the display's files\n";

// Uses lstat, so a link reports itself rather than its target. If the name is missing, the zeroed
// stat comes back with st_mode 0, so a before/after comparison still matches for the Missing case.
struct stat LinkStat(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// The layer's steps never wait: two seconds is far more than any needs.
void WithinTwoSeconds(const std::function<void()>& operation, const std::string& pipe = kFile)
{
    // The default pipe name is kFile, where the kind tables plant their FIFO. The folder test
    // passes "media" because its pipe stands there.
    testsupport::FinishesWithin(2000, operation, {pipe});
}

class FileLayer : public ::testing::Test {
protected:
    // Written before every case, so the link cases always have a target with known text.
    void SetUp() override { dir.WriteFile(kOutside, kOutsideText); }
    void TearDown() override
    {
        // Closes every writer that HoldWriter kept open. An entry of -1 from a failed open just
        // makes close fail with EBADF.
        for (int fd : held_) ::close(fd);
    }

public:  // for the tables' set-up steps
    // Holds the pipe open for writing, as a program feeding it would.
    void HoldWriter(const char* pipe) { held_.push_back(::open(pipe, O_RDWR | O_NONBLOCK)); }

    // A fresh folder for each test; the table rows reach it through the fixture reference.
    testsupport::TempWorkDir dir;
    // Public so that the make functions of the tables, which get the fixture by reference, can add
    // descriptors for tear-down to close.
    std::vector<int> held_;
};

// ------------------------------------------------------------- file kinds

struct KindCase {
    const char* name;
    // Run at the start of each test body, before anything is measured.
    std::function<void(FileLayer&)> make;  // what stands under the name
    // kFile for every row except DevZeroItself, which points at the device directly.
    const char* path;                      // the name used
    // The refusal expected from both ReadAll and ReadLines.
    Refusal read;                          // what a read does
    // The refusal expected from AppendRow. Missing and OverTheByteLimit expect None: an append
    // creates a missing file, and the byte limit is handed only to reads.
    Refusal append;                        // what an append does
};

// The read limit the two size cases straddle: 4096 bytes are read, 4097 are refused as TooLarge.
const std::uint64_t kByteLimit = 4096;

const KindCase kKinds[] = {
    {"Regular", [](FileLayer& t) { t.dir.WriteFile(kFile, "a\nb\n"); }, kFile, Refusal::None, Refusal::None},
    {"Missing", [](FileLayer&) {}, kFile, Refusal::Missing, Refusal::None},
    {"LinkToAFile", [](FileLayer&) { ASSERT_EQ(::symlink(kOutside, kFile), 0); }, kFile, Refusal::Link,
     Refusal::Link},
    {"DanglingLink", [](FileLayer&) { ASSERT_EQ(::symlink("created-by-nobody.txt", kFile), 0); }, kFile,
     Refusal::Link, Refusal::Link},
    {"PipeWithoutAWriter", [](FileLayer&) { ASSERT_EQ(::mkfifo(kFile, 0644), 0); }, kFile, Refusal::Pipe,
     Refusal::Pipe},
    {"PipeWithAWriter",
     [](FileLayer& t) {
         ASSERT_EQ(::mkfifo(kFile, 0644), 0);
         // O_RDWR with O_NONBLOCK opens a FIFO on Linux without waiting for a reader, so a writer
         // really exists. The layer must still refuse the pipe rather than read from it.
         t.HoldWriter(kFile);
     },
     kFile, Refusal::Pipe, Refusal::Pipe},
    {"Folder", [](FileLayer&) { ASSERT_EQ(::mkdir(kFile, 0755), 0); }, kFile, Refusal::Folder, Refusal::Folder},
    {"LinkToDevZero", [](FileLayer&) { ASSERT_EQ(::symlink("/dev/zero", kFile), 0); }, kFile, Refusal::Link,
     Refusal::Link},
    {"DevZeroItself", [](FileLayer&) {}, "/dev/zero", Refusal::Device, Refusal::Device},
    {"Socket",
     [](FileLayer&) {
         // A socket bound to a path leaves a socket file there; closing it afterwards leaves that
         // file in place with nobody listening.
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // kFile is two bytes with its terminator, far inside sun_path.
         std::strcpy(address.sun_path, kFile);
         ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(s);
     },
     kFile, Refusal::Socket, Refusal::Socket},
    {"OverTheByteLimit",
     [](FileLayer& t) {
         t.dir.WriteFile(kFile, "");
         // Extends the empty file to kByteLimit + 1 = 4097 zero bytes without writing them, one
         // byte over the limit.
         ASSERT_EQ(::truncate(kFile, kByteLimit + 1), 0);
     },
     kFile, Refusal::TooLarge, Refusal::None},
    {"AtTheByteLimit", [](FileLayer& t) { t.dir.WriteFile(kFile, std::string(kByteLimit, 'x')); }, kFile,
     Refusal::None, Refusal::None},
};

class FileKind : public FileLayer, public ::testing::WithParamInterface<KindCase> {};

TEST_P(FileKind, ReadsOnlyARegularFileWithinItsLimit)
{
    const KindCase& c = GetParam();
    c.make(*this);
    // Taken before the reads so that the final comparison proves a read changed nothing about what
    // stands under the name, for example a pipe is still a pipe.
    const struct stat before = LinkStat(c.path);
    Outcome whole, lines;
    std::string bytes;
    // Both reads run inside one timed call, so an open that blocked on a pipe would fail the
    // two-second limit.
    WithinTwoSeconds([&] {
        whole = fileio::ReadAll(c.path, kByteLimit, bytes);
        lines = fileio::ReadLines(c.path, {kByteLimit, 100}, [](const char*, std::size_t) { return true; });
    });
    EXPECT_EQ(whole.refusal, c.read) << fileio::Reason(whole);
    EXPECT_EQ(lines.refusal, c.read) << fileio::Reason(lines);
    // A refused read must hand back no partial bytes.
    if (!whole.ok()) {
        EXPECT_TRUE(bytes.empty());
    }
    EXPECT_EQ(LinkStat(c.path).st_mode, before.st_mode);
}

TEST_P(FileKind, AppendsOnlyToARegularFile)
{
    const KindCase& c = GetParam();
    c.make(*this);
    Outcome outcome;
    WithinTwoSeconds([&] { outcome = fileio::AppendRow(c.path, "row\n"); });
    EXPECT_EQ(outcome.refusal, c.append) << fileio::Reason(outcome);
    // Nothing went through a link: its target is as it was, a dangling
    // one's target was not created.
    EXPECT_EQ(dir.ReadFile(kOutside), kOutsideText);
    // The dangling link points at this name; an append that followed the link would have created
    // it.
    EXPECT_NE(::access("created-by-nobody.txt", F_OK), 0);
    // Covers Regular, Missing (the file was created) and both byte-limit cases: in each, the new
    // row ends the file.
    if (outcome.ok()) {
        const std::string text = dir.ReadFile(c.path);
        EXPECT_EQ(text.substr(text.size() - 4), "row\n");
    }
}

// Whatever stood under the name, a replace leaves a regular file with the
// new bytes there, or (a folder) leaves it alone; links are replaced, not
// followed, and a pipe is never opened.
class ReplacedKind : public FileKind {};

TEST_P(ReplacedKind, LeavesARegularFileOrNothing)
{
    const KindCase& c = GetParam();
    c.make(*this);
    Outcome outcome;
    // Always kFile, never c.path, which is why this suite takes only the rows whose path is kFile.
    // The 4 is the byte count of "new\n".
    WithinTwoSeconds([&] { outcome = fileio::Replace(kFile, "new\n", 4); });
    EXPECT_EQ(dir.ReadFile(kOutside), kOutsideText);
    EXPECT_NE(::access("created-by-nobody.txt", F_OK), 0);
    // The folder row is the only one where the replace is expected to fail and the folder to
    // remain.
    if (c.read == Refusal::Folder) {
        EXPECT_EQ(outcome.refusal, Refusal::Failed);
        EXPECT_TRUE(S_ISDIR(LinkStat(kFile).st_mode));
    } else {
        EXPECT_TRUE(outcome.ok()) << fileio::Reason(outcome);
        EXPECT_TRUE(S_ISREG(LinkStat(kFile).st_mode));
        EXPECT_EQ(dir.ReadFile(kFile), "new\n");
    }
    // After success or failure alike, no temporary file belonging to kFile may be left in the
    // folder.
    std::vector<std::string> names;
    fileio::ListFolder(".", 100, names, false);
    for (const std::string& name : names) EXPECT_FALSE(fileio::IsOwnTemporary(name, kFile)) << name << " left";
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileKind, ::testing::ValuesIn(kKinds), testsupport::CaseName());

// The kinds under a name of the test's own folder (never /dev/zero).
std::vector<KindCase> InTheTestsFolder()
{
    // Drops the rows whose path is not kFile; of the rows shown, only DevZeroItself.
    std::vector<KindCase> cases;
    for (const KindCase& c : kKinds)
        if (std::string(c.path) == kFile) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplacedKind, ::testing::ValuesIn(InTheTestsFolder()), testsupport::CaseName());

// As root the permission bits do not stop a read: the case runs as the
// user nobody in a child process there.
TEST_F(FileLayer, UnreadableFileIsRefusedWithTheSystemsReason)
{
    // 0755 lets the other user reach the file, so the refusal comes only from the file's own mode
    // of 0.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    dir.WriteFile(kFile, "secret\n");
    ASSERT_EQ(::chmod(kFile, 0), 0);
    // Forked so that only the child gives up root; the parent keeps its rights for the rest of the
    // run.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is set before the user because, once the user is no longer root, it may not
        // change its group. Exit code 2 marks that switch failing.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        std::string bytes;
        // Both calls must fail with EACCES and leave bytes empty for the child to exit with 0.
        const Outcome read = fileio::ReadAll(kFile, kByteLimit, bytes);
        const Outcome appended = fileio::AppendRow(kFile, "row\n");
        ::_exit(read.refusal == Refusal::Failed && read.error == EACCES && appended.refusal == Refusal::Failed &&
                        appended.error == EACCES && bytes.empty()
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1: not refused with EACCES";
    // For a Failed outcome, Reason gives exactly the system's text for the error number.
    EXPECT_EQ(fileio::Reason(Outcome{Refusal::Failed, EACCES, 0}), std::strerror(EACCES));
}

// ----------------------------------------------------------------- lines

struct LinesCase {
    const char* name;
    std::string content;
    // The longest line, in bytes, that is handed over; a longer one counts as damaged.
    std::size_t lineLimit;
    std::vector<std::string> lines;  // handed over, in order
    // The number of lines skipped for being too long; none of these rows expect a line to be
    // skipped for any other reason.
    unsigned long damaged;
    // The EmptyFile row expects true, so a file with no bytes counts as ending with a line feed.
    bool endsWithLineFeed;
};

// Worked limits: "12345678" is 8 bytes and passes a limit of 8, while "123456789" is 9 and is
// skipped as one damaged line. In NulRunOverTheLimit, the 1 MiB of NUL bytes between two line
// feeds forms one line, over 64 KiB.
const LinesCase kLines[] = {
    {"ShortLines", "a\nbb\n", 8, {"a", "bb"}, 0, true},
    {"EmptyFile", "", 8, {}, 0, true},
    {"EmptyLines", "\n\na\n", 8, {"", "", "a"}, 0, true},
    {"LastLineWithoutLineFeed", "a\nb", 8, {"a", "b"}, 0, false},
    {"LineAtTheLimit", "12345678\n", 8, {"12345678"}, 0, true},
    {"OneLineOverTheLimit", "123456789\nok\n", 8, {"ok"}, 1, true},
    {"LongLastLineWithoutLineFeed", "ok\n" + std::string(100, 'x'), 8, {"ok"}, 1, false},
    {"NulBytesInsideALine", std::string("a\0b\n", 4), 8, {std::string("a\0b", 3)}, 0, true},
    {"NulRunOverTheLimit", "a\n" + std::string(1 << 20, '\0') + "\nb\n", 64 * 1024, {"a", "b"}, 1, true},
    {"NulTailWithoutLineFeed", "a\n" + std::string(200 * 1024, '\0'), 64 * 1024, {"a"}, 1, false},
    {"LineAcrossReadChunks", std::string(150 * 1024, 'y') + "\nz\n", 200 * 1024,
     {std::string(150 * 1024, 'y'), "z"}, 0, true},
    {"LongLineAcrossReadChunks", std::string(150 * 1024, 'y') + "\nz\n", 100 * 1024, {"z"}, 1, true},
};

class Lines : public FileLayer, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(Lines, DamagedLinesAreSkippedNotHeld)
{
    const LinesCase& c = GetParam();
    dir.WriteFile(kFile, c.content);
    std::vector<std::string> seen;
    std::size_t longest = 0;
    fileio::LinesRead read;
    // The 16 MiB file limit sits far above every row's content, so only the line limit is under
    // test.
    const Outcome outcome = fileio::ReadLines(kFile, {1 << 24, c.lineLimit},
                                              [&](const char* line, std::size_t size) {
                                                  seen.emplace_back(line, size);
                                                  // Tracks the longest line handed over, to show that
                                                  // none exceeds the limit even when a long line spans
                                                  // many reads.
                                                  longest = std::max(longest, size);
                                                  return true;
                                              },
                                              &read);
    ASSERT_TRUE(outcome.ok()) << fileio::Reason(outcome);
    EXPECT_EQ(seen, c.lines);
    EXPECT_LE(longest, c.lineLimit);
    // Counts only the lines handed over, not the damaged ones.
    EXPECT_EQ(read.lines, c.lines.size());
    EXPECT_EQ(read.damaged, c.damaged);
    EXPECT_EQ(read.endsWithLineFeed, c.endsWithLineFeed);
    // The stat taken after the read must show the whole file's size.
    EXPECT_EQ(read.after.st_size, static_cast<off_t>(c.content.size()));
}

// The same lines read from the file's end: newest first, the damaged ones
// skipped the same, however small the chunk of bytes left to read.
TEST_P(Lines, ReadBackwardTheSameLinesNewestFirst)
{
    const LinesCase& c = GetParam();
    dir.WriteFile(kFile, c.content);
    // One budget with no practical limit, and one exactly the file's size. Both must reach the
    // bottom, so a budget equal to the file's size is always enough.
    for (std::uint64_t budget : {std::uint64_t(1) << 40, std::uint64_t(c.content.size())}) {
        std::vector<std::string> seen;
        std::vector<std::uint64_t> starts;
        fileio::LinesReadBack read;
        // A bottom of 0 reads back to the file's first byte.
        const Outcome outcome = fileio::ReadLinesBackward(kFile, 0, c.lineLimit, budget,
                                                          [&](const char* line, std::size_t size, std::uint64_t at) {
                                                              seen.emplace_back(line, size);
                                                              starts.push_back(at);
                                                              return true;
                                                          },
                                                          &read);
        ASSERT_TRUE(outcome.ok()) << fileio::Reason(outcome);
        std::vector<std::string> expected(c.lines.rbegin(), c.lines.rend());
        // An empty file has no line; a last line feed starts none.
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(read.damaged, c.damaged);
        EXPECT_TRUE(read.reachedBottom);
        // Each reported offset must be where that line's bytes begin in the content.
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(c.content.compare(starts[i], seen[i].size(), seen[i]), 0) << "line " << i << " starts there";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Lines, ::testing::ValuesIn(kLines), testsupport::CaseName());

// From the end down to a line's start, within a budget of bytes; and
// forward between two bytes.
TEST_F(FileLayer, ReadsBackToABottomWithinABudgetAndForwardBetweenTwoBytes)
{
    std::string content;
    std::vector<std::uint64_t> starts;
    // Each line is "line n\n"; starts records the offset of each line, so a bottom or a range can
    // be set at any line.
    for (int n = 0; n < 1000; ++n) {
        starts.push_back(content.size());
        content += "line " + std::to_string(n) + "\n";
    }
    dir.WriteFile(kFile, content);
    std::vector<std::string> seen;
    auto collect = [&](const char* line, std::size_t size, std::uint64_t) {
        seen.emplace_back(line, size);
        return true;
    };
    fileio::LinesReadBack read;
    ASSERT_TRUE(fileio::ReadLinesBackward(kFile, starts[990], 64, 1 << 20, collect, &read).ok());
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen.back(), "line 990");
    EXPECT_TRUE(read.reachedBottom);
    seen.clear();
    ASSERT_TRUE(fileio::ReadLinesBackward(kFile, 0, 64, 100, collect, &read).ok());
    EXPECT_FALSE(read.reachedBottom);
    EXPECT_LE(read.bytes, 100u);
    EXPECT_EQ(seen.front(), "line 999");
    EXPECT_EQ(seen.back(), "line 989") << "the lines that start within the last 100 bytes";
    // Stopped by the line function.
    seen.clear();
    // Returning false on the third line stops the read there.
    ASSERT_TRUE(fileio::ReadLinesBackward(kFile, 0, 64, 1 << 20, [&](const char* line, std::size_t size, std::uint64_t) {
        seen.emplace_back(line, size);
        return seen.size() < 3;
    }, &read).ok());
    EXPECT_TRUE(read.stopped);
    EXPECT_FALSE(read.reachedBottom);
    EXPECT_EQ(seen, (std::vector<std::string>{"line 999", "line 998", "line 997"}));
    // Forward from one line's start up to another's, however the file grows.
    seen.clear();
    // The appended line lies beyond the range's end at the old content.size(), so it must not
    // appear.
    ASSERT_TRUE(fileio::AppendRow(kFile, "line 1000\n").ok());
    fileio::LinesRead forward;
    ASSERT_TRUE(fileio::ReadLinesBetween(kFile, starts[995], content.size(), {1 << 24, 64}, collect, &forward).ok());
    EXPECT_EQ(seen, (std::vector<std::string>{"line 995", "line 996", "line 997", "line 998", "line 999"}));
    seen.clear();
    ASSERT_TRUE(fileio::ReadLinesBetween(kFile, starts[998], starts[999] + 3, {1 << 24, 64}, collect, &forward).ok());
    EXPECT_EQ(seen, (std::vector<std::string>{"line 998", "lin"}));
    EXPECT_FALSE(forward.endsWithLineFeed);
}

TEST_F(FileLayer, LineFunctionStopsTheRead)
{
    dir.WriteFile(kFile, "a\nb\nc\n");
    std::vector<std::string> seen;
    fileio::LinesRead read;
    // The callback returns false once two lines are held, so "c" is never handed over.
    ASSERT_TRUE(fileio::ReadLines(kFile, {100, 8},
                                  [&](const char* line, std::size_t size) {
                                      seen.emplace_back(line, size);
                                      return seen.size() < 2;
                                  },
                                  &read)
                    .ok());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(read.stopped);
}

// ---------------------------------------------------------------- append

TEST_F(FileLayer, AppendCreatesThenAppendsAfterATornLine)
{
    fileio::Appended appended;
    // On a missing file the append creates it and reports that: 2 bytes, "a\n".
    ASSERT_TRUE(fileio::AppendRow(kFile, "a\n", &appended).ok());
    EXPECT_TRUE(appended.created);
    EXPECT_EQ(appended.after.st_size, 2);
    // "a\ntorn" is 6 bytes. The append adds a line feed and then "b\n", giving 6 + 1 + 2 = 9.
    dir.WriteFile(kFile, "a\ntorn");
    ASSERT_TRUE(fileio::AppendRow(kFile, "b\n", &appended).ok());
    EXPECT_FALSE(appended.created);
    EXPECT_TRUE(appended.lineFeedAdded);
    EXPECT_EQ(appended.before.st_size, 6);
    EXPECT_EQ(appended.after.st_size, 9);
    EXPECT_EQ(dir.ReadFile(kFile), "a\ntorn\nb\n");
}

// A write that fails half-way (a full disk) leaves the file as it was.
ssize_t WriteThreeThenFail(int fd, const void* data, std::size_t size)
{
    // The counter is static, so the calls alternate across the whole process: odd calls write at
    // most 3 bytes and even calls fail with ENOSPC. A row longer than 3 bytes therefore gets a
    // partial write followed by a failure.
    static int calls = 0;
    if (++calls % 2 == 0) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, std::min<std::size_t>(size, 3));
}

TEST_F(FileLayer, FailedAppendIsCutBack)
{
    dir.WriteFile(kFile, "old\n");
    // No Appended record is asked for; the fourth argument replaces the write the layer uses.
    const Outcome outcome = fileio::AppendRow(kFile, "a longer row\n", nullptr, &WriteThreeThenFail);
    EXPECT_EQ(outcome.refusal, Refusal::Failed);
    EXPECT_EQ(outcome.error, ENOSPC);
    // The 3 bytes already written must be cut away, leaving the 4 old bytes.
    EXPECT_EQ(dir.ReadFile(kFile), "old\n");
}

// --------------------------------------------------------------- replace

std::string NameOfDescriptor(int fd)
{
    char link[4096];
    // readlink does not terminate what it writes, so the string is built from its length n. The
    // result is empty on failure.
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return n > 0 ? fileio::NameOf(std::string(link, static_cast<std::size_t>(n))) : "";
}

// The new file's name cannot be foretold, so nothing planted under a name
// is ever written to; each replace takes a new one.
TEST_F(FileLayer, ReplaceWritesANewFileOfAnUnpredictableName)
{
    // The names earlier versions used, planted as links out of the folder.
    ASSERT_EQ(::symlink(kOutside, "f.tmp"), 0);
    // A second planted link, its name built from this process's id.
    ASSERT_EQ(::symlink(kOutside, (".f." + std::to_string(::getpid()) + ".0").c_str()), 0);
    fileio::Descriptor folder;
    ASSERT_TRUE(fileio::OpenFolder(".", folder, true).ok());
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const std::string text = "version " + std::to_string(i) + "\n";
        // This form of Replace hands the writer callback the new file's descriptor, so the
        // callback can record that file's name before writing.
        ASSERT_TRUE(fileio::Replace(folder.get(), kFile, [&](int fd) {
                        names.insert(NameOfDescriptor(fd));
                        return fileio::WriteAll(fd, text.data(), text.size());
                    }).ok());
        EXPECT_EQ(dir.ReadFile(kFile), text);
    }
    // Three replaces gave three different temporary names.
    EXPECT_EQ(names.size(), 3u);
    for (const std::string& name : names) EXPECT_TRUE(fileio::IsOwnTemporary(name, kFile)) << name;
    EXPECT_EQ(dir.ReadFile(kOutside), kOutsideText);
}

TEST_F(FileLayer, FailedReplaceKeepsTheOldFile)
{
    dir.WriteFile(kFile, "old\n");
    fileio::Descriptor folder;
    ASSERT_TRUE(fileio::OpenFolder(".", folder, true).ok());
    // The byte form with the failing write: the old file must stay. The listing that follows shows
    // that the temporary file is gone too.
    const Outcome outcome = fileio::Replace(folder.get(), kFile, "new\n", 4, &WriteThreeThenFail);
    EXPECT_EQ(outcome.refusal, Refusal::Failed);
    EXPECT_EQ(dir.ReadFile(kFile), "old\n");
    std::vector<std::string> names;
    fileio::ListFolder(".", 100, names, false);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{kFile, kOutside}));
}

TEST_F(FileLayer, ReplaceCopiesAnOpenFileWhole)
{
    // Builds more than 100000 bytes of rows so the copy is tested on a sizeable file.
    std::string big;
    while (big.size() < 100000) big += "row " + std::to_string(big.size()) + "\n";
    dir.WriteFile("source", big);
    fileio::Reader source;
    // The Reader is opened with a 1 MiB limit, above the source's size.
    ASSERT_TRUE(source.Open("source", 1 << 20).ok());
    fileio::Descriptor folder;
    ASSERT_TRUE(fileio::OpenFolder(".", folder, true).ok());
    // Replace takes an open Reader as its source and must copy it whole.
    ASSERT_TRUE(fileio::Replace(folder.get(), kFile, source).ok());
    EXPECT_EQ(dir.ReadFile(kFile), big);
}

// What killed replaces left: removed, whatever it is (links as links),
// while everything else stays.
TEST_F(FileLayer, LeftoversOfOwnNamesAreRemoved)
{
    // own holds names the test expects to count as kFile's leftovers; others holds near misses
    // that must stay. The own names are planted as links to kOutside, so removing them must remove
    // the links, not their target.
    const std::vector<std::string> own = {"f.tmp", ".f.0123456789abcdef", ".f.4711.0", ".f.4711.12"};
    const std::vector<std::string> others = {".f.backup", "f.txt", ".f.", "f", ".g.0123", ".f.0123X"};
    for (const std::string& name : own) ASSERT_EQ(::symlink(kOutside, name.c_str()), 0);
    for (const std::string& name : others) dir.WriteFile(name, "keep\n");
    ASSERT_EQ(::mkdir(".f.99", 0755), 0);  // a folder is never removed
    fileio::Descriptor folder;
    ASSERT_TRUE(fileio::OpenFolder(".", folder, true).ok());
    // The returned count must equal the four leftovers planted.
    EXPECT_EQ(fileio::RemoveLeftovers(folder.get(), kFile, 100), own.size());
    std::vector<std::string> names;
    fileio::ListFolder(".", 100, names, false);
    std::set<std::string> expected(others.begin(), others.end());
    expected.insert({kOutside, ".f.99"});
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(dir.ReadFile(kOutside), kOutsideText);
}

// ---------------------------------------------------------------- folders

TEST_F(FileLayer, ListingStopsAtItsLimit)
{
    ASSERT_EQ(::mkdir("media", 0755), 0);
    for (int i = 0; i < 10; ++i) dir.WriteFile("media/" + std::to_string(i), "");
    std::vector<std::string> names;
    // A limit equal to the 10 entries succeeds; a limit of 4 refuses with TooManyEntries and keeps
    // 4 names.
    EXPECT_TRUE(fileio::ListFolder("media", 10, names, false).ok());
    EXPECT_EQ(names.size(), 10u);
    const Outcome outcome = fileio::ListFolder("media", 4, names, false);
    EXPECT_EQ(outcome.refusal, Refusal::TooManyEntries);
    EXPECT_EQ(fileio::Reason(outcome), "more than 4 entries");
    EXPECT_EQ(names.size(), 4u);
}

struct FolderCase {
    const char* name;
    std::function<void()> make;
    // Whether a link named "media" may be followed to the folder it points at.
    bool followLink;
    Refusal refusal;
};

class FolderKind : public FileLayer, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderKind, OnlyAFolderIsListed)
{
    ::mkdir("real", 0755);
    // "real" exists before each case so the link cases point at a folder.
    GetParam().make();
    std::vector<std::string> names;
    Outcome outcome;
    // Timed with "media" as the pipe name because the Pipe case plants its FIFO there. Even with
    // following allowed, a pipe is NotAFolder.
    WithinTwoSeconds([&] { outcome = fileio::ListFolder("media", 10, names, GetParam().followLink); }, "media");
    EXPECT_EQ(outcome.refusal, GetParam().refusal) << fileio::Reason(outcome);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FolderKind, ::testing::Values(
    FolderCase{"Folder", [] { ::mkdir("media", 0755); }, false, Refusal::None},
    FolderCase{"Missing", [] {}, false, Refusal::Missing},
    FolderCase{"LinkNotFollowed", [] { ASSERT_EQ(::symlink("real", "media"), 0); }, false, Refusal::Link},
    FolderCase{"LinkFollowed", [] { ASSERT_EQ(::symlink("real", "media"), 0); }, true, Refusal::None},
    FolderCase{"File", [] { ::close(::open("media", O_CREAT | O_WRONLY, 0644)); }, false, Refusal::NotAFolder},
    FolderCase{"Pipe", [] { ASSERT_EQ(::mkfifo("media", 0644), 0); }, true, Refusal::NotAFolder}),
    testsupport::CaseName());

// --------------------------------------------------------------- reports

TEST(Report, OneLinePerFileDeedAndCause)
{
    fileio::Reporter reporter;
    const Outcome pipe = Outcome::Because(Refusal::Pipe);
    const Outcome large = Outcome::Because(Refusal::TooLarge, 4 << 20);
    // Judging by the expected text, the second field here carries the count of damaged lines and
    // the third the line limit.
    const Outcome damaged{Refusal::DamagedLines, 2, 64 << 10};
    ::testing::internal::CaptureStdout();
    // true means a line was printed. Ten identical reports after it print nothing.
    EXPECT_TRUE(reporter.Report("LookUpError.csv", "not read", pipe));
    for (int tick = 0; tick < 10; ++tick) EXPECT_FALSE(reporter.Report("LookUpError.csv", "not read", pipe));
    EXPECT_TRUE(reporter.Report("other.csv", "not read", pipe));
    EXPECT_TRUE(reporter.Report("other.csv", "not written", pipe));
    // A success of "not written" does not make the earlier "not read" report print again.
    EXPECT_FALSE(reporter.Report("other.csv", "not written", Outcome()));  // another deed did well
    EXPECT_FALSE(reporter.Report("other.csv", "not read", pipe));
    EXPECT_TRUE(reporter.Report("LookUpError.csv", "not read", large));  // another cause
    // A success of the same deed resets it, so the same cause prints once more.
    EXPECT_FALSE(reporter.Report("LookUpError.csv", "not read", Outcome()));  // read well again...
    EXPECT_TRUE(reporter.Report("LookUpError.csv", "not read", large));  // ... so it is said again
    EXPECT_TRUE(reporter.Report("log.csv", "not read", damaged));
    EXPECT_FALSE(reporter.Report("log.csv", "not read", damaged));
    // With blank set, the cause differs, so it prints, and the text splits the count into blank
    // and long lines.
    Outcome blank{Refusal::DamagedLines, 3, 64 << 10};
    blank.blank = 1;
    EXPECT_TRUE(reporter.Report("log.csv", "not read", blank));
    blank.error = blank.blank = 1;
    EXPECT_TRUE(reporter.Report("log.csv", "not read", blank));
    // 0xFFFFFFFF bytes is printed as 4096 MB less a byte.
    EXPECT_TRUE(reporter.Report("stick/log.csv", "not written", Outcome::Because(Refusal::FileSizeLimit, 0xFFFFFFFFull)));
    EXPECT_TRUE(reporter.Report("stick/log.csv", "not written", Outcome::Because(Refusal::NoRoom, 56 << 10)));
    // A missing file is reported with false and prints nothing.
    EXPECT_FALSE(reporter.Report("gone.csv", "not read", Outcome::Because(Refusal::Missing)));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "LookUpError.csv: not read: a named pipe, not a file\n"
              "other.csv: not read: a named pipe, not a file\n"
              "other.csv: not written: a named pipe, not a file\n"
              "LookUpError.csv: not read: larger than 4 MB\n"
              "LookUpError.csv: not read: larger than 4 MB\n"
              "log.csv: 2 lines longer than 64 KB skipped\n"
              "log.csv: 3 damaged lines skipped (1 blank, 2 longer than 64 KB)\n"
              "log.csv: 1 damaged line skipped (1 blank)\n"
              "stick/log.csv: not written: longer than its file system takes for one file (4096 MB less a byte)\n"
              "stick/log.csv: not written: longer than the room left there (56 KB)\n");
}

// ------------------------------------------------------------ the watch

struct WatchCase {
    const char* name;
    std::function<void()> change;  // done to "f" by someone else
};

// Each change is made to "f" after the watch starts. SameSizeWrite ends at 5 bytes, the size of
// "abcde", and Overwritten changes one byte in place, so neither changes the size.
const WatchCase kChanges[] = {
    {"SameSizeWrite", [] { ASSERT_EQ(::truncate(kFile, 0) == 0 && ::truncate(kFile, 5) == 0, true); }},
    {"Overwritten",
     [] {
         // Writes "X" at offset 0, replacing "a" while the size stays 5.
         const int fd = ::open(kFile, O_WRONLY);
         ASSERT_EQ(::pwrite(fd, "X", 1, 0), 1);
         ::close(fd);
     }},
    {"NewTimes", [] { ASSERT_EQ(::utimensat(AT_FDCWD, kFile, nullptr, 0), 0); }},
    {"RenamedOver",
     [] {
         ::close(::open("other", O_CREAT | O_WRONLY, 0644));
         // Puts a different file under the same name.
         ASSERT_EQ(::rename("other", kFile), 0);
     }},
    {"Removed", [] { ASSERT_EQ(::unlink(kFile), 0); }},
    {"WrittenThroughAnotherName",
     [] {
         ::mkdir("elsewhere", 0755);
         // A hard link in another folder, so the write reaches f's contents without touching f's
         // own folder entry.
         ASSERT_EQ(::link(kFile, "elsewhere/g"), 0);
         const int fd = ::open("elsewhere/g", O_WRONLY);
         ASSERT_EQ(::pwrite(fd, "X", 1, 0), 1);
         ::close(fd);
     }},
};

class WatchedChange : public FileLayer, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(WatchedChange, IsSeenOnceAndOnlyOnce)
{
    dir.WriteFile(kFile, "abcde");
    fileio::ChangeWatch watch;
    ASSERT_TRUE(watch.Watch(kFile));
    EXPECT_FALSE(watch.Changed());
    dir.WriteFile("unrelated", "x");  // another file in the folder
    // A write to another file in the same folder must not count as a change.
    EXPECT_FALSE(watch.Changed());
    GetParam().change();
    EXPECT_TRUE(watch.Changed());
    // A change is reported once; the next call returns false.
    EXPECT_FALSE(watch.Changed());
}

INSTANTIATE_TEST_SUITE_P(Changes, WatchedChange, ::testing::ValuesIn(kChanges), testsupport::CaseName());

TEST_F(FileLayer, OwnAppendIsNotAChangeButOneBesideItIs)
{
    fileio::ChangeWatch watch;
    // Watching a name not yet present must succeed, so the watch also covers the file's creation.
    ASSERT_TRUE(watch.Watch(kFile));  // not there yet
    ASSERT_TRUE(fileio::AppendRow(kFile, "a\n").ok());
    // The display's own append, which created the file, is not a change.
    EXPECT_FALSE(watch.ChangedBesidesOwnAppend());
    ASSERT_TRUE(watch.Watch(kFile));
    ASSERT_TRUE(fileio::AppendRow(kFile, "b\n").ok());
    EXPECT_FALSE(watch.ChangedBesidesOwnAppend());
    // Someone else's write and close, then the display's own append.
    ASSERT_TRUE(fileio::AppendRow(kFile, "c\n").ok());
    ASSERT_TRUE(fileio::AppendRow(kFile, "d\n").ok());
    // Two appends since the last Watch: the first stands for another writer's, so a change besides
    // the display's own append is reported.
    EXPECT_TRUE(watch.ChangedBesidesOwnAppend());
    // The test expects the change already reported by ChangedBesidesOwnAppend not to be reported
    // again by Changed.
    EXPECT_FALSE(watch.Changed());
}

}  // namespace
