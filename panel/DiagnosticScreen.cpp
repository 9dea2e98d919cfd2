/*
 * Builds the diagnostics page: a header row of seven white cells and, below it, up to 15 log rows
 * in cyan with the newest at the top. TimerFunc asks the log counts for the row total. While the
 * counts report a background read, it leaves only the header and returns; LogRead rebuilds once
 * the counts signal that the read has ended. Otherwise TimerFunc works out the page's first row
 * from Page and LineCount. ReadPage then reads just those rows through the counts, processString
 * splits each quoted line into Fields, and ConstructDiagnostic lays the cells out. changepage only
 * moves Page, so the new page appears at the next TimerFunc.
 */
#include "DiagnosticScreen.h"

#include <climits>
#include <cstdint>
#include <gtkmm/label.h>
#include <iostream>
#include <pangomm/fontdescription.h>

#include "CompSupport.h"
#include "FaultLog.h"
#include "PanelWidgets.h"

std::string TopHeadings[7] = {"Index Id", "Fault Id", "Priority", "Subsystem", "Event Time", "Message", "Count"};
// The widths add up to 781 pixels, so a row placed at x = 5 ends at 786, inside the screen's
// 790-pixel width.
short HeaderWidth[7] = {67, 77, 50, 87, 150, 290, 60};

namespace {
const int kPageRows = 15;
const int kColumns = 7;
const int kCellHeight = 31;
const int kCellFrame = 1;   // white frame around the black field
const int kCellFontSize = 10240;   // 10 pt
}  // namespace

DiagnosticScreen::DiagnosticScreen()
{
    DataTable = Gtk::manage(new Gtk::Table(1, 1, false));
    Initialaization();
    ConstructLayout();
    // The screen starts with counts of its own, so TimerFunc always has a log to ask. ReadFrom can
    // later swap in shared counts.
    OwnLog.reset(new faultlog::LogCounts());
    Log = OwnLog.get();
    LogReadConnection = Log->signal_read().connect(sigc::mem_fun(*this, &DiagnosticScreen::LogRead));
}

void DiagnosticScreen::ReadFrom(faultlog::LogCounts& log)
{
    // The old counts are disconnected before Log moves, so a read ending on them can no longer
    // rebuild this page.
    LogReadConnection.disconnect();
    Log = &log;
    // The owned counts are released only after Log points at the new ones.
    OwnLog.reset();
    LogReadConnection = Log->signal_read().connect(sigc::mem_fun(*this, &DiagnosticScreen::LogRead));
}

void DiagnosticScreen::LogRead()
{
    // A read that ends when no rebuild was waiting for it changes nothing on screen.
    if (WaitingForLog) TimerFunc();
}

DiagnosticScreen::~DiagnosticScreen() = default;

void DiagnosticScreen::Initialaization()
{
    // Resets the page counters after each build, but not Page, so the chosen page survives
    // rebuilds.
    FirstView = 0;
    LineCount = 0;
    StartLine = 0;
    CurrentLine = 0;
    RowIndex = 0;
    ColumnIndex = 0;
    RowsOn = 0;
}

void DiagnosticScreen::ConstructLayout()
{
    set_size_request(790, 532);
    modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));
    ConstructDiagnosticGrid(1, kColumns, TopHeadings, 5, 5);
    // Marks the header table as the current DataTable, so the first TimerFunc starts a fresh table
    // and leaves the header in Area.
    FirstView = 1;
    add(Area);
    show_all_children();
}

// One cell: white 1-pixel frame around a black field with the text.
void DiagnosticScreen::AddCell(const std::string& text, int column, int tableRow, const char* colour)
{
    Gtk::EventBox* outer = Gtk::manage(new Gtk::EventBox);
    outer->set_size_request(HeaderWidth[column], kCellHeight);
    outer->modify_bg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    Gtk::EventBox* inner = Gtk::manage(new Gtk::EventBox);
    inner->modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));
    inner->set_border_width(kCellFrame);
    outer->add(*inner);
    Gtk::Label* label = Gtk::manage(new Gtk::Label);
    Pango::FontDescription font;
    font.set_size(kCellFontSize);
    label->modify_font(font);
    // A log row's text, cut to the cell inside its frame.
    const compsupport::TextBox field{HeaderWidth[column] - 2 * kCellFrame, kCellHeight - 2 * kCellFrame, false};
    label->set_text(compsupport::FitText(*label, text, field));
    label->modify_fg(Gtk::STATE_NORMAL, Gdk::Color(colour));
    inner->add(*label);
    // The framed box sits in a Fixed, so it keeps its requested size even when the table slot
    // expands and fills.
    Gtk::Fixed* holder = Gtk::manage(new Gtk::Fixed);
    holder->put(*outer, 0, 0);
    DataTable->attach(*holder, column, column + 1, tableRow, tableRow + 1,
                      Gtk::EXPAND | Gtk::FILL, Gtk::EXPAND | Gtk::FILL, 0, 0);
}

void DiagnosticScreen::ConstructDiagnosticGrid(short rows, short columns, std::string texts[], short x, short y)
{
    DataTable->set_row_spacings(0);
    DataTable->set_col_spacings(0);
    for (int r = rows - 1; r >= 0; --r)
        for (int j = 0; j < columns; ++j) AddCell(texts[j], j, r, "white");
    panelwidgets::PutAt(Area, *DataTable, x, y);
    show_all_children();
}

