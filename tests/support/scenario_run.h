// The whole program's real start-up with a scenario beside it: once the main window shows, the
// scenario runs in a thread of its own and drives the program through the GUI thread (see
// gui_call.h); the terminate screen, when the program ends on it, stays until the scenario has
// returned, so the scenario can still read it.
#pragma once

#include "app/startup_options.h"

#include <functional>

namespace pendant {
class Startup;
class MainWindow;
class TerminateScreen;
}  // namespace pendant

namespace pendant::test {

struct ScenarioHooks {
    // GUI thread, as the main window shows: makes what the scenario needs there and returns the
    // scenario, which then runs on its own thread. The scenario catches and reports its own
    // errors and asks for the program's end (request_end) when it is done.
    std::function<std::function<void()>(Startup&, MainWindow&)> start;
    // GUI thread, as the terminate screen shows (may be empty).
    std::function<void(TerminateScreen&)> on_terminate_screen;
    // As soon as the start-up has returned, before the scenario thread is waited for (may be
    // empty): the moment the program ended.
    std::function<void()> on_returned;
};

// Runs the start-up of `options` with `hooks` (they replace the options' main window and
// terminate screen calls); returns the start-up's result once the scenario thread has ended.
int run_with_scenario(StartupOptions options, const ScenarioHooks& hooks);

// Asks the running program to end as SIGTERM does; returns once the request is posted.
void request_end(Startup& startup);

}  // namespace pendant::test
