// One display a device. The MVB device CABDISPLAY_MVB names (the cab's I/O
// ports, or a device model's socket) and the keypad line are each held by
// one display for its whole run, by a name in the machine's abstract socket
// space: the kernel lets go of it when the display ends, however it ends,
// and nothing is left on a disk. A second display that finds either held by
// a display of this cab (its own user, the superuser, or this very program
// run by another user), whatever its working directory, ends at once. The
// space has no permissions: any local user can bind the names first, and a
// holder that is no display is not obeyed.
#ifndef CABDISPLAY_SHELL_DEVICEHOLD_H
#define CABDISPLAY_SHELL_DEVICEHOLD_H

#include <string>
#include <vector>

namespace devicehold {

// Holds the device (unless it lives inside the program, or the program can
// never reach it: the I/O ports refused) and the keypad line
// (when its path names something; the store ends the program otherwise)
// for this display: no line once both are held. Held by another display:
// its one line naming the device or line and that display's process and
// working directory, and `another` set; the program then ends. Held by
// something that is no display (a process of another user, or one that
// takes no connection): a line each naming it, and the display runs on
// without holding that thing. Each name held answers a display that asks
// with this display's working directory, from the main loop, never waiting.
std::vector<std::string> HoldDeviceAndKeypad(bool deviceReachable, bool& another);

// The name under which a thing is held, from the text naming it on this
// machine: a short prefix and a digest (an abstract socket name is short).
std::string HeldName(const std::string& kind, const std::string& identity);

}  // namespace devicehold

#endif
