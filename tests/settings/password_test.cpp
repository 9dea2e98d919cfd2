// The password screen through the main layout's keys: typed numbers, the
// access code, the over-range latch, and what the unlock lets reach port 301.
#include "SettingsFixture.h"

using namespace settingstest;

namespace {

// One keypad script for screen 18 and what it should leave: typed always ends in K, the OK cell,
// and a C inside it starts the number over.
struct PasswordCase {
    const char* name;
    const char* typed;       // cells typed on screen 18, OK included
    const char* shown;       // value box after OK
    bool unlocked;
    unsigned short entered;  // EnteredPassword
};

// Numbers above 65535 set the over-range latch: the box goes blank and EnteredPassword stays 0,
// even when the number wraps onto the code, as 73852 - 65536 = 8316 does. 65535 itself is still
// shown and kept.
const PasswordCase kCases[] = {
    {"access code", "8316K", "8316", true, 8316},
    {"nothing typed", "K", " ", false, 0},
    {"leading zero", "08316K", "8316", true, 8316},
    {"one digit short", "831K", "831", false, 831},
    {"one digit more", "83160K", " ", false, 0},
    {"wraps onto the code", "73852K", " ", false, 0},
    {"far past the range", "1000000000008316K", " ", false, 0},
    {"largest in range", "65535K", "65535", false, 65535},
    {"clear after a wrong digit", "9C8316K", "8316", true, 8316},
    {"clear ends the latch", "73852C8316K", "8316", true, 8316},
    {"zero alone", "0K", " ", false, 0},
    // Numbers that share the code's digits: only the whole number unlocks.
    {"code behind a digit", "18316K", "18316", false, 18316},
    {"code behind the largest digit in range", "58316K", "58316", false, 58316},
    {"leading zeros", "00008316K", "8316", true, 8316},
    {"the code's digits reordered", "3168K", "3168", false, 3168},
    {"the code's digits backwards", "6138K", "6138", false, 6138},
};

class PasswordScript : public SettingsTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordScript, KeysToUnlockToIsolationBitOnPort301)
{
    const PasswordCase& c = GetParam();
    // Enter on locked screen 15 opens screen 18 and records 15 as the screen that OK returns to.
    Run("go:15 E");
    ASSERT_EQ(Shown(), 18);
    EXPECT_EQ(store().PasswordReturnScreen, 15);
    Type(c.typed);

    EXPECT_EQ(Shown(), 15) << "OK returns to the asking screen, right code or not";
    EXPECT_EQ(PasswordEdit(), 0);
    EXPECT_EQ(Text(PasswordEntry().m_ValueLabel), c.shown);
    EXPECT_EQ(Text(PasswordEntry().m_MessageLabel), c.unlocked ? "UNLOCKED..." : "Incorrect Password");
    EXPECT_EQ(store().PasswordUnlocked, c.unlocked ? 1 : 0);
    // A wrong number in range is kept as typed; only a blank or latched entry leaves 0.
    EXPECT_EQ(store().EnteredPassword, c.entered);

    // Enter on the isolation screen: a flag only when unlocked, else the
    // password screen again.
    Run("E T");
    // The flag and bit 1 of port 301 word 0 follow the unlock after one tick; while locked, Enter
    // sends the driver back to screen 18.
    EXPECT_EQ(store().MotorIsolationFlags[0], c.unlocked ? 1 : 0);
    EXPECT_EQ(Bit(DDU_301[0], 1), c.unlocked);
    EXPECT_EQ(Shown(), c.unlocked ? 15 : 18);
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordScript, ::testing::ValuesIn(kCases), CaseName());

using PasswordScreen = SettingsTest;

TEST_F(PasswordScreen, EveryVisitStartsBlankOnCellOneAndClearsTheLatch)
{
    // 987654 passes 65535, so the latch is set and the box is blank before the screen is left.
    Run("go:16 E type:987654");
    EXPECT_TRUE(PasswordEntry().m_OverRange);
    EXPECT_EQ(Text(PasswordEntry().m_ValueLabel), " ");
    Run("H go:16 E");
    EXPECT_FALSE(PasswordEntry().m_OverRange);
    EXPECT_EQ(PasswordEntry().m_SelectedCell, 1);
    EXPECT_EQ(Text(PasswordEntry().m_ValueLabel), " ");
    EXPECT_EQ(store().EnteredPassword, 0);
    Run("type:8316K");
    EXPECT_EQ(store().PasswordUnlocked, 1);
    // Here OK returns to screen 16, the screen whose Enter asked for the code.
    EXPECT_EQ(Shown(), 16);
}

TEST_F(PasswordScreen, TypedDigitsShowWhileTyping)
{
    Run("go:15 E type:77");
    EXPECT_EQ(Text(PasswordEntry().m_ValueLabel), "77") << "Enter does not move the selection";
    EXPECT_EQ(Shown(), 18);
    EXPECT_EQ(PasswordEntry().m_EntryDone, 0);
}

TEST_F(PasswordScreen, LeftOrRightLocksAgainAndWithdrawsTheBusFields)
{
    Run("go:15 E type:8316K D E T");
    // Once unlocked, D then E isolates a motor, which the tick shows as bit 2 of word 0; R then L
    // locks the screen again.
    EXPECT_TRUE(Bit(DDU_301[0], 2));
    Run("R L");
    EXPECT_EQ(store().PasswordUnlocked, 0);
    Run("D E");
    EXPECT_EQ(Shown(), 18) << "the access code is needed again";
    // Once locked, Enter asks for the code again, and the flag that bit 2 came from is 0.
    EXPECT_EQ(store().MotorIsolationFlags[2], 0);
}

TEST_F(PasswordScreen, MessageTurnsWhiteOnTheNextEntryAndKeepsItsText)
{
    Run("go:15 E type:1K");
    // A wrong code leaves the value box white and the message orange, with a red part of 0xf0; the
    // next Enter changes only the message colour, to white.
    EXPECT_EQ(Background(PasswordEntry().m_ValueBox), "#ffffff");
    const Gdk::Color orange = PasswordEntry().m_MessageLabel.get_modifier_style()->get_fg(Gtk::STATE_NORMAL);
    EXPECT_EQ(orange.get_red() >> 8, 0xf0);
    Run("E");
    EXPECT_EQ(Text(PasswordEntry().m_MessageLabel), "Incorrect Password");
    const Gdk::Color white = PasswordEntry().m_MessageLabel.get_modifier_style()->get_fg(Gtk::STATE_NORMAL);
    EXPECT_EQ(white.get_blue() >> 8, 0xff);
}

TEST_F(PasswordScreen, SignalIsThereForTheMainLayout)
{
    int emitted = 0;
    sigc::connection watch = PasswordEntry().m_PasswordSignal.connect([&] { ++emitted; });
    Run("go:15 E type:8316K");
    watch.disconnect();
    EXPECT_EQ(emitted, 0) << "nothing emits it";
}

}  // namespace
