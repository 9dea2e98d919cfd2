#include "WarningPopup.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <glibmm/main.h>
#include <iostream>
#include <map>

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

// The log cannot be read: rows whose counts are not known wait, said once
// with the mend.
void SayRowsWaitForTheRead(const fileio::Outcome& read)
{
    fileio::Report(faultlog::kLogFile, "not read", read,
                   ": fault rows wait until it can be read (" + faultlog::ReadMend(read, faultlog::kLogFile) + ")");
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
    for (std::string& row : Counts.Start()) {
        WaitingBytes += faultlog::LogCounts::KeptBytes(row);
        Waiting.push_back(std::move(row));
    }
    Loaded = Kept = Waiting.size();
    if (!Waiting.empty()) WriteWaitingRows();
}

WarningPopup::~WarningPopup()
{
    Retrying.disconnect();
    Continuing.disconnect();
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
    // the onsets before it. Rows that would pass what the counts file may
    // hold of them are not kept, and named.
    EventTime = faultlog::Clock();
    const std::string fields[6] = {CodeText, PriorityText,
                                   faultlog::AsRowField("SS " + faultlog::SubsystemNumber(LookUpFields[1])),
                                   faultlog::EventTimeText(EventTime), faultlog::AsRowField(LookUpFields[2]), "0"};
    std::string row = faultlog::LogRow("0", fields);
    row.pop_back();  // its line feed
    const std::uint64_t bytes = faultlog::LogCounts::KeptBytes(row);
    if (WaitingBytes + bytes > faultlog::LogCounts::kWaitingBytes) {
        faultlog::NameDroppedRows({row}, "the rows waiting fill DiagnosticsData.counts to its bound of " +
                                             std::to_string(faultlog::LogCounts::kWaitingBytes >> 20) + " MB");
    } else {
        Waiting.push_back(row);
        WaitingBytes += bytes;
    }
    AtOnset = true;
    WriteWaitingRows();
    AtOnset = false;
    store->CurrentFaultMessage = LookUpFields[2];
    store->CurrentFaultSubsystem = LookUpFields[1];
}

// Writes the waiting rows in order, each with its count, one batch a call
// (the next one an iteration of the main loop later), until a count is not
// known yet (the read in the background, or a look back, settles it), the
// log cannot be read (a count is never guessed), or it takes no row (both
// tried again every few seconds); then the counts file holds the rows still
// waiting. Rows the counts file held at start go only once the log's read
// has told whether they reached it already.
void WarningPopup::WriteWaitingRows()
{
    Continuing.disconnect();
    Blocked = Block::None;
    // What the last read of the log skipped (said once), or that it did well.
    const fileio::Outcome& read = Counts.LastRead();
    if (read.ok() || read.refusal == fileio::Refusal::DamagedLines) fileio::Report(faultlog::kLogFile, "not read", read);
    fileio::Outcome refused;  // the log's refusal of a row
    if (Loaded > 0) {
        std::size_t found = 0;
        const faultlog::LogCounts::State state = Counts.Written(found);
        if (state == faultlog::LogCounts::State::Reading) {
            Blocked = Block::Read;
        } else if (state == faultlog::LogCounts::State::Unreadable) {
            SayRowsWaitForTheRead(Counts.LastRead());
            Blocked = Block::Unreadable;
        } else {
            PopWritten(std::min(found, Loaded));
            Loaded = 0;
        }
    }
    if (Blocked == Block::None && !Waiting.empty()) WriteBatch(refused);
    if (Blocked == Block::Log || Blocked == Block::Unreadable) {
        Refused = true;
        if (!Retrying.connected())
            Retrying = Glib::signal_timeout().connect(sigc::mem_fun(*this, &WarningPopup::Retry), RetryAfterMs);
    } else if (Blocked == Block::None && !Waiting.empty()) {
        Continuing = Glib::signal_idle().connect(sigc::mem_fun(*this, &WarningPopup::Continue));
    }
    if (Refused && WrittenSinceRefused > 0 && Blocked == Block::None && Waiting.empty()) {
        std::cout << faultlog::kLogFile << ": " << WrittenSinceRefused
                  << (WrittenSinceRefused == 1 ? " waiting fault row" : " waiting fault rows") << " written" << std::endl;
        Refused = false;
        WrittenSinceRefused = 0;
    }
    if (Waiting.empty()) Refused = false;
    Kept = Counts.Keep(Waiting, Kept);
    if (!refused.ok()) {
        const std::string mend = " (" + faultlog::WriteMend(refused, faultlog::kLogFile) + ")";
        fileio::Report(faultlog::kLogFile, "not written", refused,
                       Kept < Waiting.size() ? ": fault rows wait in memory only until it takes them, a stop loses them" + mend
                                             : ": fault rows wait until it takes them" + mend);
    }
    if (Blocked != Block::Read) signal_rows_written().emit();
}

