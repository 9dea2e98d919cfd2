// What the display looks at before it brings anything up: the working
// directory held by this display alone, the fonts, the X
// display, and the working directory with its pictures, fault table,
// settings files and diagnostics log. Each thing found wrong is said in one line naming the
// cause and the mend (the variable, the folder, the right), so a maintainer
// starting the display the wrong way learns why from its first lines.
#ifndef CABDISPLAY_SHELL_STARTCHECKS_H
#define CABDISPLAY_SHELL_STARTCHECKS_H

#include <string>
#include <vector>

namespace startchecks {

// Holds the working directory for this display until it ends (a lock the
// kernel lets go of when the process ends, however it ends): "" once held.
// Another display holding it: the line naming the folder (and that
// display's process); the program then ends. A folder that cannot be held
// for another cause: a line saying so; the display runs on.
std::string HoldWorkingDirectory(bool& another);

// The line for an X display that cannot be opened: `display` is the one
// asked for (--display or DISPLAY), null or empty when none was.
std::string NoXDisplay(const char* display);

// The fonts the screens' texts are drawn in: "" when the toolkit finds a
// font, else the line naming the font packages to install.
std::string Fonts();

// The working directory: a line for each thing the display needs there and
// does not find (a folder it may not write, no Images folder, no
// "LookUpError.csv", a settings file not written yet). The display runs on
// without them. `installed` is the folder of the installed pictures and
// table to copy from ("" when there is none beside the program).
std::vector<std::string> WorkingDirectory(const std::string& installed);

// The diagnostics log "DiagnosticsData.csv": a line with the mend when it is
// there and cannot be appended to (opened as the log's rows are), else "".
// A missing log is created at the first fault (the line about the folder
// says when it cannot be).
std::string DiagnosticsLog();

// The installed share/cabdisplay folder beside this program's bin/, or ""
// when there is none.
std::string InstalledDataFolder();

}  // namespace startchecks

#endif
