// Renders the whole window into renders/pages/<name>.png and checks every
// label of it, whatever screen is in front: every screen as the driver steps
// to it, the energy, loco-number, password and wheel-diameter screens in the
// states their pages change in (a number refused and confirmed, a wrong and
// a right code), every page of the text panel, its USB messages, the fault
// pop-up with long texts, and the panels over the screens (the inching
// screen reached by the text panel's jump from the subsystem grid, the
// diagnostics table over it and over the grid). The pages must sit within
// the notebook, clear of the title bar's right edge and the mini-grid frames
// below, and each text inside its box. Runs from the build directory (its
// ./Images is the built picture set, copied into a temporary working
// directory for the settings files and the log), on a store without the
// bus, driven by its own decode tick.
#include "BasicLayout.h"
#include "InfoPanel.h"
#include "KeyMap.h"
#include "PortBuffers.h"
#include "ReadMVBData.h"
#include "TestSupport.h"

#include <gtkmm.h>

#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ReadMVBData& Store() { return *ReadMVBData::instance; }

void Tick()
{
    Store().PrintKey();
    testsupport::DrainEvents();
}

void Keys(BasicLayout& layout, std::initializer_list<unsigned char> keys)
{
    for (unsigned char key : keys) {
        layout.KeyPressed(key);
        Tick();
    }
}

// The keypad cells in turn from the selected one, moving right (C clear,
// K ok), each entered.
void Type(BasicLayout& layout, std::int16_t& selected, const char* cells)
{
    for (const char* c = cells; *c; ++c) {
        const int cell = *c == 'C' ? 10 : *c == 'K' ? 12 : *c == '0' ? 11 : *c - '0';
        for (int moves = (cell - selected + 12) % 12; moves > 0; --moves)
            Keys(layout, {BusKeyRight});
        Keys(layout, {BusKeyEnter});
    }
}

// Where the pictures go: renders/pages/ of the build directory.
std::string& RenderDir()
{
    static std::string dir;
    return dir;
}

// The whole window, and every text it shows; with `picture` false the texts
// are checked without saving the picture.
bool Save(Gtk::OffscreenWindow& window, const std::string& name, bool picture = true)
{
    for (int round = 0; round < 10; ++round)
        testsupport::DrainEvents();
    const ::testing::AssertionResult rendered =
        testsupport::SaveRender(window, 800, 600, picture ? RenderDir() + name + ".png" : "", &window);
    std::cout << (rendered ? "rendered " : "FAILED ") << name << " " << rendered.message() << std::endl;
    return static_cast<bool>(rendered);
}

// Two digits: the pictures sort in the order they were taken.
std::string Two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// The text panel's menu: the cursor to row `row` (from the top, where each
// list starts it), then Enter.
void PanelRow(BasicLayout& layout, int row)
{
    for (int down = 0; down < row; ++down)
        Keys(layout, {BusKeyDown});
    Keys(layout, {BusKeyEnter});
}

}  // namespace

// A diagnostics log of a few faults, newest last.
std::string Log()
{
    const char* const messages[] = {"Main circuit breaker tripped", "Battery voltage low", "Brake pipe pressure low",
                                    "Fire detected in machine room"};
    std::string log;
    for (int n = 1; n <= 6; ++n)
        log += "\"" + std::to_string(n) + "\" \" F01" + std::to_string(10 + n) + "P1\" \" 1\" \" SS " +
               std::to_string(10 + n) + " \" \" 2024-05-06  14:" + std::to_string(10 + n) + ":59\" \" " +
               messages[n % 4] + "\" \" " + std::to_string(n % 3 + 1) + "\"\n";
    return log;
}

