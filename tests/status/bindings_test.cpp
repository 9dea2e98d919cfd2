// Which store field feeds which cell, for every status screen: each field
// set alone to a value no other field holds (each lamp's flag alone), the
// screen refreshed, and every cell compared with the row the field belongs
// to, both ways: the field reaches its own row, cell or lamp and nothing
// else moves. The rows are found by their captions, so a table reads like
// the screen: "HLC - 2 Current" shows Hlc2Current. Fields a screen must not
// show (the line voltage on the high-voltage screen, the converter oil
// temperatures on the temperature screen) are set too and change nothing.
// Each row's unit picture is compared with the unit the screen's
// description gives the row: the oil pressure in bar, not in degrees.
#include "StatusFixture.h"

#include <sstream>

#include "AuxiliaryConverter.h"
#include "AuxiliarySystem.h"
#include "BindingTable.h"
#include "BrakingSystem.h"
#include "EnergyMonitoring.h"
#include "HighVoltageCircuit.h"
#include "Node.h"
#include "Pressures.h"
#include "SoftwareVer.h"
#include "SubsystemStatus.h"
#include "Temperatures.h"
#include "TractionConverter.h"
#include "TractionConverter1.h"
#include "TractionMotor.h"

using namespace statustest;
using bindings::Binding;
using bindings::Look;
using bindings::Set;
using bindings::Units;
using bindings::With;

