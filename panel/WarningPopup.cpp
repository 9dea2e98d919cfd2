#include "WarningPopup.h"

#include <climits>
#include <cstring>
#include <functional>
#include <glibmm/main.h>
#include <iostream>

#include "FaultLog.h"
#include "PopupLayout.h"
#include "ReadMVBData.h"

namespace {

const char* SourceWord(unsigned short faultSource)
{
    switch (faultSource) {
    case 10: return "Master";
    case 40: return "Master and Slave";
    default: return "Slave";
    }
}

// The pop-ups of the program (one in the display).
std::set<const WarningPopup*>& Popups()
{
    static std::set<const WarningPopup*>* popups = new std::set<const WarningPopup*>;
    return *popups;
}

}  // namespace

unsigned WarningPopup::RetryAfterMs = 5000;

bool WarningPopup::AnyRowWaitsForTheRead()
{
    for (const WarningPopup* popup : Popups())
        if (popup->RowsWaitForTheRead()) return true;
    return false;
}

sigc::signal<void>& WarningPopup::signal_rows_written()
{
    static sigc::signal<void>* written = new sigc::signal<void>;
    return *written;
}

WarningPopup::WarningPopup()
{
    Popups().insert(this);
    ConstructLayout();
    Counts.signal_read().connect(sigc::mem_fun(*this, &WarningPopup::WriteWaitingRows));
    // The counts as the display left them; the rows that waited when it
    // ended go first (those the log holds already, not again).
    for (const std::string& row : Counts.Start()) {
        std::string fields[7];
        if (faultlog::RowFields(row, fields))
            Waiting.push_back(WaitingRow{faultlog::RowText{fields[1], fields[2], fields[3], fields[4], fields[5]}, true});
    }
    if (!Waiting.empty()) WriteWaitingRows();
}

WarningPopup::~WarningPopup()
{
    Retrying.disconnect();
    Popups().erase(this);
}

void WarningPopup::ConstructLayout()
{
    popuplayout::Build(*this, BackgroundBox, BackgroundImage, "./Images/WarningPopup.png",
                       {{&CodeRowBox, &SubsystemRowBox, &MessageRowBox, &DetailRowBox},
                        {&CodeRowLabel, &SubsystemRowLabel, &MessageRowLabel, &DetailRowLabel}},
                       "red");
}

void WarningPopup::ClearTextRows()
{
    SubsystemRowLabel.set_text(" ");
    MessageRowLabel.set_text(" ");
    DetailRowLabel.set_text(" ");
}

void WarningPopup::UpdateFaultMessage1(unsigned short code, std::string, std::string)
{
    const unsigned short priority = code / 10000;
    TextStream.str("");
    TextStream << priority;
    PriorityText = TextStream.str();
    CodeText = faultlog::FaultLabel(code);
    popuplayout::ShowRow(CodeRowLabel, 0, CodeText);

    ReadLookUpData1(CodeText);
    if (LookUpFields[0] != CodeText) {
        // Unknown fault: no texts of an earlier fault under this label.
        ClearTextRows();
        return;
    }

    ReadMVBData* store = ReadMVBData::getInstance();
    // The rows show the table's texts cut to the text field; the log row and
    // the store keep them whole.
    popuplayout::ShowRow(CodeRowLabel, 0, LookUpFields[0] + " " + SourceWord(store->FaultSource));
    popuplayout::ShowRow(SubsystemRowLabel, 1, LookUpFields[1]);
    popuplayout::ShowRow(MessageRowLabel, 2, LookUpFields[2]);
    popuplayout::ShowRow(DetailRowLabel, 3, LookUpFields[3]);

    // The row goes out now, with its count; only where that is not known
    // yet does it wait (in the counts file, on the disk), after the rows of
    // the onsets before it.
    EventTime = faultlog::Clock();
    Waiting.push_back(WaitingRow{faultlog::RowText{CodeText, PriorityText,
                                                   faultlog::AsRowField("SS " + faultlog::SubsystemNumber(LookUpFields[1])),
                                                   faultlog::EventTimeText(EventTime),
                                                   faultlog::AsRowField(LookUpFields[2])},
                                 false});
    AtOnset = true;
    WriteWaitingRows();
    AtOnset = false;
    store->CurrentFaultMessage = LookUpFields[2];
    store->CurrentFaultSubsystem = LookUpFields[1];
}

