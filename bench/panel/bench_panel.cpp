// The cost of a fault onset as the diagnostics log grows (the first onset of
// a run reads the log whole, in the background for a long log; later ones
// do not, and each syncs its row to the disk), and of the diagnostics table:
// its first opening (the log read whole once) and one page; and one row's
// append with its sync beside the same write without one. The figure
// "main_loop_ms" is the time the key or onset itself held the main loop;
// the benchmark's time includes a read in the background until its result
// is in (whose end on the main loop costs one page or one onset more).
// What the pop-up prints goes to /dev/null through the same stream and
// flushes as on the display. Needs a display (Xvfb). The logs lie in a
// folder under $TMPDIR (or /tmp), on the disk whose sync is measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdint>
#include <iterator>
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "DiagnosticScreen.h"
#include "FaultLog.h"
#include "FileIo.h"
#include "LogCounts.h"
#include "ReadMVBData.h"
#include "WarningPopup.h"

namespace {

// A new folder under $TMPDIR (or /tmp), made the working directory.
std::string EnterNewFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_panel.XXXXXX";
    if (!::mkdtemp(&pattern[0]) || ::chdir(pattern.c_str()) != 0) std::abort();
    return pattern;
}

// The fault table with faults F0101P1 to F0130P1, open for more lines.
std::ofstream LookUpTable()
{
    std::ofstream table(faultlog::kLookUpFile);
    for (int n = 1; n <= 30; ++n)
        table << "\"F01" << (n < 10 ? "0" : "") << n << "P1\",\"SS" << (n < 10 ? "0" : "") << n
              << " : UNIT\",\"Fault message " << n << "\",\"Detail text of fault " << n << "\"\n";
    return table;
}

// Row i of a log of those faults, as the display writes them.
std::string LogRow(long i)
{
    const int n = static_cast<int>(i % 30) + 1;
    return "\"" + std::to_string(i % 30000) + "\" \" F01" + (n < 10 ? "0" : "") + std::to_string(n) + "P1\" \" 1\" \" SS " +
           std::to_string(n) + " \" \" 2024-05-06  14:03:59\" \" Fault message " + std::to_string(n) + "\" \" " +
           std::to_string(i % 200 + 1) + "\"\n";
}

// A private working folder with a fault table of 32 rows and a log of the
// given length; removed on destruction (at the end of the run).
class BenchFolder {
public:
    explicit BenchFolder(long logLines)
    {
        path_ = EnterNewFolder();
        std::ofstream table = LookUpTable();
        table << "\"F4560P3\",\"SS09 : FLG_1\",\"Master\",\"info\"\n\"F4561P3\",\"SS22 : BRAKE\",\"Throttle\",\"info\"\n";
        std::ofstream log(faultlog::kLogFile);
        for (long i = 1; i <= logLines; ++i)
            log << LogRow(i);
    }
    // One folder per log length for the whole run (a log of ten million
    // lines takes a while to write); entered on each use.
    static BenchFolder& For(long logLines)
    {
        static std::map<long, std::unique_ptr<BenchFolder>> folders;
        std::unique_ptr<BenchFolder>& folder = folders[logLines];
        if (!folder)
            folder.reset(new BenchFolder(logLines));
        if (::chdir(folder->path_.c_str()) != 0)
            std::abort();
        return *folder;
    }
    ~BenchFolder()
    {
        std::remove((path_ + "/" + faultlog::kLookUpFile).c_str());
        std::remove((path_ + "/" + faultlog::kLogFile).c_str());
        if (::chdir("/tmp") != 0 || ::rmdir(path_.c_str()) != 0) std::perror("cleanup");
    }

private:
    std::string path_;
};

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The main loop, until the counts' read in the background has ended.
void AwaitRead(faultlog::LogCounts& counts)
{
    while (counts.Reading()) Gtk::Main::iteration(true);
}

// The first onset after the display started: the log is read whole once
// (in the background when it is long), then the row is written.
void BM_FirstFaultOnset(benchmark::State& state)
{
    BenchFolder::For(state.range(0));
    double mainLoop = 0;
    for (auto _ : state) {
        WarningPopup popup;
        const Clock::time_point start = Clock::now();
        popup.UpdateFaultMessage1(10105, "Testing  master Fault", "This is Direct Input");
        mainLoop += MsSince(start);
        AwaitRead(popup.Counts);
    }
    state.counters["main_loop_ms"] = benchmark::Counter(mainLoop, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::to_string(state.range(0)) + " log lines");
}
BENCHMARK(BM_FirstFaultOnset)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(10)->Unit(benchmark::kMillisecond);

