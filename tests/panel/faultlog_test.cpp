// The fault label, the look-up tokens, the subsystem number, the count and
// the log row with its append.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

#include "FaultLog.h"
#include "PanelFixture.h"

namespace {

using paneltest::StoreFixture;

// Each label is "F", then the code's last four digits zero-padded, then "P" and the code divided
// by 10000; for example, 34561 gives 4561 and 3, so "F4561P3", and 0 gives "F0000P0".
TEST(FaultLabel, FromCode)
{
    const struct { unsigned short code; const char* label; } cases[] = {
        {10101, "F0101P1"}, {34560, "F4560P3"}, {34561, "F4561P3"}, {65535, "F5535P6"}, {0, "F0000P0"}, {59999, "F9999P5"}};
    // Streaming the code into the assertion names the failing case in the output, since the table
    // has no names.
    for (const auto& c : cases) EXPECT_EQ(faultlog::FaultLabel(c.code), c.label) << c.code;
}

// Each case holds a suffix for the test name, the raw line, and the tokens LookUpTokens should
// return in order.
struct TokenCase {
    const char* name;
    const char* line;
    std::vector<std::string> kept;
};

class LookUpTokens : public ::testing::TestWithParam<TokenCase> {};

// The table shows that quoted fields come back without their quotes. Empty tokens, blank-only
// tokens and bare commas are dropped. Unquoted text comes back whole, and a carriage return after
// the last quote stays as its own token.
TEST_P(LookUpTokens, KeepsOnlyFields)
{
    EXPECT_EQ(faultlog::LookUpTokens(GetParam().line), GetParam().kept);
}

// The lambda names each instance after its case; googletest accepts only letters, digits and
// underscores there, so case names must not contain spaces.
INSTANTIATE_TEST_SUITE_P(Table, LookUpTokens, ::testing::Values(
    TokenCase{"FourFields", R"("F0101P1","SS12 : X","Msg","Long")", {"F0101P1", "SS12 : X", "Msg", "Long"}},
    TokenCase{"Empty", "", {}},
    TokenCase{"OnlyQuotes", R"("""")", {}},
    TokenCase{"CommaAndBlankDropped", R"("A","B"," ","C")", {"A", "B", "C"}},
    TokenCase{"DoubleCommaDropped", R"("A",,"B",,,"C")", {"A", "B", "C"}},
    TokenCase{"CommaBlankShifts", R"("A",", ","B")", {"A", ", ", "B"}},
    TokenCase{"Unquoted", "plain text", {"plain text"}},
    TokenCase{"CarriageReturnAfterLast", "\"A\",\"B\"\r", {"A", "B", "\r"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases show that the number is the text after the first "SS" up to the first colon or the end
// of the string, trailing blank included. Inputs shorter than "SS", or that lack it, give an empty
// result and must not read past the end.
TEST(SubsystemNumber, NeverThrowsOrOverruns)
{
    const struct { const char* text; const char* number; } cases[] = {
        {"SS01 : MAIN_POWER", "01 "}, {"SS12 : X", "12 "}, {"", ""}, {"MAIN_POWER", ""}, {"S", ""},
        {"SS", ""}, {"SS07", "07"}, {"xSS3:a:b", "3"}, {"SS:", ""}, {"Fire SS23 : FIRE", "23 "}};
    for (const auto& c : cases) EXPECT_EQ(faultlog::SubsystemNumber(c.text), c.number) << c.text;
}

// LastDigitRun stores the last run of digits it finds and returns false when there is none.
// CountValue reads decimal with leading zeros but returns 0 for empty text or anything above
// 2147483647.
TEST(Count, LastDigitRunAndValue)
{
    std::string run;
    // The date and time fields hold digits too, so only the run in the final field, 17, may be
    // taken.
    EXPECT_TRUE(faultlog::LastDigitRun(R"("1" " F0101P1" " 1" " SS 01 " " 2024-05-06  14:03:59" " M" " 17")", run));
    EXPECT_EQ(run, "17");
    EXPECT_TRUE(faultlog::LastDigitRun("42", run));
    EXPECT_EQ(run, "42");
    EXPECT_FALSE(faultlog::LastDigitRun("no digits", run));

    EXPECT_EQ(faultlog::CountValue("199"), 199);
    EXPECT_EQ(faultlog::CountValue("0200"), 200);
    EXPECT_EQ(faultlog::CountValue("2147483647"), 2147483647);
    EXPECT_EQ(faultlog::CountValue("2147483648"), 0);
    EXPECT_EQ(faultlog::CountValue("99999999999999999999999999"), 0);
    EXPECT_EQ(faultlog::CountValue(""), 0);
}

// Only a whole row gives a count: seven quoted fields, blanks (or commas)
// between them, the last quote ending the line, field 7 a number.
TEST(WholeRow, OnlyAWholeRowGivesACount)
{
    // Field 5 holds two blanks between date and time, as EventTimeText writes it.
    const std::string row = R"("1" " F0107P2" " 2" " SS 07 " " 2025-03-01  10:11:12" " Aux" " 57")";
    // A count of -1 marks a line that must not be accepted as whole. "TooLongForACount" is whole
    // but reads as 0, and " 0200" reads as 200 because leading zeros are ignored.
    const struct { const char* name; std::string line; int count; } cases[] = {
        {"Whole", row, 57},
        {"CarriageReturnAfter", row + "\r", 57},
        {"SpreadsheetCommas", R"("1"," F0107P2"," 2"," SS 07 "," t"," Aux"," 7")", 7},
        {"NoBlanks", R"("1""F0107P2""2""SS 07""t""Aux""8")", 8},
        {"Wraps", R"("1" " F0107P2" " 2" " SS 07 " " t" " Aux" " 0200")", 200},
        {"TooLongForACount", R"("1" " F0107P2" " 2" " SS 07 " " t" " Aux" " 99999999999999999999")", 0},
        {"TornInTheTime", R"("99" " F0107P2" " 2" " SS 07 " " 2025-03-01  10:)", -1},
        {"TornInTheCount", R"("99" " F0107P2" " 2" " SS 07 " " 2025-03-01  10:11:12" " Aux" " 5)", -1},
        {"TornAfterTheCount", R"("99" " F0107P2" " 2" " SS 07 " " 2025-03-01  10:11:12" " Aux" )", -1},
        {"SixFields", R"("1" " F0107P2" " 2" " SS 07 " " t" " 57")", -1},
        {"EightFields", R"("1" " F0107P2" " 2" " SS 07 " " t" " Aux" " 5" " 57")", -1},
        {"CountNoNumber", R"("1" " F0107P2" " 2" " SS 07 " " t" " Aux" " x")", -1},
        {"CountEmpty", R"("1" " F0107P2" " 2" " SS 07 " " t" " Aux" " ")", -1},
        {"CountWithATail", R"("1" " F0107P2" " 2" " SS 07 " " t" " Aux" " 5a")", -1},
        {"TextBetweenFields", R"("1" " F0107P2" x " 2" " SS 07 " " t" " Aux" " 5")", -1},
        {"NotStartingWithAQuote", R"( "1" " F0107P2" " 2" " SS 07 " " t" " Aux" " 5")", -1},
        {"ZeroBytes", std::string(100, '\0'), -1},
        {"Empty", "", -1},
    };
    for (const auto& c : cases) {
        int count = -1;
        const bool whole = faultlog::WholeRowCount(c.line.data(), c.line.size(), count);
        EXPECT_EQ(whole ? count : -1, c.count) << c.name;
    }
}

// What the table would show as a blank row.
TEST(WholeRow, BlankLines)
{
    // These lines count as blank: empty lines, lines of NUL bytes, lines of whitespace with a
    // carriage return, lines of empty quote pairs separated by blanks, and lines of DEL or control
    // bytes.
    for (const std::string& blank : {std::string(), std::string(10000, '\0'), std::string("  \t\r"),
                                     std::string("\"\" \"\" \"\""), std::string("\x7F\x01")})
        EXPECT_TRUE(faultlog::IsBlankLine(blank.data(), blank.size())) << blank.size();
    // A single visible byte after 100 NULs, or non-ASCII bytes inside quotes, make a line shown.
    for (const std::string& shown : {std::string("x"), std::string(100, '\0') + "1", std::string("\" \xC3\xA4\"")})
        EXPECT_FALSE(faultlog::IsBlankLine(shown.data(), shown.size())) << shown;
}

// A fault's line of the table in the quoted form, or not.
TEST(LookUpForm, QuotedFormOnly)
{
    // The quoted form is quoted fields joined by commas, with optional blanks beside the commas,
    // trailing commas or a carriage return. The first field must be a fault label, which is why
    // the header line fails, and a quote left unclosed also fails.
    const struct { const char* name; std::string line; bool quoted; } cases[] = {
        {"Quoted", R"("F0101P1","SS01 : MAIN_POWER","Main breaker tripped","Check")", true},
        {"BlanksBesideCommas", R"( "F0101P1" , "SS01" ,"M","D" )", true},
        {"TrailingCommas", R"("F0101P1","SS01","M","D",,,,)", true},
        {"CarriageReturn", "\"F0101P1\",\"SS01\"\r", true},
        {"LabelAlone", R"("F0101P1")", true},
        {"Unquoted", "F0101P1,SS01 : MAIN_POWER,Main breaker tripped,Check", false},
        {"Semicolons", R"("F0101P1";"SS01 : MAIN_POWER";"Main breaker tripped";"Check")", false},
        {"Tabs", "\"F0101P1\"\t\"SS01\"", false},
        {"Utf16", std::string("\"\0F\0000\0001\0000\0001\0P\0001\0\"\0", 18), false},
        {"HeaderLine", R"("Fault","Subsystem","Message","Detail")", false},
        {"OddQuotes", R"("F0101P1","SS01)", false},
        {"TextBeforeTheFirstQuote", R"(x"F0101P1","SS01")", false},
        {"Empty", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(faultlog::InQuotedForm(c.line), c.quoted) << c.name;
}

// A line of the table in whatever form it was saved: its four fields, or
// no fault, or a fault label that is not its first field.
TEST(LookUpForm, EveryFormOfALine)
{
    using faultlog::LookUpLine;
    // Each case pairs a line with its expected classification and the four fields ReadLookUpLine
    // should fill.
    const struct {
        const char* name;
        std::string line;
        LookUpLine form;
        std::vector<std::string> fields;
    } cases[] = {
        {"Quoted", R"("F0101P1","SS01 : MAIN_POWER","Main breaker tripped","Check")", LookUpLine::Fault,
         {"F0101P1", "SS01 : MAIN_POWER", "Main breaker tripped", "Check"}},
        {"BlanksBesideCommas", R"( "F0101P1" , "SS01" ,"M","D" )", LookUpLine::Fault, {"F0101P1", "SS01", "M", "D"}},
        {"EmptyFieldKeepsItsPlace", R"("F0101P1","","M","D")", LookUpLine::Fault, {"F0101P1", "", "M", "D"}},
        {"Unquoted", "F0101P1,SS01 : MAIN_POWER,Main breaker tripped,Check", LookUpLine::Fault,
         {"F0101P1", "SS01 : MAIN_POWER", "Main breaker tripped", "Check"}},
        {"Semicolons", R"("F0101P1";"SS01";"M";"D")", LookUpLine::Fault, {"F0101P1", "SS01", "M", "D"}},
        {"Tabs", "F0101P1\tSS01 : X\tM, with a comma\tD", LookUpLine::Fault,
         {"F0101P1", "SS01 : X", "M, with a comma", "D"}},
        {"SpreadsheetQuotes", R"(F1005P1,SS05 : UNIT,"Message, of F1005P1",Detail)", LookUpLine::Fault,
         {"F1005P1", "SS05 : UNIT", "Message, of F1005P1", "Detail"}},
        {"DoubledQuote", R"(F1005P1;SS05;"Say ""stop""";D)", LookUpLine::Fault, {"F1005P1", "SS05", "Say \"stop\"", "D"}},
        {"QuoteLeftOpen", R"(F1005P1,SS05,"runs to the end, D)", LookUpLine::Fault,
         {"F1005P1", "SS05", "runs to the end, D", ""}},
        {"CarriageReturn", "F0101P1,SS01,M,D\r", LookUpLine::Fault, {"F0101P1", "SS01", "M", "D"}},
        {"LabelAlone", "F0101P1", LookUpLine::Fault, {"F0101P1", "", "", ""}},
        {"FiveFields", "F0101P1,S,M,D,more", LookUpLine::Fault, {"F0101P1", "S", "M", "D"}},
        {"Header", R"("Fault","Subsystem","Message","Detail")", LookUpLine::NoFault, {"", "", "", ""}},
        {"Empty", "", LookUpLine::NoFault, {"", "", "", ""}},
        {"Utf16", std::string("\"\0F\0000\0001\0000\0001\0P\0001\0\"\0", 18), LookUpLine::NoFault, {"", "", "", ""}},
        {"PipeSeparated", "F0101P1|SS01|M|D", LookUpLine::Unreadable, {"", "", "", ""}},
        {"LabelNotFirst", "x,F0101P1,SS01", LookUpLine::Unreadable, {"", "", "", ""}},
        {"BlankSeparated", R"("F0101P1" "SS01" "M")", LookUpLine::Unreadable, {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        // A fresh array for each case keeps fields from the previous case from passing as this
        // case's result. NoFault and Unreadable lines are expected to leave all four empty.
        std::string fields[4];
        EXPECT_EQ(faultlog::ReadLookUpLine(c.line, fields), c.form) << c.name;
        EXPECT_EQ(std::vector<std::string>(fields, fields + 4), c.fields) << c.name;
    }
}

