// The fault pop-up: label, look-up, rows, log row, count and the store texts;
// in a shown window, look-up tables with texts of any length and encoding.
#include <gtest/gtest.h>

#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CompSupport.h"
#include "PanelFixture.h"
#include "UsbPopup.h"
#include "WarningPopup.h"

namespace {

const char* const kTable =
    "\"F0101P1\",\"SS01 : MAIN_POWER\",\"Main breaker tripped\",\"Check the relay\"\n"
    "\"F0101P1\",\"SS02 : SECOND\",\"second line\",\"never used\"\n"
    "\"F0202P2\",\"SS12 : X\",\"Msg\",\"Long\"\n"
    "\"F9999P9\",\"later F0303P3\",\"x\",\"y\"\n"
    "\"F4560P3\",\"no number here\",\"Master detected\",\"info\"\n";

using paneltest::Row;

// Each test gets a fresh fixture with the four-line table written before the test body runs. The
// tests expect a code's leading digit to become the label's P suffix and its other four digits to
// follow F: 10101 gives F0101P1 and 34560 gives F4560P3.
class WarningPopupTest : public paneltest::WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        dir.WriteFile("LookUpError.csv", kTable);
    }
    // A missing log reads as "", so a test that needs to tell "no file" from "empty file" checks
    // paneltest::Exists separately, as MissingTableShowsOnlyTheLabel does.
    std::string Log() const { return paneltest::Exists("DiagnosticsData.csv") ? dir.ReadFile("DiagnosticsData.csv") : ""; }
    // The two texts passed here appear in no expected row; the logged message always comes from
    // the look-up table.
    void Fault(unsigned short code) { popup.UpdateFaultMessage1(code, "Testing  master Fault", "This is Direct Input"); }
    // Joins the four row labels with '|' so that one comparison checks them all. A blank row shows
    // as a single space, hence " | | | ".
    std::string Rows() const
    {
        return popup.CodeRowLabel.get_text() + "|" + popup.SubsystemRowLabel.get_text() + "|" +
               popup.MessageRowLabel.get_text() + "|" + popup.DetailRowLabel.get_text();
    }

    // The pop-up is built before SetUp writes the table. Tests such as TableForm rewrite the table
    // after construction and still expect its texts, so the table must be consulted at each onset.
    WarningPopup popup;
};

// A fresh pop-up shows a blank in each row and has logged no line.
TEST_F(WarningPopupTest, StartsWithBlankRows)
{
    EXPECT_EQ(Rows(), " | | | ");
    EXPECT_EQ(popup.LogLineCounter, 0);
}

// With FaultSource 10 the code row gets the word "Master". The log row takes its subsystem digits
// from the table's "SS01" as "SS 01 ", and the first row has both row number 1 and count 1.
TEST_F(WarningPopupTest, KnownFaultShownLoggedAndStored)
{
    store->FaultSource = 10;
    Fault(10101);
    EXPECT_EQ(Rows(), "F0101P1 Master|SS01 : MAIN_POWER|Main breaker tripped|Check the relay");
    EXPECT_EQ(Log(), Row(1, "F0101P1", "1", "SS 01 ", "Main breaker tripped", 1));
    EXPECT_EQ(store->CurrentFaultSubsystem, "SS01 : MAIN_POWER");
    EXPECT_EQ(store->CurrentFaultMessage, "Main breaker tripped");
    EXPECT_EQ(popup.PriorityText, "1");
    EXPECT_STREQ(popup.EventTimeText, "2024-05-06  14:03:59");

    // The row number counts every logged row, giving 2 here. The count is per label, so F0202P2
    // starts again at 1.
    Fault(20202);
    EXPECT_EQ(Log(), Row(1, "F0101P1", "1", "SS 01 ", "Main breaker tripped", 1) +
                         Row(2, "F0202P2", "2", "SS 12 ", "Msg", 1));
}

// Each source value gives its own word. Both 0 and 20 give "Slave".
TEST_F(WarningPopupTest, SourceWord)
{
    const struct { unsigned short source; const char* row; } cases[] = {
        {10, "F0202P2 Master"}, {40, "F0202P2 Master and Slave"}, {20, "F0202P2 Slave"}, {0, "F0202P2 Slave"}};
    for (const auto& c : cases) {
        store->FaultSource = c.source;
        Fault(20202);
        EXPECT_EQ(popup.CodeRowLabel.get_text(), c.row);
    }
}

