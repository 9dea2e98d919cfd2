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

// A helper that judges a time itself, through the check.
void AnsweredInTime(long ms)
{
    ASSERT_TIME_LE(ms, kBoundMs) << "ms from the key to its answer";
}

// The text of the case's last failure so far, as GoogleTest holds it.
std::string LastFailure()
{
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    return result.GetTestPartResult(result.total_part_count() - 1).message();
}

// A failure whose text is `text`, whole: what a helper's own failure says.
::testing::AssertionResult Says(const char*, const std::string& text)
{
    return ::testing::AssertionFailure() << text;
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
    EXPECT_TIME_LE(AnswerMs(Runs() == 1), kBoundMs) << "ms from the key to its answer";
}

TEST(ToolCheck, MarkedBoundMissedEveryTime)
{
    Runs();
    EXPECT_TIME_LE(AnswerMs(true), kBoundMs) << "ms from the key to its answer";
}

// Under a trace: a bound's failure still counts.
TEST(ToolCheck, MarkedHelperMissedOnce)
{
    SCOPED_TRACE("a key");
    AnsweredInTime(AnswerMs(Runs() == 1));
}

TEST(ToolCheck, UnmarkedOnce)
{
    EXPECT_EQ(Runs() == 1 ? 0x4001u : 0x4000u, 0x4000u) << "port 301 word 0";
}

TEST(ToolCheck, MarkedAndUnmarkedOnce)
{
    const bool first = Runs() == 1;
    EXPECT_TIME_LE(AnswerMs(first), kBoundMs) << "ms from the key to its answer";
    EXPECT_EQ(first ? 0x4001u : 0x4000u, 0x4000u) << "port 301 word 0";
}

// A bound's words printed, but not in the failure: the failure counts, not
// the output.
TEST(ToolCheck, MarkInTheOutputOnlyOnce)
{
    const bool first = Runs() == 1;
    std::printf("[time bound] a line that only looks like a bound\n"
                "Time bound missed [0123456789abcdef-1]: a line that only looks like a bound\n");
    EXPECT_FALSE(first) << "port 301 word 0";
}

// A wrong word that fails under a trace naming a bound, in the mark's words
// of old and the check's.
TEST(ToolCheck, WrongWordUnderABoundTraceOnce)
{
    const bool first = Runs() == 1;
    SCOPED_TRACE("[time bound] ms from the key to its answer");
    SCOPED_TRACE("Time bound missed [0123456789abcdef-1]: ms from the key to its answer");
    EXPECT_EQ(first ? 0x4001u : 0x4000u, 0x4000u) << "port 301 word 0";
}

// Two texts compared, one of them in a bound's words.
TEST(ToolCheck, TextsComparedOnce)
{
    const std::string shown = Runs() == 1 ? "[time bound] 350 ms" : "F0107P2";
    EXPECT_EQ(shown, "F0107P2") << "the pop-up's fault code";
}

// A bound missed, and its whole failure, tag and all, in a text compared.
TEST(ToolCheck, BoundCopiedIntoACompareOnce)
{
    const bool first = Runs() == 1;
    EXPECT_TIME_LE(AnswerMs(first), kBoundMs) << "ms from the key to its answer";
    const std::string shown = first ? LastFailure() : "F0107P2";
    EXPECT_EQ(shown, "F0107P2") << "the pop-up's fault code";
}

// A helper that hands the check's result to its caller's assertion: the
// caller's failure is not the check's, whatever it says.
::testing::AssertionResult AnsweredWithin(long ms)
{
    return testsupport::timebound::Le("ms", "kBoundMs", ms, kBoundMs);
}
TEST(ToolCheck, BoundResultAssertedByTheCallerOnce)
{
    EXPECT_TRUE(AnsweredWithin(AnswerMs(Runs() == 1))) << "a key";
}

// A bound missed, and its failure said again whole by a helper's own: one
// tag, two failures.
TEST(ToolCheck, BoundRepeatedOnce)
{
    const bool first = Runs() == 1;
    EXPECT_TIME_LE(AnswerMs(first), kBoundMs) << "ms from the key to its answer";
    if (first) {
        EXPECT_PRED_FORMAT1(Says, LastFailure());
    }
}

// A bound missed, and a helper's own failure headed as the next bound of
// this process would be, its number never recorded.
TEST(ToolCheck, BoundRenumberedOnce)
{
    const bool first = Runs() == 1;
    EXPECT_TIME_LE(AnswerMs(first), kBoundMs) << "ms from the key to its answer";
    if (first) {
        std::string next = LastFailure();
        next.replace(next.find("-1]: "), 5, "-2]: ");
        EXPECT_PRED_FORMAT1(Says, next);
    }
}

TEST(ToolCheck, KilledAfterAMarkedBoundOnce)
{
    const bool first = Runs() == 1;
    EXPECT_TIME_LE(AnswerMs(first), kBoundMs) << "ms from the key to its answer";
    if (first) ::kill(::getpid(), SIGKILL);
}

// Registered with a time-out of ctest's shorter than its wait.
TEST(ToolCheck, HangsAfterAMarkedBoundOnce)
{
    const bool first = Runs() == 1;
    EXPECT_TIME_LE(AnswerMs(first), kBoundMs) << "ms from the key to its answer";
    if (first) ::sleep(60);
}

// A bound of the check missed, then the process ends in the middle of the case
// with a failing status (as a sanitizer's finding ends it): no record.
TEST(ToolCheck, EndsMidCaseAfterAMarkedBoundOnce)
{
    const bool first = Runs() == 1;
    EXPECT_TIME_LE(AnswerMs(first), kBoundMs) << "ms from the key to its answer";
    if (first) std::_Exit(1);
}

// Every assertion holds; the process ends with a failing status.
TEST(ToolCheck, FailingExitStatusOnce)
{
    if (Runs() == 1) EndAtExit("", 3);
}

// A bound of the check missed, then a sanitizer's report at the end.
TEST(ToolCheck, SanitizerReportAfterAMarkedBoundOnce)
{
    const bool first = Runs() == 1;
    EXPECT_TIME_LE(AnswerMs(first), kBoundMs) << "ms from the key to its answer";
    if (first) EndAtExit("==%d==ERROR: LeakSanitizer: detected memory leaks\n", 23);
}

// A fault that strikes now and then: whenever this process's id is odd.
TEST(ToolCheck, OddProcessId)
{
    Runs();
    EXPECT_EQ(::getpid() % 2, 0) << "a fault on odd process ids";
}

}  // namespace
