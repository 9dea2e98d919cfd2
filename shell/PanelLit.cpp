/*
 * Keeps the X server from blanking the panel: it suspends the screen saver when the screen-saver
 * extension is version 1.1 or later, otherwise sets its timeout to zero, then ends a saver already
 * running, disables DPMS where the server supports it, and returns one line telling what was done.
 */
#include "PanelLit.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace panellit {

std::string KeepLit(Display* display)
{
    std::string said;
    int event = 0, error = 0, major = 0, minor = 0;
    // The suspend came with version 1.1 of the extension; it ends with the
    // connection, so no saver stays suspended after the display.
    if (XScreenSaverQueryExtension(display, &event, &error) && XScreenSaverQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 1))) {
        XScreenSaverSuspend(display, True);
        said = "X screen saver suspended";
    } else {
        int timeout = 0, interval = 0, blanking = 0, exposures = 0;
        XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
        // A timeout of 0 turns the saver off; the interval, blanking and exposure settings are
        // written back as read.
        XSetScreenSaver(display, 0, interval, blanking, exposures);
        said = "X screen saver off (this X server cannot suspend it: it stays off after the display)";
    }
    XResetScreenSaver(display);
    if (DPMSQueryExtension(display, &event, &error) && DPMSCapable(display)) {
        DPMSDisable(display);
        said += " and DPMS off";
    } else {
        said += " (this X server has no DPMS)";
    }
    // Sends the queued requests now, without waiting for a later request or event read to flush
    // them.
    XFlush(display);
    return said + " while the display runs: the panel stays lit";
}

}  // namespace panellit
