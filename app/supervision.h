// Start and end of supervision for the main window: the Style_sheet (login, model
// environments, servo watcher), the status poller VARO and the alarm, link and I/O watchers,
// created and started in the start-up order and stopped at shutdown.
// Thread rules: GUI thread only; the remote shells are opened and the threads started on a start
// thread of its own, so the screen never waits for the controller's shell.
#pragma once

#include "app/event_watch.h"
#include "app/varo.h"
#include "app/varo_screen.h"
#include "app/watchers_alarm.h"
#include "app/watchers_io.h"
#include "app/watchers_link.h"
#include "common/settings.h"
#include "ui/login/style_sheet.h"

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace pendant {

class MainWindow;

// The lasting warnings of a watcher that has ended: motion stays refused until restart.
inline constexpr const char* kAlarmWatcherEndedText = "Alarm watcher stopped:\nmotion refused, restart the pendant";
inline constexpr const char* kIoWatcherEndedText = "I/O watcher stopped:\nmotion refused, restart the pendant";

// What other components add when they are part of the program; each may be empty.
struct SupervisionHooks {
    std::function<void()> show_encoder_resetter;          // any thread (the wizard's carrier)
    std::function<void()> print_dateTime;                 // GUI thread (settings page)
    std::function<void(const QString&)> set_io_model;     // GUI thread: the main window's IOSet
    std::function<void(const QString&)> set_robot_model;  // GUI thread: the jog engine
    IoRefresh* io_refresh = nullptr;                      // the I/O watcher's own IOSet
    LinkProbe link_probe;                                 // empty: the host's probe
    // GUI thread: the controller was lost (the link watcher's probe failed: `why` empty; the
    // controller closed the command channel: `why` says so); ends the run. Empty: the main
    // window is closed.
    std::function<void(const QString& why)> link_lost;
    // GUI thread: supervision could not be started (a remote shell could not be opened: `why`
    // says so); ends the run. Empty: the main window is closed.
    std::function<void(const QString& why)> start_failed;
    // Where supervision reports alarms, stops, servo changes, lost status and link, ended
    // watchers and logins for the event log; null: none kept. Must outlive supervision.
    EventWatch* events = nullptr;
    // Told of each status record in the poller thread (the plant link); empty: none.
    std::function<void(const StatusRecord&)> on_record;
};

class Supervision {
public:
    // Builds the Style_sheet on the window (installing its Login entry) and the four threads;
    // nothing runs yet. Throws ui::FormError / SettingsError when they cannot be built.
    Supervision(MainWindow& window, const PendantSettings& settings, SupervisionHooks hooks = {});
    ~Supervision();
    Supervision(const Supervision&) = delete;
    Supervision& operator=(const Supervision&) = delete;

    // Returns at once; the start thread connects the poller's remote shell (filling the program
    // lists) and starts it, waits `poller_to_alarm`, starts the alarm watcher, connects and
    // starts the link watcher, starts the I/O watcher. What a connect raises goes to the
    // start_failed hook (start-up then ends on the terminate screen).
    void start(std::chrono::milliseconds poller_to_alarm = std::chrono::seconds(1));
    // True once the start thread has started every watcher.
    [[nodiscard]] bool started() const { return started_.load(); }
    // Ends the start thread (waking a connect in progress), closes the poller's and the link
    // watcher's remote shells (logging each) and stops all threads. Safe to call more than once.
    void shutdown();

    [[nodiscard]] Style_sheet& style() { return *style_; }
    [[nodiscard]] VARO& poller() { return *poller_; }
    [[nodiscard]] VaroScreen& screen() { return *screen_; }
    [[nodiscard]] Alarm_Checker& alarm_checker() { return *alarm_; }
    [[nodiscard]] Socket_Checker& socket_checker() { return *link_; }

private:
    void start_threads(const std::stop_token& stop, std::chrono::milliseconds poller_to_alarm);

    SupervisionHooks hooks_;
    QPointer<MainWindow> window_;
    std::unique_ptr<Style_sheet> style_;
    std::unique_ptr<VaroScreen> screen_;
    std::unique_ptr<VARO> poller_;
    std::unique_ptr<Alarm_Checker> alarm_;
    std::unique_ptr<Socket_Checker> link_;
    std::unique_ptr<IO_Checker> io_;
    std::unique_ptr<QTimer> live_timer_;  // tells the event watch whether the status is live
    std::atomic<bool> started_{false};
    std::jthread starter_;  // the start thread; ended first at shutdown
};

// Builds and starts supervision for `window` (start-up's step after the main window shows).
[[nodiscard]] std::unique_ptr<Supervision> start_supervision(MainWindow& window, const PendantSettings& settings,
                                                             std::chrono::milliseconds poller_to_alarm,
                                                             SupervisionHooks hooks = {});

}  // namespace pendant
