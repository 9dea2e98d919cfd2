// Cases that fail the ways a timing test can, for the check of the test
// tools' second run (second_run_check): built in the tree, registered only
// in the check's own small test tree, never in the tree's own tests. Each
// case notes its process id in "<case>.runs" in its working directory, one
// line a run, so that the check sees how often it ran; a case that fails
// "once" fails in its first run there only.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "TimeBound.h"

namespace {

// This run of the case noted; how many runs it has had, this one counted.
int Runs()
{
    const std::string file = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".runs";
    std::ofstream(file, std::ios::app) << ::getpid() << "\n";
    std::ifstream in(file);
    int runs = 0;
    for (std::string line; std::getline(in, line);) ++runs;
    return runs;
}

// A key's answer: late in the first run only, as on a loaded machine.
long AnswerMs(bool first) { return first ? 350 : 40; }
constexpr long kBoundMs = 200;

// A helper that judges a time itself, its failure marked in its result.
::testing::AssertionResult AnsweredInTime(long ms)
{
    if (ms > kBoundMs) return ::testing::AssertionFailure() << TIME_BOUND << "answered after " << ms << " ms";
    return ::testing::AssertionSuccess();
}

// Ends the process with `status` once GoogleTest has written its record,
// after printing `report` on standard error.
const char* exitReport = "";
int exitStatus = 0;
void EndAtExit(const char* report, int status)
{
    exitReport = report;
    exitStatus = status;
    std::atexit([] {
        std::fprintf(stderr, exitReport, static_cast<int>(::getpid()));
        std::fflush(stderr);
        ::_exit(exitStatus);
    });
}

// Ends a little after the cases beside it.
TEST(ToolCheck, Passes)
{
    Runs();
    ::usleep(500 * 1000);
}

TEST(ToolCheck, MarkedBoundMissedOnce)
{
    EXPECT_LE(AnswerMs(Runs() == 1), kBoundMs) << TIME_BOUND << "ms from the key to its answer";
}

TEST(ToolCheck, MarkedBoundMissedEveryTime)
{
    Runs();
    EXPECT_LE(AnswerMs(true), kBoundMs) << TIME_BOUND << "ms from the key to its answer";
}

TEST(ToolCheck, MarkedHelperMissedOnce)
{
    ASSERT_TRUE(AnsweredInTime(AnswerMs(Runs() == 1))) << "a key";
}

TEST(ToolCheck, UnmarkedOnce)
{
    EXPECT_EQ(Runs() == 1 ? 0x4001u : 0x4000u, 0x4000u) << "port 301 word 0";
}

TEST(ToolCheck, MarkedAndUnmarkedOnce)
{
    const bool first = Runs() == 1;
    EXPECT_LE(AnswerMs(first), kBoundMs) << TIME_BOUND << "ms from the key to its answer";
    EXPECT_EQ(first ? 0x4001u : 0x4000u, 0x4000u) << "port 301 word 0";
}

// The mark printed, but not in the failure: the failure counts, not the output.
TEST(ToolCheck, MarkInTheOutputOnlyOnce)
{
    const bool first = Runs() == 1;
    std::printf("%sa line that only looks like a bound\n", TIME_BOUND);
    EXPECT_FALSE(first) << "port 301 word 0";
}

TEST(ToolCheck, KilledAfterAMarkedBoundOnce)
{
    const bool first = Runs() == 1;
    EXPECT_LE(AnswerMs(first), kBoundMs) << TIME_BOUND << "ms from the key to its answer";
    if (first) ::kill(::getpid(), SIGKILL);
}

// Registered with a time-out of ctest's shorter than its wait.
TEST(ToolCheck, HangsAfterAMarkedBoundOnce)
{
    const bool first = Runs() == 1;
    EXPECT_LE(AnswerMs(first), kBoundMs) << TIME_BOUND << "ms from the key to its answer";
    if (first) ::sleep(60);
}

// A marked bound missed, then the process ends in the middle of the case
// with a failing status (as a sanitizer's finding ends it): no record.
TEST(ToolCheck, EndsMidCaseAfterAMarkedBoundOnce)
{
    const bool first = Runs() == 1;
    EXPECT_LE(AnswerMs(first), kBoundMs) << TIME_BOUND << "ms from the key to its answer";
    if (first) std::_Exit(1);
}

// Every assertion holds; the process ends with a failing status.
TEST(ToolCheck, FailingExitStatusOnce)
{
    if (Runs() == 1) EndAtExit("", 3);
}

// A marked bound missed, then a sanitizer's report at the end.
TEST(ToolCheck, SanitizerReportAfterAMarkedBoundOnce)
{
    const bool first = Runs() == 1;
    EXPECT_LE(AnswerMs(first), kBoundMs) << TIME_BOUND << "ms from the key to its answer";
    if (first) EndAtExit("==%d==ERROR: LeakSanitizer: detected memory leaks\n", 23);
}

// A fault that strikes now and then: whenever this process's id is odd.
TEST(ToolCheck, OddProcessId)
{
    Runs();
    EXPECT_EQ(::getpid() % 2, 0) << "a fault on odd process ids";
}

}  // namespace
