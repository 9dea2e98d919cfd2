// One display a device. The MVB device CABDISPLAY_MVB names (the cab's I/O
// ports, or a device model's socket) and the keypad line are each held by
// one display for its whole run, by a name in the machine's abstract socket
// space: the kernel lets go of it when the display ends, however it ends,
// and nothing is left on a disk. A second display that finds either held,
// whatever its working directory or user, ends at once.
#ifndef CABDISPLAY_SHELL_DEVICEHOLD_H
#define CABDISPLAY_SHELL_DEVICEHOLD_H

#include <string>

namespace devicehold {

// Holds the device (unless it lives inside the program, or the program can
// never reach it: the I/O ports refused) and the keypad line
// (when its path names something; the store ends the program otherwise)
// for this display: "" once held. Held by another display: the line naming
// the device or line and that display's process and working directory, and
// `another` set; the program then ends. Each name held answers a display
// that asks with this display's working directory, from the main loop,
// never waiting.
std::string HoldDeviceAndKeypad(bool deviceReachable, bool& another);

// The name under which a thing is held, from the text naming it on this
// machine: a short prefix and a digest (an abstract socket name is short).
std::string HeldName(const std::string& kind, const std::string& identity);

}  // namespace devicehold

#endif