// An onset of a running display: the pop-up has read the log before; the
// row is appended and synced.
void BM_FaultOnset(benchmark::State& state)
{
    BenchFolder::For(state.range(0));
    WarningPopup popup;
    popup.UpdateFaultMessage1(10105, "Testing  master Fault", "This is Direct Input");
    AwaitRead(popup.Counts);
    for (auto _ : state) {
        popup.UpdateFaultMessage1(10105, "Testing  master Fault", "This is Direct Input");
    }
    state.SetLabel(std::to_string(state.range(0)) + " log lines");
}
BENCHMARK(BM_FaultOnset)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The look-up of a fault whose line is the table's last, in a table of the
// given number of lines, each of the four forms in turn (quoted, unquoted,
// ';', a spreadsheet's quotes where needed): the whole table read on the
// main loop at an onset. Its target: a table at its 4 MB limit within a
// quarter of a tick (25 ms).
void BM_TableLookUp(benchmark::State& state)
{
    const std::string path = EnterNewFolder();
    {
        std::ofstream table(faultlog::kLookUpFile);
        for (long i = 0; i < state.range(0); ++i) {
            const std::string label = "F" + std::to_string(1000 + i % 9000) + "P" + std::to_string(i / 9000 % 7);
            switch (i % 4) {
            case 0: table << "\"" << label << "\",\"SS01 : MAIN_POWER\",\"Main breaker tripped\",\"Check the relay\"\n"; break;
            case 1: table << label << ",SS02 : DOOR,Door open,Close the door\n"; break;
            case 2: table << label << ";SS03 : BRAKE;Brake pipe pressure low;Check the brake pipe\n"; break;
            default: table << label << ",SS04 : AUX,\"Auxiliary converter, out of service\",Reset\n"; break;
            }
        }
        table << "\"F0999P6\",\"SS05 : LAST\",\"The last line\",\"x\"\n";
    }
    WarningPopup popup;
    for (auto _ : state) popup.ReadLookUpData1("F0999P6");
    if (popup.LookUpFields[2] != "The last line") state.SkipWithError("the last line was not read");
    state.SetLabel(std::to_string(state.range(0)) + " table lines");
    std::remove(faultlog::kLookUpFile);
    if (::chdir("/tmp") != 0 || ::rmdir(path.c_str()) != 0) std::perror("cleanup");
}
BENCHMARK(BM_TableLookUp)->Arg(100)->Arg(1000)->Arg(45000)->Unit(benchmark::kMillisecond);