namespace {

// Lamp pictures are compared by the file an image was loaded from. A lamp cell shows kLampOn once
// its flag is set to 1.
const std::string kLampOn = "./Images/BoolValON.jpg";
const std::string kLampOff = "./Images/BoolValOFF.jpg";
// The pantograph pictures: kRaised when Panto1Up or Panto2Up is set to 1.
const std::string kRaised = "./Images/pantoup.jpg";
const std::string kLowered = "./Images/pantodown.jpg";
// The pictures for two-sided rows, where entry 0 of a field feeds the "left" cell and entry 1 the
// "right" cell.
const std::string kDualOn = "./Images/DualBoolValON.jpg";
const std::string kDualOff = "./Images/DualBoolValOFF.jpg";
const std::string kNormal = "./Images/Button3ON.png";
// What a subsystem cell shows once its SubsystemStates element is set to 1.
const std::string kFaulty = "./Images/Button3OFF.png";

// The unit pictures; the empty unit cell is a picture of its own.
const std::string kNoUnit = "./Images/NULLUnit.jpg";
// Each is compared with a row's "unit" cell through the Units map given to Check, so a row that
// draws the wrong picture fails.
const std::string kAmps = "./Images/AmpsUnit.jpg";
const std::string kVolts = "./Images/VoltsUnit.jpg";
const std::string kBar = "./Images/BarUnit.jpg";
const std::string kCelsius = "./Images/CelsiusUnit.jpg";
const std::string kHertz = "./Images/HertzUnit.jpg";
const std::string kKilonewton = "./Images/KilonewtonUnit.jpg";
const std::string kRpm = "./Images/RPMUnit.jpg";
const std::string kKilowatt = "./Images/KwButtonUnit.jpg";
const std::string kKilowattHour = "./Images/KwhUnit.jpg";

// Names one part of a row as the caption and the place joined by " | ": Cell("Oil Pressure",
// "left") is "Oil Pressure | left". This is the same form as the unit cells, so these names must
// match the names the screen reader produces.
std::string Cell(const std::string& caption, const std::string& place)
{
    return caption + " | " + place;
}

// A number as the screens write it: the stream's own format.
template <class T>
std::string Shown(T value)
{
    // Default stream formatting keeps six significant digits: 182.5f gives "182.5" and 4500.25f
    // gives "4500.25". A float with more digits would be rounded in this text.
    std::ostringstream text;
    text << value;
    return text.str();
}

// What a bar row shows at a share of its range, as a lone bar row draws it.
std::string Bar(float percent)
{
    // The expected bar picture is read from a separate CompProgressBarHolder laid out and set to
    // the same percent. A bar binding therefore compares the screen's bar with what that row class
    // draws at that share, not with hand-written text.
    CompProgressBarHolder row;
    row.ConstructLayout();
    row.SetProgressBarInd(percent);
    return screenlook::BarLook(row);
}

// A bar row showing a value at a share of its range.
Look BarShows(const std::string& caption, const std::string& value, float percent)
{
    // A bar binding changes two cells: the value text under the caption, and the caption's "bar"
    // cell.
    return {{caption, value}, {Cell(caption, "bar"), Bar(percent)}};
}

// Each box of a row of three or six values, set alone: box n shows entry
// first + n - 1 of the field.
template <class T, std::size_t N>
void Boxes(std::vector<Binding>& table, const char* name, T (ReadMVBData::*field)[N], const std::string& caption,
           std::initializer_list<T> values, std::size_t first = 0, int firstBox = 1)
{
    // The box number starts at firstBox and the field index at first, and both advance per value.
    // Each value must differ from the field's start value, or setting it changes no cell and the
    // binding fails.
    int box = firstBox;
    std::size_t index = first;
    for (T value : values)
        table.push_back({Set(name, field, index++, value), {{Cell(caption, std::to_string(box++)), Shown(value)}}});
}

// Fields the screen must not show: set, nothing changes.
void ShowsNothing(std::vector<Binding>& table, std::initializer_list<bindings::Setting> settings)
{
    // An empty Look means Check expects the screen unchanged, both while the setting holds and
    // after it is undone.
    for (const bindings::Setting& s : settings)
        table.push_back({s, {}});
}

// Used by each screen that shows the two pantograph pictures; screens without them list Panto1Up
// among the settings that change nothing.
void Pantographs(std::vector<Binding>& table)
{
    table.push_back({Set(STORE_FIELD(Panto1Up), 1), {{"Panto 1", kRaised}}});
    table.push_back({Set(STORE_FIELD(Panto2Up), 1), {{"Panto 2", kRaised}}});
}

// Fixture for every binding test. It sets the bar ranges into the store after the base setup, and
// the bar cases' percents follow from those ranges, for example 0..138 for the battery voltage.
class Bindings : public StatusTest {
protected:
    void SetUp() override
    {
        StatusTest::SetUp();
        SetBarRanges(store());
    }
    // `units`: every row with a unit cell, by caption, with the unit
    // picture the screen's description gives it.
    template <class S>
    void Check(S& screen, void (S::*refresh)(), const std::vector<Binding>& table, const Units& units,
               const Look& fixed = {})
    {
        // Adapts a screen to bindings::Check. Refresh calls the given member on this screen, and
        // the look reads the widget's rows, naming each picture by the file LoadedFrom reports.
        // The screen is held by reference, so it must outlive the call.
        bindings::Check({[&screen, refresh] { (screen.*refresh)(); },
                         bindings::RowsOf(screen, [](Gtk::Image& image) { return LoadedFrom(image); })},
                        store(), table, fixed, units);
    }
};

// ---- Subsystem status: identifier n shows SubsystemStates n-1 up to 19,
// 20 for n = 20, n+1 from 21; elements 19 and 21 are not shown.

TEST_F(Bindings, SubsystemStatus)
{
    // The index is the SubsystemStates element, and each name is the cell that element feeds.
    // Elements 19 and 21 have no cell, so SS020 is element 20 and SS030 the last element, 31.
    const char* const identifiers[32] = {
        "SS01",  "SS02",  "SS03",  "SS04",  "SS05",  "SS06",  "SS07",  "SS08",  "SS09",  "SS010", "SS011",
        "SS012", "SS013", "SS014", "SS015", "SS016", "SS017", "SS018", "SS019", nullptr, "SS020", nullptr,
        "SS021", "SS022", "SS023", "SS024", "SS025", "SS026", "SS027", "SS028", "SS029", "SS030",
    };
    std::vector<Binding> table;
    // Every element 0..31 gets a binding. The two elements without a cell get an empty Look, so
    // setting them must move nothing.
    for (std::size_t element = 0; element < 32; ++element) {
        Look shows;
        if (identifiers[element])
            shows[identifiers[element]] = kFaulty;
        table.push_back({Set(STORE_FIELD(SubsystemStates), element, 1), shows});
    }
    // Setting one element to 1 must turn only its own cell to the faulty picture.
    SubsystemStatus screen;
    // The screen is a black box holding the grid.
    // A grid of cells: no row has a unit.
    Check(screen, &SubsystemStatus::UpdateSSScreen, table, {}, {{"box 1", "#000000"}});
}

// ---- High-voltage circuit ---------------------------------------------------

TEST_F(Bindings, HighVoltageCircuit)
{
    std::vector<Binding> table;
    Pantographs(table);
    // Each of these lamps lights on a flag of 1, alone.
    table.push_back({Set(STORE_FIELD(DriverSwitchPanto), 1), {{"Driver Switch for Panto", kLampOn}}});
    table.push_back({Set(STORE_FIELD(MinimumVoltageRelay), 1), {{"Minimum Voltage Relay", kLampOn}}});
    table.push_back({Set(STORE_FIELD(DriverSwitchHotelLoad), 1), {{"Driver Switch For Hotel Load", kLampOn}}});
    table.push_back({Set(STORE_FIELD(DriverSwitchVcb), 1), {{"Driver Switch For VCB", kLampOn}}});
    // A whole bus word: any bit lights it.
    table.push_back({Set(STORE_FIELD(PrimaryOverCurrentRelay), 0x0400), {{"Primary Over Current Relay", kLampOn}}});
    // The values are exact in binary with at most six significant digits, so their text is exact:
    // 182.5, 12.25, 6.125.
    table.push_back({Set(STORE_FIELD(PrimaryCurrent), 182.5f), {{"Primary Current", "182.5"}}});
    table.push_back({Set(STORE_FIELD(FilterCurrent), 12.25f), {{"Filter Current", "12.25"}}});
    table.push_back({Set(STORE_FIELD(AuxiliaryCurrent), 31.75f), {{"Auxilary Current", "31.75"}}});
    table.push_back({Set(STORE_FIELD(Hlc1Current), 4.5f), {{"HLC - 1 Current", "4.5"}}});
    table.push_back({Set(STORE_FIELD(Hlc2Current), 6.125f), {{"HLC - 2 Current", "6.125"}}});
    // These fields are in the store but must not reach this screen.
    ShowsNothing(table, {Set(STORE_FIELD(LineVoltage), 25000.0f), Set(STORE_FIELD(PrimaryVoltage), 17.5f),
                         Set(STORE_FIELD(VcbClosed), 1)});
    HighVoltageCircuit screen;
    // Only the five current rows have unit cells, all in amps. The lamps and pantographs are left
    // out because they have none.
    Check(screen, &HighVoltageCircuit::UpdateHighVoltageScreen, table,
          {{"Primary Current", kAmps},
           {"Filter Current", kAmps},
           {"Auxilary Current", kAmps},
           {"HLC - 1 Current", kAmps},
           {"HLC - 2 Current", kAmps}});
}

// ---- Traction converters ----------------------------------------------------

TEST_F(Bindings, TractionConverter)
{
    std::vector<Binding> table;
    Pantographs(table);
    // Four two-sided picture rows on two-entry fields: entry 0 feeds the left picture and entry 1
    // the right one.
    const struct {
        const char* name;
        unsigned short (ReadMVBData::*field)[2];
        const char* caption;
    } pictures[] = {
        {"ConverterInputContactor", &ReadMVBData::ConverterInputContactor, "Converter Input Contactor"},
        {"PreChargeContactor", &ReadMVBData::PreChargeContactor, "Pre charge Contactor"},
        {"LineConverterPulsing", &ReadMVBData::LineConverterPulsing, "Line Converter Pulsing"},
        {"DriveConverterPulsing", &ReadMVBData::DriveConverterPulsing, "Drive Converter Pulsing"},
    };
    // Two bindings per row, each lighting only its own side with kDualOn.
    for (const auto& row : pictures) {
        table.push_back({Set(row.name, row.field, 0, 1), {{Cell(row.caption, "left"), kDualOn}}});
        table.push_back({Set(row.name, row.field, 1, 1), {{Cell(row.caption, "right"), kDualOn}}});
    }
    // The same entry-to-side rule holds for the numeric rows below.
    table.push_back({Set(STORE_FIELD(ConverterInputCurrent), 0, 412), {{Cell("Input Currents", "left"), "412"}}});
    table.push_back({Set(STORE_FIELD(ConverterInputCurrent), 1, 405), {{Cell("Input Currents", "right"), "405"}}});
    table.push_back({Set(STORE_FIELD(DcLinkVoltage), 0, 1750.5f), {{Cell("DC Link Voltage", "left"), "1750.5"}}});
    table.push_back({Set(STORE_FIELD(DcLinkVoltage), 1, 1748.25f), {{Cell("DC Link Voltage", "right"), "1748.25"}}});
    table.push_back({Set(STORE_FIELD(OutputPhaseCurrent), 0, 33), {{Cell("Output Phase Currents", "left"), "33"}}});
    table.push_back({Set(STORE_FIELD(OutputPhaseCurrent), 1, 44), {{Cell("Output Phase Currents", "right"), "44"}}});
    table.push_back({Set(STORE_FIELD(ConverterOilPressure), 0, 2.375f), {{Cell("Oil Pressure", "left"), "2.375"}}});
    table.push_back({Set(STORE_FIELD(ConverterOilPressure), 1, 2.5f), {{Cell("Oil Pressure", "right"), "2.5"}}});
    table.push_back({Set(STORE_FIELD(ConverterOilTemperature), 0, 54.5f), {{Cell("Oil Temperature", "left"), "54.5"}}});
    table.push_back(
        {Set(STORE_FIELD(ConverterOilTemperature), 1, 55.25f), {{Cell("Oil Temperature", "right"), "55.25"}}});
    // One field, three lamps: entries 0, 1 and 2 each light a different harmonic contactor.
    table.push_back({Set(STORE_FIELD(HarmonicContactors), 0, 1), {{"Harmonic Main Contactor", kLampOn}}});
    table.push_back({Set(STORE_FIELD(HarmonicContactors), 1, 1), {{"Harmonic Adaptation Contactor", kLampOn}}});
    table.push_back({Set(STORE_FIELD(HarmonicContactors), 2, 1), {{"Harmonic Discharge Contactor", kLampOn}}});
    // Each of these fields feeds another screen in this file (the pressures screen, the second
    // page, the auxiliary converter screen), not this one.
    ShowsNothing(table, {Set(STORE_FIELD(OilPressures), 0, 1.5f), Set(STORE_FIELD(ConverterInputPower), 0, 99.5f),
                         Set(STORE_FIELD(AuxContactors), 0, 1)});
    TractionConverter screen;
    // Nine unit rows. The harmonic contactor lamps and the pantographs have no unit cell.
    Check(screen, &TractionConverter::UpdateTractionConverterScreen, table,
          {{"Converter Input Contactor", kNoUnit},
           {"Pre charge Contactor", kNoUnit},
           {"Input Currents", kAmps},
           {"DC Link Voltage", kVolts},
           {"Output Phase Currents", kAmps},
           {"Oil Pressure", kBar},
           {"Oil Temperature", kCelsius},
           {"Line Converter Pulsing", kNoUnit},
           {"Drive Converter Pulsing", kNoUnit}});
}

TEST_F(Bindings, TractionConverterSecondPage)
{
    std::vector<Binding> table;
    // Bogie 1 on the left, bogie 2 on the right: line converter 1 of the
    // bogies in entries 0 and 2, line converter 2 in entries 1 and 3.
    table.push_back({Set(STORE_FIELD(LineConverterCurrents), 0, 612.5f), {{Cell("LC-1 Currents", "left"), "612.5"}}});
    table.push_back({Set(STORE_FIELD(LineConverterCurrents), 2, 598.5f), {{Cell("LC-1 Currents", "right"), "598.5"}}});
    table.push_back({Set(STORE_FIELD(LineConverterCurrents), 1, 608.25f), {{Cell("LC-2 Currents", "left"), "608.25"}}});
    table.push_back({Set(STORE_FIELD(LineConverterCurrents), 3, 601.75f), {{Cell("LC-2 Currents", "right"), "601.75"}}});
    // Input power is shown in kilowatts, entry 0 on the left and entry 1 on the right.
    table.push_back({Set(STORE_FIELD(ConverterInputPower), 0, 4500.25f), {{Cell("Input Power", "left"), "4500.25"}}});
    table.push_back({Set(STORE_FIELD(ConverterInputPower), 1, 4420.5f), {{Cell("Input Power", "right"), "4420.5"}}});
    // The ventilation demands are single cells, one per bogie, with no side.
    table.push_back({Set(STORE_FIELD(BogieVentilationDemand), 0, 2), {{"Bogie1 ventilation Demand", "2"}}});
    table.push_back({Set(STORE_FIELD(BogieVentilationDemand), 1, 3), {{"Bogie2 ventilation Demand", "3"}}});
    // First-page fields must not show here, Panto1Up included: the second page has no pantograph
    // pictures.
    ShowsNothing(table, {Set(STORE_FIELD(ConverterInputCurrent), 0, 412), Set(STORE_FIELD(Panto1Up), 1)});
    TractionConverter1 screen;
    // The heading text, spaces included, is the only cell no field changes.
    Check(screen, &TractionConverter1::UpdateTractionConverter1Screen, table,
          {{"LC-1 Currents", kAmps},
           {"LC-2 Currents", kAmps},
           {"Input Power", kKilowatt},
           {"Bogie1 ventilation Demand", kNoUnit},
           {"Bogie2 ventilation Demand", kNoUnit}},
          {{"text 1", "   Bogie1                                 Bogie2"}});
}

// ---- Auxiliary converters ---------------------------------------------------

TEST_F(Bindings, AuxiliaryConverter)
{
    std::vector<Binding> table;
    Pantographs(table);
    // Ranges 0..138 V, 0..1120 V and 0..300 A; each end of a range moves
    // its own bar only.
    table.push_back({Set(STORE_FIELD(BatteryVoltageValue), 69), BarShows("Battery Voltage", "69", 50)});
    // A higher max lowers the share: 69 of 0..276 is 25 percent.
    table.push_back({With(Set(STORE_FIELD(BatteryVoltageValue), 69), Set(STORE_FIELD(BatteryVoltageMax), 276)),
                     BarShows("Battery Voltage", "69", 25)});
    // The share follows (value - min) / (max - min): (69 - 46) / (138 - 46) = 23 / 92 = 25
    // percent.
    table.push_back({With(Set(STORE_FIELD(BatteryVoltageValue), 69), Set(STORE_FIELD(BatteryVoltageMin), 46)),
                     BarShows("Battery Voltage", "69", 25)});
    // 560 of 0..1120 is 50 percent.
    table.push_back(
        {Set(STORE_FIELD(AuxWindingInputVoltage), 560.0f), BarShows("Auxiliary Winding Input Voltage", "560", 50)});
    // With max 2240, 560 is 25 percent.
    table.push_back({With(Set(STORE_FIELD(AuxWindingInputVoltage), 560.0f), Set(STORE_FIELD(AuxWindingVoltageMax), 2240)),
                     BarShows("Auxiliary Winding Input Voltage", "560", 25)});
    // (560 - 420) / (1120 - 420) = 140 / 700 = 20 percent.
    table.push_back({With(Set(STORE_FIELD(AuxWindingInputVoltage), 560.0f), Set(STORE_FIELD(AuxWindingVoltageMin), 420)),
                     BarShows("Auxiliary Winding Input Voltage", "560", 20)});
    // 75 of 0..300 is 25 percent.
    table.push_back(
        {Set(STORE_FIELD(AuxWindingInputCurrent), 75.0f), BarShows("Auxiliary Winding Input Current", "75", 25)});
    // With max 150, 75 is 50 percent.
    table.push_back({With(Set(STORE_FIELD(AuxWindingInputCurrent), 75.0f), Set(STORE_FIELD(AuxWindingCurrentMax), 150)),
                     BarShows("Auxiliary Winding Input Current", "75", 50)});
    // (75 - 50) / (300 - 50) = 25 / 250 = 10 percent.
    table.push_back({With(Set(STORE_FIELD(AuxWindingInputCurrent), 75.0f), Set(STORE_FIELD(AuxWindingCurrentMin), 50)),
                     BarShows("Auxiliary Winding Input Current", "75", 10)});
    // BUR1 to BUR3 in the columns under "Bur1" to "Bur3": their states are
    // subsystem cells 5, 6 and 7.
    for (int bur = 0; bur < 3; ++bur)
        table.push_back({Set(STORE_FIELD(SubsystemStates), 5 + bur, 1), {{Cell("BUR Status", std::to_string(bur + 1)), "OFF"}}});
    // Three boxes per row, one per BUR: entries 0..2 feed boxes 1..3.
    Boxes<float>(table, STORE_FIELD(BurDcLinkVoltage), "DC Link Voltage", {600.25f, 598.75f, 601.5f});
    Boxes<float>(table, STORE_FIELD(BurDcLinkCurrent), "DC Link Current", {45.5f, 44.25f, 46.125f});
    Boxes<float>(table, STORE_FIELD(BurOutputVoltage), "Output Voltage", {415.5f, 414.75f, 413.25f});
    Boxes<float>(table, STORE_FIELD(BurOutputFrequency), "Output Frequency", {50.5f, 49.75f, 49.5f});
    // Each of the five contactor entries recolours only its own "52_n" cell. These cells are named
    // by the table, so they are not listed among the fixed cells.
    for (int contactor = 0; contactor < 5; ++contactor)
        table.push_back({Set(STORE_FIELD(AuxContactors), contactor, 1),
                         {{Cell("52_" + std::to_string(contactor + 1), "colour"), "#78c4aa"}}});
    // Elements 4 and 8 sit just outside the BUR elements 5..7, so a range off by one would fail
    // here. BatteryVoltage, unlike BatteryVoltageValue, must not show.
    ShowsNothing(table, {Set(STORE_FIELD(SubsystemStates), 4, 1), Set(STORE_FIELD(SubsystemStates), 8, 1),
                         Set(STORE_FIELD(BatteryVoltage), 110.0f), Set(STORE_FIELD(HarmonicContactors), 0, 1)});
    AuxiliaryConverter screen;
    // The fixed cells (the grey boxes, the texts and the three BUR heading colours) keep these
    // values through every setting.
    Check(screen, &AuxiliaryConverter::UpdateAuxiliaryConverterScreen, table,
          {{"Battery Voltage", kVolts},
           {"Auxiliary Winding Input Voltage", kVolts},
           {"Auxiliary Winding Input Current", kAmps},
           {"BUR Status", kNoUnit},
           {"DC Link Voltage", kVolts},
           {"DC Link Current", kAmps},
           {"Output Voltage", kVolts},
           {"Output Frequency", kHertz}},
          {{"picture 1", "./Images/GreyBox.png"},
           {"text 1", "         ------"},
           {Cell("Bur1", "colour"), "#f06705"},
           {Cell("Bur2", "colour"), "#f06705"},
           {Cell("Bur3", "colour"), "#f06705"},
           {"picture 2", "./Images/GreyBox.png"},
           {"text 2", "BUR Grouping Contactors"}});
}

// ---- Traction motors --------------------------------------------------------

TEST_F(Bindings, TractionMotor)
{
    std::vector<Binding> table;
    // Efforts 0..700 kN.
    table.push_back({Set(STORE_FIELD(TeDemand), 175.0f), BarShows("TE Demand(W)", "175", 25)});
    // With max 350, 175 is 50 percent.
    table.push_back({With(Set(STORE_FIELD(TeDemand), 175.0f), Set(STORE_FIELD(TeDemandMax), 350)),
                     BarShows("TE Demand(W)", "175", 50)});
    // (175 - 140) / (700 - 140) = 35 / 560 = 6.25 percent.
    table.push_back({With(Set(STORE_FIELD(TeDemand), 175.0f), Set(STORE_FIELD(TeDemandMin), 140)),
                     BarShows("TE Demand(W)", "175", 6.25f)});
    // 350 of 0..700 is 50 percent.
    table.push_back({Set(STORE_FIELD(TeActual), 350.0f), BarShows("TE Actual(X)", "350", 50)});
    // With max 1400, 350 is 25 percent.
    table.push_back({With(Set(STORE_FIELD(TeActual), 350.0f), Set(STORE_FIELD(TeActualMax), 1400)),
                     BarShows("TE Actual(X)", "350", 25)});
    // (350 - 280) / (700 - 280) = 70 / 420, about 16.67 percent.
    table.push_back({With(Set(STORE_FIELD(TeActual), 350.0f), Set(STORE_FIELD(TeActualMin), 280)),
                     BarShows("TE Actual(X)", "350", 16.666666f)});
    table.push_back({Set(STORE_FIELD(WheelSlip), 1), {{"Wheel Slip", kLampOn}}});
    // The same DC link fields and sides as on the traction converter screen.
    table.push_back({Set(STORE_FIELD(DcLinkVoltage), 0, 1750.5f), {{Cell("DC Link Voltage", "left"), "1750.5"}}});
    table.push_back({Set(STORE_FIELD(DcLinkVoltage), 1, 1748.25f), {{Cell("DC Link Voltage", "right"), "1748.25"}}});
    // Six boxes per phase, entries 0..5 in boxes 1..6.
    Boxes<float>(table, STORE_FIELD(PhaseCurrentR), "Output Phase Current R",
                 {150.5f, 151.5f, 152.5f, 153.5f, 154.5f, 155.5f});
    Boxes<float>(table, STORE_FIELD(PhaseCurrentY), "Output Phase Current Y",
                 {160.25f, 161.25f, 162.25f, 163.25f, 164.25f, 165.25f});
    Boxes<float>(table, STORE_FIELD(PhaseCurrentB), "Output Phase Current B",
                 {170.75f, 171.75f, 172.75f, 173.75f, 174.75f, 175.75f});
    table.push_back({Set(STORE_FIELD(ConverterInputContactor), 0, 1), {{Cell("Converter Input Contactor", "left"), kDualOn}}});
    table.push_back(
        {Set(STORE_FIELD(ConverterInputContactor), 1, 1), {{Cell("Converter Input Contactor", "right"), kDualOn}}});
    Boxes<float>(table, STORE_FIELD(TractionMotorTemperature), "Traction Motor Temperature",
                 {81.5f, 82.5f, 83.5f, 84.5f, 85.5f, 86.5f});
    // Only entries 0..4 go through Boxes. Entry 5 is set to 65535 below, so box 6's text "-1" also
    // shows the speed is read as signed.
    Boxes<unsigned short>(table, STORE_FIELD(TractionMotorSpeed), "Traction Motor Speed",
                          {1441, 1442, 1443, 1444, 1445});
    // Speeds are signed: 65535 is -1.
    table.push_back({Set(STORE_FIELD(TractionMotorSpeed), 5, 65535), {{Cell("Traction Motor Speed", "6"), "-1"}}});
    // Motor 1's TE reference has a field of its own, motors 2 to 6 share one.
    table.push_back({Set(STORE_FIELD(TractionMotor1TeRef), 51), {{Cell("TractionMotor TE_Ref", "1"), "51"}}});
    // Starting at entry 0 in box 2: TractionMotorTeRefs entries 0..4 fill boxes 2..6 after motor
    // 1's own field.
    Boxes<unsigned short>(table, STORE_FIELD(TractionMotorTeRefs), "TractionMotor TE_Ref", {52, 53, 54, 55, 56}, 0, 2);
    Boxes<unsigned short>(table, STORE_FIELD(TractionMotorTeAct), "TractionMotor TE_Act", {61, 62, 63, 64, 65, 66});
    Boxes<unsigned short>(table, STORE_FIELD(TractionMotorBeRef), "TractionMotor BE_Ref", {71, 72, 73, 74, 75, 76});
    Boxes<unsigned short>(table, STORE_FIELD(TractionMotorBeAct), "TractionMotor BE_Act", {81, 82, 83, 84, 85, 86});
    // These brake and demand fields, and Panto1Up, must not reach this screen.
    ShowsNothing(table, {Set(STORE_FIELD(TeBeDemand), 99.5f), Set(STORE_FIELD(TeBeActual), 98.5f),
                         Set(STORE_FIELD(BeDemand), 150), Set(STORE_FIELD(Panto1Up), 1)});
    TractionMotor screen;
    // "Label Heading" has a volts unit cell and fixed Bogie1 and Bogie2 texts, and no field in the
    // table moves it.
    Check(screen, &TractionMotor::UpdateTractionMotorScreen, table,
          {{"TE Demand(W)", kKilonewton},
           {"TE Actual(X)", kKilonewton},
           {"Label Heading", kVolts},
           {"DC Link Voltage", kVolts},
           {"Output Phase Current R", kAmps},
           {"Output Phase Current Y", kAmps},
           {"Output Phase Current B", kAmps},
           {"Converter Input Contactor", kNoUnit},
           {"Traction Motor Temperature", kCelsius},
           {"Traction Motor Speed", kRpm},
           {"TractionMotor TE_Ref", kKilonewton},
           {"TractionMotor TE_Act", kKilonewton},
           {"TractionMotor BE_Ref", kKilonewton},
           {"TractionMotor BE_Act", kKilonewton}},
          {{Cell("Label Heading", "left"), "Bogie1"}, {Cell("Label Heading", "right"), "Bogie2"}});
}

// ---- Auxiliary system -------------------------------------------------------

TEST_F(Bindings, AuxiliarySystem)
{
    std::vector<Binding> table;
    Pantographs(table);
    // 280 of 0..1120 is 25 percent.
    table.push_back(
        {Set(STORE_FIELD(AuxWindingInputVoltage), 280.0f), BarShows("Auxiliary Winding Input Voltage", "280", 25)});
    // With max 560, 280 is 50 percent.
    table.push_back({With(Set(STORE_FIELD(AuxWindingInputVoltage), 280.0f), Set(STORE_FIELD(AuxWindingVoltageMax), 560)),
                     BarShows("Auxiliary Winding Input Voltage", "280", 50)});
    // (280 - 140) / (1120 - 140) = 140 / 980, about 14.29 percent.
    table.push_back({With(Set(STORE_FIELD(AuxWindingInputVoltage), 280.0f), Set(STORE_FIELD(AuxWindingVoltageMin), 140)),
                     BarShows("Auxiliary Winding Input Voltage", "280", 14.285714f)});
    // Two bytes a row: the even byte in the "HB-1" column, the odd one in
    // "HB-2"; a breaker shows OFF for any byte but 0.
    const char* const breakers[7] = {"CB Converter/Trafo OCB",  "CB Machine Room Blower", "CB Traction Motor Blower",
                                     "CB MR Scavenge Blower",   "CB Traction Scavenge Blower",
                                     "CB Oil Pump Converter",   "CB Oil Pump Transformer"};
    // byte / 2 picks the breaker row and the parity picks the side: byte 5 is the right cell of
    // "CB Traction Motor Blower".
    for (int byte = 0; byte < 14; ++byte)
        table.push_back({Set(STORE_FIELD(CircuitBreakerStates), byte, 1),
                         {{Cell(breakers[byte / 2], byte % 2 == 0 ? "left" : "right"), kDualOff}}});
    // Any byte but 0 shows the breaker off, so 4 and 2 work as well as 1.
    table.push_back({Set(STORE_FIELD(CompressorBreakers), 0, 4), {{Cell("MCB  Compressor", "left"), kDualOff}}});
    table.push_back({Set(STORE_FIELD(CompressorBreakers), 1, 2), {{Cell("MCB  Compressor", "right"), kDualOff}}});
    // CompressorOn feeds the braking screen, not this one.
    ShowsNothing(table, {Set(STORE_FIELD(CompressorOn), 0, 1), Set(STORE_FIELD(CompressorOn), 1, 1),
                         Set(STORE_FIELD(AuxWindingInputCurrent), 75.0f), Set(STORE_FIELD(BatteryVoltageValue), 69)});
    AuxiliarySystem screen;
    // Every breaker row and the compressor row must have an empty unit cell, so the unit map is
    // built from the same caption list the table uses.
    Units units = {{"Auxiliary Winding Input Voltage", kVolts}, {"Label Heading", kVolts}};
    for (const char* breaker : breakers)
        units[breaker] = kNoUnit;
    units["MCB  Compressor"] = kNoUnit;
    // The cooling mode lamp stays off, because no setting in the table moves it.
    Check(screen, &AuxiliarySystem::UpdateAuxiliarySystemScreen, table, units,
          {{"Cooling Mode", kLampOff}, {Cell("Label Heading", "left"), "HB-1"}, {Cell("Label Heading", "right"), "HB-2"}});
}

// ---- Braking system ---------------------------------------------------------

TEST_F(Bindings, BrakingSystem)
{
    std::vector<Binding> table;
    Pantographs(table);
    // Each lamp lights on a flag of 1, alone.
    table.push_back({Set(STORE_FIELD(BlKeyActive), 1), {{"BL Key", kLampOn}}});
    table.push_back({Set(STORE_FIELD(EmergencyBrake), 1), {{"Emergency Brake", kLampOn}}});
    table.push_back({Set(STORE_FIELD(Vigilance), 1), {{"Vigilance", kLampOn}}});
    table.push_back({Set(STORE_FIELD(PenaltyBrake), 1), {{"Penalty Brake", kLampOn}}});
    // Lit at 35 or less: the start value 0 lights it, 36 puts it out.
    table.push_back({Set(STORE_FIELD(TrainBrakeValue), 36), {{"Train Brake", kLampOff}}});
    table.push_back({Set(STORE_FIELD(LocoBrake), 1), {{"Loco Brake", kLampOn}}});
    table.push_back({Set(STORE_FIELD(AntiSlipBrake), 1), {{"Anti Slip Brake", kLampOn}}});
    // Electric brake 0..600 kN, pneumatic 0..3, brake pipe 0..6.
    table.push_back({Set(STORE_FIELD(BeDemand), 150), BarShows("BE Demand(W)", "150", 25)});
    // With max 300, 150 is 50 percent.
    table.push_back({With(Set(STORE_FIELD(BeDemand), 150), Set(STORE_FIELD(BeDemandMax), 300)),
                     BarShows("BE Demand(W)", "150", 50)});
    // (150 - 100) / (600 - 100) = 50 / 500 = 10 percent.
    table.push_back({With(Set(STORE_FIELD(BeDemand), 150), Set(STORE_FIELD(BeDemandMin), 100)),
                     BarShows("BE Demand(W)", "150", 10)});
    // 300 of 0..600 is 50 percent.
    table.push_back({Set(STORE_FIELD(BeActual), 300), BarShows("BE Actual(X)", "300", 50)});
    // With max 1200, 300 is 25 percent.
    table.push_back({With(Set(STORE_FIELD(BeActual), 300), Set(STORE_FIELD(BeActualMax), 1200)),
                     BarShows("BE Actual(X)", "300", 25)});
    // (300 - 200) / (600 - 200) = 100 / 400 = 25 percent.
    table.push_back({With(Set(STORE_FIELD(BeActual), 300), Set(STORE_FIELD(BeActualMin), 200)),
                     BarShows("BE Actual(X)", "300", 25)});
    // 0.75 of 0..3 is 25 percent.
    table.push_back({Set(STORE_FIELD(PneumaticBrakeDemand), 0.75f), BarShows("Pneumatic Brake Demand", "0.75", 25)});
    // With max 1, 0.75 is 75 percent.
    table.push_back({With(Set(STORE_FIELD(PneumaticBrakeDemand), 0.75f), Set(STORE_FIELD(PneumaticBrakeDemandMax), 1)),
                     BarShows("Pneumatic Brake Demand", "0.75", 75)});
    // 1.5 of 0..6 is 25 percent.
    table.push_back({Set(STORE_FIELD(BrakePipePressureBar), 1.5f), BarShows("BP Pressure", "1.5", 25)});
    // With max 2, 1.5 is 75 percent.
    table.push_back({With(Set(STORE_FIELD(BrakePipePressureBar), 1.5f), Set(STORE_FIELD(BrakePipePressureMax), 2)),
                     BarShows("BP Pressure", "1.5", 75)});
    // (1.5 - 1) / (6 - 1) = 0.5 / 5 = 10 percent.
    table.push_back({With(Set(STORE_FIELD(BrakePipePressureBar), 1.5f), Set(STORE_FIELD(BrakePipePressureMin), 1)),
                     BarShows("BP Pressure", "1.5", 10)});
    table.push_back({Set(STORE_FIELD(CompressorOn), 0, 1), {{Cell("Compressor 1&2", "left"), kDualOn}}});
    table.push_back({Set(STORE_FIELD(CompressorOn), 1, 1), {{Cell("Compressor 1&2", "right"), kDualOn}}});
    // Among these, BrakePipePressure must not show; only BrakePipePressureBar feeds the BP bar.
    ShowsNothing(table, {Set(STORE_FIELD(BcAppliedIcon), 1), Set(STORE_FIELD(BrakePipePressure), 5.25f),
                         Set(STORE_FIELD(CompressorBreakers), 0, 4), Set(STORE_FIELD(WheelSlip), 1),
                         Set(STORE_FIELD(ParkingBrakeApplied), 1)});
    BrakingSystem screen;
    // The pneumatic brake demand is described in kilonewtons, as the
    // electric brake above it.
    Check(screen, &BrakingSystem::UpdateBrakingSystemScreen, table,
          {{"BE Demand(W)", kKilonewton},
           {"BE Actual(X)", kKilonewton},
           {"Pneumatic Brake Demand", kKilonewton},
           {"BP Pressure", kBar},
           {"Compressor 1&2", kNoUnit}});
}

// ---- Energy -----------------------------------------------------------------

TEST_F(Bindings, EnergyMonitoring)
{
    std::vector<Binding> table;
    // Whole numbers print without separators, so 1234567 shows as "1234567".
    table.push_back({Set(STORE_FIELD(TripMotoringEnergy), 1520), {{"MotoringEnergy(TRIP)", "1520"}}});
    table.push_back({Set(STORE_FIELD(TripRegeneratingEnergy), 310), {{"RegeneratingEnergy(TRIP)", "310"}}});
    table.push_back({Set(STORE_FIELD(TotalMotoringEnergy), 1234567), {{"MotoringEnergy", "1234567"}}});
    table.push_back({Set(STORE_FIELD(TotalRegeneratingEnergy), 812345), {{"RegeneratingEnergy", "812345"}}});
    // The distance, consumption and trip reset fields must not reach this screen.
    ShowsNothing(table, {Set(STORE_FIELD(TripDistance), 77), Set(STORE_FIELD(TotalDistance), 88),
                         Set(STORE_FIELD(EnergyConsumed), 11), Set(STORE_FIELD(EnergyRegenerated), 12),
                         Set(STORE_FIELD(TripResetRequest), 5)});
    EnergyMonitoring screen;
    // The section colours and the white box are fixed, because no field changes them.
    Check(screen, &EnergyMonitoring::UpdateEnergyMonitoringScreen, table,
          {{"MotoringEnergy(TRIP)", kKilowattHour},
           {"RegeneratingEnergy(TRIP)", kKilowattHour},
           {"MotoringEnergy", kKilowattHour},
           {"RegeneratingEnergy", kKilowattHour}},
          {{Cell("TRIP-Energy Consumption", "colour"), "#000000"},
           {Cell("ResetTrip", "colour"), "#000000"},
           {Cell("LIFE-TIME Energy Consumption", "colour"), "#000000"},
           {"box 1", "#ffffff"}});
}

// ---- Temperatures -----------------------------------------------------------

TEST_F(Bindings, Temperatures)
{
    std::vector<Binding> table;
    table.push_back({Set(STORE_FIELD(BlKeyActive), 1), {{"BL Key", kLampOn}}});
    table.push_back({Set(STORE_FIELD(HighTempControlElectronicsRelay), 1), {{"HighTemp Control Electronics Relay", kLampOn}}});
    // These bars use the same ranges as on the traction motor and braking screens, and only one
    // end of each range is tried here; 175 of 0..700 is 25 percent.
    table.push_back({Set(STORE_FIELD(TeDemand), 175.0f), BarShows("TE Demand(W)", "175", 25)});
    table.push_back({With(Set(STORE_FIELD(TeDemand), 175.0f), Set(STORE_FIELD(TeDemandMax), 350)),
                     BarShows("TE Demand(W)", "175", 50)});
    table.push_back({Set(STORE_FIELD(TeActual), 350.0f), BarShows("TE Actual(X)", "350", 50)});
    table.push_back({With(Set(STORE_FIELD(TeActual), 350.0f), Set(STORE_FIELD(TeActualMin), 280)),
                     BarShows("TE Actual(X)", "350", 16.666666f)});
    table.push_back({Set(STORE_FIELD(BeDemand), 150), BarShows("BE Demand(W)", "150", 25)});
    table.push_back({With(Set(STORE_FIELD(BeDemand), 150), Set(STORE_FIELD(BeDemandMin), 100)),
                     BarShows("BE Demand(W)", "150", 10)});
    table.push_back({Set(STORE_FIELD(BeActual), 300), BarShows("BE Actual(X)", "300", 50)});
    table.push_back({With(Set(STORE_FIELD(BeActual), 300), Set(STORE_FIELD(BeActualMax), 1200)),
                     BarShows("BE Actual(X)", "300", 25)});
    // Bogie 1 on the left, bogie 2 on the right.
    table.push_back({Set(STORE_FIELD(TransformerOilTemperature), 0, 62.5f),
                     {{Cell("Transformer Oil Temperature", "left"), "62.5"}}});
    // Entry 1 feeds the right side, as on the other two-sided rows.
    table.push_back({Set(STORE_FIELD(TransformerOilTemperature), 1, 61.75f),
                     {{Cell("Transformer Oil Temperature", "right"), "61.75"}}});
    table.push_back({Set(STORE_FIELD(CoolantTemperatureConverter), 0, 45.5f),
                     {{Cell("Coolant Temperature Converter", "left"), "45.5"}}});
    table.push_back({Set(STORE_FIELD(CoolantTemperatureConverter), 1, 46.25f),
                     {{Cell("Coolant Temperature Converter", "right"), "46.25"}}});
    table.push_back({Set(STORE_FIELD(MubSimTemperature), 0, 38.125f), {{Cell("MUB Sim. Temperature", "left"), "38.125"}}});
    table.push_back({Set(STORE_FIELD(MubSimTemperature), 1, 38.5f), {{Cell("MUB Sim. Temperature", "right"), "38.5"}}});
    Boxes<float>(table, STORE_FIELD(TractionMotorTemperature), "Traction Motor Temperature",
                 {81.5f, 82.5f, 83.5f, 84.5f, 85.5f, 86.5f});
    // The converter oil temperatures belong to the traction converter screen and must not show
    // here.
    ShowsNothing(table, {Set(STORE_FIELD(ConverterOilTemperature), 0, 54.5f),
                         Set(STORE_FIELD(ConverterOilTemperature), 1, 55.25f), Set(STORE_FIELD(TeBeDemand), 99.5f),
                         Set(STORE_FIELD(OilPressures), 0, 2.5f)});
    Temperatures screen;
    Check(screen, &Temperatures::UpdateTemperatureScreen, table,
          {{"TE Demand(W)", kKilonewton},
           {"TE Actual(X)", kKilonewton},
           {"BE Demand(W)", kKilonewton},
           {"BE Actual(X)", kKilonewton},
           {"Transformer Oil Temperature", kCelsius},
           {"Coolant Temperature Converter", kCelsius},
           {"MUB Sim. Temperature", kCelsius},
           {"Traction Motor Temperature", kCelsius}});
}

// ---- Pressures --------------------------------------------------------------

TEST_F(Bindings, Pressures)
{
    std::vector<Binding> table;
    table.push_back({Set(STORE_FIELD(BlKeyActive), 1), {{"BL Key", kLampOn}}});
    // The transformer's oil in entries 2 and 3, the converters' in 0 and 1.
    table.push_back({Set(STORE_FIELD(OilPressures), 2, 1.875f), {{Cell("Transformer Oil Pressure", "left"), "1.875"}}});
    table.push_back({Set(STORE_FIELD(OilPressures), 3, 1.625f), {{Cell("Transformer Oil Pressure", "right"), "1.625"}}});
    table.push_back({Set(STORE_FIELD(OilPressures), 0, 2.375f), {{Cell("Oil Pressure Converter", "left"), "2.375"}}});
    table.push_back({Set(STORE_FIELD(OilPressures), 1, 2.125f), {{Cell("Oil Pressure Converter", "right"), "2.125"}}});
    // BP bar: 1.5 of 0..6 is 25 percent.
    table.push_back({Set(STORE_FIELD(BrakePipePressureBar), 1.5f), BarShows("BP Pressure", "1.5", 25)});
    // With max 3, 1.5 is 50 percent.
    table.push_back({With(Set(STORE_FIELD(BrakePipePressureBar), 1.5f), Set(STORE_FIELD(BrakePipePressureMax), 3)),
                     BarShows("BP Pressure", "1.5", 50)});
    // (1.5 - 1) / (6 - 1) = 10 percent.
    table.push_back({With(Set(STORE_FIELD(BrakePipePressureBar), 1.5f), Set(STORE_FIELD(BrakePipePressureMin), 1)),
                     BarShows("BP Pressure", "1.5", 10)});
    // ConverterOilPressure belongs to the traction converter screen; OilPressures alone feeds this
    // one.
    ShowsNothing(table, {Set(STORE_FIELD(ConverterOilPressure), 0, 2.5f), Set(STORE_FIELD(ConverterOilPressure), 1, 2.75f),
                         Set(STORE_FIELD(BrakePipePressure), 5.25f), Set(STORE_FIELD(PneumaticBrakeDemand), 0.75f)});
    Pressures screen;
    Check(screen, &Pressures::UpdatePressureScreen, table,
          {{"Transformer Oil Pressure", kBar}, {"Oil Pressure Converter", kBar}, {"BP Pressure", kBar}});
}

// ---- Node information and software versions --------------------------------

TEST_F(Bindings, NodeInformation)
{
    // Entry n of NodeScreenValues feeds row n, in this order.
    const char* const rows[7] = {"FLG1 Node Information", "FLG2 Node Information", "Slv Node Information",
                                 "SLG1 Node Information", "SLG2 Node Information", "ALG1 Node Information",
                                 "ALG2 Node Information"};
    std::vector<Binding> table;
    // The values 101..107 differ from each other, so a row fed by the wrong entry shows a
    // different number.
    for (int node = 0; node < 7; ++node)
        table.push_back({Set(STORE_FIELD(NodeScreenValues), node, 101 + node), {{rows[node], std::to_string(101 + node)}}});
    // Node states and software versions must not reach this screen.
    ShowsNothing(table, {Set(STORE_FIELD(NodeStates), 0, 9), Set(STORE_FIELD(NodeStates), 8, 9),
                         Set(STORE_FIELD(SoftwareVersions), 0, 2104)});
    Node screen;
    Units units;
    for (const char* row : rows)
        units[row] = kNoUnit;
    // Every node row has an empty unit cell.
    Check(screen, &Node::UpdateNode, table, units);
}

TEST_F(Bindings, SoftwareVersions)
{
    const char* const rows[7] = {"FLG1 SoftwareVersion", "FLG2 SoftwareVersion", "SLG1 SoftwareVersion",
                                 "SLG2 SoftwareVersion", "BUR1 SoftwareVersion", "BUR2 SoftwareVersion",
                                 "BUR3 SoftwareVersion"};
    std::vector<Binding> table;
    // The values 2101..2107 differ per entry, so a row fed by the wrong entry is caught.
    for (int node = 0; node < 7; ++node)
        table.push_back({Set(STORE_FIELD(SoftwareVersions), node, 2101 + node), {{rows[node], std::to_string(2101 + node)}}});
    ShowsNothing(table, {Set(STORE_FIELD(NodeScreenValues), 0, 3), Set(STORE_FIELD(DisplayUnitSelector), 1)});
    SoftwareVer screen;
    // The DDU row has an empty unit cell like the others, but no field feeds it.
    Units units = {{"DDU SoftwareVersion", kNoUnit}};
    for (const char* row : rows)
        units[row] = kNoUnit;
    // The DDU version text is fixed and listed here, so no setting may move it.
    Check(screen, &SoftwareVer::UpdateNode, table, units, {{"DDU SoftwareVersion", "2280312"}});
}

}  // namespace
