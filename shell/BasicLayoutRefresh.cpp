// The 100 ms refresh: fault pop-up control, then the refresh work of the
// screen in front (the main page, the bars, the caption, the title bar and
// the mini status grids around the notebook).
#include "BasicLayout.h"

#include "CompSupport.h"
#include "Conversions.h"
#include "InfoPanel.h"
#include "MediaListing.h"
#include "ReadMVBData.h"

namespace {

// Every refresh function reads and writes this one shared store instance through the reference
// returned here.
ReadMVBData& Store() { return *ReadMVBData::getInstance(); }

// Sets a label's text and colour (none: the colour stays), touching the
// widget only when either differs from what it shows.
void ShowLabel(Gtk::Label& label, const std::string& text, const char* colour)
{
    compsupport::ShowText(label, text);
    if (colour)
        compsupport::ShowForeground(label, Gdk::Color(colour));
}

// Button1 pictures are used only by the mini status grid and Button2 pictures by the state and
// pressure grids; in the mini status grid a value of 1 selects the OFF picture.
const char kButton1On[] = "./Images/Button1ON.png";
const char kButton1Off[] = "./Images/Button1OFF.png";
const char kButton2On[] = "./Images/Button2ON.png";
const char kButton2Off[] = "./Images/Button2OFF.png";

// A cell of the mini status grid and the status element that drives it.
struct MiniStatusCell {
    unsigned char element;  // index into SubsystemStates
    unsigned char row, column;
    signed char motor;      // motor grid column it also drives; -1 none
};

// Columns fill top to bottom for rows 0 to 4, then row 5 runs across; elements 19 and 21 have no
// cell. Cells 22 to 24 and 27 to 29 also drive motor columns 0 to 5; for example, element 29 sits
// at row 5, column 2 and drives motor column 3.
const MiniStatusCell kMiniStatusCells[30] = {
    {0, 0, 0, -1},  {1, 1, 0, -1},  {2, 2, 0, -1},  {3, 3, 0, -1},  {4, 4, 0, -1},  {5, 0, 1, -1},
    {6, 1, 1, -1},  {7, 2, 1, -1},  {8, 3, 1, -1},  {9, 4, 1, -1},  {10, 0, 2, -1}, {11, 1, 2, -1},
    {12, 2, 2, -1}, {13, 3, 2, -1}, {14, 4, 2, -1}, {15, 0, 3, -1}, {16, 1, 3, -1}, {17, 2, 3, -1},
    {18, 3, 3, -1}, {20, 4, 3, -1}, {22, 0, 4, -1}, {23, 1, 4, -1}, {24, 2, 4, 0},  {25, 3, 4, 1},
    {26, 4, 4, 2},  {27, 5, 0, -1}, {28, 5, 1, -1}, {29, 5, 2, 3},  {30, 5, 3, 4},  {31, 5, 4, 5},
};
// The status element whose cell also switches its caption between applied and released.
const unsigned char kBcAppliedElement = 20;

// A cell of the locomotive state grid.
struct StateCell {
    // Pointers to members let one loop read the store field and update the matching cache for all
    // eight cells.
    unsigned short ReadMVBData::*field;
    unsigned short BasicLayout::*cache;
    unsigned char row, column;
    bool oneIsOn;      // 1 shows the ON picture (else 1 shows OFF)
    bool otherIsOff;   // values other than 0 and 1 show OFF (else they are only cached)
};

// Worked cases: ParkingBrakeApplied 0 shows ON and 1 shows OFF, and 2 is only cached.
// LineFrequencyOk 2 shows OFF because otherIsOff is set and only 1 counts as on.
const StateCell kStateCells[8] = {
    {&ReadMVBData::VcbClosed, &BasicLayout::m_LastVcbClosed, 0, 0, true, false},
    {&ReadMVBData::ParkingBrakeApplied, &BasicLayout::m_LastParkingBrakeApplied, 1, 0, false, false},
    {&ReadMVBData::IdleState, &BasicLayout::m_LastIdleState, 0, 1, false, false},
    {&ReadMVBData::DirectionForward, &BasicLayout::m_LastDirectionForward, 1, 1, true, false},
    {&ReadMVBData::VcuRedundant, &BasicLayout::m_LastVcuRedundant, 0, 2, true, false},
    {&ReadMVBData::LineFrequencyOk, &BasicLayout::m_LastLineFrequencyOk, 1, 2, true, true},
    {&ReadMVBData::ShuntingMode, &BasicLayout::m_LastShuntingMode, 0, 3, true, true},
    {&ReadMVBData::DirectionReverse, &BasicLayout::m_LastDirectionReverse, 1, 3, true, true},
};

// An indicator picture switched by a 0/1 flag.
struct IndicatorCell {
    unsigned short ReadMVBData::*field;
    unsigned short BasicLayout::*cache;
    // Passed as the first argument to the indicator grid's UpdateValues; type 2 is kept for the
    // train brake lamp drawn after the flag loop.
    int type;
};

const IndicatorCell kIndicatorCells[3] = {
    {&ReadMVBData::BlKeyActive, &BasicLayout::m_LastBlKeyActive, 1},
    {&ReadMVBData::BcAppliedIcon, &BasicLayout::m_LastBcAppliedIcon, 3},
    {&ReadMVBData::WheelSlip, &BasicLayout::m_LastWheelSlip, 4},
};

// A cell of the pressure and sanding grid switched by a flag.
struct PressureCell {
    unsigned short ReadMVBData::*field;
    unsigned short BasicLayout::*cache;
    // The column in row 0 of the pressure grid; column 0 holds the brake pipe caption.
    unsigned char column;
    const char* pictureOn1;
    const char* captionOn1;
    const char* pictureOther;
    const char* captionOther;
};

// Any value other than 1, including 0 and out-of-range values, takes the "Other" picture and
// caption.
const PressureCell kPressureCells[3] = {
    {&ReadMVBData::MainReservoirLow, &BasicLayout::m_LastMainReservoirLow, 1, kButton2Off, "MR <5.6\nkg/cm^2",
     kButton2On, "MR >6.4\nkg/cm^2"},
    {&ReadMVBData::BpcsOn, &BasicLayout::m_LastBpcsOn, 2, kButton2On, "BPCS \nON", kButton2Off, "BPCS\nOFF"},
    {&ReadMVBData::SandingOn, &BasicLayout::m_LastSandingOn, 3, kButton2On, "Sanding\nON", kButton2Off,
     "Sanding\nOFF"},
};

// An earth-fault lamp of the title bar.
struct EarthFaultLamp {
    // Pointer to the title bar label the lamp colours; its text is rewritten unchanged, so only
    // the colour shows the state.
    Gtk::Label TitleBar::*label;
    const char* text;
    const char* lit;
};

const EarthFaultLamp kEarthFaultLamps[3] = {
    {&TitleBar::EfPLabel, "EF/P", "red"},
    {&TitleBar::EfCLabel, "EF/C", "red"},
    {&TitleBar::EfALabel, "EF/A", "RED"},
};

}  // namespace

