/*
 * Starts the pendant in-process against one simulator and lets a scenario on a second thread read
 * and press its window through gui(). run() creates the object as the main window shows, starts
 * the timer that feeds record(), and gives back the scenario wrapper, which waits for a live
 * status, runs the scenario and then asks for the program's end. The film is written in the GUI
 * thread and read from the scenario thread, so a mutex guards it.
 */
#include "tests/support/whole_pendant.h"

#include "app/varo_display.h"
#include "tests/support/scenario_run.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

#include <thread>

namespace pendant::test {

using namespace std::chrono_literals;

WholePendant::WholePendant(MainWindow& window) : window_(&window) {}

int WholePendant::run(const QString& sim_dir, const RunTree& tree,
                      const std::function<void(WholePendant&, SimControl&)>& scenario) {
    const PendantSettings settings = SimControl(sim_dir).settings();
    // Declared out here because both threads use it by reference; run_with_scenario() joins the
    // scenario thread before it returns, so the object outlives them.
    std::unique_ptr<WholePendant> pendant;
    ScenarioHooks hooks;
    hooks.start = [&](Startup& startup, MainWindow& window) -> std::function<void()> {
        pendant.reset(new WholePendant(window));
        // Every change of the status line's text, seen from the GUI thread's own loop.
        auto* camera = new QTimer(&window);
        QObject::connect(camera, &QTimer::timeout, &window, [p = pendant.get(), &window] {
            if (window.statusLbl != nullptr) p->record(window.statusLbl->text());
        });
        camera->start(5);
        return [&, running = &startup] {
            try {
                // Made on the scenario thread, since its socket must be used in the thread that
                // created it.
                SimControl control(sim_dir);
                // A live status first: a record shown and motion allowed.
                bool shown = false;
                // 200 tries with 50 ms between them allow at least 10 s for the first live status.
                for (int i = 0; i < 200 && !shown; ++i) {
                    shown = pendant
                                ->gui<bool>([](MainWindow& w) {
                                    return w.controllerStatusLbl->text() != QLatin1String(kNoDataText) &&
                                           w.motion_status().health.had_record() &&
                                           w.motion_status().health.motion_refusal().empty();
                                })
                                .value_or(false);
                    if (!shown) std::this_thread::sleep_for(50ms);
                }
                EXPECT_TRUE(shown) << "the pendant never showed a live status";
                if (shown) scenario(*pendant, control);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "scenario: " << e.what();
            }
            // Reached after a failed or skipped scenario too; without it the start-up would go on
            // running and run() would not return.
            request_end(*running);
        };
    };
    return run_with_scenario(test_startup_options(settings, tree), hooks);
}

QString WholePendant::status_line() {
    return gui<QString>([](MainWindow& w) { return w.statusLbl->text(); }).value_or(QString());
}

bool WholePendant::wait_for_status(const std::function<bool(const QString&)>& holds, Clock::duration timeout) {
    const auto start = Clock::now();
    // The time is checked between reads only, so a slow GUI call can overrun it, and a zero
    // timeout returns false without reading.
    while (Clock::now() - start < timeout) {
        if (holds(status_line())) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

void WholePendant::press(const QString& name, bool down) {
    gui<bool>([name, down](MainWindow& w) {
        hold_button(*w.widget<QAbstractButton>(name), down);
        return true;
    });
}

void WholePendant::click(const QString& name) {
    gui<bool>([name](MainWindow& w) {
        w.widget<QAbstractButton>(name)->click();
        return true;
    });
}

void WholePendant::film_status_line() {
    const std::lock_guard lock(mutex_);
    frames_.clear();
}

std::vector<WholePendant::Frame> WholePendant::frames() const {
    const std::lock_guard lock(mutex_);
    return frames_;
}

void WholePendant::record(const QString& text) {
    const std::lock_guard lock(mutex_);
    // The timer samples every 5 ms; dropping repeats leaves one frame per change seen.
    if (!frames_.empty() && frames_.back().text == text) return;
    frames_.push_back({Clock::now(), text});
}

std::vector<WholePendant::Frame> frames_between(const std::vector<WholePendant::Frame>& film,
                                                WholePendant::Clock::time_point from,
                                                WholePendant::Clock::time_point to) {
    std::vector<WholePendant::Frame> out;
    for (std::size_t i = 0; i < film.size(); ++i) {
        // With frames at 0, 10 and 20, asking for 12 to 20 gives those at 10 and 20: the first was
        // still showing at 12.
        const bool showing_at_from = film[i].at <= from && (i + 1 == film.size() || film[i + 1].at > from);
        if (showing_at_from || (film[i].at > from && film[i].at <= to)) out.push_back(film[i]);
    }
    return out;
}

}  // namespace pendant::test
