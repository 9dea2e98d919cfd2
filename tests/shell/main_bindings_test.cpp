// Which store field feeds which gauge, bar, lamp or grid cell of the main
// screen and the title bar: each field set alone to a value no other field
// holds (each flag alone), one refresh of the real main layout, and every
// one of these widgets compared with the field it belongs to, both ways:
// the field moves its own gauge or cell, no other one moves. The units
// written beside the speed, the effort and the battery voltage are compared
// with the units the screen's description gives them.
#include "BindingTable.h"
#include "LayoutFixture.h"

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace shelltest {
namespace {

using bindings::Binding;
using bindings::Look;
using bindings::Set;

template <class T>
std::string Shown(T value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The pictures these widgets switch between.
const char* const kPictures[] = {
    "./Images/Panto1Up.png",     "./Images/Panto1Down.jpg",    "./Images/Panto2Up.png",
    "./Images/Panto2Down.jpg",   "./Images/Button1ON.png",     "./Images/Button1OFF.png",
    "./Images/Button2ON.png",    "./Images/Button2OFF.png",    "./Images/motorON.png",
    "./Images/motorOFF.png",     "./Images/BlKeyON.png",       "./Images/BlKeyOFF.png",
    "./Images/TrainBrakeON.png", "./Images/TrainBrakeOFF.png", "./Images/LocoBrakeON.png",
    "./Images/LocoBrakeOFF.png", "./Images/WheelSlipON.png",   "./Images/WheelSlipOFF.png",
    "./Images/blank.png",        "./Images/usb_off.png",       "./Images/usb_on.png",
};

std::string PictureOf(Gtk::Image& image)
{
    const unsigned shown = ShownColour(image);
    if (shown == 0xFFFFFFFFu)
        return "";
    for (const char* path : kPictures)
        if (SameColour(shown, MarkColour(path)))
            return path;
    return "?";
}

std::string TextOf(Gtk::Label& label)
{
    return label.get_text();
}

// A label's text and the colour it was given.
std::string Lamp(Gtk::Label& label)
{
    return label.get_text() + " in " + rowprobe::Foreground(label);
}

std::string Cell(CompButtonGrid& grid, int row, int column)
{
    return PictureOf(*grid.CellImages[row][column]) + " | " + grid.CellLabels[row][column]->get_text();
}

std::string At(const std::string& name, int row, int column)
{
    return name + " " + std::to_string(row) + "," + std::to_string(column);
}

// The effort bar's arrows: value and place.
std::string Arrow(Gtk::Label& value, float yalign)
{
    return value.get_text() + " at " + Shown(yalign);
}

std::string Level(CompProgressBar& bar)
{
    return bar.ValueLabel.get_text() + " at " + Shown(bar.IndicatorY);
}

// A unit written beside a value: its text, or "hidden".
std::string UnitText(Gtk::Label& label)
{
    return label.get_visible() ? label.get_text() : "hidden";
}

Look MainLook(BasicLayout& l)
{
    TitleBar& t = l.m_TitleBar;
    Look look = {
        {"panto 1", PictureOf(l.m_Panto1Image)},
        {"panto 2", PictureOf(l.m_Panto2Image)},
        {"effort demand arrow", Arrow(l.m_PressureBar.LeftValueLabel, l.m_PressureBar.LeftYAlign)},
        {"effort actual arrow", Arrow(l.m_PressureBar.RightValueLabel, l.m_PressureBar.RightYAlign)},
        {"line voltage dial", TextOf(l.m_CircularGauge.VoltLabel)},
        {"speed dial", TextOf(l.m_CircularGauge.SpeedLabel)},
        {"current bar", Level(l.m_AmpBar)},
        {"voltage bar", Level(l.m_VoltBar)},
        {"caption", TextOf(l.m_CaptionLabel)},
        {"loco number", TextOf(t.LocoNumberLabel)},
        {"battery", TextOf(t.BatteryLabel)},
        {"TE/BE", Lamp(t.TeBeValueLabel)},
        {"CAB1", Lamp(t.Cab1Label)},
        {"CAB2", Lamp(t.Cab2Label)},
        {"speed", TextOf(t.SpeedLabel) + " needle " + Shown(t.NeedleAngle)},
        {"title value", TextOf(t.ValueLabel)},
        {"master/slave", Lamp(t.MasterSlaveLabel)},
        {"EF/P", Lamp(t.EfPLabel)},
        {"EF/C", Lamp(t.EfCLabel)},
        {"EF/A", Lamp(t.EfALabel)},
        {"USB", PictureOf(t.UsbIcon)},
        {bindings::UnitCell("speed dial"), UnitText(l.m_CircularGauge.UnitLabel)},
        {bindings::UnitCell("speed"), UnitText(t.SpeedUnitLabel)},
        {bindings::UnitCell("TE/BE"), UnitText(t.TeBeUnitLabel)},
        {bindings::UnitCell("battery"), UnitText(t.BatteryUnitLabel)},
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c)
            look[At("mini", r, c)] = Cell(l.m_MiniStatusGrid, r, c);
    for (int m = 0; m < 6; ++m)
        look[At("motor", 0, m)] = Cell(l.m_MotorStatusGrid, 0, m);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            look[At("state", r, c)] = Cell(l.m_MiniStateGrid, r, c);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            look[At("indicator", r, c)] = PictureOf(*l.m_IndicatorImageGrid.CellImages[r][c]) + " | " +
                                          l.m_IndicatorImageGrid.CellLabels[r][c]->get_text();
    for (int c = 0; c < 4; ++c)
        look[At("pressure", 0, c)] = Cell(l.m_PressureStatusGrid, 0, c);
    return look;
}

// What a lone component of the main screen shows for a value: the same
// component class, set up as the layout sets up its own.
std::string ArrowFor(bool demand, float effort)
{
    CompPressureBar1 bar;
    bar.ConstructLayout();
    if (demand) {
        bar.SetPressureBarLeftInd(effort, 0);
        return Arrow(bar.LeftValueLabel, bar.LeftYAlign);
    }
    bar.SetPressureBarRightInd(effort, 0);
    return Arrow(bar.RightValueLabel, bar.RightYAlign);
}

std::string LevelFor(const char* scale, float percent)
{
    CompProgressBar bar;
    bar.BackgroundImagePath = scale;
    bar.IndicatorWidth = 16;
    bar.ConstructLayout();
    bar.SetProgressBarInd(percent);
    return Level(bar);
}

class MainBindings : public LayoutTest {};

TEST_F(MainBindings, GaugesTitleBarAndGrids)
{
    BasicLayout& l = layout();
    const std::string on1 = "./Images/Button1ON.png", off1 = "./Images/Button1OFF.png";
    const std::string on2 = "./Images/Button2ON.png", off2 = "./Images/Button2OFF.png";
    std::vector<Binding> table = {
        // The main page.
        {Set(STORE_FIELD(Panto1Up), 1), {{"panto 1", "./Images/Panto1Up.png"}}},
        {Set(STORE_FIELD(Panto2Up), 1), {{"panto 2", "./Images/Panto2Up.png"}}},
        {Set(STORE_FIELD(TeBeDemandIndicator), 175.0f), {{"effort demand arrow", ArrowFor(true, 175)}}},
        {Set(STORE_FIELD(TeBeActualIndicator), -300.0f), {{"effort actual arrow", ArrowFor(false, -300)}}},
        {Set(STORE_FIELD(MainGaugeVoltage), 110.75f), {{"line voltage dial", "110"}}},
        // The bars at the left edge: 350 A and 35 kV full.
        {Set(STORE_FIELD(PrimaryCurrent), 87.5f), {{"current bar", LevelFor("./Images/ProgressBarAmp.png", 25)}}},
        {Set(STORE_FIELD(PrimaryVoltage), 17.5f), {{"voltage bar", LevelFor("./Images/ProgressBarVolt.png", 50)}}},
        {Set(STORE_FIELD(MuConfigured), 1), {{"caption", "MU Configure"}}},
        // The title bar.
        {Set(STORE_FIELD(LocoNumber), 31024), {{"loco number", "31024"}}},
        {Set(STORE_FIELD(BatteryVoltage), 110.0f), {{"battery", "110"}}},
        {Set(STORE_FIELD(TeBeActual), -12.5f), {{"TE/BE", "-12.5 in #00ffff"}}},
        {Set(STORE_FIELD(ActiveCab), 1), {{"CAB1", "CAB1 in #008000"}}},
        {Set(STORE_FIELD(ActiveCab), 2), {{"CAB2", "CAB2 in #008000"}}},
        {Set(STORE_FIELD(ActualSpeed), 90.5f),
         {{"speed", "90.5 needle " + Shown(static_cast<float>(90.5 * 1.556 + 260))}, {"speed dial", "90"}}},
        {Set(STORE_FIELD(TitleBarValue), 4321), {{"title value", "4321"}}},
        {Set(STORE_FIELD(MasterLoco), 1), {{"master/slave", "M in #00ffff"}}},
        {Set(STORE_FIELD(EarthFaultFlags), 0, 2), {{"EF/P", "EF/P in #ff0000"}}},
        {Set(STORE_FIELD(EarthFaultFlags), 1, 16), {{"EF/C", "EF/C in #ff0000"}}},
        {Set(STORE_FIELD(EarthFaultFlags), 2, 4), {{"EF/A", "EF/A in #ff0000"}}},
        // A stick is in (the state is 1): a copy made shows on it; a copy
        // running keeps the picture.
        {Set(STORE_FIELD(UsbCopyStatus), 2), {{"USB", "./Images/usb_on.png"}}},
        {Set(STORE_FIELD(UsbCopyStatus), 3), {}},
        // The locomotive state grid.
        {Set(STORE_FIELD(VcbClosed), 1), {{At("state", 0, 0), on2 + " | VCB"}}},
        {Set(STORE_FIELD(ParkingBrakeApplied), 1), {{At("state", 1, 0), off2 + " | Parking\n Brake"}}},
        {Set(STORE_FIELD(IdleState), 1), {{At("state", 0, 1), off2 + " | Idle"}}},
        {Set(STORE_FIELD(DirectionForward), 1), {{At("state", 1, 1), on2 + " | Forward"}}},
        {Set(STORE_FIELD(VcuRedundant), 1), {{At("state", 0, 2), on2 + " |  VcuRed\n undant"}}},
        {Set(STORE_FIELD(LineFrequencyOk), 1), {{At("state", 1, 2), on2 + " | Line\nFrq"}}},
        {Set(STORE_FIELD(ShuntingMode), 1), {{At("state", 0, 3), on2 + " |  Shun\n ting"}}},
        {Set(STORE_FIELD(DirectionReverse), 1), {{At("state", 1, 3), on2 + " | Reverse"}}},
        // The indicator pictures: BL key, train brake; loco brake, wheel slip.
        {Set(STORE_FIELD(BlKeyActive), 1), {{At("indicator", 0, 0), "./Images/BlKeyON.png | BL Key\n  On"}}},
        {Set(STORE_FIELD(TrainBrakeValue), 36),
         {{At("indicator", 0, 1), "./Images/TrainBrakeOFF.png | Train Brake\n      Off"}}},
        {Set(STORE_FIELD(BcAppliedIcon), 1), {{At("indicator", 1, 0), "./Images/LocoBrakeON.png | Loco Brake\n      On"}}},
        {Set(STORE_FIELD(WheelSlip), 1), {{At("indicator", 1, 1), "./Images/WheelSlipON.png | Wheel Slip\n      On"}}},
        // The pressure and sanding grid; the brake pipe cell keeps its picture.
        {Set(STORE_FIELD(BrakePipePressure), 5.25f), {{At("pressure", 0, 0), on2 + " | BP-5.25\nkg/cm^2"}}},
        {Set(STORE_FIELD(MainReservoirLow), 1), {{At("pressure", 0, 1), off2 + " | MR <5.6\nkg/cm^2"}}},
        {Set(STORE_FIELD(BpcsOn), 1), {{At("pressure", 0, 2), on2 + " | BPCS \nON"}}},
        {Set(STORE_FIELD(SandingOn), 1), {{At("pressure", 0, 3), on2 + " | Sanding\nON"}}},
        // Not shown here.
        {Set(STORE_FIELD(SecondLocoNumber), 30002), {}},
        {Set(STORE_FIELD(BatteryVoltageValue), 69), {}},
        {Set(STORE_FIELD(LineVoltage), 25000.0f), {}},
        {Set(STORE_FIELD(BrakePipePressureBar), 4.5f), {}},
        {Set(STORE_FIELD(TeBeDemand), 99.5f), {}},
        {Set(STORE_FIELD(TeActual), 98.5f), {}},
        {Set(STORE_FIELD(ActualSpeedVal), 7.5f), {}},
        {Set(STORE_FIELD(EnergySavingActive), 1), {}},
    };
    // The mini status cells: elements 0 to 18 down the first four columns,
    // 20 (brake cylinder, which also names itself), 22 to 26 down the
    // fifth, 27 to 31 along the last row; the inverter cells show their
    // motor too. Elements 19 and 21 are not shown.
    const struct {
        int element, row, column;
        const char* caption;
        int motor;
    } mini[] = {
        {0, 0, 0, " Main\nPower", -1},       {1, 1, 0, "Traction\n Bogle 1", -1}, {2, 2, 0, "Traction\n Bogle 2", -1},
        {3, 3, 0, "Harmonic\n    Filter", -1}, {4, 4, 0, "Hotel\nLoad", -1},      {5, 0, 1, "BUR - 1", -1},
        {6, 1, 1, "BUR - 2", -1},            {7, 2, 1, "BUR - 3", -1},            {8, 3, 1, "Battery", -1},
        {9, 4, 1, "Brake", -1},              {10, 0, 2, "HBB - 1", -1},           {11, 1, 2, "HBB - 2", -1},
        {12, 2, 2, "CAB - 1", -1},           {13, 3, 2, "CAB - 2", -1},           {14, 4, 2, "Fire", -1},
        {15, 0, 3, " Speedometer", -1},      {16, 1, 3, "FLG - 1", -1},           {17, 2, 3, "FLG - 2", -1},
        {18, 3, 3, "Train Bus", -1},         {20, 4, 3, "BC\nApplied", -1},       {22, 0, 4, "B1-LC1", -1},
        {23, 1, 4, "B1-LC2", -1},            {24, 2, 4, "B1-INV1", 0},            {25, 3, 4, "B1-INV2", 1},
        {26, 4, 4, "B1-INV3", 2},            {27, 5, 0, "B2-LC1", -1},            {28, 5, 1, "B2-LC2", -1},
        {29, 5, 2, "B2-INV1", 3},            {30, 5, 3, "B2-INV2", 4},            {31, 5, 4, "B2-INV3", 5},
    };
    for (const auto& m : mini) {
        Look shows = {{At("mini", m.row, m.column), off1 + " | " + m.caption}};
        if (m.motor >= 0)
            shows[At("motor", 0, m.motor)] = "./Images/motorOFF.png | M" + std::to_string(m.motor + 1);
        table.push_back({Set(STORE_FIELD(SubsystemStates), m.element, 1), shows});
    }
    table.push_back({Set(STORE_FIELD(SubsystemStates), 19, 1), {}});
    table.push_back({Set(STORE_FIELD(SubsystemStates), 21, 1), {}});

    // The start: what a silent bus decodes to, also for the fields the
    // decode tick keeps while no cab is keyed (direction, cab, master).
    std::vector<bindings::Undo> undo;
    for (unsigned short ReadMVBData::*flag :
         {&ReadMVBData::Panto1Up, &ReadMVBData::Panto2Up, &ReadMVBData::MuConfigured, &ReadMVBData::ActiveCab,
          &ReadMVBData::MasterLoco, &ReadMVBData::VcbClosed, &ReadMVBData::ParkingBrakeApplied,
          &ReadMVBData::IdleState, &ReadMVBData::DirectionForward, &ReadMVBData::VcuRedundant,
          &ReadMVBData::LineFrequencyOk, &ReadMVBData::ShuntingMode, &ReadMVBData::DirectionReverse,
          &ReadMVBData::BlKeyActive, &ReadMVBData::TrainBrakeValue, &ReadMVBData::BcAppliedIcon,
          &ReadMVBData::WheelSlip, &ReadMVBData::MainReservoirLow, &ReadMVBData::BpcsOn, &ReadMVBData::SandingOn,
          &ReadMVBData::TitleBarValue})
        undo.push_back(Set("", flag, 0).apply(store()));
    for (std::size_t i = 0; i < 3; ++i)
        undo.push_back(Set("", &ReadMVBData::EarthFaultFlags, i, 0).apply(store()));
    for (std::size_t i = 0; i < 32; ++i)
        undo.push_back(Set("", &ReadMVBData::SubsystemStates, i, 0).apply(store()));

    const std::string media = display().workDir() + "/media";
    ASSERT_EQ(::mkdir(media.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((media + "/STICK").c_str(), 0755), 0);
    undo.push_back(Set("", &ReadMVBData::UsbCopyStatus, 1).apply(store()));

    bindings::Check({[&l] {
                         l.UpdateValues();
                         testsupport::DrainEvents();
                     },
                     [&l] { return MainLook(l); }},
                    store(), table, {},
                    {{"speed dial", "kmph"}, {"speed", "KM/HR"}, {"TE/BE", "KN"}, {"battery", "V"}});
    ::rmdir((media + "/STICK").c_str());
    ::rmdir(media.c_str());
    for (auto back = undo.rbegin(); back != undo.rend(); ++back)
        (*back)(store());
}

}  // namespace
}  // namespace shelltest
