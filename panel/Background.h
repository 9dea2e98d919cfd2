// Long file work of the panel (a whole read of the diagnostics log, its copy
// onto a stick) on a thread of its own, so that the main loop goes on
// drawing, polling the bus and taking keys. The work touches no widget and
// no store field: it fills its own result, which the main loop takes over
// (through a Glib::Dispatcher) once the thread has ended.
#ifndef CABDISPLAY_PANEL_BACKGROUND_H
#define CABDISPLAY_PANEL_BACKGROUND_H

#include <atomic>
#include <functional>
#include <glibmm/dispatcher.h>
#include <thread>

class Background {
public:
    // The work, asked now and then whether it should go on.
    using Work = std::function<void(const std::atomic<bool>& stop)>;
    // Runs on the main loop once the work has ended.
    using Done = std::function<void()>;

    // Built on the main-loop thread, whose loop then runs `done`.
    Background();
    // Tells a running work to stop and waits for it; its `done` never runs.
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Starts the work on a thread; false (nothing started) while another runs.
    bool Start(Work work, Done done);
    // From Start until its `done` has run.
    bool Running() const { return running_; }

private:
    void Ended();

    Glib::Dispatcher ended_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    Done done_;
};

#endif
