/*
 * Drives the real main layout with keypad bytes, keyboard events and bus polls, and checks the
 * layout and port 301 after each tick and each key. Key and KeyboardKey first take a snapshot with
 * SeeBeforeKey, then deliver the key, then run CheckAfterKey against that snapshot and
 * CheckAfterTick on the new state. ResetSettings runs in both SetUp and TearDown. It zeroes every
 * sink word the cases may have set, removes two working files, and puts the store, port 301 and
 * the wheel and loco widgets back to their start values. SeeInchingSpeeds keeps the last inching
 * tenths seen across calls, so that the check of shown against sent speed only applies while no
 * edit is pending. Run turns a script into Key, Poll, GoTo, Type and Publish calls.
 */
#include "SettingsBus.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gdk/gdkkeysyms.h>
#include <sstream>

#include "InfoPanel.h"
#include "KeyMap.h"
#include "MueDevice.h"
#include "PortBuffers.h"
#include "ScreenTable.h"

namespace shelltest {

namespace {

// The sink words the cases publish: wheel diameters from the vehicle, the
// two inching enables, the fault codes, the speed and the battery voltage.
const struct {
    // Each entry is a port number and a word index within that port. ResetSettings zeroes every
    // listed pair, including words a case set without going through Publish.
    int port, word;
} kPublished[] = {{300, 0},  {300, 2},  {300, 3},  {300, 4},  {300, 5},   {300, 6},  {300, 7},
                  {1215, 0}, {1715, 0}, {1804, 0}, {3300, 9}, {1020, 3}, {1020, 10}};

// Valid range for wheel words 2..7 of port 301 whenever the wheel send bit is set in word 0; for
// example, 1050 passes and 1015 fails.
constexpr unsigned short kLowestDiameter = 1016;
constexpr unsigned short kHighestDiameter = 1097;
// Valid inching range in tenths, 0.5..1.5 km/h; SendableTenths also accepts 0.
constexpr unsigned short kLowestInchingTenths = 5;
constexpr unsigned short kHighestInchingTenths = 15;
// GoTo treats screens 0..kLastScreen as one ring of kLastScreen+1 entries.
constexpr int kLastScreen = ScreenSoftwareVer;

}  // namespace

void SettingsBus::SetUp()
{
    mue_sim::InProcessDevice().SetRecordFrames(false);  // long runs keep no frame list
    LayoutTest::SetUp();   // the store's start values first, then this suite's own
    ResetSettings();
    InfoPanel* panel = InfoPanel::getInstance();
    // An open panel menu would take Enter and Down away from the screens, so the menu button is
    // pressed to close it.
    if (panel->m_MenuActive != 0)
        layout().menu_Button();
    // Fetches the zeroed bus words and runs one tick, so the after-tick checks also cover the
    // reset start state.
    Poll();
}

void SettingsBus::TearDown()
{
    // Resets before frame recording is turned back on, so the next suite starts from the default
    // settings.
    ResetSettings();
    display().Reset();
    mue_sim::InProcessDevice().SetRecordFrames(true);
}

void SettingsBus::ResetSettings()
{
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    // Zeroes both the fixed list and the words recorded by Publish, then empties the set so the
    // next case tracks only its own words.
    for (const auto& word : kPublished)
        device.SetSinkWord(word.port, word.word, 0);
    for (const auto& word : published_)
        device.SetSinkWord(word.first, word.second, 0);
    published_.clear();
    // Removes these two working files so that nothing one case wrote is still there for the next
    // case.
    std::remove("ActualSpeedVal.txt");
    std::remove("wheeldiameteroutput.txt");

    ReadMVBData& s = store();
    s.StoredActualSpeedVal = 0;
    s.InchingSpeedTenths = 0;
    s.ActualSpeedVal = 0;
    s.InchingUpPressed = s.InchingDownPressed = 0;
    for (unsigned short& d : s.WheelDiameters)
        d = kStartDiameter;
    for (unsigned short& d : s.ReceivedWheelDiameters)
        d = 0;
    s.WheelDiameterDataValid = s.WheelDiameterSendFlag = s.WheelDiameterCursor = 0;
    s.WheelDiameterEditing = s.WheelDiameterState = 0;
    s.PasswordUnlocked = s.EnteredPassword = s.PasswordReturnScreen = 0;
    s.EnteredLocoNumber = 0;
    s.CurrentScreen = 0;
    s.FaultAcknowledge = 0;
    s.EventState = 0;
    s.EnergyMenuRequest = s.InchingMenuRequest = 0;
    for (unsigned short& flag : s.MotorIsolationFlags)
        flag = 0;
    s.MotorIsolationCursor = 0;
    s.TripResetRequest = 0;
    s.FunctionKeyMode = FunctionKeyStart;
    // Starts port 301 empty, so the send-bit and word-1 checks in CheckAfterTick cannot react to
    // values left by an earlier case.
    for (unsigned short& w : DDU_301)
        w = 0;

    // The widgets keep their own copies of the wheel and loco values; without this they would show
    // the last case's edits even though the store was reset.
    WheelDiameter& wheel = layout().m_WheelDiameter;
    wheel.m_Editing = wheel.m_Changed = wheel.m_CommitRequest = wheel.m_UpStep = wheel.m_DownStep = 0;
    wheel.m_LastDataValid = 0;
    for (int row = 0; row < WheelDiameter::kRows; ++row)
        wheel.m_Values[row] = kStartDiameter;
    LocoNumner& loco = layout().m_LocoNumner;
    loco.m_EnteredNumber = 0;
    loco.m_OverRange = false;
    loco.m_NumberConfirmed = 0;
    // Settled, with the seen values at zero, matching the zero speeds just put in the store.
    inchingSettled_ = true;
    seenSetTenths_ = seenInchingTenths_ = 0;
}

// Compares the current set and sent tenths with the values seen last; any difference marks an edit
// as pending. Only CheckAfterKey sets the flag back, after Enter or Cancel on screen 13. For
// example, seen 6/6 and an Up making the set speed 7 clears the flag until the next Enter.
void SettingsBus::SeeInchingSpeeds()
{
    const unsigned short set = InchingMode::SpeedTenths(store().StoredActualSpeedVal);
    const unsigned short sent = store().InchingSpeedTenths;
    if (set != seenSetTenths_ || sent != seenInchingTenths_)
        inchingSettled_ = false;
    seenSetTenths_ = set;
    seenInchingTenths_ = sent;
}

void SettingsBus::Publish(int port, int word, unsigned short value)
{
    // Records the pair so ResetSettings zeroes it; the value reaches the port buffers with the
    // next Poll.
    published_.insert({port, word});
    mue_sim::InProcessDevice().SetSinkWord(port, word, value);
}

void SettingsBus::Poll()
{
    // Fetch first, so the tick decodes the words just published.
    store().FetchData();
    display().Tick();
    CheckAfterTick();
}

void SettingsBus::Key(unsigned char key)
{
    // The snapshot must come before Press, because CheckAfterKey compares against the state before
    // the key.
    const BeforeKey before = SeeBeforeKey(BusKeyAction(key));
    display().Press(key);
    CheckAfterKey(before);
    CheckAfterTick();
}

void SettingsBus::KeyboardKey(unsigned keyval)
{
    const BeforeKey before = SeeBeforeKey(KeyboardAction(keyval));
    // A minimal press event: only type and keyval are set. It goes straight to OnKeyPress, and the
    // tick afterwards refreshes the layout.
    GdkEventKey event = {};
    event.type = GDK_KEY_PRESS;
    event.keyval = keyval;
    layout().OnKeyPress(&event);
    display().Tick();
    CheckAfterKey(before);
    CheckAfterTick();
}

void SettingsBus::Fail(const std::string& what)
{
    // Non-fatal, so the case keeps running; failed_ lets long runs stop at the first finding.
    ADD_FAILURE() << what;
    failed_ = true;
}

const char* SettingsBus::Cover()
{
    BasicLayout& l = layout();
    // The pop-up is checked first, so it is the one named when both the pop-up and the table are
    // on the layout.
    if (l.m_WarningPopup.get_parent() == &l)
        return "fault pop-up";
    return l.m_DiagnosticScreen.get_parent() == &l ? "diagnostics table" : nullptr;
}

std::vector<std::pair<std::string, double>> SettingsBus::Settings()
{
    const ReadMVBData& s = store();
    // The order of entries is fixed, because CheckAfterKey compares the before and after lists by
    // index.
    std::vector<std::pair<std::string, double>> values = {
        {"set speed", s.StoredActualSpeedVal},      {"inching tenths", s.InchingSpeedTenths},
        {"trip reset", s.TripResetRequest},         {"loco number", s.EnteredLocoNumber},
        {"wheel send flag", s.WheelDiameterSendFlag},
        // Word 0 without the send bits, which follow the screen, and the
        // acknowledge bit (Home's own on the pop-up).
        {"port 301 word 0", DDU_301[0] & 0x7E},
    };
    // Six entries each for the isolation flags and the wheel diameters, indices 0..5.
    for (int i = 0; i < 6; ++i) {
        values.emplace_back("isolation " + std::to_string(i), s.MotorIsolationFlags[i]);
        values.emplace_back("wheel " + std::to_string(i), s.WheelDiameters[i]);
    }
    // Word 0 is already listed above in masked form; these are the other setting words compared.
    for (int word : {1, 2, 3, 4, 5, 6, 7, 8, 10})
        values.emplace_back("port 301 word " + std::to_string(word), DDU_301[word]);
    return values;
}

SettingsBus::BeforeKey SettingsBus::SeeBeforeKey(KeyAction action)
{
    // Runs first, so a change the previous tick made is taken into account before this key, not
    // blamed on it.
    SeeInchingSpeeds();
    BasicLayout& l = layout();
    BeforeKey before;
    before.action = action;
    before.target = l.m_TargetScreen;
    before.inching = store().InchingSpeedTenths;
    before.cover = Cover();
    // True only when screen 13 is chosen, keys are enabled, no fault pop-up or diagnostics mode is
    // active and nothing covers the layout.
    before.inchingInFront = l.m_TargetScreen == ScreenInchingMode && l.m_KeysEnabled == 1 &&
                            l.m_FaultPopupActive == 0 && l.m_DiagnosticMode == DiagnosticTableClosed && !before.cover;
    before.menuOpen = InfoPanel::getInstance()->m_MenuActive != 0;
    before.shownSetSpeed = l.m_InchingMode.m_SetSpeedRow.ValueLabel.get_text();
    before.setSpeed = InchingMode::SpeedTenths(store().StoredActualSpeedVal);
    before.settings = Settings();
    return before;
}

namespace {

// 0 or 5..15; for example, 4 and 16 fail and 15 passes.
bool SendableTenths(unsigned tenths)
{
    return tenths == 0 || (tenths >= kLowestInchingTenths && tenths <= kHighestInchingTenths);
}

// A set speed text in the whole tenths the vehicle takes, as Enter sends it.
unsigned short TenthsOf(const std::string& text)
{
    // strtof parses the leading number; text with no number parses as 0.0.
    return InchingMode::SpeedTenths(std::strtof(text.c_str(), nullptr));
}

std::string TenthsText(unsigned short tenths)
{
    std::ostringstream text;
    // Default stream formatting: 7 becomes "0.7", 10 becomes "1" and 0 becomes "0", the same form
    // the checks compare with label text.
    text << static_cast<float>(tenths / 10.0);
    return text.str();
}

}  // namespace

void SettingsBus::CheckAfterTick()
{
    BasicLayout& l = layout();
    const unsigned short screen = l.m_TargetScreen;
    // The page is only checked for screens listed in kScreenTable with a page of 0 or more.
    if (screen < kScreenCount && kScreenTable[screen].page >= 0 &&
        l.m_ScreenBook.get_current_page() != kScreenTable[screen].page)
        Fail("page " + std::to_string(l.m_ScreenBook.get_current_page()) + " in front of screen " +
             std::to_string(screen));
    // What the layout says is in front (the bench tour reads it): the panel
    // over the screen, else the screen chosen.
    const char* cover = Cover();
    // Which screen should be in front: the pop-up or the diagnostics screen when a panel covers
    // the layout, otherwise the target screen.
    short front = static_cast<short>(screen);
    if (cover)
        front = l.m_WarningPopup.get_parent() == &l ? ScreenFaultPopup : ScreenDiagnostics;
    if (l.ScreenInFront() != front)
        Fail("the layout says screen " + std::to_string(l.ScreenInFront()) + " is in front of screen " +
             std::to_string(front));
    // The grid must be on the layout exactly while the subsystem status screen is chosen, and the
    // mini box exactly while the grid is not.
    const bool grid = l.m_SubsystemStatus.get_parent() == &l;
    const bool miniBox = l.m_MiniStatusBox.get_parent() == &l;
    if (grid != (screen == ScreenSubsystemStatus) || miniBox == grid)
        Fail("subsystem grid " + std::string(grid ? "on" : "off") + ", mini box " + (miniBox ? "on" : "off") +
             " with screen " + std::to_string(screen));

    if (!SendableTenths(DDU_301[1]))
        Fail("port 301 word 1 carries " + std::to_string(DDU_301[1]) + " tenths");
    if (!SendableTenths(store().InchingSpeedTenths))
        Fail("the store holds " + std::to_string(store().InchingSpeedTenths) + " inching tenths");
    // Bit 15 of word 0 is the wheel send bit; while it is set, each of words 2..7 must lie in
    // 1016..1097.
    if (DDU_301[0] & 0x8000u) {
        for (int word = 2; word < 8; ++word)
            if (DDU_301[word] < kLowestDiameter || DDU_301[word] > kHighestDiameter)
                Fail("wheel send bit with word " + std::to_string(word) + " = " + std::to_string(DDU_301[word]));
    }
    if (store().EnteredLocoNumber > 65535u)
        Fail("loco number " + std::to_string(store().EnteredLocoNumber) + " committed");
    // Runs before the display check, so a speed change made by this tick marks an edit as pending.
    SeeInchingSpeeds();
    // Checked only when screen 13 is both chosen and shown.
    if (screen == ScreenInchingMode && l.m_ShownScreen == ScreenInchingMode) {
        const std::string shown = l.m_InchingMode.m_SetSpeedRow.ValueLabel.get_text();
        const std::string tenths = TenthsText(InchingMode::SpeedTenths(store().StoredActualSpeedVal));
        if (shown != tenths)
            Fail("the inching screen shows " + shown + " for a set speed of " + tenths);
        // Word 1 was written by this tick: what goes out is what is shown.
        if (inchingSettled_ && store().InchingSendFlag == 1 && shown != TenthsText(DDU_301[1]))
            Fail("the inching screen shows " + shown + " with no edit pending while port 301 word 1 carries " +
                 std::to_string(DDU_301[1]) + " tenths");
    }
}

void SettingsBus::CheckAfterKey(const BeforeKey& before)
{
    const unsigned short inching = store().InchingSpeedTenths;
    // Enter only counts with the menu closed, because an open menu takes Enter.
    const bool enterOnInching = before.action == KeyAction::Enter && before.inchingInFront && !before.menuOpen;
    // Cancel reaches the screen with the text panel's menu open too.
    const bool cancelOnInching = before.action == KeyAction::Cancel && before.inchingInFront;
    bool settles = false;
    if (enterOnInching) {
        // The stored speed must equal the tenths of the label when they are sendable, and
        // otherwise stay unchanged. For example, "0.7" must store 7, while "0.4" must leave the
        // earlier value.
        const unsigned short shown = TenthsOf(before.shownSetSpeed);
        settles = SendableTenths(shown);
        const unsigned short expected = settles ? shown : before.inching;
        if (inching != expected)
            Fail("Enter on " + before.shownSetSpeed + " km/h stored " + std::to_string(inching) + " tenths");
    } else if (cancelOnInching) {
        // Cancel always settles, and must leave 0 tenths stored, a "0" label and a zero set speed.
        settles = true;
        const std::string shown = layout().m_InchingMode.m_SetSpeedRow.ValueLabel.get_text();
        if (inching != 0 || shown != "0" || store().StoredActualSpeedVal != 0.0f)
            Fail("Cancel on " + before.shownSetSpeed + " km/h shows " + shown + " and stores " +
                 std::to_string(inching) + " tenths");
    } else if (inching != before.inching) {
        // Any other key that changes the inching speed fails.
        Fail("inching speed " + std::to_string(before.inching) + " -> " + std::to_string(inching) +
             " without Enter or Cancel on 13");
    }
    // Up reaches the screen even with the menu open; Down only reaches it with the menu closed.
    const bool stepOnInching = before.inchingInFront && (before.action == KeyAction::Up ||
                                                         (before.action == KeyAction::Down && !before.menuOpen));
    const unsigned short setSpeed = InchingMode::SpeedTenths(store().StoredActualSpeedVal);
    // A step that left the set speed unchanged passes; a step that moved it must land within 5..15
    // tenths, so going from 5 to 4 fails.
    if (stepOnInching && setSpeed != before.setSpeed &&
        (setSpeed < kLowestInchingTenths || setSpeed > kHighestInchingTenths))
        Fail("a step took the set speed from " + TenthsText(before.setSpeed) + " to " + TenthsText(setSpeed));
    if (before.cover) {
        const auto after = Settings();
        // Under a cover every setting must be unchanged. NaN is compared separately because NaN !=
        // NaN would count as a change.
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i].second != before.settings[i].second &&
                !(std::isnan(after[i].second) && std::isnan(before.settings[i].second))) {
                std::ostringstream what;
                what << after[i].first << " " << before.settings[i].second << " -> " << after[i].second
                     << " by a key under the " << before.cover << " on screen " << before.target;
                Fail(what.str());
            }
    }
    // Settled is set back only after this call, so a change noticed here cannot undo an accepted
    // Enter or a Cancel.
    SeeInchingSpeeds();
    if (settles)
        inchingSettled_ = true;
    const int edit = layout().m_LocoNumberEditState;
    // Edit state 4 must never remain after a key, and state 3 requires the number to be confirmed
    // already.
    if (edit == 4 || (edit == 3 && layout().m_LocoNumner.m_NumberConfirmed != 1))
        Fail("loco-number edit waits in state " + std::to_string(edit) + " with the number not confirmed");
}

