// The install for the cab: cmake --install --strip into a temporary prefix
// (without the device model mvbsim, which only the bench component adds), a
// working directory prepared from its share/cabdisplay as docs/cab.md says,
// and the installed cabdisplay against the installed mvbsim, its keypad a
// pseudo-terminal of mvbsim's; and the installed cabdisplay started by the
// session script of docs/cab.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "KeyCodes.h"
#include "ProgramSupport.h"
#include "TestSupport.h"

namespace {

const char* const kComponentLibraries[] = {"pictureboard", "keypanel",    "cellpanel", "dialmeter",
                                           "numberpanel",  "airgaugetwo", "airgauge",  "valuebox",
                                           "barframe",     "pairbox",     "lampbox",   "levelbar"};

// The keypad bytes the tests write.
constexpr unsigned char kRight = BusKeyRight, kUp = BusKeyUp, kEnter = BusKeyEnter;

bool IsFile(const std::string& path)
{
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The pictures in a folder (the build's picture folder holds its build
// files as well).
std::vector<std::string> PicturesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (EndsWith(entry->d_name, ".png") || EndsWith(entry->d_name, ".jpg"))
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

std::string Read(const std::string& path) { return testsupport::ReadWholeFile(path); }

// The names in a folder, sorted; false when it cannot be listed.
bool ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir))
        names.push_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

// The session script of docs/cab.md (the code block that starts with
// "#!/bin/sh"), with its install prefix and working directory replaced.
std::string SessionScript(const std::string& prefix, const std::string& work)
{
    const std::string notes = Read(CABDISPLAY_SOURCE_DIR "/docs/cab.md");
    const std::size_t start = notes.find("\n    #!/bin/sh\n");
    if (start == std::string::npos)
        return "";
    std::string script;
    std::istringstream lines(notes.substr(start + 1));
    for (std::string line; std::getline(lines, line) && line.compare(0, 4, "    ") == 0;)
        script += line.substr(4) + "\n";
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"/opt/cabdisplay", prefix},
                                   std::pair<std::string, std::string>{"/var/lib/cabdisplay", work}})
        for (std::size_t at = script.find(from); at != std::string::npos; at = script.find(from, at + to.size()))
            script.replace(at, from.size(), to);
    return script;
}

// The working directory the display's user's alone, as docs/cab.md makes
// it after copying the pictures and the table in.
void MakeUsersAlone(const std::string& work)
{
    const std::string notes = Read(CABDISPLAY_SOURCE_DIR "/docs/cab.md");
    EXPECT_NE(notes.find("\n    chown -R cab: /var/lib/cabdisplay\n    chmod 0700 /var/lib/cabdisplay\n"),
              std::string::npos)
        << "docs/cab.md prepares the working directory otherwise";
    ASSERT_EQ(0, ::chmod(work.c_str(), 0700)) << std::strerror(errno);
}

// Inching allowed by the bus; 13 x right to the inching screen, six steps
// up (0.5 km/h, then five tenths) and enter, one key every 400 ms from the
// display's first poll.
std::string InchingScenario()
{
    std::string scenario = "0 port 1215 0 0x4000\n";
    std::vector<unsigned char> keys(13, kRight);
    keys.insert(keys.end(), {kUp, kUp, kUp, kUp, kUp, kUp, kEnter});
    int ms = 1000;
    for (unsigned char key : keys) {
        scenario += std::to_string(ms) + " key " + std::to_string(key) + "\n";
        ms += 400;
    }
    return scenario;
}

class Installed : public ::testing::Test {
protected:
    void TearDown() override
    {
        testsupport::StopProgram(display_);
        testsupport::StopProgram(sim_);
        if (!mounted_.empty())
            ::umount2(mounted_.c_str(), MNT_DETACH);
        if (!chmodded_.empty())
            ::chmod(chmodded_.c_str(), 0755);
        if (keypad_ >= 0)
            ::close(keypad_);
    }
    int keypad_ = -1;
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
    // cmake --install of the build tree into prefix, with further arguments.
    void Install(const std::string& prefix, const std::vector<std::string>& more = {})
    {
        std::vector<std::string> args = {CMAKE_BIN, "--install", BUILD_TREE, "--prefix", prefix};
        args.insert(args.end(), more.begin(), more.end());
        const pid_t install = testsupport::StartProgram(args, {}, Path("install.out"), dir_.path());
        int status = -1;
        ASSERT_EQ(install, ::waitpid(install, &status, 0));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(Path("install.out"));
    }