// Class-wide flags that start at 0 and are set to 1 after the first report; the shown code never
// resets them, so each report happens once per process.
unsigned short BasicLayout::MCE_DetectectionState = 0;
unsigned short BasicLayout::throttlepossition = 0;

void BasicLayout::UpdateValues()
{
    // Each picture file is checked once per refresh, however often it is shown.
    compsupport::PictureCheckRound pictureCheck;
    ReadMVBData& store = Store();
    // Fault code bands: 0 to 10100 closes the pop-up, clears the acknowledge, re-enables keys and
    // returns to the target screen. 10101 to 59999 switches to the pop-up screen, for example
    // 20000. Codes of 60000 and above change nothing here, so the previous refresh's state stays.
    const unsigned short code = store.FaultCode;
    if (code <= 10100) {
        TakePanelOff(m_WarningPopup);
        m_FaultPopupActive = 0;
        store.FaultAcknowledge = 0;
        m_KeysEnabled = 1;
        m_ShownScreen = m_TargetScreen;
    } else if (code <= 59999) {
        // Keys are enabled only until PutFaultPopup runs, so the pop-up is marked active once per
        // fault episode, until the code falls back to 10100 or below.
        if (m_KeysEnabled == 1)
            m_FaultPopupActive = 1;
        m_ShownScreen = ScreenFaultPopup;
    }
    if (store.MasterLoco == 1 && MCE_DetectectionState == 0) {
        m_WarningPopup.UpdateFaultMessage1(34560, "Testing master Fault", "This is Direct Input");
        MCE_DetectectionState = 1;
    }
    if (store.ThrottleNotZero == 1 && throttlepossition == 0) {
        m_WarningPopup.UpdateFaultMessage1(34561, "Testing master Fault", "This is Direct Input");
        throttlepossition = 1;
    }
    // The plan is chosen after the fault bands have set m_ShownScreen, so a new fault already gets
    // the pop-up's steps on this tick; the list ends at RefreshStep::End.
    for (const RefreshStep* step = RefreshPlan(static_cast<short>(m_ShownScreen)); *step != RefreshStep::End; ++step)
        RunRefreshStep(*step);
    // Grids whose cells changed together are drawn again in one piece.
    Gtk::Widget* const grids[] = {&m_MiniStatusBox, &m_MiniStateBox, &m_PressureStatusBox, &m_MotorStatusBox,
                                  &m_IndicatorImageGrid.FrameBox};
    for (Gtk::Widget* grid : grids)
        compsupport::GatherRedraw(*grid);
    // Published last, so the property matches what this refresh left on the window.
    PublishScreenInFront();
}

