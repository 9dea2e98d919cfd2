// The display's tables without widgets: screen table, refresh plans, key
// maps and gates, the left/right step, the clamped conversions, the stick
// detection and the clock texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Conversions.h"
#include "KeyMap.h"
#include "ScreenTable.h"
#include "TitleBar.h"

namespace {

// Checks every screen index from 0 to 20 against FindScreen. A null title or icon is turned into
// "-" on both sides, so a null entry and an expected null compare equal without building a
// std::string from a null pointer.
TEST(ScreenTable, EveryIndexHasItsTitleIconAndPage)
{
    // One expected screen entry. A page of -1 marks a screen with no page; in this table that is
    // indices 1, 19 and 20.
    struct Row {
        short id;
        const char* title;
        const char* icon;
        int page;
    };
    // The rows run in id order with no gaps, so the loop covers the whole table. Index 19 is the
    // only entry with neither a title nor an icon.
    const Row rows[] = {
        {0, "Driver Display System", nullptr, 0},
        {1, "1.Subsystem Status", nullptr, -1},
        {2, "2.High Voltage Circuit", "./Images/HighVoltage.png", 1},
        {3, "3.Traction Converters", "./Images/AuxiliaryConverter.png", 2},
        {4, "3.1.Traction Converters", "./Images/AuxiliaryConverter.png", 3},
        {5, "4.Auxiliary Converters", "./Images/AuxiliaryConverter.png", 4},
        {6, "5.Traction Motors", "./Images/TractionMotor.png", 5},
        {7, "6.Auxiliary System", "./Images/AuxiliarySystem.png", 6},
        {8, "7.Braking System", "./Images/BrakingSystem.png", 7},
        {9, "8.Energy Monitoring", "./Images/EnergyMontioring.png", 8},
        {10, "9.Temperatures", "./Images/Temperatures.png", 9},
        {11, "10.Pressure", "./Images/Pressures.png", 10},
        {12, "11.Node Information", "./Images/BrakingSystem.png", 11},
        {13, "12.InchingMode_Screen", "./Images/BrakingSystem.png", 12},
        {14, "13.Loconumber_Screen", "./Images/BrakingSystem.png", 13},
        {15, "14.Six Motor Isolation Screen", "./Images/BrakingSystem.png", 14},
        {16, "15.Wheel Diameter Screen", "./Images/BrakingSystem.png", 15},
        {17, "16.SoftwareVersion Screen", "./Images/BrakingSystem.png", 16},
        {18, "Password", "./Images/BrakingSystem.png", 17},
        {19, nullptr, nullptr, -1},
        {20, "Diagnostics Screen", "./Images/AuxiliarySystem.png", -1},
    };
    for (const Row& row : rows) {
        // Tags any failure inside the loop with the row's id, since the EXPECTs below carry no id
        // of their own.
        SCOPED_TRACE(row.id);
        const ScreenEntry* entry = FindScreen(row.id);
        // ASSERT rather than EXPECT: a missing entry ends the test here, before entry is
        // dereferenced on the lines below.
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(row.id, entry->id);
        EXPECT_EQ(row.title ? std::string(row.title) : "-", entry->title ? std::string(entry->title) : "-");
        EXPECT_EQ(row.icon ? std::string(row.icon) : "-", entry->icon ? std::string(entry->icon) : "-");
        EXPECT_EQ(row.page, entry->page);
    }
    // The ids just outside the table at both ends give null: -1 below index 0, and 21 past the
    // last row.
    EXPECT_EQ(nullptr, FindScreen(-1));
    EXPECT_EQ(nullptr, FindScreen(21));
    // The three entries with page -1 are told apart by their show kind instead.
    EXPECT_EQ(ScreenShow::SubsystemPanel, FindScreen(1)->show);
    EXPECT_EQ(ScreenShow::FaultPopup, FindScreen(19)->show);
    EXPECT_EQ(ScreenShow::DiagnosticsPanel, FindScreen(20)->show);
}

// Runs two ids past each end of the table, so the switch test must hold exactly for 0..18. It must
// be false for negatives, for 19 and 20 (the popup and diagnostics entries), and for ids past the
// table.
TEST(ScreenTable, OnlyTheScreensSwitchThroughChangeScreen)
{
    for (short id = -2; id <= 22; ++id)
        EXPECT_EQ(id >= 0 && id <= 18, IsSwitchableScreen(id)) << id;
}

// Turns the step list that RefreshPlan returns for a shown state into one string of step names, so
// a whole plan, order included, is compared in a single EXPECT_EQ.
std::string Plan(short shown)
{
    // The names are indexed by each step's integer value, so their order must match the
    // RefreshStep values 0..10; there are eleven names and no more.
    static const char* const kNames[] = {"SSMini", "Next", "Extended", "Default", "Bars", "MS",
                                         "Title", "SS", "screen", "panel", "popup"};
    std::string text;
    // The plan is walked by pointer until RefreshStep::End. A plan whose first step is End gives
    // "", as states 21 and -1 do below.
    for (const RefreshStep* step = RefreshPlan(shown); *step != RefreshStep::End; ++step)
        text += std::string(text.empty() ? "" : " ") + kNames[static_cast<int>(*step)];
    return text;
}

// Expected plans for shown states 0..20. Plans shared by several states are named once above the
// vector; steps are compared in order, so the same steps in another order are a different plan.
TEST(RefreshPlan, EachShownStateRunsItsRowInOrder)
{
    const std::string main = "SSMini Extended Next Default Bars Title MS SS panel";
    const std::string converters = "SSMini Next Extended MS screen Bars Title panel";
    const std::string motors = "SSMini Next MS screen Extended Bars Title panel";
    const std::string highVoltage = "SSMini Next Extended screen Bars MS Title panel";
    const std::string pressures = "SSMini Next screen Extended MS Bars Title panel";
    const std::string isolation = "SSMini Extended Bars Title MS screen panel";
    // The vector index is the shown state, and the trailing comments give the states each entry
    // stands for. The vector must hold 21 entries for the loop below.
    const std::vector<std::string> expected = {
        main,                                                   // 0
        "SS Title panel",                                       // 1
        highVoltage, converters, converters, highVoltage,       // 2..5
        motors,                                                 // 6
        "SSMini Next screen Extended Bars Title panel",         // 7
        motors, motors, motors,                                 // 8..10
        pressures, pressures,                                   // 11, 12
        "SSMini Next Extended Bars Title MS screen panel",      // 13
        "SSMini Extended Next Bars Title MS screen panel",      // 14
        isolation, isolation,                                   // 15, 16
        "SSMini Next screen Extended Bars MS Title panel",      // 17
        main,                                                   // 18
        "popup",                                                // 19
        "Title",                                                // 20
    };
    // Each state is compared with its own entry, and a failure reports the state.
    for (short shown = 0; shown <= 20; ++shown)
        EXPECT_EQ(expected[shown], Plan(shown)) << "shown " << shown;
    // States outside 0..20 give an empty plan.
    EXPECT_EQ("", Plan(21));
    EXPECT_EQ("", Plan(-1));
}

// Each row pairs a keypad bus byte and a keyboard keyval that must give the same action, so both
// input paths reach one handler.
TEST(KeyMaps, KeypadBytesAndKeyboardKeysReachTheirHandlers)
{
    struct Row {
        unsigned char byte;
        unsigned keyval;
        KeyAction action;
    };
    // The nine actions both paths share. F1 comes from different inputs on each path (bus byte 46,
    // keyboard 's') and is checked on its own below.
    const Row rows[] = {
        {43, 0x61, KeyAction::F3},       {135, 0xFF0D, KeyAction::Enter}, {75, 0xFF50, KeyAction::Home},
        {78, 0xFF51, KeyAction::Left},   {77, 0xFF52, KeyAction::Up},     {142, 0xFF53, KeyAction::Right},
        {141, 0xFF54, KeyAction::Down},  {139, 0xFF57, KeyAction::Menu},  {71, 0xFF63, KeyAction::Cancel},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.action, BusKeyAction(row.byte)) << int(row.byte);
        EXPECT_EQ(row.action, KeyboardAction(row.keyval)) << row.keyval;
    }
    // On the bus, F1 is byte 46; the rows above do not cover it.
    EXPECT_EQ(KeyAction::F1, BusKeyAction(46));
    // Cancel has a second keyboard key besides the one in its row.
    EXPECT_EQ(KeyAction::Cancel, KeyboardAction(0xFFFF));
    // Bytes next to mapped ones (44 and 45 beside 43 and 46, 76 between 75 and 77, 136 after 135)
    // and the extremes 0 and 255 all give None. The map therefore matches exact bytes, not ranges.
    for (unsigned char none : {0, 45, 44, 76, 136, 255})
        EXPECT_EQ(KeyAction::None, BusKeyAction(none)) << int(none);
    EXPECT_EQ(KeyAction::None, KeyboardAction('A'));  // only lower-case a is f3
    EXPECT_EQ(KeyAction::None, KeyboardAction(0xFFBE));  // F1 of the keyboard
    // The bench keyboard's f1: lower-case s only.
    EXPECT_EQ(KeyAction::F1, KeyboardAction('s'));
    // Case matters: upper-case S gives None.
    EXPECT_EQ(KeyAction::None, KeyboardAction('S'));
}

