// The machine's time zone changed while the display runs (the cab's clock
// set to another zone: /etc/localtime rewritten or replaced): the title
// bar's clock and the time stamp of the next fault row follow at once. The
// machine's zone file is that of a mount name space of the test's own, two
// zones of its own written into it in turn.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultLog.h"
#include "NewProcess.h"
#include "TestSupport.h"
#include "TitleBar.h"

namespace {

// A zone file (the system's binary form, its first version) of one fixed
// offset from UTC, with its abbreviation.
std::string ZoneFile(std::int32_t offsetSeconds, const std::string& abbreviation)
{
    auto word = [](std::uint32_t value) {
        std::string bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((value >> shift) & 0xFF);
        return bytes;
    };
    std::string zone = "TZif";
    zone += std::string(16, '\0');  // version 1, reserved
    // UT/local and standard/wall indicators, leap seconds, transitions: none;
    // one local time type; its abbreviation's bytes.
    for (std::uint32_t count : {0u, 0u, 0u, 0u, 1u, static_cast<std::uint32_t>(abbreviation.size() + 1)})
        zone += word(count);
    zone += word(static_cast<std::uint32_t>(offsetSeconds));
    zone += '\0';  // not daylight saving time
    zone += '\0';  // the abbreviation's index
    zone += abbreviation + '\0';
    return zone;
}

// `when` as the clock shows it in a zone `offsetSeconds` from UTC.
std::string Shown(std::time_t when, std::int32_t offsetSeconds, const char* format)
{
    const std::time_t shifted = when + offsetSeconds;
    std::tm utc{};
    ::gmtime_r(&shifted, &utc);
    char text[80] = "";
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

// The zone file's contents replaced where it stands, its change time a
// second later than before (so even within one second it is another file).
void Rewrite(const std::string& path, const std::string& zone)
{
    struct stat before;
    ASSERT_EQ(0, ::stat(path.c_str(), &before));
    testsupport::WriteWholeFile(path, zone);
    const timespec times[2] = {{before.st_mtime + 1, 0}, {before.st_mtime + 1, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
}

struct Zone {
    std::int32_t offset;
    const char* abbreviation;
};

TEST(TimeZone, ChangedWhileTheDisplayRunsIsFollowedByTheClockAndTheNextRow)
{
    testsupport::ExpectPassesInNewProcess([] {
        ::unsetenv("TZ");  // the machine's zone
        testsupport::TempWorkDir dir;
        const std::string zone = dir.path() + "/localtime";
        const Zone zones[] = {{5 * 3600 + 1800, "ZA"}, {-(3 * 3600), "ZB"}, {9 * 3600, "ZC"}};
        testsupport::WriteWholeFile(zone, ZoneFile(zones[0].offset, zones[0].abbreviation));
        const std::string entered = testsupport::EnterMountNamespace();
        ASSERT_EQ("", entered);
        ASSERT_EQ(0, ::mount(zone.c_str(), "/etc/localtime", nullptr, MS_BIND, nullptr))
            << "the machine's zone file cannot be replaced here: " << std::strerror(errno);

        testsupport::InitToolkit();
        TitleBar bar;
        bar.ConstructLayout();
        for (const Zone& z : zones) {
            if (&z != &zones[0]) {
                ASSERT_NO_FATAL_FAILURE(Rewrite(zone, ZoneFile(z.offset, z.abbreviation)));
            }
            // A second may tick between the clock's reading and ours.
            const std::time_t before = std::time(nullptr);
            ASSERT_TRUE(bar.SetDateTime());
            const std::string row = faultlog::EventTimeText(before);
            const std::time_t after = std::time(nullptr);
            const std::string clock = bar.DateTimeLabel.get_text();
            const char kClock[] = "%a  %b  %d  %H:%M:%S  %Y";
            EXPECT_TRUE(clock == Shown(before, z.offset, kClock) || clock == Shown(after, z.offset, kClock))
                << z.abbreviation << ": the clock shows " << clock << ", not " << Shown(before, z.offset, kClock);
            EXPECT_EQ(Shown(before, z.offset, "%Y-%m-%d  %H:%M:%S"), row) << z.abbreviation << ": the row's time";
        }
    });
}

}  // namespace
