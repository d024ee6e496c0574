// The whole pendant in-process for a scenario: the real start-up, main window and supervision
// against one simulator, and a scenario thread that drives the controller through its control
// port while it reads and presses the screen through the GUI thread. The status line can be
// filmed: every change of its text, as the GUI thread shows it, with its time.
#pragma once

#include "tests/support/gui_call.h"
#include "tests/support/gui_harness.h"
#include "tests/support/sim_control.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pendant::test {

class WholePendant {
public:
    using Clock = std::chrono::steady_clock;

    // One frame of the status line: its text from `at` on.
    struct Frame {
        Clock::time_point at;
        QString text;
    };

    // Runs the pendant against the simulator of `sim_dir` in `tree`; `scenario` runs in its own
    // thread once the screen shows a live status, with its own control connection. Returns the
    // start-up's result once the pendant has ended (the scenario's end ends it).
    static int run(const QString& sim_dir, const RunTree& tree,
                   const std::function<void(WholePendant&, SimControl&)>& scenario);

    // Runs `work` in the GUI thread with the main window; empty when it did not run within 15 s
    // or the window is gone.
    template <class T>
    std::optional<T> gui(std::function<T(MainWindow&)> work);

    [[nodiscard]] QString status_line();
    // Waits until the status line reads `text` (or `holds` holds for it); false after `timeout`.
    bool wait_for_status(const std::function<bool(const QString&)>& holds,
                         Clock::duration timeout = std::chrono::seconds(8));
    // Presses or releases a button as the operator's finger does.
    void press(const QString& name, bool down);
    // Clicks a button.
    void click(const QString& name);

    // Starts filming the status line (the frames so far are dropped); frames() gives the film.
    void film_status_line();
    [[nodiscard]] std::vector<Frame> frames() const;

private:
    explicit WholePendant(MainWindow& window);
    void record(const QString& text);

    MainWindow* window_;  // read in the GUI thread only
    mutable std::mutex mutex_;
    std::vector<Frame> frames_;
};

// The frames of `film` from `from` to `to`, with the frame showing at `from` first.
[[nodiscard]] std::vector<WholePendant::Frame> frames_between(const std::vector<WholePendant::Frame>& film,
                                                              WholePendant::Clock::time_point from,
                                                              WholePendant::Clock::time_point to);

// --- templates -------------------------------------------------------------------------------

template <class T>
std::optional<T> WholePendant::gui(std::function<T(MainWindow&)> work) {
    QPointer<MainWindow> window(window_);
    const std::optional<std::optional<T>> done = call_in_gui<std::optional<T>>([work, window]() -> std::optional<T> {
        if (window.isNull()) return std::nullopt;
        return work(*window);
    });
    return done.value_or(std::nullopt);
}

}  // namespace pendant::test
