// The rights the display runs with. The cab gives the program one
// capability (the right to the I/O ports); the program takes the device's
// two registers with it and then gives up every capability before the
// toolkit starts, so no module, theme engine or input method the toolkit
// loads ever runs holding one.
#ifndef CABDISPLAY_SHELL_RIGHTS_H
#define CABDISPLAY_SHELL_RIGHTS_H

#include <string>

namespace rights {

// Started with rights its user lacks (a capability given to the program by
// setcap, a set-user program: the kernel's secure execution), the program
// removes the environment variables through which the toolkit and its
// libraries load code of the user's choosing (GTK_MODULES, GTK_PATH, ...).
// The line naming those that were set, else "".
std::string RemoveCodeLoadingVariables();

// Gives up every capability (effective, permitted, inheritable, ambient,
// and the bounding set where the program may change it) and any it could
// gain by starting another program. "" when none is left, else the line
// saying which are (the program then ends).
std::string DropCapabilities();

}  // namespace rights

#endif