// An unknown fault shows only its label. It must not touch the log or the store text set by the
// earlier fault, and LogLineCounter stays at the 1 left by that fault.
TEST_F(WarningPopupTest, UnknownFaultClearsRowsAndLogsNothing)
{
    Fault(10101);
    store->CurrentFaultMessage = "kept";
    const std::string before = Log();
    // Code 10303 gives the label F0303P1. The table holds no line whose first field is that label.
    Fault(10303);   // F0303P1 is only inside another line
    EXPECT_EQ(Rows(), "F0303P1| | | ");
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(store->CurrentFaultMessage, "kept");
    EXPECT_EQ(popup.LogLineCounter, 1);
}

// Without a table the label still shows. No log file is created and the store subsystem stays
// empty.
TEST_F(WarningPopupTest, MissingTableShowsOnlyTheLabel)
{
    ::remove("LookUpError.csv");
    Fault(10101);
    EXPECT_EQ(Rows(), "F0101P1| | | ");
    EXPECT_FALSE(paneltest::Exists("DiagnosticsData.csv"));
    EXPECT_EQ(store->CurrentFaultSubsystem, "");
}

// F4560P3's subsystem text holds no digits, so the logged subsystem is "SS " with nothing between
// the prefix and the blank. Priority 3 comes from the code's leading digit.
TEST_F(WarningPopupTest, SubsystemTextWithoutNumber)
{
    Fault(34560);
    EXPECT_EQ(Log(), Row(1, "F4560P3", "3", "SS ", "Master detected", 1));
}

// A folder under the log's name makes the open fail. The error line is printed, the store is still
// set from the table, and the counter does not advance because no row was written.
TEST_F(WarningPopupTest, LogThatCannotBeOpenedStillSetsTheStore)
{
    ASSERT_EQ(::mkdir("DiagnosticsData.csv", 0755), 0);
    testing::internal::CaptureStdout();
    Fault(10101);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR IN OPENING FILE\n"), std::string::npos);
    EXPECT_EQ(store->CurrentFaultMessage, "Main breaker tripped");
    EXPECT_EQ(store->CurrentFaultSubsystem, "SS01 : MAIN_POWER");
    EXPECT_EQ(popup.LogLineCounter, 0);
}

// A table is read in whatever form each line has (quoted, unquoted, with
// ';' or tabs): its faults are logged with their texts, and a fault it lacks
// gets no row. A table of which no fault's line can be read (in UTF-16 with
// its byte-order mark) is named once at the first onset, and every fault
// is still logged with its label, priority and time.
struct FormCase {
    const char* name;
    std::string table;
    // True when the single "no fault line readable" message is expected. In that case the rows
    // carry "SS " and an empty message.
    bool named;  // the line naming the table
    // Codes of the run that must produce a row. A code not listed must leave no row at all.
    std::vector<unsigned short> logged;  // of 10101, 20202
};

// Widens each byte to two behind the matching byte-order mark. This is only correct for ASCII
// text, which is all it is given here.
std::string Utf16(const std::string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
}

const std::string kQuoted = "\"F0101P1\",\"SS01 : MAIN_POWER\",\"Main breaker tripped\",\"Check the relay\"\n";
const std::string kPlain = "F0101P1,SS01 : MAIN_POWER,Main breaker tripped,Check the relay\n"
                           "F0202P2,SS12 : X,Msg,Long\n";

class TableForm : public WarningPopupTest, public ::testing::WithParamInterface<FormCase> {};

