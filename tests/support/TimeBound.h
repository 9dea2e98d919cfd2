#pragma once
// A wall-clock bound of a `timing` test: stream it into the assertion that
// judges a time, and only that one,
//     EXPECT_LE(held_ms, 200) << TIME_BOUND << "the poll held the loop";
// (a helper that judges a time puts it into its own failure, only where the
// failure is a time). tools/run-ctest gives a failed `timing` test its
// second run only when every assertion that failed carries this mark, as
// GoogleTest's record of the case shows; any other failure of it (a wrong
// word, a missing line, a key never answered, a crash) fails the command at
// once. The tool reads the mark from this line.
#define TIME_BOUND "[time bound] "