    // The working directory read-only for the display: a read-only mount
    // in a mount name space of the test's own, or (where the kernel gives
    // this user none) its write bits taken off.
    void MakeReadOnly(const std::string& work)
    {
        if (testsupport::EnterMountNamespace().empty()) {
            mounted_ = work;
            ASSERT_EQ("", testsupport::BindMount(work, true));
        } else {
            ASSERT_EQ(0, ::chmod(work.c_str(), 0555));
            chmodded_ = work;
        }
        ASSERT_LT(::open((work + "/probe").c_str(), O_WRONLY | O_CREAT, 0644), 0) << "still writable";
    }

    testsupport::TempWorkDir dir_;
    pid_t sim_ = -1, display_ = -1;
    std::string mounted_, chmodded_;
};

TEST_F(Installed, ProgramRunsFromAWorkingDirectoryPreparedFromTheInstall)
{
    const std::string prefix = Path("prefix");
    ASSERT_NO_FATAL_FAILURE(Install(prefix, {"--strip"}));

    const std::string bin = prefix + "/" INSTALL_BINDIR "/", lib = prefix + "/" INSTALL_LIBDIR "/",
                      share = prefix + "/" INSTALL_DATADIR "/cabdisplay/";
    EXPECT_TRUE(IsFile(bin + "cabdisplay"));
    // Only its owner and group may run it: given the right to the I/O ports,
    // no other user may start it (docs/cab.md gives it the cab's group).
    struct stat program;
    ASSERT_EQ(0, ::stat((bin + "cabdisplay").c_str(), &program));
    EXPECT_EQ(0750u, program.st_mode & 07777) << std::oct << (program.st_mode & 07777);
    EXPECT_FALSE(IsFile(bin + "mvbsim")) << "the cab's install holds no device model";
    // The bench adds it.
    ASSERT_NO_FATAL_FAILURE(Install(prefix, {"--component", "bench", "--strip"}));
    EXPECT_TRUE(IsFile(bin + "mvbsim"));
    for (const char* name : kComponentLibraries)
        EXPECT_TRUE(IsFile(lib + "lib" + name + ".so")) << name;
    // Stripped: no symbol table, no debug information.
    std::vector<std::string> programs = {bin + "cabdisplay", bin + "mvbsim"};
    for (const char* name : kComponentLibraries)
        programs.push_back(lib + "lib" + name + ".so");
    for (const std::string& program : programs) {
        const std::string bytes = Read(program);
        EXPECT_EQ(std::string::npos, bytes.find(".debug_info")) << program;
        EXPECT_EQ(std::string::npos, bytes.find(".symtab")) << program;
    }
    EXPECT_TRUE(IsFile(share + "LookUpError.csv"));
    const std::vector<std::string> pictures = PicturesIn(std::string(BUILD_TREE) + "/Images");
    ASSERT_FALSE(pictures.empty());
    for (const std::string& name : pictures)
        EXPECT_TRUE(IsFile(share + "Images/" + name)) << name;

    // The working directory: the pictures and the fault table.
    const std::string work = Path("work");
    ASSERT_TRUE(testsupport::CopyFolder(share, work));
    ASSERT_TRUE(testsupport::CopyFolder(share + "Images", work + "/Images"));
    EXPECT_TRUE(IsFile(work + "/LookUpError.csv"));
    ASSERT_NO_FATAL_FAILURE(MakeUsersAlone(work));
    ::mkdir((work + "/media").c_str(), 0755);

    std::ofstream(Path("inching.scn")) << InchingScenario();
    sim_ = testsupport::StartProgram({bin + "mvbsim", "--socket", Path("sim.sock"), "--keypad-link", Path("keypad"),
                                      "--log", Path("port301.log"), "--scenario", Path("inching.scn")},
                                     {}, Path("mvbsim.out"), dir_.path());
    ASSERT_TRUE(testsupport::WaitFor([&] { return Read(Path("mvbsim.out")).find("listening") != std::string::npos; },
                                     5000))
        << Read(Path("mvbsim.out"));
    display_ = testsupport::StartProgram({bin + "cabdisplay"},
                                         {"CABDISPLAY_MVB=sim:" + Path("sim.sock"), "CABDISPLAY_KEYPAD=" + Path("keypad"),
                                          "CABDISPLAY_MEDIA=" + work + "/media", "G_DEBUG=fatal-criticals"},
                                         Path("cabdisplay.out"), work);

    EXPECT_TRUE(testsupport::WaitFor([&] { return testsupport::WindowSize(display_) == "800x600"; }, 8000))
        << testsupport::WindowSize(display_) << "\n" << Read(Path("cabdisplay.out"));
    // The components come from the installed lib/, none from the build tree.
    const std::string maps = Read("/proc/" + std::to_string(display_) + "/maps");
    EXPECT_NE(maps.find(lib + "libdialmeter.so"), std::string::npos) << maps;
    EXPECT_EQ(maps.find(std::string(BUILD_TREE) + "/lib/"), std::string::npos) << maps;
    // 1.0 km/h in tenths goes out in port 301 word 1.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return Read(Path("port301.log")).find("port 301 word 1 0x0000 -> 0x000A") != std::string::npos; }, 20000))
        << Read(Path("port301.log")) << Read(Path("cabdisplay.out"));
    const std::string output = Read(Path("cabdisplay.out"));
    EXPECT_EQ(output.find("CRITICAL"), std::string::npos) << output;
    EXPECT_EQ(output.find("Picture missing"), std::string::npos) << output;
    // The working directory holds what the display needs: no line asks for it.
    EXPECT_EQ(output.find("no picture folder"), std::string::npos) << output;
    EXPECT_EQ(output.find("no fault look-up table"), std::string::npos) << output;
    EXPECT_EQ(output.find("cannot be written"), std::string::npos) << output;
}

