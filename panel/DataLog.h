// Copy of the diagnostics log to the first USB stick under the media root.
// Whatever a stick holds, the copy writes one regular file inside the
// stick's folder, or nothing: a new file of an unpredictable name beside
// the old one, synced, then renamed over "DiagnosticsData.csv" (what killed
// copies left is removed first). Links, pipes and devices are never opened,
// and the log is only read, whole, as long as it was at the key.
// The copy runs on a thread of its own (a stick takes seconds for a long
// log); the display goes on meanwhile, and the copy's result reaches the
// store on the main loop. Its only lasting effect on the display is the
// store's UsbCopyStatus: 1 stick present or no copy made, 2 log copied (and
// on the stick), 3 export running. A fault row that waits for the log's read
// when the copy is asked for goes with it: the copy starts once the row is
// written (the state 3 meanwhile).
#ifndef CABDISPLAY_PANEL_DATALOG_H
#define CABDISPLAY_PANEL_DATALOG_H

#include <sigc++/connection.h>
#include <sstream>
#include <string>
#include <vector>

#include "Background.h"
#include "FaultLog.h"

class DataLog {
public:
    DataLog();
    ~DataLog();

    void Initialaization();
    // UsbCopyStatus 3, then the export; returns 0. While a copy runs or
    // waits it does nothing: the state stays 3 until the copy's result.
    int findUsb();
    // The export: copies only while FunctionKeyMode is FunctionKeyCopy (f1),
    // starting the copy (once no fault row waits for the log's read) and
    // leaving the state at 3 until it has ended; returns 0.
    int findUsb1();
    // From the key until the copy's result is in the store.
    bool Copying() const { return m_Copy.Running() || m_WaitingForRows; }

    std::string m_Command;
    std::string m_VolumeName;
    std::stringstream m_TextStream;

private:
    void Export();
    void RowsWritten();

    Background m_Copy;
    bool m_WaitingForRows = false;
    sigc::connection m_RowsWritten;
};

namespace datalog {

// The write step of the copy onto a stick; tests replace it, e.g. to pull
// the stick out half-way.
extern fileio::WriteFunction Write;

// The volume names that the export tries, in order, from the bytes of a
// media listing: bytes '0'..'z' collect a name; any other byte ends it when
// it holds more than 3 characters, else the name goes on with the next run.
std::vector<std::string> VolumeNames(const std::string& listing);

}  // namespace datalog

#endif
