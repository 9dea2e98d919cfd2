// Which store field feeds which cell of the settings and distributed-power
// screens, and which field a key there writes: each field set alone to a
// value no other field holds, the screen refreshed, and every cell compared
// both ways (the field reaches its own row, box or tile, nothing else
// moves); each motor, wheel row and number box driven alone, and every
// store field compared (its own field changes, no other). The screens are
// built alone on the display's store; their cells are found as the driver
// reads them: by caption, by the motor's label, by the bogie row's place.
// Each row's unit picture is compared with the unit the screen's
// description gives the row.
#include "BindingTable.h"
#include "DpwcsBpContinuityCheck.h"
#include "DpwcsOverview.h"
#include "DpwcsSelectLoco.h"
#include "KeyCodes.h"
#include "SettingsFixture.h"
#include "WagonDetails.h"

#include <array>
#include <vector>

using namespace settingstest;
using bindings::Binding;
using bindings::Look;
using bindings::Set;
using bindings::Units;
using bindings::With;

namespace {

// The pictures these screens switch between, each a colour of its own.
struct Mark {
    const char* path;
    unsigned rgb;
};
const Mark kMarks[] = {
    {"./Images/BoolValON.jpg", 0x00c000},         {"./Images/BoolValOFF.jpg", 0xc00000},
    {"./Images/upButton.png", 0x2040e0},          {"./Images/upButtonPressed.png", 0xe04020},
    {"./Images/DownButton.png", 0x20e040},        {"./Images/DownButtonPressed.png", 0xe0e020},
    {"./Images/upButton1.png", 0x8020c0},         {"./Images/upButtonOn1.png", 0xc08020},
    {"./Images/DownButton1.png", 0x20c080},       {"./Images/DownButtonOn1.png", 0xc02080},
    // The unit pictures of the rows.
    {"./Images/KM_HR.jpg", 0x40a0ff},             {"./Images/NULLUnit.jpg", 0x303030},
};
const std::string kSpeedUnit = "./Images/KM_HR.jpg";
const std::string kNoUnit = "./Images/NULLUnit.jpg";

std::string Cell(const std::string& caption, const std::string& place)
{
    return caption + " | " + place;
}

// The one child of a fixed area that sits at a place, of a kind.
template <class W>
W* ChildAt(Gtk::Fixed& area, int x, int y, Gtk::Widget* not_this = nullptr)
{
    W* found = nullptr;
    for (Gtk::Widget* child : area.get_children()) {
        auto* w = dynamic_cast<W*>(child);
        if (w && w != not_this && rowprobe::PlaceIn(area, *w) == std::make_pair(x, y)) {
            EXPECT_EQ(found, nullptr) << "two widgets at " << x << "," << y;
            found = w;
        }
    }
    return found;
}

// The event box that holds a label with this text, among the children of
// a fixed area.
Gtk::EventBox* BoxOfText(Gtk::Fixed& area, const std::string& text)
{
    for (Gtk::Widget* child : area.get_children()) {
        auto* box = dynamic_cast<Gtk::EventBox*>(child);
        auto* label = box ? dynamic_cast<Gtk::Label*>(box->get_child()) : nullptr;
        if (label && label->get_text() == text)
            return box;
    }
    ADD_FAILURE() << "no box shows " << text;
    return nullptr;
}

class SettingsBindings : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        for (const Mark& mark : kMarks)
            ReplacePicture(mark.path, 10, 6, mark.rgb);
    }

    static std::string PictureOf(Gtk::Image& image)
    {
        const unsigned shown = shelltest::ShownColour(image);
        if (shown == 0xFFFFFFFFu)
            return "";
        for (const Mark& mark : kMarks)
            if (shelltest::SameColour(shown, mark.rgb))
                return mark.path;
        return "?";
    }

    template <class S>
    bindings::Screen Rows(S& screen, void (S::*refresh)())
    {
        return {[&screen, refresh] { (screen.*refresh)(); }, bindings::RowsOf(screen, &PictureOf)};
    }

    // `units`: every row with a unit cell, by caption, with the unit
    // picture the screen's description gives it.
    void Check(const bindings::Screen& screen, const std::vector<Binding>& table, const Units& units,
               const Look& fixed = {})
    {
        bindings::Check(screen, store(), table, fixed, units);
    }
};