void SettingsBus::GoTo(unsigned short screen)
{
    for (int step = 0; step <= kLastScreen && layout().m_TargetScreen != screen; ++step) {
        // ahead is the forward distance around the ring. Right is used when it is at most half the
        // ring, Left otherwise. For example, going from screen 2 to screen 0 gives ahead =
        // kLastScreen-1, so Left is pressed twice.
        const int ahead = (screen - layout().m_TargetScreen + kLastScreen + 1) % (kLastScreen + 1);
        Key(ahead <= (kLastScreen + 1) / 2 ? BusKeyRight : BusKeyLeft);
    }
    // The loop is bounded to one lap of the ring; if the target is still not reached, the assert
    // ends the case.
    ASSERT_EQ(screen, layout().m_TargetScreen);
}

void SettingsBus::Type(const std::string& cells)
{
    for (char c : cells) {
        // 'C' maps to cell 10, 'K' to cell 12, '0' to cell 11, and '1'..'9' to cells 1..9.
        const int cell = c == 'C' ? 10 : c == 'K' ? 12 : c == '0' ? 11 : c - '0';
        const std::int16_t selected = layout().m_TargetScreen == ScreenPassword
                                          ? layout().m_Password.m_SelectedCell
                                          : layout().m_LocoNumner.m_SelectedCell;
        // Right presses needed to reach the cell, counted modulo 12. For example, with cell 3
        // selected, '8' takes 5 presses and 'K' takes 9, each followed by Enter.
        for (int moves = (cell - selected + 12) % 12; moves > 0; --moves)
            Key(BusKeyRight);
        Key(BusKeyEnter);
    }
}