int main()
{
    char* built = ::getcwd(nullptr, 0);
    const std::string buildDir = built ? built : ".";
    std::free(built);
    RenderDir() = buildDir + "/renders/pages/";
    testsupport::TempWorkDir work;
    if (!testsupport::CopyFolder(buildDir + "/Images", "Images")) {
        std::cout << "could not copy the pictures" << std::endl;
        return 1;
    }
    work.WriteFile("DiagnosticsData.csv", Log());
    // Sticks are looked for here; the first one comes near the end.
    ::mkdir("media", 0755);
    ::setenv("CABDISPLAY_MEDIA", (work.path() + "/media").c_str(), 1);
    testsupport::InitToolkit();
    ReadMVBData::instance = new ReadMVBData(ReadMVBData::StartValuesOnly{});
    ReadMVBData& store = Store();
    store.TripMotoringEnergy = 1234;
    store.TripRegeneratingEnergy = 567;
    store.TotalMotoringEnergy = 4294967295u;
    store.TotalRegeneratingEnergy = 2345678;
    for (unsigned short& d : store.WheelDiameters)
        d = 1050;
    BasicLayout* layout = new BasicLayout;
    Gtk::OffscreenWindow window;
    window.set_default_size(800, 600);
    window.add(*layout);
    window.show_all();
    Tick();
    bool ok = true;

    // Every screen the right key steps to, 0 to 17, and back to 0.
    for (int screen = 0; screen <= 17; ++screen) {
        ok = Save(window, "Screen" + Two(screen)) && ok;
        Keys(*layout, {BusKeyRight});
    }

    // 9: the counters, the reset button just pressed.
    for (int step = 0; step < 9; ++step)
        Keys(*layout, {BusKeyRight});
    Keys(*layout, {BusKeyEnter});
    ok = Save(window, "EnergyMonitoring") && ok;

    // 14: 321 accepted, then 70000 refused: "Confirm" red, the edit ended.
    store.LocoNumber = 321;
    Keys(*layout, {BusKeyRight, BusKeyRight, BusKeyRight, BusKeyRight, BusKeyRight, BusKeyMenu, BusKeyEnter});
    Type(*layout, layout->m_LocoNumner.m_SelectedCell, "321K");
    ok = Save(window, "LocoNumner_Accepted") && ok;
    Keys(*layout, {BusKeyMenu, BusKeyEnter});
    Type(*layout, layout->m_LocoNumner.m_SelectedCell, "C7000");
    ok = Save(window, "LocoNumner_Typing") && ok;
    Type(*layout, layout->m_LocoNumner.m_SelectedCell, "0K");
    ok = Save(window, "LocoNumner_Refused") && ok;

    // 16, unlocked: the vehicle reports 1000 on every bogie, the third row
    // is being edited and its first step went to the lower limit.
    Keys(*layout, {BusKeyRight, BusKeyRight, BusKeyEnter});
    Type(*layout, layout->m_Password.m_SelectedCell, "8316K");
    DDU_300[0] = 0x8000;
    for (int word = 2; word < 8; ++word)
        DDU_300[word] = 1000;
    Tick();
    ok = Save(window, "WheelDiameter_Received") && ok;
    Keys(*layout, {BusKeyDown, BusKeyDown, BusKeyEnter, BusKeyUp});
    ok = Save(window, "WheelDiameter_Editing") && ok;

    // From the subsystem grid (screen 1), the text panel's "3. Process
    // information", "3. Inching": the inching screen with the mini status
    // box back in place of the grid; then f3: the table over it.
    store.StoredActualSpeedVal = 1.45f;
    store.ActualSpeed = 0.8f;
    Keys(*layout, {BusKeyHome, BusKeyRight});
    ok = Save(window, "SubsystemStatus") && ok;
    Keys(*layout, {BusKeyMenu, BusKeyDown, BusKeyDown, BusKeyEnter, BusKeyDown, BusKeyDown, BusKeyEnter});
    ok = Save(window, "Jump_1_to_13") && ok;
    Keys(*layout, {BusKeyF3});
    ok = Save(window, "Diagnostics_over_13") && ok;
    // Over the subsystem grid.
    Keys(*layout, {BusKeyHome, BusKeyRight, BusKeyF3});
    ok = Save(window, "Diagnostics_over_1") && ok;

    // 18, asked for by 15: it shows the outcome of the last code until the
    // next OK: the right one typed for 16 above, then OK with nothing typed.
    Keys(*layout, {BusKeyHome, BusKeyLeft, BusKeyLeft, BusKeyLeft, BusKeyEnter});
    ok = Save(window, "Password_AfterTheRightCode") && ok;
    Type(*layout, layout->m_Password.m_SelectedCell, "K");
    Keys(*layout, {BusKeyEnter});
    ok = Save(window, "Password_AfterAWrongCode") && ok;

    // The text panel on the main screen: every page of its menu, the 30
    // subsystem pages and the browse mode with texts longer than its rows.
    BrouseModeHeading = "SS22 : BRAKE_SYSTEM_OF_THE_LEADING_BOGIE";
    BrouseModeMsg = "Brake pipe pressure below the release level of the driver's brake valve";
    Keys(*layout, {BusKeyHome, BusKeyMenu});
    ok = Save(window, "Panel_MainMenu") && ok;
    PanelRow(*layout, 0);
    ok = Save(window, "Panel_VehicleDiagnostics") && ok;
    PanelRow(*layout, 0);
    for (int page = 1; page <= 30; ++page) {
        ok = Save(window, "Panel_Subsystem" + Two(page), page == 1 || page == 30) && ok;
        Keys(*layout, {BusKeyEnter});
    }
    Keys(*layout, {BusKeyCancel});
    PanelRow(*layout, 1);
    ok = Save(window, "Panel_SecondLoco") && ok;
    Keys(*layout, {BusKeyCancel});
    PanelRow(*layout, 2);
    ok = Save(window, "Panel_BrowseMode") && ok;
    Keys(*layout, {BusKeyCancel, BusKeyCancel});
    PanelRow(*layout, 1);
    ok = Save(window, "Panel_TrainBus") && ok;
    Keys(*layout, {BusKeyCancel});
    PanelRow(*layout, 2);
    ok = Save(window, "Panel_ProcessInformation") && ok;
    PanelRow(*layout, 1);
    ok = Save(window, "Panel_CommissioningData") && ok;
    PanelRow(*layout, 0);
    ok = Save(window, "Panel_DiagnosticDataSets") && ok;
    Keys(*layout, {BusKeyCancel});
    PanelRow(*layout, 2);
    ok = Save(window, "Panel_Simulation") && ok;
    Keys(*layout, {BusKeyCancel});
    PanelRow(*layout, 1);
    ok = Save(window, "Panel_NodeInformation") && ok;
    Keys(*layout, {BusKeyMenu});

    // A fault whose texts in the look-up table are longer than their
    // fields: the pop-up over the window, then the main screen again.
    std::string detail;
    while (detail.size() < 2000)
        detail += "Check the oil level and the Buchholz relay before closing the breaker. ";
    work.WriteFile("LookUpError.csv", "\"F0101P1\",\"SS01 : MAIN_POWER_OF_THE_TRANSFORMER\",\"Main circuit "
                                      "breaker opened by the protection relay of the transformer, oil temperature "
                                      "above the limit set by the relay\",\"" + detail + "\"\n");
    DDA2_1804[0] = 10101;
    Tick();
    ok = Save(window, "FaultPopup_LongTexts") && ok;
    DDA2_1804[0] = 0;
    Tick();
    ok = Save(window, "FaultPopup_Gone") && ok;

    // A stick: "USB Device Detected!", then f1 and the log copied.
    ::mkdir("media/STICK", 0755);
    Tick();
    ok = Save(window, "Usb_Detected") && ok;
    Keys(*layout, {BusKeyF1});
    testsupport::WaitFor([&] {
        Tick();
        return store.UsbCopyStatus == 2;
    }, 10000);
    Tick();
    ok = Save(window, "Usb_Copied") && ok;
    window.remove();
    return ok ? 0 : 1;
}