// ---- Inching ----------------------------------------------------------------

TEST_F(SettingsBindings, InchingScreen)
{
    std::vector<Binding> table = {
        {Set(STORE_FIELD(InchingSendFlag), 1), {{"Status", "./Images/BoolValON.jpg"}}},
        {Set(STORE_FIELD(ActualSpeed), 12.5f), {{"Actual Speed", "12.5"}}},
        // Shown as the whole tenths Enter sends.
        {Set(STORE_FIELD(StoredActualSpeedVal), 1.2f), {{"Set Speed", "1.2"}}},
        {Set(STORE_FIELD(InchingUpPressed), 1), {{Cell("Press UP/DOWN", "left"), "./Images/upButtonPressed.png"}}},
        {Set(STORE_FIELD(InchingDownPressed), 1), {{Cell("Press UP/DOWN", "right"), "./Images/DownButtonPressed.png"}}},
        // Not shown here: the speed from the other cab's word, the tenths
        // sent, the menu's request.
        {Set(STORE_FIELD(ActualSpeedVal), 7.5f), {}},
        {Set(STORE_FIELD(InchingSpeedTenths), 12), {}},
        {Set(STORE_FIELD(InchingMenuRequest), 1), {}},
    };
    // Moving, so that the row has left its "00" (shown until the speed
    // first differs from 0) and shows each speed it is given.
    store().ActualSpeed = 3.25f;
    store().StoredActualSpeedVal = 0.5f;
    InchingMode screen;
    // The arrow row is built with the empty unit and then given the speed's.
    Check(Rows(screen, &InchingMode::UpdateinchingModeScreen), table,
          {{"Actual Speed", kSpeedUnit}, {"Set Speed", kSpeedUnit}, {"Press UP/DOWN", kSpeedUnit}},
          {{Cell("Press Up/Down key for set spees -> press Enter key", "colour"), ""}});
}

// ---- Locomotive number --------------------------------------------------------

