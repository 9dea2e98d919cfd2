// The fault pop-up: shows the fault label of a code, looks it up in
// "LookUpError.csv", and for a known fault shows its texts, appends a row to
// the diagnostics log "DiagnosticsData.csv" and hands the subsystem and
// message texts to the data store for the text panel.
#ifndef CABDISPLAY_PANEL_WARNINGPOPUP_H
#define CABDISPLAY_PANEL_WARNINGPOPUP_H

#include <cstdint>
#include <ctime>
#include <deque>
#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <set>
#include <sigc++/connection.h>
#include <sigc++/signal.h>
#include <sstream>
#include <string>
#include <utility>

#include "LogCounts.h"

class WarningPopup : public Gtk::Fixed {
public:
    WarningPopup();
    ~WarningPopup();

    void ConstructLayout();
    // Shows and logs fault `code`; the two texts are not used.
    void UpdateFaultMessage1(unsigned short code, std::string, std::string);
    // Fills LookUpFields from the first table line whose label matches.
    void ReadLookUpData1(std::string label);
    // Sets CountText from the last log line that contains the label: its
    // last count as a plain number, "0" when there is none or it is 200;
    // left empty while the log is being read in the background.
    void RetriveCount(std::string label);

    std::string LookUpFields[4];   // label, subsystem text, message, detail
    std::string CodeText;
    short LogLineCounter = 0;
    std::stringstream TextStream;
    std::string PriorityText;
    std::string SubsystemText;
    std::string CountText;
    std::time_t EventTime = 0;
    char EventTimeText[80] = "";
    Gtk::EventBox BackgroundBox;
    Gtk::EventBox CodeRowBox, SubsystemRowBox, MessageRowBox, DetailRowBox;
    Gtk::Image BackgroundImage;
    Gtk::Label CodeRowLabel, SubsystemRowLabel, MessageRowLabel, DetailRowLabel;

    // The counts and rows of the log, kept in the counts file beside it and
    // read again only where the log changed under us; the diagnostics
    // screen reads its rows through them.
    faultlog::LogCounts Counts;

    // Onsets whose rows wait (a rare fault while a log the counts file does
    // not describe is read, a log that cannot be read or takes no row, or
    // a backlog being written), oldest first.
    std::size_t RowsWaiting() const { return Waiting.size(); }
    // True while a row waits for the log's read (or a look back from its
    // end) to end (not for a log that refuses it): it goes out when the
    // read does.
    bool RowsWaitForTheRead() const { return Blocked == Block::Read; }
    // The same for any pop-up of the program, and the signal given on the
    // main loop whenever a pop-up's rows wait for no read any more: the
    // copy of the log onto a stick waits for them.
    static bool AnyRowWaitsForTheRead();
    static sigc::signal<void>& signal_rows_written();
    // How long after the log refused a row (or could not be read) it is
    // tried again (5 s; tests make it shorter).
    static unsigned RetryAfterMs;
    // A backlog of waiting rows goes to the log in appends of at most this
    // many rows and bytes, each synced once, one an iteration of the main
    // loop.
    static constexpr std::size_t kBatchRows = 1000;
    static constexpr std::size_t kBatchBytes = 128 << 10;

private:
    // What the first waiting row waits for: the log's read (or a look
    // back), a log that takes no row, a log that cannot be read.
    enum class Block { None, Read, Log, Unreadable };

    void ClearTextRows();
    bool TakeCount(const std::string& label);
    void WriteWaitingRows();
    void WriteBatch(fileio::Outcome& refused);
    void PopWritten(std::size_t rows);
    bool Retry();
    bool Continue();
    void NameUnreadableLine(unsigned long number, const std::string& line);

    // Onsets whose rows wait, in order, each a row with count 0 as the
    // counts file holds them, so that neither the display's end nor a power
    // cut loses them: the next start writes those that did not reach the
    // log. `Loaded`: the first ones, from the counts file at start (perhaps
    // in the log already); `Kept`: the first ones a counts file on the disk
    // holds (the others are in memory only); `WaitingBytes`: what they take
    // there, within its bound.
    std::deque<std::string> Waiting;
    std::size_t Loaded = 0, Kept = 0;
    std::uint64_t WaitingBytes = 0;
    Block Blocked = Block::None;
    bool AtOnset = false;
    // Rows that waited for a log that refused them, written since it takes
    // them again: said once the backlog is out.
    bool Refused = false;
    std::size_t WrittenSinceRefused = 0;
    sigc::connection Retrying, Continuing;
    // The form of the table the last onset read; a table of no fault, or
    // of no fault line that can be read, is named when it is first seen so.
    enum class TableForm { Quoted, Empty, Unreadable };
    TableForm TableNamed = TableForm::Quoted;
    // Lines of the table that could not be read, named once each (by
    // number and bytes).
    std::set<std::pair<unsigned long, std::size_t>> NamedLines;
    static constexpr std::size_t kNamedLinesLimit = 64;
};

#endif