void SettingsBus::Unlock()
{
    const unsigned short screen = layout().m_TargetScreen;
    // Enter on the settings screen leads to the password screen; after the cells are typed the
    // layout must return to the starting screen and unlock.
    Key(BusKeyEnter);
    ASSERT_EQ(ScreenPassword, layout().m_TargetScreen);
    Type("8316K");
    ASSERT_EQ(screen, layout().m_TargetScreen);
    ASSERT_EQ(1, store().PasswordUnlocked);
}

void SettingsBus::Run(const std::string& script)
{
    static const struct {
        const char* word;
        unsigned char key;
    } kKeys[] = {{"U", BusKeyUp},       {"D", BusKeyDown},  {"L", BusKeyLeft}, {"R", BusKeyRight},
                 {"E", BusKeyEnter},    {"C", BusKeyCancel}, {"M", BusKeyMenu}, {"H", BusKeyHome},
                 {"F3", BusKeyF3}};
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        bool done = false;
        // Tries every key word; a match presses that key and skips the other forms below.
        for (const auto& key : kKeys)
            if (word == key.word) {
                Key(key.key);
                done = true;
            }
        if (done)
            continue;
        if (word == "T")
            Poll();
        else if (word.rfind("go:", 0) == 0)
            GoTo(static_cast<unsigned short>(std::stoi(word.substr(3))));
        else if (word.rfind("type:", 0) == 0)
            Type(word.substr(5));
        else if (word.rfind("fault:", 0) == 0) {
            // The fault code goes on port 1804 word 0, and the poll applies it at once.
            Publish(1804, 0, static_cast<unsigned short>(std::stoi(word.substr(6))));
            Poll();
        } else if (word.rfind("inching:", 0) == 0) {
            // "inching:1" publishes 0x4000; any other suffix publishes 0.
            Publish(1715, 0, word.substr(8) == "1" ? 0x4000 : 0);
            Poll();
        } else
            ADD_FAILURE() << "unknown script word " << word;
    }
}

}  // namespace shelltest