// The keypad's twelve cells, row by row.
void KeypadCells(Look& look, const std::string& table, const char* clear)
{
    const char* const texts[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", clear, "0", "OK"};
    for (int cell = 0; cell < 12; ++cell)
        look[table + " " + std::to_string(cell / 3) + "," + std::to_string(cell % 3)] = texts[cell];
}

TEST_F(SettingsBindings, LocoNumberScreen)
{
    std::vector<Binding> table = {
        // The number the vehicle reports, whole.
        {Set(STORE_FIELD(LocoNumber), 31024), {{"Loco Number", "31024"}}},
        {Set(STORE_FIELD(LocoNumber), 70000), {{"Loco Number", "70000"}}},
        // Not the number typed and committed, nor the second locomotive's.
        {Set(STORE_FIELD(EnteredLocoNumber), 12345), {}},
        {Set(STORE_FIELD(SecondLocoNumber), 30002), {}},
        {Set(STORE_FIELD(DpwcsLocoNumbers), 0, 40001), {}},
    };
    LocoNumner screen;
    Look fixed = {{"LocoType", "WAG-9"},
                  {"table 1 0,0", "Enter New Loco Number"},
                  {Cell("0", "colour"), "#000000"},
                  {Cell("Confirm", "colour"), "#78c4aa"},
                  {Cell("Press Menu key-> press Enter key->Select \nLoconumber->press Enter for every\nselect "
                        "number->Press Ok",
                        "colour"),
                   ""}};
    KeypadCells(fixed, "table 2", "CLR");
    Check(Rows(screen, &LocoNumner::UpdateDpwcsConfigurationScreen), table,
          {{"LocoType", kNoUnit}, {"Loco Number", kNoUnit}}, fixed);
}

// ---- Six-motor isolation ------------------------------------------------------

// Each motor's box (found by its label) and the frame 5 pixels out from it.
Look IsolationLook(SixMotorIsolation& screen)
{
    Look look;
    for (int motor = 1; motor <= 6; ++motor) {
        const std::string name = "motor " + std::to_string(motor);
        Gtk::EventBox* box = BoxOfText(screen, "ISOLATE MOTOR " + std::to_string(motor));
        if (!box)
            continue;
        const std::pair<int, int> at = rowprobe::PlaceIn(screen, *box);
        Gtk::EventBox* frame = ChildAt<Gtk::EventBox>(screen, at.first - 5, at.second - 5, box);
        look[name + " box"] = rowprobe::Background(*box);
        look[name + " frame"] = frame ? rowprobe::Background(*frame) : "<none>";
    }
    return look;
}

TEST_F(SettingsBindings, IsolationScreenCursor)
{
    std::vector<Binding> table;
    // The cursor's motor is framed white, the one framed before goes black.
    for (int cursor = 1; cursor < 6; ++cursor)
        table.push_back({Set(STORE_FIELD(MotorIsolationCursor), cursor),
                         {{"motor 1 frame", "#000000"}, {"motor " + std::to_string(cursor + 1) + " frame", "#ffffff"}}});
    // Out of range: no frame moves.
    table.push_back({Set(STORE_FIELD(MotorIsolationCursor), 6), {}});
    // A flag is sent, not drawn.
    for (int motor = 0; motor < 6; ++motor)
        table.push_back({Set(STORE_FIELD(MotorIsolationFlags), motor, 1), {}});
    table.push_back({Set(STORE_FIELD(WheelDiameterCursor), 3), {}});
    store().MotorIsolationCursor = 0;
    SixMotorIsolation screen;
    Look fixed;
    for (int motor = 1; motor <= 6; ++motor) {
        const std::string name = "motor " + std::to_string(motor);
        fixed[name + " box"] = "#78c4aa";
        if (motor != 1)
            fixed[name + " frame"] = "#000000";
    }
    // Boxes, not rows: no unit.
    Check({[&screen] { screen.UpdateSixMotorIsolationScreen(); }, [&screen] { return IsolationLook(screen); }}, table,
          {}, fixed);
}

// The isolation flags and the store fields next to them.
std::vector<unsigned> IsolationFields(const ReadMVBData& s)
{
    std::vector<unsigned> fields(std::begin(s.MotorIsolationFlags), std::end(s.MotorIsolationFlags));
    fields.push_back(s.MotorIsolationCursor);
    fields.push_back(s.WheelDiameterCursor);
    fields.push_back(s.PasswordUnlocked);
    for (unsigned short d : s.WheelDiameters)
        fields.push_back(d);
    return fields;
}

TEST_F(SettingsBindings, IsolationEnterSetsTheCursorsMotorOnly)
{
    SixMotorIsolation screen;
    for (int motor = 0; motor < 6; ++motor) {
        SCOPED_TRACE(motor + 1);
        for (unsigned short& flag : store().MotorIsolationFlags)
            flag = 0;
        store().MotorIsolationCursor = static_cast<unsigned short>(motor);
        screen.UpdateSixMotorIsolationScreen();
        std::vector<unsigned> wanted = IsolationFields(store());
        wanted[motor] = 1;
        Look look = IsolationLook(screen);
        look["motor " + std::to_string(motor + 1) + " box"] = "#fc5751";
        screen.SelectSixMtrCurPos(KeyEnter);
        screen.UpdateSixMotorIsolationScreen();
        EXPECT_EQ(IsolationFields(store()), wanted) << "the flag of the motor under the cursor, no other field";
        EXPECT_EQ(IsolationLook(screen), look) << "its box flashes red, no other";
    }
}

// ---- Wheel diameters ----------------------------------------------------------

// Each bogie row: its value and value box (at x 320 level with the
// caption), and its up and down arrows.
Look WheelLook(WheelDiameter& screen, const screenlook::PictureName& picture)
{
    Look look;
    for (int row = 1; row <= 6; ++row) {
        const std::string n = std::to_string(row);
        Gtk::EventBox* caption = BoxOfText(screen, "BOGIE " + n + " WHEEL DIAM " + n);
        if (!caption)
            continue;
        const int y = rowprobe::PlaceIn(screen, *caption).second;
        Gtk::EventBox* box = ChildAt<Gtk::EventBox>(screen, 320, y);
        auto* value = box ? dynamic_cast<Gtk::Label*>(box->get_child()) : nullptr;
        look["row " + n + " value"] = value ? value->get_text() : "<none>";
        look["row " + n + " box"] = box ? rowprobe::Background(*box) : "<none>";
        look["row " + n + " up"] = picture(*screen.m_UpButtons.CellImages.at(row - 1).at(0));
        look["row " + n + " down"] = picture(*screen.m_DownButtons.CellImages.at(row - 1).at(0));
    }
    return look;
}

class WheelBindings : public SettingsBindings {
protected:
    Look LookOf(WheelDiameter& screen) { return WheelLook(screen, &PictureOf); }
    // Six diameters no two alike, in the store the screen is built on.
    void DistinctDiameters()
    {
        for (int row = 0; row < 6; ++row)
            store().WheelDiameters[row] = static_cast<unsigned short>(1021 + row);
        store().WheelDiameterCursor = 0;
    }
};

TEST_F(WheelBindings, RowsShowWhatIsSentAndTheCursorRow)
{
    DistinctDiameters();
    std::vector<Binding> table;
    // Each row shows the diameter sent for its bogie.
    for (int row = 0; row < 6; ++row)
        table.push_back({Set(STORE_FIELD(WheelDiameters), row, 1090 - row),
                         {{"row " + std::to_string(row + 1) + " value", std::to_string(1090 - row)}}});
    for (int cursor = 1; cursor < 6; ++cursor)
        table.push_back({Set(STORE_FIELD(WheelDiameterCursor), cursor),
                         {{"row 1 box", "#000000"}, {"row " + std::to_string(cursor + 1) + " box", "#ffffff"}}});
    table.push_back({Set(STORE_FIELD(WheelDiameterCursor), 6), {}});
    // What the vehicle sends is taken over when it says so, not before.
    for (int row = 0; row < 6; ++row)
        table.push_back({Set(STORE_FIELD(ReceivedWheelDiameters), row, 1070 + row), {}});
    table.push_back({Set(STORE_FIELD(MotorIsolationCursor), 4), {}});
    WheelDiameter screen;
    Look fixed;
    for (int row = 1; row <= 6; ++row) {
        const std::string n = std::to_string(row);
        fixed["row " + n + " up"] = "./Images/upButton1.png";
        fixed["row " + n + " down"] = "./Images/DownButton1.png";
        if (row != 1)
            fixed["row " + n + " box"] = "#000000";
    }
    // Boxes, not rows: no unit.
    Check({[&screen] { screen.UpdateWheelDiameterScreen(); }, [this, &screen] { return LookOf(screen); }}, table,
          {}, fixed);
}

// An edit of one row: the step shows on that row and its arrow only; the
// commit writes that bogie's diameter only.
TEST_F(WheelBindings, EditOfOneRowReachesItsBogieOnly)
{
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row + 1);
        for (int up = 0; up < 2; ++up) {
            SCOPED_TRACE(up ? "up" : "down");
            DistinctDiameters();
            WheelDiameter screen;
            store().WheelDiameterCursor = static_cast<unsigned short>(row);
            screen.UpdateWheelDiameterScreen();
            const Look before = LookOf(screen);
            const std::vector<unsigned> fields = IsolationFields(store());
            const std::string n = std::to_string(row + 1);
            const unsigned short stepped = static_cast<unsigned short>(1021 + row + (up ? 1 : -1));

            screen.SelectPassword(KeyEnter);
            screen.SelectPassword(up ? KeyUp : KeyDown);
            screen.UpdateWheelDiameterScreen();
            Look look = before;
            look["row " + n + " value"] = std::to_string(stepped);
            look["row " + n + (up ? " up" : " down")] = up ? "./Images/upButtonOn1.png" : "./Images/DownButtonOn1.png";
            EXPECT_EQ(LookOf(screen), look);

            screen.SelectPassword(KeyEnter);
            screen.UpdateWheelDiameterScreen();
            std::vector<unsigned> wanted = fields;
            wanted[9 + row] = stepped;
            EXPECT_EQ(IsolationFields(store()), wanted) << "the cursor row's diameter, no other field";
        }
    }
}