void BasicLayout::PublishScreenInFront()
{
    const short screen = ScreenInFront();
    Gtk::Widget* top = get_toplevel();
    // Only a real top-level widget's Gdk window can carry the property; otherwise the pointer
    // stays empty and nothing is written.
    Glib::RefPtr<Gdk::Window> window = top && top->is_toplevel() ? top->get_window() : Glib::RefPtr<Gdk::Window>();
    // A page drawn off the screen (a render) has no X window to carry it.
    if (screen == m_PublishedScreen || !window || gdk_window_get_window_type(window->gobj()) != GDK_WINDOW_TOPLEVEL)
        return;
    // With format 32, GDK expects each item as a long, so the short is widened before its address
    // is passed as one item.
    const long value = screen;
    gdk_property_change(window->gobj(), gdk_atom_intern_static_string("_CABDISPLAY_SCREEN"),
                        gdk_atom_intern_static_string("INTEGER"), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(&value), 1);
    // Recorded only after a successful write, so a tick without a window retries on the next one.
    m_PublishedScreen = screen;
}

void BasicLayout::PutFaultPopup()
{
    // Keys are disabled right after the pop-up is put, so this guard keeps repeated refreshes from
    // putting it again during the same fault.
    if (m_KeysEnabled != 1)
        return;
    PutPanel(m_WarningPopup, 3, 3);
    m_WarningPopup.UpdateFaultMessage1(Store().FaultCode, "Testing  master Fault", "This is Direct Input");
    show_all_children(true);
    m_KeysEnabled = 0;
}

void BasicLayout::SetCellPicture(CompButtonGrid& grid, int row, int column, const std::string& path)
{
    // Rows or columns past the grid's end, and cells without an image, are ignored silently, so a
    // table entry for an absent cell does nothing.
    if (row < int(grid.CellImages.size()) && column < int(grid.CellImages[row].size()) && grid.CellImages[row][column])
        GetReSizedImage(*grid.CellImages[row][column], path, grid.ImageWidth, grid.ImageHeight);
}

