#pragma once
// A wall-clock bound of a `timing` test: stream it into the assertion that
// judges a time, and only that one,
//     EXPECT_LE(held_ms, 200) << TIME_BOUND << "the poll held the loop";
// tools/run-ctest gives a failed `timing` test its second run only when
// every assertion that failed carries this mark; any other failure of it
// (a wrong word, a missing line) fails the command at once.
#define TIME_BOUND "[time bound] "