// f3 on a display that has not read the log yet: the newest page, once the
// log is read.
void BM_DiagnosticsOpen(benchmark::State& state)
{
    BenchFolder::For(state.range(0));
    double mainLoop = 0;
    for (auto _ : state) {
        DiagnosticScreen screen;
        const Clock::time_point start = Clock::now();
        screen.TimerFunc();
        mainLoop += MsSince(start);
        while (screen.WaitingForTheLog()) Gtk::Main::iteration(true);
    }
    state.counters["main_loop_ms"] = benchmark::Counter(mainLoop, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::to_string(state.range(0)) + " log lines");
}
BENCHMARK(BM_DiagnosticsOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(10000000)->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// One page key with the table open: the page after, from the newest to
// the oldest and back.
void BM_DiagnosticsPage(benchmark::State& state)
{
    BenchFolder::For(state.range(0));
    DiagnosticScreen screen;
    screen.TimerFunc();
    while (screen.WaitingForTheLog()) Gtk::Main::iteration(true);
    int direction = 1;
    for (auto _ : state) {
        if (screen.Page >= 50) direction = 0;
        if (screen.Page <= 1) direction = 1;
        screen.changepage(direction);
        screen.TimerFunc();
        while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
    }
    state.SetLabel(std::to_string(state.range(0)) + " log lines");
}
BENCHMARK(BM_DiagnosticsPage)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(10000000)
    ->Unit(benchmark::kMillisecond);

// A log of about `bytes` of rows (30 faults, F0101P1 to F0130P1, each
// every 30 rows) and the fault table, for the run, with the counts file a
// display left for it.
class SizedLog {
public:
    static SizedLog& For(std::int64_t bytes)
    {
        static std::map<std::int64_t, std::unique_ptr<SizedLog>> logs;
        std::unique_ptr<SizedLog>& log = logs[bytes];
        if (!log) log.reset(new SizedLog(bytes));
        if (::chdir(log->path_.c_str()) != 0) std::abort();
        return *log;
    }
    ~SizedLog()
    {
        for (const char* file : {faultlog::kLookUpFile, faultlog::kLogFile, faultlog::kCountsFile})
            std::remove((path_ + "/" + file).c_str());
        if (::chdir("/tmp") != 0 || ::rmdir(path_.c_str()) != 0) std::perror("cleanup");
    }
    // The log as written, and its counts file as the display last left it.
    void Restore() const
    {
        if (::truncate(faultlog::kLogFile, bytes_) != 0) std::abort();
        const timespec times[2] = {modified_, modified_};
        if (::utimensat(AT_FDCWD, faultlog::kLogFile, times, 0) != 0) std::abort();
        std::ofstream(faultlog::kCountsFile, std::ios::binary) << WithChangeTime(counts_);
        // Out of the page cache, as a log is at a start: what the start and
        // the onset read of it comes from the disk.
        const int fd = ::open(faultlog::kLogFile, O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fdatasync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) std::abort();
        ::close(fd);
    }

private:
    // The counts file as the display left it, its tie made again for the
    // log as restored: its change time moved with the restore (and the
    // check of its text, where it has one).
    static std::string WithChangeTime(const std::string& counts)
    {
        struct stat st {};
        if (::stat(faultlog::kLogFile, &st) != 0) std::abort();
        std::string text = counts;
        const std::string::size_type log = text.find("\nlog "), end = text.find('\n', log + 1);
        if (log == std::string::npos || end == std::string::npos) return counts;
        std::string line = text.substr(log + 1, end - log - 1);
        for (int field = 0; field < 2; ++field) line.erase(line.rfind(' '));
        line += " " + std::to_string(static_cast<long long>(st.st_ctim.tv_sec)) + " " + std::to_string(st.st_ctim.tv_nsec);
        text.replace(log + 1, end - log - 1, line);
        const std::string::size_type check = text.rfind("check ");
        if (check == std::string::npos || text.find("\ncheck ") + 1 != check) return text;
        char sealed[24];
        std::snprintf(sealed, sizeof sealed, "check %08x\n", static_cast<unsigned>(Crc(text.substr(0, check))));
        return text.substr(0, check) + sealed;
    }
    // CRC-32 of the text (the counts file's check).
    static std::uint32_t Crc(const std::string& text)
    {
        std::uint32_t crc = ~0u;
        for (unsigned char byte : text) {
            crc ^= byte;
            for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return ~crc;
    }

    explicit SizedLog(std::int64_t bytes)
    {
        path_ = EnterNewFolder();
        LookUpTable();
        std::string block;
        for (long i = 1; static_cast<std::int64_t>(block.size()) < std::min<std::int64_t>(bytes, 1 << 20); ++i)
            block += LogRow(i);
        std::ofstream log(faultlog::kLogFile, std::ios::binary);
        for (std::int64_t written = 0; written < bytes; written += static_cast<std::int64_t>(block.size()))
            log.write(block.data(), static_cast<std::streamsize>(block.size()));
        log.close();
        // On the disk, as a log written long before is.
        const int fd = ::open(faultlog::kLogFile, O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) std::abort();
        ::close(fd);
        struct stat st {};
        ::stat(faultlog::kLogFile, &st);
        bytes_ = st.st_size;
        modified_ = st.st_mtim;
        // The counts file a display leaves when it ends.
        WarningPopup popup;
        AwaitRead(popup.Counts);
        popup.Counts.Save({});
        std::ifstream saved(faultlog::kCountsFile, std::ios::binary);
        counts_.assign(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>());
    }

    std::string path_;
    std::int64_t bytes_ = 0;
    timespec modified_{};
    std::string counts_;
};

// The first onset of a run, at once after the start, for logs of 1 kB to
// 4 GB out of the page cache: the display starts (its counts file read and checked against the
// log, or without one: the log's read starts in the background) and the
// fault comes; the row is on the disk (synced) when the onset returns.
// "start_ms" is the start's hold of the main loop, "row_ms" the onset's
// (from the fault to its row synced), "settled" how many onsets found
// their count at once (1: all). range(1): 1 with the counts file, 0 without.
void BM_FirstOnsetRowOnTheDisk(benchmark::State& state)
{
    SizedLog& log = SizedLog::For(state.range(0));
    const bool countsFile = state.range(1) != 0;
    double start = 0, row = 0, settled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        log.Restore();
        if (!countsFile) std::remove(faultlog::kCountsFile);
        state.ResumeTiming();
        const Clock::time_point started = Clock::now();
        WarningPopup popup;
        start += MsSince(started);
        const Clock::time_point onset = Clock::now();
        popup.UpdateFaultMessage1(10105, "Testing  master Fault", "This is Direct Input");
        row += MsSince(onset);
        settled += popup.RowsWaiting() == 0 ? 1 : 0;
        state.PauseTiming();
        AwaitRead(popup.Counts);
        state.ResumeTiming();
    }
    state.counters["start_ms"] = benchmark::Counter(start, benchmark::Counter::kAvgIterations);
    state.counters["row_ms"] = benchmark::Counter(row, benchmark::Counter::kAvgIterations);
    state.counters["settled"] = benchmark::Counter(settled, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::to_string(state.range(0) >> 10) + " kB log, " + (countsFile ? "counts file" : "no counts file"));
}
BENCHMARK(BM_FirstOnsetRowOnTheDisk)
    ->ArgsProduct({{1 << 10, 1 << 20, 100 << 20, 1 << 30, 4ll << 30}, {1, 0}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// One row appended to the log as an onset appends it: after the write the
// row is synced (fdatasync), and a new log's folder before it; beside it
// the same row written without a sync. The difference is the sync's share
// of an onset.
void BM_LogRowAppend(benchmark::State& state)
{
    BenchFolder::For(1);
    const std::string row =
        "\"1\" \" F0101P1\" \" 1\" \" SS 1 \" \" 2024-05-06  14:03:59\" \" Fault message 1\" \" 1\"\n";
    const int how = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (how == 2) {
            state.PauseTiming();
            std::remove(faultlog::kLogFile);
            state.ResumeTiming();
        }
        if (how == 0) {
            const int fd = ::open(faultlog::kLogFile, O_WRONLY | O_APPEND | O_CLOEXEC);
            const bool written = fd >= 0 && ::write(fd, row.data(), row.size()) == static_cast<ssize_t>(row.size());
            if (fd >= 0) ::close(fd);
            if (!written) state.SkipWithError("row not written");
        } else if (!fileio::AppendRow(faultlog::kLogFile, row).ok()) {
            state.SkipWithError("row not appended");
        }
    }
    const char* const labels[] = {"written, no sync", "appended and synced", "new log: folder and row synced"};
    state.SetLabel(labels[how]);
}
BENCHMARK(BM_LogRowAppend)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A row as it waits in the counts file: row i's texts, count 0.
std::string WaitingRow(long i)
{
    std::string row = LogRow(i);
    row.replace(1, row.find('"', 1) - 1, "0");
    row.replace(row.rfind("\" ") + 2, std::string::npos, "0\"");
    return row;
}

// A backlog of waiting rows written at a start, as a counts file of the
// version before (which had no bound but the 16 MB a start reads) left
// them: in appends of a batch of rows, one an iteration of the main loop.
// "start_ms": the start's hold of the main loop (the counts file read and
// checked, the first batch); "longest_ms": the longest iteration after it;
// "total_ms": from the start until the last row is out; "appends": the
// batches. The log and the counts file on the disk of $TMPDIR.
void BM_Backlog(benchmark::State& state)
{
    const std::string path = EnterNewFolder();
    LookUpTable();
    const std::string first = LogRow(1);
    double start = 0, longest = 0, total = 0, appends = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(faultlog::kLogFile, std::ios::trunc | std::ios::binary) << first;
        {
            struct stat st {};
            ::stat(faultlog::kLogFile, &st);
            std::ofstream counts(faultlog::kCountsFile, std::ios::trunc | std::ios::binary);
            counts << "cabdisplay diagnostics counts 2\nseen " << st.st_ino << " " << first.size() << " " << first.size()
                   << " " << first.size() << " 0 " << 1469598103934665603ull << "\n";
            for (long i = 0; i < state.range(0); ++i) counts << "waiting " << WaitingRow(i + 2) << "\n";
            counts << "end\n";
        }
        state.ResumeTiming();
        const Clock::time_point started = Clock::now();
        WarningPopup popup;
        start += MsSince(started);
        double held = 0, iterations = 1;
        while (popup.RowsWaiting() > 0) {
            const Clock::time_point turn = Clock::now();
            Gtk::Main::iteration(true);
            held = std::max(held, MsSince(turn));
            ++iterations;
        }
        total += MsSince(started);
        longest = std::max(longest, held);
        appends += iterations;
        if (popup.LogLineCounter != static_cast<short>(state.range(0))) state.SkipWithError("rows missing");
    }
    state.counters["start_ms"] = benchmark::Counter(start, benchmark::Counter::kAvgIterations);
    state.counters["longest_ms"] = longest;
    state.counters["total_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters["appends"] = benchmark::Counter(appends, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::to_string(state.range(0)) + " rows waiting");
    for (const char* file : {faultlog::kLookUpFile, faultlog::kLogFile, faultlog::kCountsFile}) std::remove(file);
    if (::chdir("/tmp") != 0 || ::rmdir(path.c_str()) != 0) std::perror("cleanup");
}
BENCHMARK(BM_Backlog)->Arg(1001)->Arg(20001)->Arg(150001)->Iterations(3)->Unit(benchmark::kMillisecond);

// The process's resident memory, in MB.
double ResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    double kb = 0;
    while (status >> key)
        if (key == "VmRSS:" && status >> kb) return kb / 1024.0;
    return 0;
}

// An onset while the log takes no row (a folder under its name) and the
// rows waiting already fill the counts file to near its bound: the row is
// appended to it, at a cost that does not grow with it. range(0): the rows
// waiting before (of some 110 bytes each; 115,000 reach the bound);
// "file_mb" the counts file's size at the end, "resident_mb" what the
// pop-up holding them added to the resident memory.
void BM_OnsetWhileRowsWait(benchmark::State& state)
{
    const std::string path = EnterNewFolder();
    LookUpTable();
    ::mkdir(faultlog::kLogFile, 0755);
    std::deque<std::string> waiting;
    for (long i = 0; i < state.range(0); ++i) waiting.push_back(WaitingRow(i + 2));
    {
        faultlog::LogCounts counts(faultlog::kLogFile, faultlog::LogCounts::Watching::Changes, faultlog::kCountsFile);
        counts.Start();
        counts.Save(waiting);
    }
    const double before = ResidentMb();
    WarningPopup popup;
    for (auto _ : state) popup.UpdateFaultMessage1(10105, "", "");
    state.counters["resident_mb"] = ResidentMb() - before;
    struct stat st {};
    ::stat(faultlog::kCountsFile, &st);
    state.counters["file_mb"] = static_cast<double>(st.st_size) / 1048576.0;
    state.counters["rows_waiting"] = static_cast<double>(popup.RowsWaiting());
    state.SetLabel(std::to_string(state.range(0)) + " rows waiting before");
    std::remove(faultlog::kLookUpFile);
    std::remove(faultlog::kCountsFile);
    ::rmdir(faultlog::kLogFile);
    if (::chdir("/tmp") != 0 || ::rmdir(path.c_str()) != 0) std::perror("cleanup");
}
BENCHMARK(BM_OnsetWhileRowsWait)->Arg(0)->Arg(10000)->Arg(100000)->Arg(115000)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv)) {   // no display: nothing to measure
        std::cerr << "bench_panel: no display" << std::endl;
        return 0;
    }
    Gtk::Main kit(argc, argv);
    ReadMVBData::instance = new ReadMVBData(ReadMVBData::StartValuesOnly{});

    // The panel's trace lines go to /dev/null; the results to the terminal.
    std::ostream results(std::cout.rdbuf());
    std::filebuf devnull;
    devnull.open("/dev/null", std::ios::out);
    std::cout.rdbuf(&devnull);

    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&results);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout.rdbuf(results.rdbuf());
    return 0;
}