// One gate case: the gate state, and for each input path the key fed in and the action expected to
// come out. None means the key is dropped; name becomes the instance's test name.
struct GateCase {
    const char* name;
    KeyGateState state;
    unsigned char byte;
    KeyAction keypad;
    unsigned keyval;
    KeyAction keyboard;
};

// Parameterised fixture: DropsOrPassesTheKey runs once for each GateCase listed below.
class KeyGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(KeyGate, DropsOrPassesTheKey)
{
    const GateCase& c = GetParam();
    // Both paths are gated by the same state, yet the expected results may differ. Under the fault
    // popup, the keypad drops Enter while the keyboard turns it into Home.
    EXPECT_EQ(c.keypad, GateBusKey(c.state, c.byte));
    EXPECT_EQ(c.keyboard, GateKeyboardKey(c.state, c.keyval));
}

// The state fields are given by position. The first two vary between these states (1/0, 0/1, 0/0),
// the third is the shown screen and the fourth the diagnostic table.
const KeyGateState kNormal{1, 0, ScreenTractionConverter, DiagnosticTableClosed};
// With this state the keypad passes only Home, while every keyboard key becomes Home, even the
// unmapped 'z'.
const KeyGateState kFaultShown{0, 1, ScreenFaultPopup, DiagnosticTableClosed};
// The same popup with both leading fields 0 drops Enter on both paths.
const KeyGateState kKeysOffNoFault{0, 0, ScreenFaultPopup, DiagnosticTableClosed};
// The diagnostics screen with the table open passes Up, Down and Home; Enter, F3 and Left are
// dropped on both paths.
const KeyGateState kDiagnostics{1, 0, ScreenDiagnostics, DiagnosticTableOpen};
// With the table open over the main screen, paging, Home, F1 and F3 get through. Keyboard keyval
// 0xFFBE still gives None, so here F1 passes only as bus byte 46.
const KeyGateState kDiagnosticsMode{1, 0, ScreenMain, DiagnosticTableOpen};