// The table's records whatever its line ends: line feeds, carriage return
// and line feed, carriage returns alone, mixed; a quoted cell holding line
// breaks is one record (unless a fault's line follows a quote left open);
// the number of the line each starts on.
TEST(LookUpTable, RecordsWhateverTheLineEnds)
{
    using Records = std::vector<std::pair<unsigned long, std::string>>;
    // These are three valid fault lines in different forms: quoted with commas,
    // semicolon-separated, and tab-separated.
    const std::string a = "\"F0101P1\",\"SS01\",\"A\",\"D\"", b = "F0202P2;SS02;B;D", c = "F0303P3\tSS03\tC\tD";
    const struct {
        const char* name;
        std::string table;
        Records records;
    } cases[] = {
        {"LineFeeds", a + "\n" + b + "\n" + c + "\n", {{1, a}, {2, b}, {3, c}}},
        {"CrLf", a + "\r\n" + b + "\r\n" + c, {{1, a}, {2, b}, {3, c}}},
        {"CarriageReturnsAlone", a + "\r" + b + "\r" + c + "\r", {{1, a}, {2, b}, {3, c}}},
        {"Mixed", a + "\r" + b + "\r\n" + c + "\n\r\n" + a, {{1, a}, {2, b}, {3, c}, {4, ""}, {5, a}}},
        {"ByteOrderMark", "\xEF\xBB\xBF" + a + "\r" + b, {{1, a}, {2, b}}},
        {"CellWithLineBreaks", "F0101P1,SS01,\"one\r\ntwo\rthree\nfour\",D\r" + b,
         {{1, "F0101P1,SS01,\"one\ntwo\nthree\nfour\",D"}, {5, b}}},
        {"QuotedCellOfDoubledQuotes", "F0101P1;\"a \"\"b\"\"\nc\";D\n" + b, {{1, "F0101P1;\"a \"\"b\"\"\nc\";D"}, {3, b}}},
        {"QuoteInAnUnquotedField", "F0101P1,5\" screen,x\n" + b, {{1, "F0101P1,5\" screen,x"}, {2, b}}},
        {"QuoteLeftOpenBeforeAFaultsLine", "F0101P1,SS01,\"open\n" + a + "\n" + b,
         {{1, "F0101P1,SS01,\"open"}, {2, a}, {3, b}}},
        {"QuoteLeftOpenToTheEnd", "F0101P1,SS01,\"open\nmore\n", {{1, "F0101P1,SS01,\"open\nmore\n"}}},
    };
    for (const auto& t : cases) {
        Records records;
        // 256 << 10 is 262144. The callback records each record with the number of the line it
        // starts on and returns true for every record.
        faultlog::SplitLookUpTable(t.table, 256 << 10, [&](const std::string& record, unsigned long line) {
            records.emplace_back(line, record);
            return true;
        });
        EXPECT_EQ(records, t.records) << t.name;
    }
    // Each line break in a cell a blank in its field.
    std::string fields[4];
    // ASSERT stops the test here, so fields[2] is never compared after a line that failed to parse
    // as a fault.
    ASSERT_EQ(faultlog::ReadLookUpLine("F0101P1,SS01,\"one\ntwo\r\nthree\",D", fields), faultlog::LookUpLine::Fault);
    // Both "\n" and "\r\n" become a single blank, so "one\ntwo\r\nthree" reads as "one two three".
    EXPECT_EQ(fields[2], "one two three");
}