// ---- Distributed-power tables -------------------------------------------------
// Grids of numbers and names without a unit: no row of these pages shows one.

// Entry k of a value array, alone, shows in one cell.
template <std::size_t N>
std::vector<Binding> Entries(const char* name, unsigned short (ReadMVBData::*field)[N],
                             std::string (*cell)(std::size_t))
{
    std::vector<Binding> table;
    for (std::size_t k = 0; k < N; ++k)
        table.push_back({Set(name, field, k, 1000 + k), {{cell(k), std::to_string(1000 + k)}}});
    return table;
}

std::string At(int table, std::size_t row, std::size_t column)
{
    return "table " + std::to_string(table) + " " + std::to_string(row) + "," + std::to_string(column);
}

TEST_F(SettingsBindings, ContinuityCheckPage)
{
    // Rows of three under "Heading 1" to "Heading 3".
    std::vector<Binding> table =
        Entries(STORE_FIELD(BpContinuityValues), [](std::size_t k) { return At(2, k / 3, k % 3); });
    table.push_back({Set(STORE_FIELD(DpwcsOverviewValues), 0, 7), {}});
    DpwcsBpContinuityCheck page;
    Look fixed = {{At(1, 0, 0), "Heading 1"}, {At(1, 0, 1), "Heading 2"}, {At(1, 0, 2), "Heading 3"}};
    Check(Rows(page, &DpwcsBpContinuityCheck::UpdateDpwcsBpContinuityCheckScreen), table, {}, fixed);
}

