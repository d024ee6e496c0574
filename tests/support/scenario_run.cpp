#include "tests/support/scenario_run.h"

#include "app/startup.h"
#include "app/startup_terminate.h"
#include "tests/support/gui_call.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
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
    // A box still open 2 s after the scenario is over (the end closes every box it finds, so
    // this one came later: a notice still on its way at the end) runs its own event loop that
    // nothing would ever end: it is closed here and reported, so the run ends and says what it
    // saw instead of hanging.
    QTimer late_boxes;
    int open_ticks = 0;
    QObject::connect(&late_boxes, &QTimer::timeout, [&scenario_done, &open_ticks] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        open_ticks = scenario_done && box != nullptr ? open_ticks + 1 : 0;
        if (open_ticks < 100) return;
        ADD_FAILURE() << "a box opened as the pendant ended and was left open: \"" << box->windowTitle().toStdString()
                      << "\": \"" << box->text().toStdString() << "\"";
        box->reject();
    });
    late_boxes.start(20);
    Startup startup(std::move(options));
    running = &startup;
    const int result = startup.run();
    late_boxes.stop();
    if (hooks.on_returned) hooks.on_returned();
    if (thread.joinable()) thread.join();
    return result;
}

void request_end(Startup& startup) {
    Startup* s = &startup;
    post_gui([s] { s->request_end(); });
}

}  // namespace pendant::test