TEST(LogRow, ByteLayout)
{
    // The fields are, in order, the label, a number, the subsystem text, the event time, the
    // message and the count; the first argument to LogRow is written first, unprefixed.
    const std::string fields[6] = {"F0101P1", "1", "SS 01 ", "2024-05-06  14:03:59", "M", "1"};
    // Every field is quoted and followed by a single blank, each field after the first gets a
    // leading space inside its quotes, and the row ends with a line feed.
    EXPECT_EQ(faultlog::LogRow("1", fields),
              "\"1\" \" F0101P1\" \" 1\" \" SS 01 \" \" 2024-05-06  14:03:59\" \" M\" \" 1\"\n");
}

TEST_F(StoreFixture, EventTimeInLocalTime)
{
    // The fixture's fault time must print as local time with two blanks between the date and the
    // time.
    EXPECT_EQ(faultlog::EventTimeText(paneltest::kFaultTime), "2024-05-06  14:03:59");
}

TEST_F(StoreFixture, AppendCreatesAndAppends)
{
    // The first append creates the file, and the second appends after it instead of replacing it.
    ASSERT_TRUE(faultlog::AppendRow("log.csv", "a\n"));
    ASSERT_TRUE(faultlog::AppendRow("log.csv", "b\n"));
    EXPECT_EQ(dir.ReadFile("log.csv"), "a\nb\n");
}