void BasicLayout::SetCellCaption(CompButtonGrid& grid, int row, int column, const std::string& caption)
{
    if (row < int(grid.CellLabels.size()) && column < int(grid.CellLabels[row].size()) && grid.CellLabels[row][column]) {
        grid.CellLabels[row][column]->set_text(caption);
        FitCellCaption(grid, *grid.CellLabels[row][column]);
    }
}

// The mini grids' cells are 55 pixels wide: " Speedometer" needs 5.5 points
// there.
void BasicLayout::FitCellCaption(const CompButtonGrid& grid, Gtk::Label& caption)
{
    // Pango sizes use 1024 units per point, so captions never shrink below 5 points.
    constexpr int kSmallestCaption = 5 * 1024;
    compsupport::FitFont(caption, compsupport::PangoSize(compsupport::Px(grid.FontSize)), compsupport::Weight::Theme,
                         compsupport::Whole(grid.CaptionWidth), compsupport::Whole(grid.CaptionHeight),
                         kSmallestCaption);
}

void BasicLayout::UpdateSSMini()
{
    const ReadMVBData& store = Store();
    for (std::size_t i = 0; i < 30; ++i) {
        const MiniStatusCell& cell = kMiniStatusCells[i];
        const unsigned short value = store.SubsystemStates[cell.element];
        // The cache also stores values other than 0 and 1, which leave the picture as it is.
        // Sequence 1, 2, 1 draws OFF, keeps OFF, then draws OFF again because 1 differs from the
        // cached 2.
        if (value == m_LastSubsystemStates[i])
            continue;
        m_LastSubsystemStates[i] = value;
        if (value != 0 && value != 1)
            continue;
        SetCellPicture(m_MiniStatusGrid, cell.row, cell.column, value == 1 ? kButton1Off : kButton1On);
        if (cell.motor >= 0)
            SetCellPicture(m_MotorStatusGrid, 0, cell.motor, value == 1 ? "./Images/motorOFF.png" : "./Images/motorON.png");
        if (cell.element == kBcAppliedElement)
            SetCellCaption(m_MiniStatusGrid, cell.row, cell.column, value == 1 ? "BC\nApplied" : "BC\nReleas");
    }
}

void BasicLayout::UpdateSSMiniExtended()
{
    const ReadMVBData& store = Store();
    for (const StateCell& cell : kStateCells) {
        const unsigned short value = store.*cell.field;
        if (value == this->*cell.cache)
            continue;
        this->*cell.cache = value;
        if (value > 1 && !cell.otherIsOff)
            continue;
        const bool on = cell.oneIsOn ? value == 1 : value == 0;
        SetCellPicture(m_MiniStateGrid, cell.row, cell.column, on ? kButton2On : kButton2Off);
    }
    for (const IndicatorCell& cell : kIndicatorCells) {
        const unsigned short value = store.*cell.field;
        if (value == this->*cell.cache)
            continue;
        this->*cell.cache = value;
        // Values above 1 are only cached, and the indicator keeps its last picture.
        if (value <= 1)
            m_IndicatorImageGrid.UpdateValues(cell.type, static_cast<std::int8_t>(value));
    }
    // The first refresh always draws because the cache starts at 0 and would otherwise hide a real
    // 0. Values up to 35 light the lamp, for example 20 gives 1 and 36 gives 0.
    if (!m_TrainBrakeDrawn || store.TrainBrakeValue != m_LastTrainBrakeValue) {
        m_TrainBrakeDrawn = true;
        m_LastTrainBrakeValue = store.TrainBrakeValue;
        m_IndicatorImageGrid.UpdateValues(2, store.TrainBrakeValue <= 35 ? 1 : 0);
    }
}

