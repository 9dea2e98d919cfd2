#pragma once
// The check of a wall-clock bound in a `timing` test: the assertion that
// judges a time, and only that one, is written
//     EXPECT_TIME_LE(held_ms, Scaled(200)) << "ms the poll held the loop";
// (EXPECT_TIME_LT for a strict bound, ASSERT_TIME_LE and ASSERT_TIME_LT to
// end the case; a helper that judges a time uses them in its own body).
// A bound missed is recorded where tools/run-ctest reads it: a property
// "time_bound_N" of the case's GoogleTest record, whose value, a tag of this
// process's random token and the number N, also heads the failure's text:
//     Time bound missed [<token>-<N>]: held_ms <= Scaled(200)
// The tool gives a failed `timing` test its second run only when every
// failure in its record is headed by a tag the record's properties list,
// each tag once. Any other failure (a wrong word, a missing line, a key
// never answered, a crash) fails the command at once, whatever its text: a
// trace or a message that only reads like a bound counts for nothing. The
// tool knows the head and the property's name as written here.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>

namespace testsupport::timebound {

// This process's token: 16 hex digits drawn at the first bound missed.
inline const std::string& Token()
{
    static const std::string token = [] {
        std::random_device random("/dev/urandom");
        char text[17];
        std::snprintf(text, sizeof text, "%08x%08x", static_cast<unsigned>(random()), static_cast<unsigned>(random()));
        return std::string(text);
    }();
    return token;
}

// A bound missed: its property recorded, its failure headed by the same tag.
inline ::testing::AssertionResult Missed(const char* actualText, const char* relation, const char* boundText,
                                         const std::string& actual, const std::string& bound)
{
    static std::atomic<unsigned> missed{0};
    const std::string number = std::to_string(++missed);
    const std::string tag = Token() + "-" + number;
    ::testing::Test::RecordProperty("time_bound_" + number, tag);
    return ::testing::AssertionFailure() << "Time bound missed [" << tag << "]: " << actualText << " " << relation
                                         << " " << boundText << "\n  Actual: " << actual << "\n   Bound: " << bound;
}

template <typename Actual, typename Bound>
::testing::AssertionResult Le(const char* actualText, const char* boundText, const Actual& actual, const Bound& bound)
{
    if (actual <= bound) return ::testing::AssertionSuccess();
    return Missed(actualText, "<=", boundText, ::testing::PrintToString(actual), ::testing::PrintToString(bound));
}

template <typename Actual, typename Bound>
::testing::AssertionResult Lt(const char* actualText, const char* boundText, const Actual& actual, const Bound& bound)
{
    if (actual < bound) return ::testing::AssertionSuccess();
    return Missed(actualText, "<", boundText, ::testing::PrintToString(actual), ::testing::PrintToString(bound));
}

// The mark streamed into a plain assertion, as time bounds were written
// before the check: no longer a bound, and refused here, so that a test
// still written so is converted rather than failing unmarked.
template <bool Retired = true>
struct RetiredMark {
    static_assert(!Retired, "TIME_BOUND is gone: write EXPECT_LE(a, b) << TIME_BOUND << \"what\" as "
                            "EXPECT_TIME_LE(a, b) << \"what\" "
                            "(EXPECT_LT as EXPECT_TIME_LT; tests/support/TimeBound.h)");
};

}  // namespace testsupport::timebound

#define EXPECT_TIME_LE(actual, bound) EXPECT_PRED_FORMAT2(::testsupport::timebound::Le, actual, bound)
#define EXPECT_TIME_LT(actual, bound) EXPECT_PRED_FORMAT2(::testsupport::timebound::Lt, actual, bound)
#define ASSERT_TIME_LE(actual, bound) ASSERT_PRED_FORMAT2(::testsupport::timebound::Le, actual, bound)
#define ASSERT_TIME_LT(actual, bound) ASSERT_PRED_FORMAT2(::testsupport::timebound::Lt, actual, bound)
#define TIME_BOUND (::testsupport::timebound::RetiredMark<>{})
