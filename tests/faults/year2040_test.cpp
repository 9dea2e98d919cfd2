// The display after 2038-01-19, when a 32-bit time_t has run out: the
// program's clock moved to 2040 (clock_shift_preload.c, linked into this
// test program, moves its own clock as it moves the display's), files
// stamped 2040. The file layer reads, appends and replaces them, the
// settings files are read and written, the fault log is counted and gets a
// row stamped 2040, and the title bar's clock shows 2040; in the cab's
// 32-bit build as in a 64-bit one. And no time_t, timespec, timeval or
// struct stat of ours is handed to a library built with 32-bit time: the
// programs' and libraries' imports are looked at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "DiagnosticScreen.h"
#include "FaultLog.h"
#include "FileIo.h"
#include "LogCounts.h"
#include "ReadMVBData.h"
#include "SettingsFiles.h"
#include "TestSupport.h"
#include "TitleBar.h"
#include "WarningPopup.h"

extern "C" void cabtest_shift_clock(long long seconds);

namespace {

// Tuesday 7 February 2040, 09:05:03 UTC.
constexpr long long k2040 = 2212218303LL;

static_assert(sizeof(std::time_t) == 8, "64-bit time, also in the 32-bit build");

class Year2040 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        cabtest_shift_clock(0);
        const long long now = static_cast<long long>(std::time(nullptr));
        cabtest_shift_clock(k2040 - now);
        store = new ReadMVBData(ReadMVBData::StartValuesOnly{});
        ReadMVBData::instance = store;
    }
    void TearDown() override
    {
        cabtest_shift_clock(0);
        ReadMVBData::instance = nullptr;
        delete store;
    }
    // The file stamped a day before the clock's 2040 (both its times).
    static void Stamp2040(const std::string& path)
    {
        const timespec times[2] = {{static_cast<std::time_t>(k2040 - 86400), 0},
                                   {static_cast<std::time_t>(k2040 - 86400), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        ASSERT_EQ(static_cast<long long>(st.st_mtim.tv_sec), k2040 - 86400);
    }

    testsupport::TempWorkDir dir;
    ReadMVBData* store = nullptr;
};

TEST_F(Year2040, TheClockIsIn2040)
{
    const std::time_t now = std::time(nullptr);
    EXPECT_GE(static_cast<long long>(now), k2040);
    EXPECT_LT(static_cast<long long>(now), k2040 + 3600);
    timespec precise{};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &precise), 0);
    EXPECT_GE(static_cast<long long>(precise.tv_sec), k2040);
    EXPECT_EQ(faultlog::EventTimeText(faultlog::Clock()).substr(0, 12), "2040-02-07  ");
}

TEST_F(Year2040, TheFileLayerReadsAppendsAndReplacesFilesStamped2040)
{
    dir.WriteFile("file.txt", "one\ntwo\n");
    Stamp2040("file.txt");
    std::vector<std::string> lines;
    fileio::LinesRead read;
    const fileio::Outcome outcome = fileio::ReadLines("file.txt", {1 << 20, 1024}, [&](const char* line, std::size_t size) {
        lines.emplace_back(line, size);
        return true;
    }, &read);
    ASSERT_TRUE(outcome.ok()) << fileio::Reason(outcome);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(static_cast<long long>(read.before.st_mtim.tv_sec), k2040 - 86400);
    std::string bytes;
    ASSERT_TRUE(fileio::ReadAll("file.txt", 1024, bytes).ok());
    fileio::Appended appended;
    const fileio::Outcome append = fileio::AppendRow("file.txt", "three\n", &appended);
    ASSERT_TRUE(append.ok()) << fileio::Reason(append);
    EXPECT_EQ(static_cast<long long>(appended.before.st_mtim.tv_sec), k2040 - 86400);
    Stamp2040("file.txt");
    ASSERT_TRUE(fileio::Replace("file.txt", "four\n", 5).ok());
    EXPECT_EQ(dir.ReadFile("file.txt"), "four\n");
    fileio::LinesReadBack back;
    Stamp2040("file.txt");
    ASSERT_TRUE(fileio::ReadLinesBackward("file.txt", 0, 1024, 1 << 20, [](const char*, std::size_t, std::uint64_t) {
        return true;
    }, &back).ok());
    EXPECT_TRUE(back.reachedBottom);
}