// The expected log is rebuilt by replaying the three onsets. For the Tabs case only 10101 is
// logged, so the expected rows are row 1 with count 1 and row 2 with count 2. The skipped 20202
// advances neither the row number nor any count.
TEST_P(TableForm, EveryFaultLoggedOrTheTablesRule)
{
    const FormCase& c = GetParam();
    dir.WriteFile("LookUpError.csv", c.table);
    testing::internal::CaptureStdout();
    Fault(10101);
    Fault(20202);
    Fault(10101);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testsupport::CountOf(out, "LookUpError.csv: no fault line readable, faults logged without their "
                                        "texts\n"),
              c.named ? 1u : 0u)
        << out;
    std::string expected;
    int counter = 0, count[2] = {0, 0};
    for (unsigned short code : {10101, 20202, 10101}) {
        if (std::find(c.logged.begin(), c.logged.end(), code) == c.logged.end()) continue;
        const bool first = code == 10101;
        const std::string label = first ? "F0101P1" : "F0202P2";
        expected += Row(++counter, label, first ? "1" : "2", c.named ? "SS " : first ? "SS 01 " : "SS 12 ",
                        c.named ? "" : first ? "Main breaker tripped" : "Msg", ++count[first ? 0 : 1]);
    }
    EXPECT_EQ(Log(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TableForm, ::testing::Values(
    FormCase{"Unquoted", kPlain, false, {10101, 20202}},
    FormCase{"Semicolons", "\"F0101P1\";\"SS01 : MAIN_POWER\";\"Main breaker tripped\";\"Check\"\n"
                           "\"F0202P2\";\"SS12 : X\";\"Msg\";\"Long\"\n", false, {10101, 20202}},
    FormCase{"Utf16LittleEndian", Utf16(kQuoted, false), true, {10101, 20202}},
    FormCase{"Utf16BigEndian", Utf16(kQuoted, true), true, {10101, 20202}},
    FormCase{"Tabs", "F0101P1\tSS01 : MAIN_POWER\tMain breaker tripped\tCheck\n", false, {10101}},
    FormCase{"QuotedWithoutTheLabel", kQuoted, false, {10101}},
    FormCase{"QuotedTheLabelsLineUnquoted", kQuoted + "F0202P2,SS12 : X,Msg,Long\n", false, {10101, 20202}}),
    [](const auto& info) { return std::string(info.param.name); });

// log is written only when non-empty, and next is the count the new F0101P1 row must carry.
struct CountCase {
    const char* name;
    std::string log;
    int next;
};

class CountTest : public WarningPopupTest, public ::testing::WithParamInterface<CountCase> {};

// NoLog leaves the file absent. Every case then requires the new row to be the file's last bytes
// and to begin a line of its own, even after a torn final row.
TEST_P(CountTest, NextOccurrence)
{
    if (!GetParam().log.empty()) dir.WriteFile("DiagnosticsData.csv", GetParam().log);
    Fault(10101);
    const std::string written = Row(1, "F0101P1", "1", "SS 01 ", "Main breaker tripped", GetParam().next);
    const std::string log = Log();
    ASSERT_GE(log.size(), written.size());
    EXPECT_EQ(log.substr(log.size() - written.size()), written);
    const std::string before = log.substr(0, log.size() - written.size());
    EXPECT_TRUE(before.empty() || before.back() == '\n') << "the new row must start a line of its own";
}

// Expected counts: the last whole row carrying the label wins. 200 wraps to 1, and an oversized
// number restarts at 1. The label found inside another field still counts (9 gives 10). Torn rows,
// a non-numeric count and a six-field row are skipped, so the previous whole row decides (4 gives
// 5). Comma separators with CRLF are also read (12 gives 13).
INSTANTIATE_TEST_SUITE_P(Table, CountTest, ::testing::Values(
    CountCase{"NoLog", "", 1},
    CountCase{"LabelAbsent", Row(1, "F0202P2", "2", "SS 12 ", "Msg", 7), 1},
    CountCase{"One", Row(1, "F0101P1", "1", "SS 01 ", "M", 1), 2},
    CountCase{"LastLineWins", Row(1, "F0101P1", "1", "SS 01 ", "M", 7) + Row(2, "F0101P1", "1", "SS 01 ", "M", 3), 4},
    CountCase{"At199", Row(1, "F0101P1", "1", "SS 01 ", "M", 199), 200},
    CountCase{"At200Wraps", Row(1, "F0101P1", "1", "SS 01 ", "M", 200), 1},
    CountCase{"Oversized", "\"1\" \" F0101P1\" \" 1\" \" SS 01 \" \" t\" \" M\" \" 99999999999999999999\"\n", 1},
    CountCase{"SubstringAnywhere", Row(1, "F0202P2", "2", "SS 12 ", "after F0101P1", 9), 10},
    // A row torn by a power cut gives no count: its last whole row does.
    CountCase{"TornLastLine", Row(1, "F0101P1", "1", "SS 01 ", "M", 5) + "\"2\" \" F0101P1\" \" 1\" \" SS 01 \" \" 2024-05-06  14:03:59\" \" M\" \" 6", 6},
    CountCase{"TornInsideTheTime", Row(1, "F0202P2", "2", "SS 12 ", "M", 3) + "\"99\" \" F0101P1\" \" 1\" \" SS 01 \" \" 2025-03-01  10:", 1},
    CountCase{"TornAfterWholeRows", Row(1, "F0101P1", "1", "SS 01 ", "M", 4) + Row(2, "F0101P1", "1", "SS 01 ", "M", 9) + "\"99\" \" F0101P1\" \" 1\" \" SS 01 \" \" 2025-03-01  10:", 10},
    CountCase{"CountNoNumber", Row(1, "F0101P1", "1", "SS 01 ", "M", 4) + "\"2\" \" F0101P1\" \" 1\" \" SS 01 \" \" t\" \" M\" \" x\"\n", 5},
    CountCase{"SixFields", Row(1, "F0101P1", "1", "SS 01 ", "M", 4) + "\"2\" \" F0101P1\" \" 1\" \" SS 01 \" \" t\" \" 17\"\n", 5},
    CountCase{"SpreadsheetCommas", "\"1\",\" F0101P1\",\" 1\",\" SS 01 \",\" t\",\" M\",\" 12\"\r\n", 13}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------- any table in a shown window

std::string Repeat(const std::string& words, std::size_t length)
{
    // Repeats the words until the text reaches the length, then cuts it to exactly that many
    // bytes.
    std::string text;
    while (text.size() < length) text += words;
    return text.substr(0, length);
}

struct TableCase {
    const char* name;
    std::string table;
    std::string subsystem, message, detail;   // the fields the table gives F0101P1
    // The first 40 bytes of the message as ValidUtf8 renders it. The row label must begin with
    // exactly these bytes.
    std::string shownMessageStart;            // what row 3 starts with
};

// Builds one quoted table line for F0101P1. The texts are inserted as they are, with no quote
// doubling.
std::string Line(const std::string& subsystem, const std::string& message, const std::string& detail)
{
    return "\"F0101P1\",\"" + subsystem + "\",\"" + message + "\",\"" + detail + "\"\n";
}

TableCase Case(const char* name, const std::string& subsystem, const std::string& message, const std::string& detail)
{
    // The expected store and log texts are the raw fields. Only the shown start is passed through
    // ValidUtf8, so Latin-1 bytes are checked on screen in their converted form.
    return {name, Line(subsystem, message, detail), subsystem, message, detail,
            compsupport::ValidUtf8(message).substr(0, 40)};
}

const std::string kWords = "Main circuit breaker opened by the protection relay of the transformer ";
const std::string kDetailWords = "Check the oil level and the Buchholz relay before closing the breaker again. ";

// A pop-up where the main layout puts it, in a shown 800 x 600 window.
class ShownPopup : public paneltest::WidgetFixture {
protected:
    // Places the pop-up at (3, 3) in a fixed area of an 800 x 600 window. Pending events are
    // drained so the window is realized before any size is read.
    void Show(Gtk::Fixed& popup)
    {
        window.set_default_size(800, 600);
        window.add(area);
        area.put(popup, 3, 3);
        window.show_all();
        testsupport::DrainEvents();
    }
    // The window, its contents' request and each row inside its field.
    template <typename Popup>
    void ExpectInside(Popup& popup)
    {
        // Draining first lets the layout from the last update settle before the window's size and
        // requests are read.
        testsupport::DrainEvents();
        int width = 0, height = 0;
        window.get_window()->get_size(width, height);
        EXPECT_EQ(width, 800);
        EXPECT_EQ(height, 600);
        // The window's own request must also fit. Otherwise a long text could make the window grow
        // on a later resize even if its current size is unchanged.
        const Gtk::Requisition wanted = window.size_request();
        EXPECT_LE(wanted.width, 800);
        EXPECT_LE(wanted.height, 600);
        // The code, subsystem and message rows must each request at most 700 pixels of width,
        // whatever the length of their text.
        for (Gtk::Label* row : {&popup.CodeRowLabel, &popup.SubsystemRowLabel, &popup.MessageRowLabel})
            EXPECT_LE(row->size_request().width, 700);
        // Only the detail row's height is bounded, at 100 pixels, since its text may wrap.
        EXPECT_LE(popup.DetailRowLabel.size_request().height, 100);
    }

    Gtk::Window window;
    Gtk::Fixed area;
};

class PopupWindowTest : public ShownPopup, public ::testing::WithParamInterface<TableCase> {
protected:
    void SetUp() override
    {
        ShownPopup::SetUp();
        // The pop-up is shown before each case writes its table, so the first onset lays out texts
        // in a window that is already realized.
        Show(popup);
    }
    WarningPopup popup;
};

TEST_P(PopupWindowTest, RowsStayInTheirFieldAndTheLogKeepsTheBytes)
{
    const TableCase& c = GetParam();
    dir.WriteFile("LookUpError.csv", c.table);
    // Collects toolkit warnings raised during the update. The test requires that there are none.
    paneltest::ToolkitComplaints complaints;
    popup.UpdateFaultMessage1(10101, "", "");
    ExpectInside(popup);
    EXPECT_EQ(complaints.lines(), std::vector<std::string>{});

    // No FaultSource is set here, so the source word is "Slave".
    EXPECT_EQ(popup.CodeRowLabel.get_text(), "F0101P1 Slave");
    EXPECT_TRUE(paneltest::ShowsStartOf(popup.SubsystemRowLabel.get_text(), c.subsystem));
    EXPECT_TRUE(paneltest::ShowsStartOf(popup.MessageRowLabel.get_text(), c.message));
    EXPECT_TRUE(paneltest::ShowsStartOf(popup.DetailRowLabel.get_text(), c.detail));
    EXPECT_EQ(std::string(popup.MessageRowLabel.get_text()).substr(0, c.shownMessageStart.size()),
              c.shownMessageStart);
    // The log row and the store carry the table's bytes, whole.
    EXPECT_EQ(store->CurrentFaultMessage, c.message);
    EXPECT_EQ(store->CurrentFaultSubsystem, c.subsystem);
    // The message must appear whole in the log, directly followed by the count field " 1" and the
    // line end.
    EXPECT_NE(dir.ReadFile("DiagnosticsData.csv").find("\" \" " + c.message + "\" \" 1\"\n"), std::string::npos);

    // An unknown fault after it clears the rows again.
    popup.UpdateFaultMessage1(10202, "", "");
    ExpectInside(popup);
}

// Texts of 120 to 100000 bytes, a 20000-byte word with no break point, Latin-1 bytes, a UTF-8
// byte-order mark and CRLF line ends. In LineBreaksInACellAreBlanks, CR, CRLF and LF inside a cell
// each become one blank in the rows and in the store.
INSTANTIATE_TEST_SUITE_P(Table, PopupWindowTest, ::testing::Values(
    Case("EmptyTexts", "SS01 : MAIN_POWER", "", ""),
    Case("Message120", "SS01 : MAIN_POWER", Repeat(kWords, 120), "Check the relay"),
    Case("Message5000", "SS01 : MAIN_POWER", Repeat(kWords, 5000), "Check the relay"),
    Case("Message100000", "SS01 : MAIN_POWER", Repeat(kWords, 100000), "Check the relay"),
    Case("Detail20000", "SS01 : MAIN_POWER", "Transformer protection", Repeat(kDetailWords, 20000)),
    Case("DetailOneWord20000", "SS01 : MAIN_POWER", "Transformer protection", std::string(20000, 'W')),
    Case("Subsystem5000", "SS01 : " + Repeat("MAIN_POWER ", 5000), "Transformer protection", "Check"),
    Case("Latin1", "SS01 : HAUPTSCHALTER", "Bremsdruck zu niedrig \xE4\xF6\xFC", "Pr\xFC" "fen"),
    TableCase{"LineBreaksInACellAreBlanks",
              Line("SS01 : MAIN_POWER", "first part\rsecond part\r\nthird\nfourth", "detail"), "SS01 : MAIN_POWER",
              "first part second part third fourth", "detail", "first part second part third fourth"},
    TableCase{"ByteOrderMark", "\xEF\xBB\xBF" + Line("SS01 : MAIN_POWER", "Main breaker tripped", "Check"),
              "SS01 : MAIN_POWER", "Main breaker tripped", "Check", "Main breaker tripped"},
    TableCase{"CrLfLines", "\"F0101P1\",\"SS01 : MAIN_POWER\",\"Main breaker tripped\",\"Check\"\r\n",
              "SS01 : MAIN_POWER", "Main breaker tripped", "Check", "Main breaker tripped"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same rows on the USB pop-up.
TEST_F(ShownPopup, UsbPopupRowsStayInTheirField)
{
    // The USB pop-up gets a message ending in a lone 0xFF byte and a 20000-byte detail. Its
    // subsystem row keeps its own fixed text whatever message it is given.
    UsbPopup usb;
    Show(usb);
    paneltest::ToolkitComplaints complaints;
    usb.UpdateMessage(Repeat(kWords, 5000) + "\xFF", Repeat(kDetailWords, 20000));
    ExpectInside(usb);
    EXPECT_EQ(complaints.lines(), std::vector<std::string>{});
    EXPECT_TRUE(paneltest::ShowsStartOf(usb.MessageRowLabel.get_text(), Repeat(kWords, 5000)));
    EXPECT_TRUE(paneltest::ShowsStartOf(usb.DetailRowLabel.get_text(), Repeat(kDetailWords, 20000)));
    EXPECT_EQ(usb.SubsystemRowLabel.get_text(), "TEST CATEGORY");
}

}  // namespace