// The lambda names each instance after GateCase::name, so the names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Gates, KeyGate,
    ::testing::Values(
        GateCase{"normal_right", kNormal, 142, KeyAction::Right, 0xFF53, KeyAction::Right},
        GateCase{"fault_home_acknowledges", kFaultShown, 75, KeyAction::Home, 0xFF50, KeyAction::Home},
        GateCase{"fault_other_keys", kFaultShown, 135, KeyAction::None, 0xFF0D, KeyAction::Home},
        GateCase{"fault_unknown_key", kFaultShown, 45, KeyAction::None, 'z', KeyAction::Home},
        GateCase{"keys_off_without_fault", kKeysOffNoFault, 135, KeyAction::None, 0xFF0D, KeyAction::None},
        GateCase{"diagnostics_up", kDiagnostics, 77, KeyAction::Up, 0xFF52, KeyAction::Up},
        GateCase{"diagnostics_down", kDiagnostics, 141, KeyAction::Down, 0xFF54, KeyAction::Down},
        GateCase{"diagnostics_home", kDiagnostics, 75, KeyAction::Home, 0xFF50, KeyAction::Home},
        GateCase{"diagnostics_enter", kDiagnostics, 135, KeyAction::None, 0xFF0D, KeyAction::None},
        GateCase{"diagnostics_f3", kDiagnostics, 43, KeyAction::None, 'a', KeyAction::None},
        GateCase{"diagnostics_left", kDiagnostics, 78, KeyAction::None, 0xFF51, KeyAction::None},
        GateCase{"diagnostics_mode_left", kDiagnosticsMode, 78, KeyAction::None, 0xFF51, KeyAction::None},
        GateCase{"diagnostics_mode_right", kDiagnosticsMode, 142, KeyAction::None, 0xFF53, KeyAction::None},
        // After the first refresh the table still has the keys: only paging,
        // Home, f1 and f3 get through, nothing reaches the screen under it.
        GateCase{"diagnostics_mode_enter", kDiagnosticsMode, 135, KeyAction::None, 0xFF0D, KeyAction::None},
        GateCase{"diagnostics_mode_cancel", kDiagnosticsMode, 71, KeyAction::None, 0xFF63, KeyAction::None},
        GateCase{"diagnostics_mode_delete", kDiagnosticsMode, 71, KeyAction::None, 0xFFFF, KeyAction::None},
        GateCase{"diagnostics_mode_menu", kDiagnosticsMode, 139, KeyAction::None, 0xFF57, KeyAction::None},
        GateCase{"diagnostics_mode_up", kDiagnosticsMode, 77, KeyAction::Up, 0xFF52, KeyAction::Up},
        GateCase{"diagnostics_mode_down", kDiagnosticsMode, 141, KeyAction::Down, 0xFF54, KeyAction::Down},
        GateCase{"diagnostics_mode_home", kDiagnosticsMode, 75, KeyAction::Home, 0xFF50, KeyAction::Home},
        GateCase{"diagnostics_mode_f1", kDiagnosticsMode, 46, KeyAction::F1, 0xFFBE, KeyAction::None},
        GateCase{"diagnostics_mode_f3", kDiagnosticsMode, 43, KeyAction::F3, 'a', KeyAction::F3}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

// ScreenRightOf and ScreenLeftOf take the shown state and a target index. The rows show stepping
// wraps over 0..17: right of 17 is 0, and left of 0 is 17.
TEST(ScreenStep, RightAndLeftWrapOverTheEighteenScreens)
{
    struct Row {
        // The shown state, the target, and the expected results of the right and left steps.
        unsigned short shown, target, right, left;
    };
    // In the first four rows shown equals target and the step moves one index. With shown 20 and
    // target 5, left gives 4 (the target minus one) but right gives 0.
    const Row rows[] = {
        {0, 0, 1, 17},  {1, 1, 2, 0},   {16, 16, 17, 15}, {17, 17, 0, 16},
        {18, 18, 0, 17},  // from the password screen
        {20, 5, 0, 4},    // the wrap test reads the shown state
    };
    // Both directions are checked for each row, and a failure is tagged with shown/target.
    for (const Row& row : rows) {
        EXPECT_EQ(row.right, ScreenRightOf(row.shown, row.target)) << row.shown << "/" << row.target;
        EXPECT_EQ(row.left, ScreenLeftOf(row.shown, row.target)) << row.shown << "/" << row.target;
    }
}

// Float readings are clamped into the target type's range before conversion, because converting
// NaN or an out-of-range float to an integer is undefined in C++.
TEST(Conversions, OutOfRangeAndNanAreClampedBeforeConversion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN gives 0 rather than either end of the range.
    EXPECT_EQ(0, ClampToShort(nan));
    // Values past the short range pin to its ends: 1e9 gives 32767 and -inf gives -32768.
    EXPECT_EQ(32767, ClampToShort(1e9f));
    EXPECT_EQ(-32768, ClampToShort(-inf));
    // In-range values are truncated toward zero, not rounded: 110.9 gives 110 and -3.7 gives -3.
    EXPECT_EQ(110, ClampToShort(110.9f));
    EXPECT_EQ(-3, ClampToShort(-3.7f));
    EXPECT_EQ(0, ClampToUnsignedShort(nan));
    // For the unsigned target, negatives pin to 0 and 1e12 pins to 65535.
    EXPECT_EQ(0, ClampToUnsignedShort(-5));
    EXPECT_EQ(65535, ClampToUnsignedShort(1e12f));
    EXPECT_EQ(110, ClampToUnsignedShort(110.99f));
    // ClampSpeed keeps a float and limits it to 0..180. NaN and negatives give 0, 200 and +inf
    // give 180, and 90.5 passes unchanged.
    EXPECT_EQ(0.0f, ClampSpeed(nan));
    EXPECT_EQ(0.0f, ClampSpeed(-5));
    EXPECT_EQ(180.0f, ClampSpeed(200));
    EXPECT_EQ(180.0f, ClampSpeed(inf));
    EXPECT_EQ(90.5f, ClampSpeed(90.5f));
    // The two ends of the speed range give needle angles 260 and 540.08. FLOAT_EQ allows a few
    // units of rounding in the computed angle.
    EXPECT_FLOAT_EQ(260.0f, SpeedNeedleAngle(0));
    EXPECT_FLOAT_EQ(540.08f, SpeedNeedleAngle(180));
}

// A listing is first reduced to a count of name characters, then the previous state and that count
// give the new state.
TEST(StickDetection, ThreeNameCharactersMeanAStick)
{
    struct Row {
        std::string listing;
        unsigned short before, after;
    };
    // From rows here: two characters keep state 0, and three ("abc") give 1 from 0 or 1. State 2
    // stays 2 after "STICK" but drops to 0 on an empty listing. Punctuation and "z{|" reach no
    // stick.
    const Row rows[] = {
        {"", 1, 0},          {"ab\n", 0, 0},       {"abc\n", 0, 1},   {"abc\n", 1, 1},
        {"STICK\n", 2, 2},   {"", 2, 0},           {"..-\n /", 1, 0}, {"z{|", 0, 0},
        {std::string(201, ' ') + "abc", 0, 0},  // only the first 201 characters count
    };
    // The failure message quotes the listing and the state it started from.
    for (const Row& row : rows)
        EXPECT_EQ(row.after, UsbStateAfterListing(row.before, CountNameChars(row.listing)))
            << "'" << row.listing << "' from " << row.before;
}

// FormatClock writes a std::tm through a strftime-style format into a buffer of the given size.
TEST(Clock, TextsOfTheTitleBarClock)
{
    // Zeroed first so that fields not set below, such as tm_isdst and tm_yday, are 0. tm_year
    // counts from 1900 and tm_mon from 0, so month 1 prints as Feb and tm_wday 2 prints as Tue.
    std::tm t = {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 6;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    t.tm_wday = 2;
    // This text is 28 characters plus its terminator, so it fits 80 but not the 10 used in the
    // last check.
    EXPECT_EQ("Tue  Feb  06  09:05:03  2024", FormatClock(t, "%a  %b  %d  %H:%M:%S  %Y", 80));
    // %d pads the day to two digits: day 6 gives "06".
    EXPECT_EQ("06", FormatClock(t, "%d", 10));
    // Literal text, including the leading space and the newline, passes through unchanged.
    EXPECT_EQ(" Feb\n2024", FormatClock(t, " %b\n%Y", 20));
    // A text that does not fit its buffer gives an empty text.
    EXPECT_EQ("", FormatClock(t, "%a  %b  %d  %H:%M:%S  %Y", 10));
}

}  // namespace
