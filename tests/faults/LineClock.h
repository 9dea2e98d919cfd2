// The times at which lines appear in a file that grows (a program's
// output, mvbsim's record of the frames it receives): the pauses of the
// poll, or of the display's answers, without the time the programs waited
// for a processor.
#ifndef CABDISPLAY_TESTS_LINECLOCK_H
#define CABDISPLAY_TESTS_LINECLOCK_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <sys/types.h>

#include "ProgramSupport.h"
#include "TestSupport.h"

namespace logrun {

// Lines of a file that grows (a program's output), followed every 5 ms:
// each line that starts with `start` gets the time it was seen, and how long
// the programs had waited for a processor by then. A record whose lines
// begin with their own monotonic time in ms (mvbsim's frames with
// --frames-times) gives each line that time instead: the follower's own
// delays, and the disk's in writing the record, never count.
class LineClock {
public:
    using Time = std::chrono::steady_clock::time_point;
    struct Seen {
        Time time;
        double waited;
    };
    LineClock(std::string path, std::string start, std::vector<pid_t> programs, bool stamped = false)
        : path_(std::move(path)), start_(std::move(start)), programs_(std::move(programs)), stamped_(stamped),
          thread_([this] { Follow(); })
    {
    }
    ~LineClock()
    {
        stop_ = true;
        thread_.join();
    }
    std::size_t Count() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_.size();
    }
    // The first line seen at or after `from`; false when none came yet.
    bool FirstFrom(Time from, Seen& first) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Seen& line : seen_)
            if (line.time >= from) return (first = line), true;
        return false;
    }
    // The longest time between two lines from `from` on, in ms, without the
    // time the programs waited for a processor; when it began, and the time
    // as the wall clock had it.
    long LongestGap(Time from, Time* at = nullptr, long* wall = nullptr) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        long longest = 0;
        const Seen* last = nullptr;
        for (const Seen& line : seen_) {
            if (line.time < from) continue;
            if (last) {
                const long ms =
                    static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(line.time - last->time).count());
                const long gap = ms - static_cast<long>(line.waited - last->waited);
                if (gap > longest) {
                    longest = gap;
                    if (at) *at = last->time;
                    if (wall) *wall = ms;
                }
            }
            last = &line;
        }
        return longest;
    }

private:
    void Follow()
    {
        std::uint64_t offset = 0;
        std::string partial;
        while (!stop_) {
            const std::string bytes = testsupport::ReadPart(path_, offset, 1 << 20);
            offset += bytes.size();
            const Seen now{std::chrono::steady_clock::now(), testsupport::WaitedForAProcessorMs(programs_)};
            partial += bytes;
            std::string::size_type start = 0, end;
            while ((end = partial.find('\n', start)) != std::string::npos) {
                Seen line = now;
                std::string::size_type text = start;
                if (stamped_) {
                    char* after = nullptr;
                    const double ms = std::strtod(partial.c_str() + start, &after);
                    text = static_cast<std::string::size_type>(after - partial.c_str()) + 1;
                    line.time = Time(std::chrono::microseconds(static_cast<long long>(ms * 1000)));
                }
                if (text < end && partial.compare(text, start_.size(), start_) == 0) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    seen_.push_back(line);
                }
                start = end + 1;
            }
            partial.erase(0, start);
            if (bytes.size() < (1u << 20)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string path_, start_;
    std::vector<pid_t> programs_;
    bool stamped_;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace logrun

#endif
