#include "tests/support/scenario_run.h"

#include "app/startup.h"
#include "app/startup_terminate.h"
#include "tests/support/gui_call.h"

#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <exception>
#include <thread>

namespace pendant::test {

int run_with_scenario(StartupOptions options, const ScenarioHooks& hooks) {
    std::atomic<bool> scenario_done{false};
    std::thread thread;
    Startup* running = nullptr;
    options.on_main_window = [&](MainWindow& window) {
        std::function<void()> scenario = hooks.start(*running, window);
        thread = std::thread([&scenario_done, scenario = std::move(scenario)] {
            // The scenario reports its own failures; this only keeps an escaped one from ending
            // the whole program.
            try {
                if (scenario) scenario();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "scenario: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "scenario: an unknown exception\n");
            }
            scenario_done = true;
        });
    };
    options.on_terminate_screen = [&](TerminateScreen& screen) {
        if (hooks.on_terminate_screen) hooks.on_terminate_screen(screen);
        auto* poll = new QTimer(&screen);
        QObject::connect(poll, &QTimer::timeout, &screen, [&screen, &scenario_done, poll] {
            if (!scenario_done) return;
            poll->stop();
            screen.close_button()->click();
        });
        poll->start(20);
    };
    Startup startup(std::move(options));
    running = &startup;
    const int result = startup.run();
    if (hooks.on_returned) hooks.on_returned();
    if (thread.joinable()) thread.join();
    return result;
}

void request_end(Startup& startup) {
    Startup* s = &startup;
    post_gui([s] { s->request_end(); });
}

}  // namespace pendant::test