void BasicLayout::UpdateSSMiniNext()
{
    const ReadMVBData& store = Store();
    // Exact float comparison: any change in the reading, however small, rewrites the caption.
    if (store.BrakePipePressure != m_LastBrakePipePressure) {
        m_LastBrakePipePressure = store.BrakePipePressure;
        SetCellCaption(m_PressureStatusGrid, 0, 0,
                       "BP-" + compsupport::FormatNumber(store.BrakePipePressure) + "\nkg/cm^2");
    }
    for (const PressureCell& cell : kPressureCells) {
        const unsigned short value = store.*cell.field;
        if (value == this->*cell.cache)
            continue;
        this->*cell.cache = value;
        SetCellPicture(m_PressureStatusGrid, 0, cell.column, value == 1 ? cell.pictureOn1 : cell.pictureOther);
        SetCellCaption(m_PressureStatusGrid, 0, cell.column, value == 1 ? cell.captionOn1 : cell.captionOther);
    }
}

void BasicLayout::UpdateDefaultScreen()
{
    const ReadMVBData& store = Store();
    // References let the loop write the new value back into the member caches.
    struct Panto {
        unsigned short value;
        unsigned short& cache;
        Gtk::Image& image;
        const char* up;
        const char* down;
    } const pantos[] = {
        {store.Panto1Up, m_LastPanto1Up, m_Panto1Image, "./Images/Panto1Up.png", "./Images/Panto1Down.jpg"},
        {store.Panto2Up, m_LastPanto2Up, m_Panto2Image, "./Images/Panto2Up.png", "./Images/Panto2Down.jpg"},
    };
    for (const Panto& panto : pantos)
        if (panto.value != panto.cache) {
            panto.cache = panto.value;
            // Any nonzero value counts as up; both pictures are scaled to 97.6 x 129.
            GetReSizedImage(panto.image, panto.value != 0 ? panto.up : panto.down, 97.6f, 129);
        }
    if (store.TeBeActualIndicator != m_LastTeBeActualIndicator) {
        m_LastTeBeActualIndicator = store.TeBeActualIndicator;
        // The bar mode is read only when an indicator value changes, so a change of mode alone
        // does not redraw the bar.
        m_PressureBarMode = store.PressureBarMode;
        m_PressureBar.SetPressureBarRightInd(m_LastTeBeActualIndicator, m_PressureBarMode);
    }
    if (store.TeBeDemandIndicator != m_LastTeBeDemandIndicator) {
        m_LastTeBeDemandIndicator = store.TeBeDemandIndicator;
        m_PressureBarMode = store.PressureBarMode;
        m_PressureBar.SetPressureBarLeftInd(m_LastTeBeDemandIndicator, m_PressureBarMode);
    }
    if (store.MainGaugeVoltage != m_LastMainGaugeVoltage) {
        m_LastMainGaugeVoltage = store.MainGaugeVoltage;
        m_CircularGauge.UpdateVolt(ClampToShort(m_LastMainGaugeVoltage));
    }
}

void BasicLayout::UpdateProgressBar()
{
    const ReadMVBData& store = Store();
    struct Bar {
        float value;
        float& cache;
        float limit;
        CompProgressBar& bar;
    } const bars[] = {
        {store.PrimaryCurrent, m_LastPrimaryCurrent, 350, m_AmpBar},
        {store.PrimaryVoltage, m_LastPrimaryVoltage, 35, m_VoltBar},
    };
    for (const Bar& bar : bars) {
        if (bar.value == bar.cache)
            continue;
        // The cache holds the clamped value, so a reading above the limit never matches it and
        // redraws at 100% on every tick. For example, 400 A caches 350 and shows 100%, while 17.5
        // kV shows 50%.
        bar.cache = bar.value > bar.limit ? bar.limit : bar.value;
        bar.bar.SetProgressBarInd(AsFloat(static_cast<long double>(bar.cache) / bar.limit * 100));
    }
}

