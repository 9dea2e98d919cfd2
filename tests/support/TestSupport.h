// Small helpers shared by the test programs: a private working directory,
// solid-colour fixture pictures, a toolkit set-up and widget snapshots.
#ifndef CABDISPLAY_TESTS_TESTSUPPORT_H
#define CABDISPLAY_TESTS_TESTSUPPORT_H

#include <cctype>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include <gtest/gtest.h>

namespace Gtk { class OffscreenWindow; class Widget; }

namespace testsupport {

// Creates a fresh temporary directory and makes it the working directory for
// the object's lifetime (images and data files resolve against it); on
// destruction returns to the previous directory and removes the tree.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes a file (directories below the working directory are created).
    void WriteFile(const std::string& relative, const std::string& content) const;
    std::string ReadFile(const std::string& relative) const;
private:
    std::string path_;
    std::string previous_;
};

// Creates the directories of a relative path (like mkdir -p of its dirname).
void MakeParentDirs(const std::string& path);

// Writes a solid-colour picture of the given size; the format follows the
// extension (.png or .jpg/.jpeg). rgb is 0xRRGGBB.
void WritePicture(const std::string& path, int width, int height, unsigned rgb);

// Initialises the toolkit once per process (needs a display: run under Xvfb).
void InitToolkit();

// Removes a file or a whole folder tree (nothing happens when it is missing).
void RemoveTree(const std::string& path);

// Copies the files directly in folder `from` (the picture set) into folder
// `to`, which is created; sub-folders are left out. False when a file could
// not be read or written whole.
bool CopyFolder(const std::string& from, const std::string& to);

// How much longer than here the programs under test may take: the
// sanitizer tree runs them several times slower, a busy machine a little.
// A whole number from CABDISPLAY_TEST_TIME_FACTOR (1 to 100), else 1.
int TimeFactor();

// A time in milliseconds stretched by TimeFactor().
int Scaled(int ms);

// Asks done() every 50 ms until it holds or Scaled(ms) milliseconds have
// passed; its last answer.
bool WaitFor(const std::function<bool()>& done, int ms);

// How often a text holds a word (a program's output, a log).
std::size_t CountOf(const std::string& text, const std::string& word);

// Runs pending main-loop work until nothing is left.
void DrainEvents();

// Test names of table-driven cases: the case's name (info.param.name) with
// every character that is not a letter or a digit as '_'.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};

// Saves what an off-screen window shows as a PNG file, and checks what every
// render must show: a picture of the size asked for (a component that asks
// for more grows the window), in more than one colour, and the text of every
// shown label below textsOf (none when null) drawn whole inside the box the
// layout gave the label and inside its parent's box. The failure names the
// file and each fault. An empty pngPath checks without saving.
::testing::AssertionResult SaveRender(Gtk::OffscreenWindow& window, int width, int height, const std::string& pngPath,
                                      Gtk::Widget* textsOf);

// Shows the widget alone in an off-screen window of the given size, lets it
// draw, and saves and checks the window's picture as SaveRender does, every
// label's text too unless checkTexts is false.
::testing::AssertionResult SnapshotWidget(Gtk::Widget& widget, int width, int height, const std::string& pngPath,
                                          bool checkTexts = true);

// Puts this test program into a mount name space of its own, where it may
// mount a small file system or make a folder read-only for the programs it
// starts: a plain one for the superuser; for anyone else one inside a user
// name space of its own that maps the user to itself, so that the programs
// started from it run as that user, with no right over its files that the
// user lacks. "" when done, else why the kernel refused.
std::string EnterMountNamespace();

// `path` (a folder or a file) bound onto itself in the mount name space the
// test entered, then made read-only, or writable (a file's own mount under
// a read-only folder's). "" when done, else what failed and why.
std::string BindMount(const std::string& path, bool readOnly);
// A bind mount of BindMount's made read-only, or writable, again.
std::string RemountBound(const std::string& path, bool readOnly);

// A whole file as it stands ("" when it cannot be read), at most `limit`
// bytes of it: a longer one (or a device without end) fails the running
// case and gives its first `limit` bytes. And a file written anew with
// `content`.
constexpr std::size_t kReadLimit = std::size_t(512) << 20;
std::string ReadWholeFile(const std::string& path, std::size_t limit = kReadLimit);
void WriteWholeFile(const std::string& path, const std::string& content);

// The hash by which a counts file ties itself to the bytes of the log's
// last row (FNV-1a's shape, with the display's own starting value).
unsigned long long CountsTieHash(const std::string& bytes);

// The first `bound` bytes of a file at most ("" when it cannot be read): for
// files that programs under test write, which a fault could make endless.
std::string ReadFileHead(const std::string& path, std::size_t bound);

// How long the programs have waited for a processor so far (the kernel's
// run-queue wait of each, in ms): time in which a busy machine, not the
// programs, held them.
double WaitedForAProcessorMs(const std::vector<pid_t>& programs);

// Milliseconds on the monotonic clock since `from`.
long MsSince(std::chrono::steady_clock::time_point from);

// At most `size` bytes of a file from `offset` ("" when it cannot be read),
// a block at a time; a pipe under the name is not waited on. The one reader
// the others are made of.
std::string ReadPart(const std::string& path, std::uint64_t offset, std::size_t size);

}  // namespace testsupport

#endif
