#include "Background.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

// The work yields to the main loop: a low processor priority for this
// thread, the disk's idle class where the disk's scheduler has one, and any
// processor (the main loop may be held to one of them, to talk to its
// device; the work has no part in that).
void YieldToTheMainLoop()
{
    const pid_t thread = static_cast<pid_t>(::syscall(SYS_gettid));
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), 10) != 0) {
        // the work runs at the main loop's priority then
    }
#ifdef SYS_ioprio_set
    const int kWhoProcess = 1, kClassIdle = 3, kClassShift = 13;
    if (::syscall(SYS_ioprio_set, kWhoProcess, thread, kClassIdle << kClassShift) != 0) {
        // no idle class for this disk
    }
#endif
#ifdef __linux__
    cpu_set_t any;
    CPU_ZERO(&any);
    const long processors = ::sysconf(_SC_NPROCESSORS_CONF);
    for (long cpu = 0; cpu < processors && cpu < CPU_SETSIZE; ++cpu) CPU_SET(static_cast<int>(cpu), &any);
    if (::sched_setaffinity(0, sizeof any, &any) != 0) {
        // it stays where the main loop is
    }
#endif
}

}  // namespace

Background::Background()
{
    ended_.connect(sigc::mem_fun(*this, &Background::Ended));
}

Background::~Background()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

bool Background::Start(Work work, Done done)
{
    if (running_)
        return false;
    running_ = true;
    stop_ = false;
    done_ = std::move(done);
    thread_ = std::thread([this, work] {
        YieldToTheMainLoop();
        work(stop_);
        ended_.emit();
    });
    return true;
}

void Background::Ended()
{
    if (!running_ || !thread_.joinable())
        return;
    thread_.join();  // the work has ended: what it wrote is ours now
    running_ = false;
    Done done = std::move(done_);
    done_ = nullptr;
    if (done)
        done();
}