void BasicLayout::UpdateMasterSlaveconfig()
{
    // Runs on every tick it is planned for; ShowLabel touches the caption only when its text or
    // colour differs.
    m_MuConfigured = Store().MuConfigured;
    if (m_MuConfigured == 1) {
        m_CaptionColour = Gdk::Color("#fc5751");
        ShowLabel(m_CaptionLabel, "MU Configure", "#fc5751");
    } else {
        ShowLabel(m_CaptionLabel, " ", nullptr);
    }
}

void BasicLayout::UpdateTitleBar()
{
    ReadMVBData& store = Store();
    // The listing runs first, so the title bar's USB state reflects this tick's status.
    Usbdetection();
    m_TitleBar.UpdateUsb(store.UsbCopyStatus);

    if (store.LocoNumber != m_LastLocoNumber) {
        // Only the low 16 bits are cached and shown.
        m_LastLocoNumber = static_cast<unsigned short>(store.LocoNumber & 0xFFFF);
        ShowLabel(m_TitleBar.LocoNumberLabel, std::to_string(m_LastLocoNumber), nullptr);
    }
    // The cache is a clamped whole number compared as a float, so a reading that does not equal
    // its clamped value never matches and is reformatted on every tick.
    if (!m_BatteryVoltageDrawn || store.BatteryVoltage != static_cast<float>(m_LastBatteryVoltage)) {
        m_BatteryVoltageDrawn = true;
        m_LastBatteryVoltage = ClampToUnsignedShort(store.BatteryVoltage);
        ShowLabel(m_TitleBar.BatteryLabel, std::to_string(m_LastBatteryVoltage), nullptr);
    }
    if (store.TeBeActual != m_LastTeBeActual) {
        m_LastTeBeActual = store.TeBeActual;
        ShowLabel(m_TitleBar.TeBeValueLabel, compsupport::FormatNumber(m_LastTeBeActual), "#00ffff");
    }
    // Both cab labels are set on every tick; the active cab turns green and the other white.
    ShowLabel(m_TitleBar.Cab1Label, "CAB1", store.ActiveCab == 1 ? "green" : "white");
    ShowLabel(m_TitleBar.Cab2Label, "CAB2", store.ActiveCab == 2 ? "green" : "white");
    if (store.ActualSpeed != m_LastSpeed) {
        m_LastSpeed = store.ActualSpeed;
        UpdateSpeed(m_LastSpeed);
    }
    if (!m_TitleBarValueDrawn || store.TitleBarValue != m_LastTitleBarValue) {
        m_TitleBarValueDrawn = true;
        m_LastTitleBarValue = store.TitleBarValue;
        ShowLabel(m_TitleBar.ValueLabel, std::to_string(m_LastTitleBarValue), nullptr);
    }
    ShowLabel(m_TitleBar.MasterSlaveLabel, store.MasterLoco == 1 ? "M" : "S", "#00ffff");
    for (std::size_t i = 0; i < 3; ++i) {
        const unsigned short flag = store.EarthFaultFlags[i];
        if (flag == m_LastEarthFault[i])
            continue;
        m_LastEarthFault[i] = flag;
        const EarthFaultLamp& lamp = kEarthFaultLamps[i];
        // A nonzero flag shows the lamp's lit colour, and zero shows it in black.
        ShowLabel(m_TitleBar.*lamp.label, lamp.text, flag != 0 ? lamp.lit : "black");
    }
}

void BasicLayout::UpdateSpeed(float speed)
{
    const float shown = ClampSpeed(speed);
    // The circular gauge follows speed only while the main screen is the target; the title bar
    // always does.
    if (m_TargetScreen == ScreenMain)
        m_CircularGauge.UpdateSpeed(static_cast<short>(shown));
    m_TitleBar.NeedleAngle = SpeedNeedleAngle(shown);
    // The needle angle is set first, then a redraw is queued so the icon paints with the new
    // angle.
    m_TitleBar.SpeedIcon.queue_draw();
    ShowLabel(m_TitleBar.SpeedLabel, compsupport::FormatNumber(shown), nullptr);
}