void DiagnosticScreen::ConstructDiagnostic(short rows, short columns, std::string cells[][7], short x, short y)
{
    DataTable->set_row_spacings(0);
    DataTable->set_col_spacings(0);
    for (int i = 0; i < rows; ++i) {
        // ReadPage clears every cell first, so on a short page the unused rows have an empty index
        // and get no cells.
        if (cells[i][0].empty()) continue;
        // Row i goes to table row rows-1-i, so the last row read (the newest) lands at the top.
        for (int j = 0; j < columns; ++j) AddCell(cells[i][j], j, rows - 1 - i, "#00ffff");
    }
    panelwidgets::PutAt(Area, *DataTable, x, y);
    show_all_children();
}

int DiagnosticScreen::TimerFunc()
{
    std::cout << "Timer Function Called in Diagnostic Screen" << std::endl;
    if (FirstView == 1) {
        std::cout << std::string(63, 'A') << std::endl;
        DataTable = new Gtk::Table(1, 1, false);   // the header stays in the area; this one is replaced
        FirstView = 0;
    } else {
        std::cout << std::string(64, 'B') << std::endl;
        panelwidgets::ReplaceTable(Area, DataTable);
    }
    std::uint64_t rows = 0;
    const faultlog::LogCounts::State state = Log->Rows(rows);
    WaitingForLog = state == faultlog::LogCounts::State::Reading;
    // Leaves the page showing only the header; LogRead calls back here once the read ends.
    if (WaitingForLog) return 0;   // the header alone until the log is read
    fileio::Report(faultlog::kLogFile, "not read", Log->LastRead());
    if (state == faultlog::LogCounts::State::Unreadable) {
        std::cout << "Error Opening File" << std::endl;
        return 0;
    }
    // Clamps a 64-bit row count to int. For example, 5,000,000,000 rows become INT_MAX.
    LineCount = rows < static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(rows) : INT_MAX;

    // Page starts at 0 and is taken as the newest page.
    if (Page <= 0) Page = 1;
    // For example, 40 rows give 40/15 - 0 = 2, and 30 rows give 30/15 - 1 = 1; changepage lets
    // Page go up to LastPage + 1.
    LastPage = LineCount / kPageRows - (LineCount % kPageRows == 0 ? 1 : 0);
    if (LineCount <= kPageRows) {
        StartLine = LineCount;
    } else {
        StartLine = LineCount - kPageRows;
        // With 40 rows: page 1 starts at 25 (rows 25..39), page 2 at 40 - 30 = 10, and page 3 at 0
        // because 45 >= 40. The long long product cannot overflow int.
        if (Page > 1) StartLine = kPageRows * static_cast<long long>(Page) >= LineCount ? 0 : LineCount - kPageRows * Page;
    }
    ReadPage();
    return 0;
}

// Reads the page's rows (only those) into Cells and builds the page table.
void DiagnosticScreen::ReadPage()
{
    RowsFilled = RowIndex = ColumnIndex = CurrentLine = RowsOn = 0;
    for (auto& row : Cells)
        for (std::string& cell : row) cell.clear();
    std::cout << "FILE OPENED  " << LineCount << "  " << StartLine << std::endl;
    // A log of 15 rows or fewer is read from its first row.
    CurrentLine = LineCount <= kPageRows ? 0 : StartLine;
    // Asks for at most kPageRows rows starting at CurrentLine. The callback runs once per row
    // read, in file order.
    const bool read = Log->ReadRows(static_cast<std::uint64_t>(CurrentLine), kPageRows,
                                    [&](const char* text, std::size_t size) {
        ++CurrentLine;
        RowsOn = 10;
        ++RowsFilled;
        std::cout << "INSIDE LOOP " << RowIndex;
        processString(std::string(text, size));
        TextStream.str("");
        // The index counts back from the newest row. With LineCount 40, the row at zero-based
        // position 39 gets 40 - 40 + 1 = 1, and the row at 25 gets 15.
        TextStream << LineCount - CurrentLine + 1;
        Cells[RowIndex][0] = TextStream.str();
        // Column 0 holds the computed index instead of the line's own first field.
        for (int j = 1; j < kColumns; ++j) Cells[RowIndex][j] = Fields[j];
        ++RowIndex;
    });
    if (!read) {
        std::cout << "Error Opening File" << std::endl;
        return;
    }
    std::cout << "FILE OPENED  " << LineCount << "  " << StartLine << std::endl;
    ConstructDiagnostic(kPageRows, kColumns, Cells, 5, 45);
    Initialaization();
}

void DiagnosticScreen::processString(std::string line)
{
    for (std::string& field : Fields) field.clear();   // a short line leaves the rest empty
    ParseLength = static_cast<int>(line.size());
    ParseField = 0;
    ParseInside = 0;
    // Only text inside quotes is kept, and each closing quote moves to the next field, up to
    // seven. A row of the form "5" " F0012P1" gives Fields[0] = "5" and Fields[1] = " F0012P1",
    // keeping the leading blank.
    for (ParseIndex = 0; ParseIndex < ParseLength && ParseField < kColumns; ++ParseIndex) {
        const char c = line[static_cast<std::size_t>(ParseIndex)];
        if (c == '"') {
            if (ParseInside) ++ParseField;
            ParseInside = !ParseInside;
        } else if (ParseInside) {
            Fields[ParseField] += c;
        }
    }
}

void DiagnosticScreen::changepage(int direction)
{
    // Keeps Page between 1 and LastPage + 1; nothing changes on screen until the next TimerFunc.
    if (direction <= 0) {
        if (Page >= 2) --Page;
    } else if (Page < LastPage + 1) {
        ++Page;
    }
}