TEST_F(Year2040, TheSettingsFilesStamped2040AreReadAndWritten)
{
    dir.WriteFile(settingsfiles::kWheelDiameterFile,
                  "BOGIE1WHEELDIAMval1=1050\nBOGIE2WHEELDIAMval2=1051\nBOGIE3WHEELDIAMval3=1052\n"
                  "BOGIE4WHEELDIAMval4=1053\nBOGIE5WHEELDIAMval5=1054\nBOGIE6WHEELDIAMval6=1055\n");
    dir.WriteFile(settingsfiles::kActualSpeedFile, "ActualSpeedVal=0.700000");
    Stamp2040(settingsfiles::kWheelDiameterFile);
    Stamp2040(settingsfiles::kActualSpeedFile);
    unsigned short wheels[settingsfiles::kBogies] = {};
    ASSERT_TRUE(settingsfiles::LoadWheelDiameters(wheels));
    EXPECT_EQ(wheels[5], 1055);
    float speed = 0;
    ASSERT_TRUE(settingsfiles::LoadActualSpeed(speed));
    EXPECT_FLOAT_EQ(speed, 0.7f);
    wheels[0] = 1060;
    EXPECT_EQ(settingsfiles::SaveWheelDiameters(wheels), settingsfiles::WriteResult::Written);
    EXPECT_NE(dir.ReadFile(settingsfiles::kWheelDiameterFile).find("=1060"), std::string::npos);
}

// The table and the log stamped 2040: the onset's row counts on from the
// log, is stamped 2040, the counts file ties itself to the log, and the
// diagnostics screen pages it.
TEST_F(Year2040, TheFaultLogIsCountedAndGetsARowStamped2040)
{
    testsupport::InitToolkit();
    dir.WriteFile("LookUpError.csv", "\"F0101P1\",\"SS01 : MAIN_POWER\",\"Main breaker tripped\",\"Check\"\n");
    dir.WriteFile("DiagnosticsData.csv",
                  "\"1\" \" F0101P1\" \" 1\" \" SS 01 \" \" 2040-02-06  09:00:00\" \" Main breaker tripped\" \" 5\"\n");
    for (const char* file : {"LookUpError.csv", "DiagnosticsData.csv"}) Stamp2040(file);
    {
        WarningPopup popup;
        popup.UpdateFaultMessage1(10101, "", "");
        EXPECT_EQ(popup.LogLineCounter, 1);
    }
    const std::string log = dir.ReadFile("DiagnosticsData.csv");
    EXPECT_NE(log.find("\"1\" \" F0101P1\" \" 1\" \" SS 01 \" \" 2040-02-07  09:05:0"), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 5), "\" 6\"\n") << log;
    // The next start reads nothing of the log: the counts file holds it.
    Stamp2040("DiagnosticsData.counts");
    faultlog::LogCounts counts(faultlog::kLogFile, faultlog::LogCounts::Watching::Changes, faultlog::kCountsFile);
    counts.Start();
    faultlog::LastCount last;
    ASSERT_TRUE(counts.Find("F0101P1", last));
    EXPECT_EQ(last.value, 6);
    EXPECT_EQ(counts.WholeReads() + counts.PartReads(), 0u);
    DiagnosticScreen screen;
    screen.ReadFrom(counts);
    screen.TimerFunc();
    EXPECT_EQ(screen.Cells[0][4], " 2040-02-06  09:00:00");
    EXPECT_EQ(screen.Cells[1][4].substr(0, 20), " 2040-02-07  09:05:0");
    EXPECT_EQ(screen.Cells[1][6], " 6");
}

TEST_F(Year2040, TheTitleClockShows2040)
{
    testsupport::InitToolkit();
    TitleBar bar;
    bar.ConstructLayout();
    cabtest_shift_clock(0);
    cabtest_shift_clock(k2040 - static_cast<long long>(std::time(nullptr)));
    ASSERT_TRUE(bar.SetDateTime());
    const std::string shown = bar.DateTimeLabel.get_text();
    EXPECT_EQ(shown.substr(0, 24), "Tue  Feb  07  09:05:0" + shown.substr(21, 3)) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), "2040") << shown;
}

// ------------------------------------------------------- the time of ours

// The dynamic symbols a program or library takes from others.
std::set<std::string> Imports(const std::string& file)
{
    std::set<std::string> names;
    std::FILE* nm = ::popen(("nm -D --undefined-only '" + file + "' 2>/dev/null").c_str(), "r");
    if (!nm) return names;
    char line[4096];
    while (std::fgets(line, sizeof line, nm)) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        names.insert(name.substr(0, name.find('@')));
    }
    ::pclose(nm);
    return names;
}