void BasicLayout::Usbdetection()
{
    ReadMVBData& store = Store();
    // While the status is 3, the media root is not listed and the status is left unchanged.
    if (store.UsbCopyStatus == 3)
        return;
    std::string listing;
    if (!cabmedia::ListMediaRoot(listing))
        listing.clear();  // no listing: no stick
    // At most 201 characters of the listing are counted, and the last one counted is kept.
    m_UsbCharsRead = static_cast<int>(listing.size() < 201 ? listing.size() : 201);
    m_UsbLastChar = m_UsbCharsRead > 0 ? listing[m_UsbCharsRead - 1] : 0;
    m_UsbNameChars = CountNameChars(listing);
    // The new status depends on the previous status and on how many name characters the listing
    // held; an empty or failed listing counts as none.
    store.UsbCopyStatus = UsbStateAfterListing(store.UsbCopyStatus, m_UsbNameChars);
}

void BasicLayout::RunRefreshStep(RefreshStep step)
{
    switch (step) {
    case RefreshStep::SSMini: UpdateSSMini(); break;
    case RefreshStep::SSMiniNext: UpdateSSMiniNext(); break;
    case RefreshStep::SSMiniExtended: UpdateSSMiniExtended(); break;
    case RefreshStep::DefaultScreen: UpdateDefaultScreen(); break;
    case RefreshStep::ProgressBar: UpdateProgressBar(); break;
    case RefreshStep::MasterSlave: UpdateMasterSlaveconfig(); break;
    case RefreshStep::TitleBar: UpdateTitleBar(); break;
    case RefreshStep::SubsystemScreen: m_SubsystemStatus.UpdateSSScreen(); break;
    case RefreshStep::Screen: RefreshShownScreen(); break;
    case RefreshStep::Panel: InfoPanel::getInstance()->UpdateInfoPanelValues(); break;
    case RefreshStep::FaultPopup: PutFaultPopup(); break;
    // Steps without a case here do nothing.
    default: break;
    }
}

// The shown screen's own refresh.
void BasicLayout::RefreshShownScreen()
{
    // Screens not listed, such as the main page and the pop-up, have no screen refresh of their
    // own.
    switch (m_ShownScreen) {
    case ScreenHighVoltageCircuit: m_HighVoltageCircuit.UpdateHighVoltageScreen(); break;
    case ScreenTractionConverter: m_TractionConverter.UpdateTractionConverterScreen(); break;
    case ScreenTractionConverter1: m_TractionConverter1.UpdateTractionConverter1Screen(); break;
    case ScreenAuxiliaryConverter: m_AuxiliaryConverter.UpdateAuxiliaryConverterScreen(); break;
    case ScreenTractionMotor: m_TractionMotor.UpdateTractionMotorScreen(); break;
    case ScreenAuxiliarySystem: m_AuxiliarySystem.UpdateAuxiliarySystemScreen(); break;
    case ScreenBrakingSystem: m_BrakingSystem.UpdateBrakingSystemScreen(); break;
    case ScreenEnergyMonitoring: m_EnergyMonitoring.UpdateEnergyMonitoringScreen(); break;
    case ScreenTemperatures: m_Temperatures.UpdateTemperatureScreen(); break;
    case ScreenPressures: m_Pressures.UpdatePressureScreen(); break;
    case ScreenNode: m_Node.UpdateNode(); break;
    case ScreenInchingMode: m_InchingMode.UpdateinchingModeScreen(); break;
    case ScreenLocoNumner: m_LocoNumner.UpdateDpwcsConfigurationScreen(); break;
    case ScreenSixMotorIsolation: m_SixMotorIsolation.UpdateSixMotorIsolationScreen(); break;
    case ScreenWheelDiameter: m_WheelDiameter.UpdateWheelDiameterScreen(); break;
    case ScreenSoftwareVer: m_SoftwareVer.UpdateNode(); break;
    default: break;
    }
}