// Writes the waiting rows in order, each with its count, until a count is
// not known yet (the read in the background settles it) or the log takes
// no row (tried again every few seconds); then the counts file holds the
// counts and the rows still waiting. Rows the counts file held at start go
// only once the log's read has told whether they reached it already.
void WarningPopup::WriteWaitingRows()
{
    const Block before = Blocked;
    Blocked = Block::None;
    if (!Waiting.empty() && Waiting.front().loaded) {
        std::size_t found = 0;
        const faultlog::LogCounts::State state = Counts.Written(found);
        if (state == faultlog::LogCounts::State::Reading) {
            Blocked = Block::Read;
        } else if (state == faultlog::LogCounts::State::Unreadable) {
            fileio::Report(faultlog::kLogFile, "not read", Counts.LastRead());
            Blocked = Block::Log;
        } else {
            for (; found > 0 && !Waiting.empty() && Waiting.front().loaded; --found) Waiting.pop_front();
            for (WaitingRow& row : Waiting) row.loaded = false;
        }
    }
    std::size_t written = 0;
    while (Blocked == Block::None && !Waiting.empty()) {
        const WaitingRow& row = Waiting.front();
        if (!TakeCount(row.text.label)) {
            Blocked = Block::Read;
            break;
        }
        CountText = std::to_string(faultlog::NextCount(faultlog::LastCount{true, faultlog::CountValue(CountText)}));
        if (!WriteLogRow(row)) {
            Blocked = Block::Log;
            break;
        }
        Waiting.pop_front();
        ++written;
    }
    if (before == Block::Log && Blocked != Block::Log && written > 0)
        std::cout << faultlog::kLogFile << ": " << written << (written == 1 ? " waiting fault row" : " waiting fault rows")
                  << " written" << std::endl;
    if (Blocked == Block::Log && !Retrying.connected())
        Retrying = Glib::signal_timeout().connect(sigc::mem_fun(*this, &WarningPopup::Retry), RetryAfterMs);
    SaveCounts();
    if (Blocked != Block::Read) signal_rows_written().emit();
}

bool WarningPopup::Retry()
{
    Retrying.disconnect();
    WriteWaitingRows();
    return false;  // another is started where still needed
}

void WarningPopup::SaveCounts()
{
    std::vector<std::string> rows;
    for (const WaitingRow& row : Waiting) {
        const std::string fields[6] = {row.text.label, row.text.priority, row.text.subsystem, row.text.time,
                                       row.text.message, "0"};
        std::string text = faultlog::LogRow("0", fields);
        text.pop_back();  // its line feed
        rows.push_back(text);
    }
    Counts.Save(rows);
}

// Appends this fault's row; a log that takes no row is named once with its
// mend (and, at an onset, as the display always did), and keeps its earlier
// rows as they were. False when the row did not go out.
bool WarningPopup::WriteLogRow(const WaitingRow& waiting)
{
    PriorityText = waiting.text.priority;
    SubsystemText = waiting.text.subsystem;
    std::strncpy(EventTimeText, waiting.text.time.c_str(), sizeof EventTimeText - 1);
    EventTimeText[sizeof EventTimeText - 1] = '\0';

    TextStream.str("");
    TextStream << static_cast<short>(LogLineCounter + 1);
    const std::string fields[6] = {waiting.text.label, PriorityText, SubsystemText, EventTimeText,
                                   waiting.text.message, CountText};
    const std::string row = faultlog::LogRow(TextStream.str(), fields);
    const fileio::Outcome appended = fileio::AppendRow(faultlog::kLogFile, row);
    fileio::Report(faultlog::kLogFile, "not written", appended,
                   ": fault rows wait until it takes them (" +
                       faultlog::WriteMend(appended, faultlog::kLogFile) + ")");
    if (!appended.ok()) {
        if (AtOnset) std::cout << "ERROR IN OPENING FILE" << std::endl;
        return false;
    }
    Counts.Appended(row);
    ++LogLineCounter;
    return true;
}

