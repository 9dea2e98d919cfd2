// cabdisplay: the cab's driver display. Brings up the data store (keypad
// line, MVB interface device, bus ports, settings files, decode tick), lets a
// short-lived thread attach the 100 ms bus poll, then builds the full-screen
// window with the main layout and runs the main loop.
#include "BasicLayout.h"
#include "CompSupport.h"
#include "DeviceHold.h"
#include "KeypadLine.h"
#include "MueDevice.h"
#include "PanelLit.h"
#include "ReadMVBData.h"
#include "RegisterAccess.h"
#include "RegisterBackends.h"
#include "Rights.h"
#include "StartChecks.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// Body of the start thread: attaches the bus poll tick to the default main
// context and ends.
void* threadFunc(void* store)
{
    static_cast<ReadMVBData*>(store)->RunCFile();
    return nullptr;
}

// Attaches the bus poll through the start thread, and waits for it so the
// poll is in place before the loop runs. When the thread cannot be started,
// the poll is attached from here.
void AttachBusPoll(ReadMVBData* store)
{
    pthread_t startThread;
    if (pthread_create(&startThread, nullptr, &threadFunc, store) != 0) {
        std::cout << "Start thread failed: bus poll attached from the main thread" << std::endl;
        store->RunCFile();
        return;
    }
    pthread_join(startThread, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    // Every line reaches a log file or pipe as it is printed, so the last
    // lines before a power cut or a kill are not lost in a buffer.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The bus is the one CABDISPLAY_MVB names: the cab's I/O ports, or on a
    // bench a device model. Named by nobody, the program ends here, before
    // any window: a display that looks alive on no bus at all would send the
    // driver's settings nowhere.
    mue_sim::AddRegisterBackends();
    reg_check_choice();
    // Started with rights its user lacks, the program takes no code of the
    // user's choosing into the toolkit.
    const std::string removed = rights::RemoveCodeLoadingVariables();
    if (!removed.empty())
        std::cout << removed << std::endl;
    // One display a working directory: a second one would append to the
    // same log and rewrite the same settings files, and take the keypad's
    // bytes and the device from the first. It ends here, having touched
    // neither.
    bool another = false;
    const std::string held = startchecks::HoldWorkingDirectory(another);
    if (!held.empty())
        std::cerr << held << std::endl;
    if (another)
        return 1;
    // The device's two registers, while the program still has the right to
    // them; then one display a device and a keypad line, wherever the other
    // runs (a holder that is no display of this cab is named, not obeyed);
    // then every capability given up, before the toolkit (and any module it
    // loads) starts.
    const bool reachable = reg_take_rights() == 0;
    for (const std::string& line : devicehold::HoldDeviceAndKeypad(reachable, another))
        (another ? std::cerr : std::cout) << line << std::endl;
    if (another)
        return 1;
    const std::string kept = rights::DropCapabilities();
    if (!kept.empty()) {
        std::cerr << kept << ": the display ends" << std::endl;
        return 1;
    }
    // What can be seen before anything is brought up is said first, each in
    // one line with its mend. Without the keypad line the store ends the
    // program; without a font or an X display nothing would be shown, so
    // the program ends here, before any window and before the device is
    // configured.
    const std::string fonts = startchecks::Fonts();
    if (!fonts.empty()) {
        std::cerr << fonts << std::endl;
        return 1;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::cerr << startchecks::NoXDisplay(gdk_get_display_arg_name() ? gdk_get_display_arg_name()
                                                                          : std::getenv("DISPLAY"))
                  << std::endl;
        return 1;
    }
    // The keypad is no X input: to the X server the cab is idle.
    std::cout << panellit::KeepLit(GDK_DISPLAY_XDISPLAY(gdk_display_get_default())) << std::endl;
    for (const std::string& line : startchecks::WorkingDirectory(startchecks::InstalledDataFolder()))
        std::cout << line << std::endl;
    const std::string log = startchecks::DiagnosticsLog();
    if (!log.empty())
        std::cout << log << std::endl;
    // The device model inside the program keeps no record of the frames it
    // receives, so a long run does not grow.
    mue_sim::InProcessDevice().SetRecordFrames(false);
    ReadMVBData* store = ReadMVBData::getInstance();
    AttachBusPoll(store);

    Gtk::Main kit(argc, argv, true);
    // Every picture that cannot be loaded is named once, the first time.
    compsupport::NameMissingPictures(true);
    // The screens are drawn in pixels for the cab's 800 x 600 panel: texts are
    // laid out at 96 dpi, whatever the X server reports, so they fit their boxes.
    Gtk::Settings::get_default()->property_gtk_xft_dpi() = 96 * 1024;
    Gtk::Window window(Gtk::WINDOW_TOPLEVEL);
    window.set_default_size(800, 600);
    window.fullscreen();
    {
        BasicLayout layout;
        window.add(layout);
        window.show_all();
        Gtk::Main::run(window);
        window.remove();
    }
    CloseKeypadLine();
    return 0;
}