TEST_F(SettingsBindings, OverviewPage)
{
    // Rows of twelve under the twelve headings.
    std::vector<Binding> table =
        Entries(STORE_FIELD(DpwcsOverviewValues), [](std::size_t k) { return At(2, k / 12, k % 12); });
    table.push_back({Set(STORE_FIELD(BpContinuityValues), 0, 7), {}});
    DpwcsOverview page;
    const char* const headings[12] = {"REMOTE\n LOCO", "TE/BE", "SPEED", "BP",   "BC",    "MR",
                                      "SS02",          "BUR",   "SS03",  "VCB", "PANTO", "Sanding"};
    Look fixed;
    for (int column = 0; column < 12; ++column)
        fixed[At(1, 0, column)] = headings[column];
    Check(Rows(page, &DpwcsOverview::UpdateDpwcsOverviewScreen), table, {}, fixed);
}

TEST_F(SettingsBindings, WagonDetailsPage)
{
    // Seven wagon types a section row, then the two brake vans' two cells.
    std::vector<Binding> table = Entries(STORE_FIELD(WagonDetailValues), [](std::size_t k) {
        return k < 28 ? At(2, k / 7, 1 + k % 7) : At(3, (k - 28) / 2, 1 + (k - 28) % 2);
    });
    table.push_back({Set(STORE_FIELD(BpContinuityValues), 3, 7), {}});
    WagonDetails page;
    const char* const headings[8] = {"BETWEEN\n LOCO's", "BOXN/\n BOBRN", "BCNHL/\n BOXNHL", "BOXNHS",
                                     "BTPN",             "BOBR",          "BRN",              "BCN/\n CONCOR"};
    const char* const sections[4] = {" Lead &\n Remote-1", " Remote-1 &\n Remote-2", " Remote-2 &\n Remote-3",
                                     " Remote-3 &\n Remote-4"};
    Look fixed;
    for (int column = 0; column < 8; ++column)
        fixed[At(1, 0, column)] = headings[column];
    for (int row = 0; row < 4; ++row)
        fixed[At(2, row, 0)] = sections[row];
    fixed[At(3, 0, 0)] = " Brake Van\n 8 wheeler";
    fixed[At(3, 1, 0)] = " Brake Van\n 4 wheeler";
    Check(Rows(page, &WagonDetails::UpdateWagonDetailsScreen), table, {}, fixed);
}

TEST_F(SettingsBindings, LocoSelectionPage)
{
    // The master's name on its own tile, the four slaves' in a row.
    std::vector<Binding> table = {
        {Set(STORE_FIELD(LocoRoleNames), 0, std::string("Lead 31001")), {{At(1, 0, 0), "Lead 31001"}}},
    };
    for (std::size_t slave = 1; slave <= 4; ++slave)
        table.push_back({Set(STORE_FIELD(LocoRoleNames), slave, "Remote " + std::to_string(slave)),
                         {{At(2, 0, slave - 1), "Remote " + std::to_string(slave)}}});
    table.push_back({Set(STORE_FIELD(LeadLocoName), std::string("Lead")), {}});
    table.push_back({Set(STORE_FIELD(DpwcsSelectLocoNumbers), 0, 40001), {}});
    DpwcsSelectLoco page;
    Check(Rows(page, &DpwcsSelectLoco::UpdateDpwcsSelectLocoScreen), table, {},
          {{Cell("Confirm", "colour"), "#78c4aa"}});
}

}  // namespace