void WarningPopup::NameUnreadableLine(unsigned long number, const std::string& line)
{
    const std::pair<unsigned long, std::size_t> key(number, std::hash<std::string>()(line));
    if (NamedLines.count(key) > 0) return;
    if (NamedLines.size() == kNamedLinesLimit) {
        std::cout << faultlog::kLookUpFile << ": more lines not read than are named" << std::endl;
        NamedLines.insert(key);
        return;
    }
    if (NamedLines.size() > kNamedLinesLimit) return;
    NamedLines.insert(key);
    std::cout << faultlog::kLookUpFile << ": line " << number << " not read: its first field is no fault label"
              << std::endl;
}

void WarningPopup::ReadLookUpData1(std::string label)
{
    for (std::string& field : LookUpFields) field.clear();
    unsigned long number = 0;
    bool anyText = false;   // a line with more than blanks
    bool anyFault = false;  // a fault's line, in any form
    fileio::LinesRead read;
    const fileio::Outcome outcome = fileio::ReadLines(faultlog::kLookUpFile, faultlog::kLookUpLimits,
                                                      [&](const char* text, std::size_t size) {
        std::string line(text, size);
        if (++number == 1) faultlog::SkipByteOrderMark(line);
        std::string fields[4];
        switch (faultlog::ReadLookUpLine(line, fields)) {
        case faultlog::LookUpLine::Fault:
            anyFault = true;
            if (fields[0] != label) return true;
            // Each text bounded on its way in: a log row of two stays a line.
            for (std::size_t i = 0; i < 4; ++i) LookUpFields[i] = faultlog::CutText(fields[i], faultlog::kLookUpTextLimit);
            return false;  // the first match wins
        case faultlog::LookUpLine::Unreadable:
            anyText = true;
            NameUnreadableLine(number, line);
            return true;
        case faultlog::LookUpLine::NoFault:
            anyText = anyText || line.find_first_not_of(" \t\r") != std::string::npos;
            return true;
        }
        return true;
    }, &read);
    fileio::Report(faultlog::kLookUpFile, "not read", fileio::ToReport(outcome, read, faultlog::kLookUpLimits));
    if (!outcome.ok()) {
        // Nothing of a table cut short or refused is used.
        for (std::string& field : LookUpFields) field.clear();
        std::cout << "Error Opening Look Up Error File" << std::endl;
        return;
    }
    if (anyFault) {
        // The installation's table: a fault it lacks gets no row.
        TableNamed = TableForm::Quoted;
        return;
    }
    // A table without any fault, or none the display can read (in UTF-16,
    // another separator): every fault is logged, without texts; the table
    // is named once.
    const TableForm form = anyText ? TableForm::Unreadable : TableForm::Empty;
    if (TableNamed != form)
        std::cout << faultlog::kLookUpFile
                  << (form == TableForm::Empty ? ": empty" : ": no fault line readable")
                  << ", faults logged without their texts" << std::endl;
    TableNamed = form;
    LookUpFields[0] = label;
}

// CountText from the counts of the log; false while they are being read.
bool WarningPopup::TakeCount(const std::string& label)
{
    CountText.clear();
    faultlog::LastCount last;
    const faultlog::LogCounts::State state = Counts.Lookup(label, last);
    if (state == faultlog::LogCounts::State::Reading) return false;
    fileio::Report(faultlog::kLogFile, "not read", Counts.LastRead());
    if (state == faultlog::LogCounts::State::Unreadable) {
        if (AtOnset) std::cout << "Error Opening Diagnostic Data File" << std::endl;
        CountText = "0";
        return true;
    }
    // No line with the label, or the wrap at 200: the count starts again.
    CountText = std::to_string(faultlog::CountBefore(last));
    return true;
}

void WarningPopup::RetriveCount(std::string label)
{
    const bool atOnset = AtOnset;
    AtOnset = true;  // its line, as at an onset
    TakeCount(label);
    AtOnset = atOnset;
}