// The cab's start line: the session script of docs/cab.md, run as the X
// session runs it, in a working directory the display's user may not write.
// It starts the display (which says what it cannot keep), leaves nothing in
// the folder, and gives the session's own output not a line: the display's
// lines go to the journal, or nowhere without one, never to a file that
// grows.
TEST_F(Installed, SessionScriptStartsTheDisplayInAFolderItCannotWrite)
{
    const std::string prefix = Path("prefix"), work = Path("work");
    ASSERT_NO_FATAL_FAILURE(Install(prefix, {"--strip"}));
    const std::string share = prefix + "/" INSTALL_DATADIR "/cabdisplay/";
    ASSERT_TRUE(testsupport::CopyFolder(share, work));
    ASSERT_TRUE(testsupport::CopyFolder(share + "Images", work + "/Images"));
    ASSERT_NO_FATAL_FAILURE(MakeUsersAlone(work));
    const std::string script = SessionScript(prefix, work);
    ASSERT_NE(script.find("cabdisplay"), std::string::npos) << "no session script in docs/cab.md";
    std::ofstream(Path("xsession")) << script;
    ASSERT_NO_FATAL_FAILURE(MakeReadOnly(work));
    std::vector<std::string> before;
    ASSERT_TRUE(ListFolder(work, before));

    keypad_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(keypad_, 0);
    ASSERT_EQ(0, ::grantpt(keypad_));
    ASSERT_EQ(0, ::unlockpt(keypad_));
    display_ = testsupport::StartProgram({"/bin/sh", Path("xsession")},
                                         {std::string("CABDISPLAY_KEYPAD=") + ::ptsname(keypad_),
                                          "G_DEBUG=fatal-criticals"},
                                         Path("session.out"), dir_.path());
    // The script ends in the display (exec): its window is the session's.
    EXPECT_TRUE(testsupport::WaitFor([&] { return testsupport::WindowSize(display_) == "800x600"; }, 8000))
        << testsupport::WindowSize(display_) << "\n" << script << Read(Path("session.out"));
    const std::string program = Read("/proc/" + std::to_string(display_) + "/cmdline");
    EXPECT_NE(program.find(prefix), std::string::npos) << program;
    std::vector<std::string> after;
    ASSERT_TRUE(ListFolder(work, after));
    EXPECT_EQ(before, after);
    EXPECT_EQ("", Read(Path("session.out")));
}

}  // namespace
