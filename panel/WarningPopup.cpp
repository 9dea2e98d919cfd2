#include "WarningPopup.h"

#include <climits>
#include <cstring>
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

}  // namespace

WarningPopup::WarningPopup()
{
    ConstructLayout();
    Counts.signal_read().connect(sigc::mem_fun(*this, &WarningPopup::WriteWaitingRows));
    // The counts as the display left them; the rows that waited for theirs
    // when it ended go first.
    for (const std::string& row : Counts.Start()) {
        std::string fields[7];
        if (faultlog::RowFields(row, fields))
            Waiting.push_back(WaitingRow{fields[1], fields[2], fields[3], fields[4], fields[5]});
    }
    if (!Waiting.empty()) WriteWaitingRows();
}

WarningPopup::~WarningPopup() = default;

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
    Waiting.push_back(WaitingRow{CodeText, PriorityText, "SS " + faultlog::SubsystemNumber(LookUpFields[1]),
                                 faultlog::EventTimeText(EventTime), LookUpFields[2]});
    WriteWaitingRows();
    store->CurrentFaultMessage = LookUpFields[2];
    store->CurrentFaultSubsystem = LookUpFields[1];
}

// Writes the waiting rows in order, each with its count, until a count is
// not known yet (the read in the background settles it); then the counts
// file holds the counts and the rows still waiting.
void WarningPopup::WriteWaitingRows()
{
    while (!Waiting.empty()) {
        const WaitingRow& row = Waiting.front();
        if (!TakeCount(row.label)) break;
        // A count that cannot grow (a damaged log) starts again.
        const int lastCount = faultlog::CountValue(CountText);
        TextStream.str("");
        TextStream << (lastCount < INT_MAX ? lastCount + 1 : 1);
        CountText = TextStream.str();
        WriteLogRow(row);
        Waiting.pop_front();
    }
    SaveCounts();
}

void WarningPopup::SaveCounts()
{
    std::vector<std::string> rows;
    for (const WaitingRow& row : Waiting) {
        const std::string fields[6] = {row.label, row.priority, row.subsystem, row.time, row.message, "0"};
        std::string text = faultlog::LogRow("0", fields);
        text.pop_back();  // its line feed
        rows.push_back(text);
    }
    Counts.Save(rows);
}

// Appends this fault's row; a log that cannot be written is reported on
// standard output and keeps its earlier rows as they were.
void WarningPopup::WriteLogRow(const WaitingRow& waiting)
{
    PriorityText = waiting.priority;
    SubsystemText = waiting.subsystem;
    std::strncpy(EventTimeText, waiting.time.c_str(), sizeof EventTimeText - 1);
    EventTimeText[sizeof EventTimeText - 1] = '\0';

    TextStream.str("");
    TextStream << static_cast<short>(LogLineCounter + 1);
    const std::string fields[6] = {waiting.label, PriorityText, SubsystemText, EventTimeText, waiting.message,
                                   CountText};
    const std::string row = faultlog::LogRow(TextStream.str(), fields);
    const fileio::Outcome appended = fileio::AppendRow(faultlog::kLogFile, row);
    fileio::Report(faultlog::kLogFile, "not written", appended);
    if (!appended.ok()) {
        std::cout << "ERROR IN OPENING FILE" << std::endl;
        return;
    }
    Counts.Appended(row);
    ++LogLineCounter;
}

void WarningPopup::ReadLookUpData1(std::string label)
{
    for (std::string& field : LookUpFields) field.clear();
    bool first = true;
    bool anyToken = false;   // a line with a field at all
    bool anyQuoted = false;  // a fault's line in the quoted form
    fileio::LinesRead read;
    const fileio::Outcome outcome = fileio::ReadLines(faultlog::kLookUpFile, faultlog::kLookUpLimits,
                                                      [&](const char* text, std::size_t size) {
        std::string line(text, size);
        if (first) faultlog::SkipByteOrderMark(line);
        first = false;
        const bool quoted = faultlog::InQuotedForm(line);
        anyQuoted = anyQuoted || quoted;
        // Only a line in the quoted form that holds the label can match.
        if (!quoted || line.find(label) == std::string::npos) {
            anyToken = anyToken || quoted || !faultlog::LookUpTokens(line).empty();
            return true;
        }
        anyToken = true;
        const std::vector<std::string> tokens = faultlog::LookUpTokens(line);
        if (tokens.empty() || tokens[0] != label) return true;
        // Each text bounded on its way in: a log row of two stays a line.
        for (std::size_t i = 0; i < tokens.size() && i < 4; ++i)
            LookUpFields[i] = faultlog::CutText(tokens[i], faultlog::kLookUpTextLimit);
        return false;  // the first match wins
    }, &read);
    fileio::Report(faultlog::kLookUpFile, "not read", fileio::ToReport(outcome, read, faultlog::kLookUpLimits));
    if (!outcome.ok()) {
        // Nothing of a table cut short or refused is used.
        for (std::string& field : LookUpFields) field.clear();
        std::cout << "Error Opening Look Up Error File" << std::endl;
        return;
    }
    if (anyQuoted) {
        // The installation's table: a fault it lacks gets no row.
        TableNamed = TableForm::Quoted;
        return;
    }
    // A table without any fault, or none the display can read (saved
    // unquoted, with ';', in UTF-16): every fault is logged, without texts;
    // the table is named once.
    const TableForm form = anyToken ? TableForm::Unreadable : TableForm::Empty;
    if (TableNamed != form)
        std::cout << faultlog::kLookUpFile
                  << (form == TableForm::Empty ? ": empty" : ": no line in the quoted form")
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
        std::cout << "Error Opening Diagnostic Data File" << std::endl;
        CountText = "0";
        return true;
    }
    // No line with the label, or the wrap at 200: the count starts again.
    CountText = !last.found || last.value == 200 ? "0" : std::to_string(last.value);
    return true;
}

void WarningPopup::RetriveCount(std::string label)
{
    TakeCount(label);
}
