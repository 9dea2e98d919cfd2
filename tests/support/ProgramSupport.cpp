/*
 * Starts and stops child programs for whole-program tests, reads a running program's processor
 * time from /proc, and parses mvbsim's port 301 log text into records. StartProgram forks, and
 * only the child sets the environment, output file and folder before exec, so none of that touches
 * the test program itself. StopProgram is its counterpart: it sends SIGTERM and reaps the child so
 * no zombie is left.
 */
#include "ProgramSupport.h"

#include "TestSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

pid_t StartProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& output, const std::string& workDir)
{
    // The parent gets the child's id, or -1 when fork fails, and returns at once; only the child
    // runs the set-up below.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // nothing outlives its test
    for (const std::string& e : env)
        ::putenv(const_cast<char*>(e.c_str()));
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // Exit status 126 tells a missing working folder apart from 127, a program that could not be
    // executed.
    if (::chdir(workDir.c_str()) != 0)
        ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // execv needs a null-terminated list; args[0] serves both as the path run and as the program's
    // own first argument.
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

void StopProgram(pid_t pid)
{
    // Guards against kill(0) or kill(-1), which would signal the whole process group or every
    // process the user may signal.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

double CpuSeconds(pid_t pid)
{
    const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", 4096);
    // The fields after the program's name (which may hold blanks and brackets).
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return -1;
    // end + 2 skips the ')' and the blank after it, so the first field read is field 3, the state.
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // Fields 14 and 15 are user and system time in clock ticks, so the loop stops after 15; a
    // shorter line leaves the missing values at 0.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            system = std::stoull(field);
    }
    // Ticks to seconds: for example, 250 user and 50 system ticks at 100 ticks a second give 3.0.
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

std::vector<Port301Change> Port301Changes(const std::string& log)
{
    std::vector<Port301Change> changes;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        Port301Change change{};
        // Only a line matching the whole pattern, with all four numbers, counts; for example "1200
        // ms: port 301 word 3 0x0 -> 0x10" gives ms 1200, word 3, before 0, after 16.
        if (std::sscanf(line.c_str(), "%lu ms: port 301 word %u 0x%x -> 0x%x", &change.ms, &change.word,
                        &change.before, &change.after) == 4)
            changes.push_back(change);
    }
    return changes;
}

}  // namespace testsupport
