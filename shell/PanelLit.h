// The panel stays lit while the display runs. The keypad is no X input, so
// to the X server the cab looks idle however much the driver uses it: its
// screen saver and its power saving (DPMS) would blank the panel.
#ifndef CABDISPLAY_SHELL_PANELLIT_H
#define CABDISPLAY_SHELL_PANELLIT_H

#include <string>

typedef struct _XDisplay Display;

namespace panellit {

// Suspends the X server's screen saver for as long as this program's
// connection lasts (the screen-saver extension; a server without its
// suspend gets the saver turned off), turns DPMS off (which switches a
// blanked monitor on again) and ends a saver already on. The line saying
// what was done, to be said once.
std::string KeepLit(Display* display);

}  // namespace panellit

#endif