TEST_F(StoreFixture, AppendAfterTornLineStartsANewLine)
{
    // The log ends in a partial row with no line feed; AppendRow must add one first so "b" does
    // not join the torn text.
    dir.WriteFile("log.csv", "a\n\"2\" \" F01");
    ASSERT_TRUE(faultlog::AppendRow("log.csv", "b\n"));
    EXPECT_EQ(dir.ReadFile("log.csv"), "a\n\"2\" \" F01\nb\n");
}

// A write that stops half-way (file size limit) leaves the log as it was.
TEST_F(StoreFixture, FailedAppendCutsTheLogBack)
{
    // The existing log is 101 bytes, and the limit set below is 150 bytes, so the 201-byte row can
    // only be written in part.
    const std::string before(100, 'x');
    dir.WriteFile("log.csv", before + "\n");
    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
    // makes the write fail with an error instead, so AppendRow sees the failure.
    void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 150;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the handler are restored before any check, so a failing expectation cannot
    // leave the small limit in place for later tests.
    const bool appended = faultlog::AppendRow("log.csv", std::string(200, 'y') + "\n");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(appended);
    // The log must be cut back to its original 101 bytes, with no partial "y" bytes left before
    // the limit.
    EXPECT_EQ(dir.ReadFile("log.csv"), before + "\n");
}

TEST_F(StoreFixture, AppendToUnopenableLogFails)
{
    // A directory named log.csv cannot be opened as a file, so the append must report failure
    // rather than create anything.
    ASSERT_EQ(::mkdir("log.csv", 0755), 0);
    EXPECT_FALSE(faultlog::AppendRow("log.csv", "b\n"));
}

}  // namespace