// One append of the first waiting rows: their counts from the log's (and
// from the rows before them in the append), as many as the batch takes.
void WarningPopup::WriteBatch(fileio::Outcome& refused)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::map<std::string, faultlog::LastCount> counts;  // as the rows of the batch leave them
    std::string batch, count;
    std::size_t rows = 0;
    for (; rows < Waiting.size() && rows < kBatchRows && batch.size() < kBatchBytes; ++rows) {
        if (rows > 0 && Clock::now() - start > std::chrono::milliseconds(20)) break;
        std::string fields[7];
        faultlog::RowFields(Waiting[rows], fields);
        auto known = counts.find(fields[1]);
        if (known == counts.end()) {
            faultlog::LastCount last;
            const faultlog::LogCounts::State state = Counts.Lookup(fields[1], last);
            if (state == faultlog::LogCounts::State::Reading) {
                Blocked = Block::Read;
                break;
            }
            const fileio::Outcome& read = Counts.LastRead();
            if (state == faultlog::LogCounts::State::Unreadable && read.refusal != fileio::Refusal::Missing) {
                // Its count is not known: the row waits until the log can be
                // read (something else under its name takes no row either).
                if (AtOnset) std::cout << "Error Opening Diagnostic Data File" << std::endl;
                if (AtOnset && read.refusal != fileio::Refusal::Failed) std::cout << "ERROR IN OPENING FILE" << std::endl;
                SayRowsWaitForTheRead(read);
                Blocked = Block::Unreadable;
                break;
            }
            if (state == faultlog::LogCounts::State::Unreadable) {
                if (AtOnset) std::cout << "Error Opening Diagnostic Data File" << std::endl;  // no log yet
                fileio::Report(faultlog::kLogFile, "not read", fileio::Outcome());  // its count is known: none
            } else {
                fileio::Report(faultlog::kLogFile, "not read", read);
            }
            known = counts.emplace(fields[1], last).first;
        }
        count = std::to_string(faultlog::NextCount(known->second));
        const std::string row = faultlog::LogRow(std::to_string(static_cast<short>(LogLineCounter + 1 + rows)),
                                                 {fields[1], fields[2], fields[3], fields[4], fields[5], count});
        faultlog::CountRow(row.data(), row.size() - 1, counts);
        batch += row;
    }
    CountText = Blocked == Block::Read && rows == 0 ? "" : count;
    if (rows == 0) return;
    fileio::Appended appended;
    refused = fileio::AppendRow(faultlog::kLogFile, batch, &appended);
    if (!refused.ok()) {
        Counts.NotAppended();
        if (AtOnset) std::cout << "ERROR IN OPENING FILE" << std::endl;
        Blocked = Block::Log;
        return;
    }
    Counts.Appended(batch);
    fileio::Report(faultlog::kLogFile, "not written", refused);  // done well: a refusal after it is said again
    const std::string& last = Waiting[rows - 1];
    std::string fields[7];
    faultlog::RowFields(last, fields);
    PriorityText = fields[2];
    SubsystemText = fields[3];
    std::strncpy(EventTimeText, fields[4].c_str(), sizeof EventTimeText - 1);
    EventTimeText[sizeof EventTimeText - 1] = '\0';
    LogLineCounter = static_cast<short>(LogLineCounter + rows);
    if (Refused) WrittenSinceRefused += rows;
    PopWritten(rows);
}

// The first `rows` waiting rows are in the log.
void WarningPopup::PopWritten(std::size_t rows)
{
    for (std::size_t i = 0; i < rows && !Waiting.empty(); ++i) {
        WaitingBytes -= faultlog::LogCounts::KeptBytes(Waiting.front());
        Waiting.pop_front();
    }
    Kept -= std::min(Kept, rows);
}

bool WarningPopup::Continue()
{
    WriteWaitingRows();
    return false;  // another is started where still needed
}

bool WarningPopup::Retry()
{
    Retrying.disconnect();
    WriteWaitingRows();
    return false;  // another is started where still needed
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
    const fileio::Outcome outcome = faultlog::ReadLookUpTable(faultlog::kLookUpFile, faultlog::kLookUpLimits,
                                                              [&](const std::string& line, unsigned long at) {
        number = at;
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

// CountText from the counts of the log; false while they are being read
// or cannot be (left empty then).
bool WarningPopup::TakeCount(const std::string& label)
{
    CountText.clear();
    faultlog::LastCount last;
    const faultlog::LogCounts::State state = Counts.Lookup(label, last);
    if (state == faultlog::LogCounts::State::Reading) return false;
    const fileio::Outcome& read = Counts.LastRead();
    if (state == faultlog::LogCounts::State::Unreadable) {
        if (AtOnset) std::cout << "Error Opening Diagnostic Data File" << std::endl;
        fileio::Report(faultlog::kLogFile, "not read", read);
        if (read.refusal != fileio::Refusal::Missing) return false;  // not known: never guessed
        CountText = "0";
        return true;
    }
    fileio::Report(faultlog::kLogFile, "not read", read);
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
