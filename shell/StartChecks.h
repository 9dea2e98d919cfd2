// What the display looks at before it brings anything up: the keypad line,
// the X display, and the working directory with its pictures, fault table
// and settings files. Each thing found wrong is said in one line naming the
// cause and the mend (the variable, the folder, the right), so a maintainer
// starting the display the wrong way learns why from its first lines.
#ifndef CABDISPLAY_SHELL_STARTCHECKS_H
#define CABDISPLAY_SHELL_STARTCHECKS_H

#include <string>
#include <vector>

namespace startchecks {

// The keypad line the store will open (CABDISPLAY_KEYPAD, else /dev/ttyS1):
// a line when it does not exist or this user may not open it, else "". The
// store then ends the program with its own line, as before.
std::string KeypadLine();

// The line for an X display that cannot be opened: `display` is the one
// asked for (--display or DISPLAY), null or empty when none was.
std::string NoXDisplay(const char* display);

// The working directory: a line for each thing the display needs there and
// does not find (a folder it may not write, no Images folder, no
// "LookUpError.csv", a settings file not written yet). The display runs on
// without them. `installed` is the folder of the installed pictures and
// table to copy from ("" when there is none beside the program).
std::vector<std::string> WorkingDirectory(const std::string& installed);

// The installed share/cabdisplay folder beside this program's bin/, or ""
// when there is none.
std::string InstalledDataFolder();

}  // namespace startchecks

#endif