// The display and every shared library of the build tree.
std::vector<std::string> OurFiles()
{
    std::vector<std::string> files = {CABDISPLAY_BIN};
    for (const std::string& folder : {std::string(CABDISPLAY_LIB_DIR)}) {
        DIR* d = ::opendir(folder.c_str());
        if (!d) continue;
        while (const dirent* e = ::readdir(d)) {
            const std::string path = folder + "/" + e->d_name;
            char magic[4] = {};
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            const bool elf = ::read(fd, magic, 4) == 4 && std::string(magic, 4) == "\x7F" "ELF";
            ::close(fd);
            const bool shared = path.size() > 3 && path.compare(path.size() - 3, 3, ".so") == 0;
            if (elf && shared) files.push_back(path);
        }
        ::closedir(d);
    }
    return files;
}

TEST(TimeBits, NoTimeOfOursCrossesIntoALibraryBuiltOtherwise)
{
    ASSERT_EQ(std::system("command -v nm >/dev/null 2>&1"), 0) << "nm (binutils) reads the imports";
    // The toolkit's calls that take a time_t, timespec, timeval or struct
    // stat (GLib, GTK+, glibmm, gtkmm: built with the C library's 32-bit
    // time on a 32-bit machine). GTimeVal, gint64 and guint32 are not time_t.
    const std::set<std::string> toolkit = {
        "g_stat", "g_lstat", "g_fstat", "g_utime", "g_date_set_time_t", "g_date_set_time", "g_bookmark_file_set_added",
        "g_bookmark_file_get_added", "g_bookmark_file_set_modified", "g_bookmark_file_get_modified",
        "g_bookmark_file_set_visited", "g_bookmark_file_get_visited", "g_bookmark_file_set_app_info",
        "g_bookmark_file_get_app_info", "g_bookmark_file_set_application_info", "gtk_recent_info_get_added",
        "gtk_recent_info_get_modified", "gtk_recent_info_get_visited", "gtk_recent_info_get_application_info",
        "_ZN4Glib4Date8set_timeEl", "_ZNK3Gtk10RecentInfo9get_addedEv", "_ZNK3Gtk10RecentInfo12get_modifiedEv",
        "_ZNK3Gtk10RecentInfo11get_visitedEv"};
    // The C library's 32-bit time forms, which a 32-bit build of 64-bit
    // time never calls (it calls their time64 forms).
    const std::set<std::string> time32 = {
        "time", "stime", "clock_gettime", "clock_settime", "clock_getres", "clock_nanosleep", "nanosleep",
        "gettimeofday", "settimeofday", "localtime", "localtime_r", "gmtime", "gmtime_r", "mktime", "timegm",
        "ctime", "ctime_r", "difftime", "stat", "lstat", "fstat", "fstatat", "stat64", "lstat64", "fstat64",
        "fstatat64", "__xstat64", "__lxstat64", "__fxstat64", "__fxstatat64", "utime", "utimes", "utimensat",
        "futimens", "futimes", "lutimes", "select", "pselect", "ppoll", "sem_timedwait", "pthread_cond_timedwait",
        "pthread_mutex_timedlock", "pthread_timedjoin_np", "pthread_rwlock_timedrdlock",
        "pthread_rwlock_timedwrlock", "sigtimedwait", "timer_settime", "timer_gettime", "timerfd_settime",
        "timerfd_gettime", "setitimer", "getitimer", "getrusage", "wait3", "wait4", "recvmmsg", "adjtime",
        "sched_rr_get_interval", "aio_suspend", "mq_timedsend", "mq_timedreceive", "io_getevents",
        "cnd_timedwait", "mtx_timedlock", "thrd_sleep", "ntp_gettime", "ntp_gettimex", "clock_adjtime"};
    const bool thirtyTwo = sizeof(long) == 4;
    const std::vector<std::string> files = OurFiles();
    ASSERT_FALSE(files.empty());
    bool display = false;
    std::string crossing;
    for (const std::string& file : files) {
        display = display || file == CABDISPLAY_BIN;
        for (const std::string& name : Imports(file)) {
            if (toolkit.count(name) > 0) crossing += "\n" + file + ": " + name + " (the toolkit's time)";
            if (thirtyTwo && time32.count(name) > 0) crossing += "\n" + file + ": " + name + " (32-bit time)";
        }
    }
    EXPECT_TRUE(display) << "cabdisplay looked at";
    EXPECT_EQ(crossing, "");
    if (thirtyTwo) {
        std::size_t time64 = 0;
        for (const std::string& file : files)
            for (const std::string& name : Imports(file))
                time64 += name == "__clock_gettime64" || name == "__time64" || name == "__stat64_time64" ||
                          name == "__lstat64_time64" || name == "__fstat64_time64";
        EXPECT_GT(time64, 0u) << "the display takes the time and the files' stamps in their 64-bit forms";
    }
    std::printf("%zu programs and libraries looked at%s\n", files.size(), thirtyTwo ? " (32-bit)" : "");
}

}  // namespace
