// The whole pendant against a misbehaving controller, one row per fault of the simulator (a bad
// status record, refused and stale replies, a closed command channel, a silent controller, a
// slow one, a killed one): what the operator sees, whether the pendant recovers or ends on the
// terminate screen saying why, how long that takes, and that no permission release reaches the
// controller after the link was lost. Each row runs the real start-up and main window; a
// scenario thread injects the fault and reads the screen through the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "app/startup.h"
#include "app/startup_terminate.h"
#include "app/supervision.h"
#include "app/varo_display.h"
#include "link/rblib3_ids.h"
#include "maintenance/version.h"
#include "motion/controller_health.h"
#include "motion/motion_link.h"
#include "tests/support/gui_harness.h"
#include "tests/support/private_sim.h"
#include "ui/mainwindow.h"

namespace pendant::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the operator sees of the controller's health.
struct Screen {
    QString status_line;
    QString controller_status;
    QString position_x;
    bool jog_panel_enabled = false;
    bool hold_buttons_enabled = false;
    bool status_live = false;  // a record arrived in the last 3 s (what the screen follows)
};

// The scenario's view of a running pendant: screen reads and actions run in the GUI thread.
class Pendant {
public:
    Pendant(Startup& startup, MainWindow& window, const std::atomic<bool>& terminated)
        : startup_(startup), window_(&window), motion_(window.motion_status()), terminated_(terminated) {}

    // Waits until the pendant has ended on its terminate screen; false when it did not within
    // `timeout`.
    bool wait_for_terminate_screen(Clock::duration timeout = 8s) const {
        const auto start = Clock::now();
        while (!terminated_.load()) {
            if (Clock::now() - start > timeout) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // Runs `work` in the GUI thread; empty when the GUI thread did not run it within 15 s (the
    // program has ended or is stuck).
    template <class T>
    std::optional<T> gui(std::function<T()> work) {
        auto promise = std::make_shared<std::promise<T>>();
        std::future<T> done = promise->get_future();
        QMetaObject::invokeMethod(
            qApp, [promise, work] { promise->set_value(work()); }, Qt::QueuedConnection);
        if (done.wait_for(15s) != std::future_status::ready) return std::nullopt;
        return done.get();
    }

    // What the screen shows; empty once the main window is gone.
    Screen screen() {
        QPointer<MainWindow> w = window_;
        const MotionStatus* motion = &motion_;
        return gui<Screen>([w, motion] {
                   Screen s;
                   if (w.isNull()) return s;
                   s.status_line = w->statusLbl->text();
                   s.controller_status = w->controllerStatusLbl->text();
                   s.position_x = w->widget<QLabel>(QStringLiteral("Tch_Cur_X"))->text();
                   s.jog_panel_enabled = w->widget<QWidget>(QStringLiteral("tchJntTab"))->isEnabled();
                   // The panels of the reference positions, the path check and Move To.
                   s.hold_buttons_enabled = w->widget<QWidget>(QStringLiteral("tchReferenceTab"))->isEnabled() &&
                                            w->widget<QWidget>(QStringLiteral("tchRecordFrame"))->isEnabled() &&
                                            w->widget<QWidget>(QStringLiteral("tchRbMotionPage"))->isEnabled();
                   s.status_live = motion->health.status_live();
                   return s;
               })
            .value_or(Screen{});
    }

    // Polls the screen until `holds` or `timeout`; the time it took, or empty.
    std::optional<Clock::duration> wait_for(const std::function<bool(const Screen&)>& holds,
                                            Clock::duration timeout = 8s) {
        const auto start = Clock::now();
        while (Clock::now() - start < timeout) {
            if (holds(screen())) return Clock::now() - start;
            std::this_thread::sleep_for(50ms);
        }
        last_seen_ = screen();
        return std::nullopt;
    }

    // Presses or releases a hold-to-run button as the operator's finger does.
    void press(const char* name, bool down) {
        QPointer<MainWindow> w = window_;
        const QString object = QString::fromLatin1(name);
        gui<bool>([w, object, down] {
            if (w.isNull()) return false;
            auto* button = w->widget<QPushButton>(object);
            if (down) {
                button->setDown(true);
                emit button->pressed();
            } else {
                button->setDown(false);
                emit button->released();
            }
            return true;
        });
    }

    [[nodiscard]] std::string health_warning() const { return motion_.health.lasting_warning(); }
    [[nodiscard]] std::string motion_refusal() const { return motion_.health.motion_refusal(); }

    // Asks for the end as SIGTERM does; returns when the request is posted.
    void request_end() {
        ended_asked_ = Clock::now();
        Startup* s = &startup_;
        QMetaObject::invokeMethod(
            qApp, [s] { s->request_end(); }, Qt::QueuedConnection);
    }
    [[nodiscard]] std::optional<Clock::time_point> end_asked_at() const { return ended_asked_; }

    [[nodiscard]] const Screen& last_seen() const { return last_seen_; }

private:
    Startup& startup_;
    QPointer<MainWindow> window_;  // read in the GUI thread only
    MotionStatus& motion_;         // the start-up's: outlives the window
    const std::atomic<bool>& terminated_;
    std::optional<Clock::time_point> ended_asked_;
    Screen last_seen_;
};

std::string describe(const Screen& s) {
    return "status line \"" + s.status_line.toStdString() + "\", controller status \"" +
           s.controller_status.toStdString() + "\", X \"" + s.position_x.toStdString() + "\", jog panel " +
           (s.jog_panel_enabled ? "enabled" : "disabled");
}

bool live(const Screen& s) {
    return s.controller_status != QLatin1String(kNoDataText) && s.position_x != QLatin1String(kNoPositionText) &&
           s.jog_panel_enabled && s.hold_buttons_enabled;
}

// Live on screen and a status record in: the poller has run its first pass.
bool live_with_records(const Screen& s) { return live(s) && s.status_live; }

// A failed status pass as the operator sees it: the status line says so and the values are
// withdrawn until the next good record (a refusal may replace the line's text after 3 s).
bool status_lost(const Screen& s) {
    return s.status_line == QLatin1String(kStatusLostText) ||
           (s.controller_status == QLatin1String(kNoDataText) && s.position_x == QLatin1String(kNoPositionText));
}

// No live status: values withdrawn and every motion panel disabled.
bool motion_withdrawn(const Screen& s) {
    return s.controller_status == QLatin1String(kNoDataText) && s.position_x == QLatin1String(kNoPositionText) &&
           !s.jog_panel_enabled && !s.hold_buttons_enabled;
}

// The motion refusal of a status that is not live, as the operator sees it.
bool refusing_for_no_status(const Screen& s) {
    return motion_withdrawn(s) && s.status_line == QString::fromStdString(ControllerHealth::kStatusNotLiveText);
}

// True once the pendant has started its link watchdog on the controller (the end of start-up).
bool wait_for_watchdog(SimControl& sim) {
    const auto start = Clock::now();
    while (Clock::now() - start < 10s) {
        if (!sim.ssh_commands().filter(QStringLiteral("socket_checker.sh '")).isEmpty()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// How one run ended.
struct RunEnd {
    int result = -1;
    QString terminate_text;
    std::optional<Clock::time_point> terminate_at;
    Clock::time_point returned_at;
};

class ControllerFaults : public ::testing::Test {
protected:
    void SetUp() override {
        sim_.request({{"op", "reset"}});
        tree_ = std::make_unique<RunTree>();
    }
    void TearDown() override { sim_.clear_faults(); }

    // Runs the pendant against the simulator of `sim_dir` with `scenario` in its own thread once
    // the main window shows; the scenario gets its own control connection. The terminate screen
    // is closed only after the scenario has returned.
    RunEnd run(const QString& sim_dir, const std::function<void(Pendant&, SimControl&)>& scenario) {
        const PendantSettings settings = SimControl(sim_dir).settings();
        RunEnd end;
        std::atomic<bool> scenario_done{false};
        std::atomic<bool> terminated{false};
        std::unique_ptr<Pendant> pendant;
        std::thread thread;
        StartupOptions o = test_startup_options(settings, *tree_);
        Startup* running = nullptr;
        o.on_main_window = [&](MainWindow& window) {
            pendant = std::make_unique<Pendant>(*running, window, terminated);
            thread = std::thread([&] {
                try {
                    SimControl control(sim_dir);
                    // The first live record before any fault.
                    const auto first = pendant->wait_for(live, 10s);
                    EXPECT_TRUE(first.has_value())
                        << "the pendant never showed a live status: " << describe(pendant->last_seen());
                    // Start-up ends with the link watchdog started on the controller.
                    const bool watchdog = wait_for_watchdog(control);
                    EXPECT_TRUE(watchdog) << "the link watchdog was never started";
                    if (first && watchdog) scenario(*pendant, control);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "scenario: " << e.what();
                }
                // A scenario that left the pendant running ends it.
                if (!pendant->end_asked_at() && !terminated.load()) pendant->request_end();
                scenario_done = true;
            });
        };
        o.on_terminate_screen = [&](TerminateScreen& screen) {
            end.terminate_at = Clock::now();
            // The screen gets its text when it runs, just after this call.
            QTimer::singleShot(0, &screen, [&end, &screen, &terminated] {
                end.terminate_text = screen.message_label()->text();
                terminated = true;
            });
            auto* poll = new QTimer(&screen);
            QObject::connect(poll, &QTimer::timeout, &screen, [&screen, &scenario_done, poll] {
                if (!scenario_done) return;
                poll->stop();
                screen.close_button()->click();
            });
            poll->start(20);
        };
        Startup startup(std::move(o));
        running = &startup;
        end.result = startup.run();
        end.returned_at = Clock::now();
        if (thread.joinable()) thread.join();
        if (pendant && pendant->end_asked_at()) asked_end_at_ = *pendant->end_asked_at();
        return end;
    }

    // Permission releases in the controller's log since it was last cleared.
    int releases_in_log() {
        int count = 0;
        for (const int id : received_command_ids(sim_)) count += id == _REL_PERMISSION ? 1 : 0;
        return count;
    }

    SimControl sim_;
    std::unique_ptr<RunTree> tree_;
    Clock::time_point asked_end_at_{};
};

constexpr const char* kLostLink = "Exception : the link to the controller 127.0.0.1 was lost";

// Faults the pendant rides over: what the operator sees meanwhile, and that it all comes back.
struct RecoveryCase {
    const char* name;
    QJsonObject fault;
    std::function<bool(const Screen&)> shown_meanwhile;  // empty: nothing need show
    QJsonObject release;                                 // empty: the fault passes by itself
};

void PrintTo(const RecoveryCase& row, std::ostream* os) { *os << row.name; }

class ControllerFaultRecovery : public ControllerFaults, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(ControllerFaultRecovery, TheOperatorSeesItAndThePendantRecovers) {
    const RecoveryCase& row = GetParam();
    const RunEnd end = run(sim_.fixture_dir(), [&](Pendant& pendant, SimControl& sim) {
        ASSERT_TRUE(pendant.wait_for(live_with_records).has_value()) << describe(pendant.last_seen());
        sim.request(row.fault);
        if (row.shown_meanwhile) {
            const auto shown = pendant.wait_for(row.shown_meanwhile);
            EXPECT_TRUE(shown.has_value()) << "not shown: " << describe(pendant.last_seen());
        } else {
            std::this_thread::sleep_for(1500ms);
        }
        if (!row.release.isEmpty()) sim.request(row.release);
        const auto back = pendant.wait_for(live);
        EXPECT_TRUE(back.has_value()) << "did not recover: " << describe(pendant.last_seen());
        // The watchers rode over it: nothing lasting, nothing refused.
        EXPECT_EQ(pendant.health_warning(), "");
        EXPECT_EQ(pendant.motion_refusal(), "");
    });
    EXPECT_EQ(end.result, 0);
    EXPECT_EQ(end.terminate_text, QString());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ControllerFaultRecovery,
    ::testing::Values(RecoveryCase{"bad_status_record",
                                   {{"op", "set"}, {"status_line", "1,2,3"}},
                                   status_lost,
                                   {{"op", "set"}, {"status_line", QJsonValue::Null}}},
                      // Whole in form, but no position: X "nan", J1 "inf".
                      RecoveryCase{"status_record_without_a_position",
                                   {{"op", "set"},
                                    {"status_line",
                                     "nan,-0.5,717.9,180,-5.25,179.9,0,0,inf,10,95,0,75,0,0,0,0,1,64,"
                                     "0,HXK0605P,SIM-000001,V1.5.3-sim,20240501,3,104,1,201,13,0,,0,0"}},
                                   status_lost,
                                   {{"op", "set"}, {"status_line", QJsonValue::Null}}},
                      RecoveryCase{"one_refused_queue_query",
                                   {{"op", "fail"}, {"cmd", 19}, {"count", 1}, {"category", 3}, {"code", 18}},
                                   {},
                                   {}},
                      RecoveryCase{"three_stale_replies", {{"op", "stale_reply"}, {"count", 3}}, {}, {}},
                      RecoveryCase{"silent_controller",
                                   {{"op", "silent"}},
                                   refusing_for_no_status,
                                   {{"op", "silent"}, {"on", false}}},
                      RecoveryCase{"status_shell_dropped", {{"op", "drop_ssh"}}, status_lost, {}}),
    [](const ::testing::TestParamInfo<RecoveryCase>& row) { return std::string(row.param.name); });

TEST_F(ControllerFaults, AnAlarmWatcherThatKeepsFailingLeavesALastingWarningAndRefusesMotion) {
    const RunEnd end = run(sim_.fixture_dir(), [&](Pendant& pendant, SimControl& sim) {
        sim.request({{"op", "fail"}, {"cmd", 19}, {"count", 100000}, {"category", 3}, {"code", 18}});
        const auto warned = pendant.wait_for([](const Screen& s) {
            return s.status_line == QLatin1String(kAlarmWatcherEndedText) && !s.jog_panel_enabled &&
                   !s.hold_buttons_enabled;
        });
        EXPECT_TRUE(warned.has_value()) << describe(pendant.last_seen());
        // Good replies again do not lift it: the alarm flags are unknown until restart.
        sim.clear_faults();
        std::this_thread::sleep_for(1500ms);
        const Screen later = pendant.screen();
        EXPECT_EQ(later.status_line, QLatin1String(kAlarmWatcherEndedText)) << describe(later);
        EXPECT_FALSE(later.jog_panel_enabled);
        EXPECT_EQ(pendant.motion_refusal(), kAlarmWatcherEndedText);
    });
    EXPECT_EQ(end.result, 0);
}

TEST_F(ControllerFaults, AClosedCommandChannelEndsOnTheTerminateScreenWithoutARelease) {
    const RunEnd end = run(sim_.fixture_dir(), [&](Pendant& pendant, SimControl& sim) {
        sim.clear_log();
        sim.request({{"op", "close_command"}, {"when", "now"}});
        EXPECT_TRUE(pendant.wait_for_terminate_screen());
    });
    EXPECT_TRUE(end.terminate_text.startsWith(QLatin1String(kLostLink))) << end.terminate_text.toStdString();
    EXPECT_TRUE(end.terminate_text.contains(QStringLiteral("the command channel ended")))
        << end.terminate_text.toStdString();
    EXPECT_EQ(releases_in_log(), 0);
    EXPECT_EQ(end.result, 1);
}

TEST_F(ControllerFaults, AHeldJogStopsWhenTheControllerFallsSilentAndNothingMovesAfter) {
    const RunEnd end = run(sim_.fixture_dir(), [&](Pendant& pendant, SimControl& sim) {
        ASSERT_TRUE(pendant.wait_for(live_with_records).has_value()) << describe(pendant.last_seen());
        pendant.press("tchJ1HighBtn", true);
        std::this_thread::sleep_for(600ms);
        sim.clear_log();
        sim.request({{"op", "silent"}});
        // The disabled panel releases the button; its stop is sent once and waits for its
        // reply, behind the jog loop's and the watchers' own waits for theirs, before the
        // screen answers again and tells that the stop was not confirmed.
        const auto refused = pendant.wait_for(
            [](const Screen& s) { return motion_withdrawn(s) && s.status_line == QLatin1String(kStopNotConfirmed); },
            40s);
        EXPECT_TRUE(refused.has_value()) << describe(pendant.last_seen());
        sim.request({{"op", "silent"}, {"on", false}});
        EXPECT_TRUE(pendant.wait_for(live).has_value()) << describe(pendant.last_seen());
        // The disabled panel released the button; its stop reached the controller: the robot
        // comes to rest (a step queued before the silence may finish) and stays there.
        const auto joints = [&sim] {
            return sim.request({{"op", "state"}})
                .value(QStringLiteral("state"))
                .toObject()
                .value(QStringLiteral("joints"));
        };
        QJsonValue settled = joints();
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(300ms);
            const QJsonValue now = joints();
            if (now == settled) break;
            settled = now;
        }
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(joints(), settled) << "the robot moves again after the release";
        pendant.press("tchJ1HighBtn", false);
    });
    EXPECT_EQ(end.result, 0);
    QList<int> ids = received_command_ids(sim_);
    EXPECT_TRUE(ids.contains(_ABORTM));
    // A controller that did not answer the stop is not asked for a speed as well: that would
    // hold the screen for another reply time-out.
    EXPECT_FALSE(ids.contains(_SLSPEED));
}

// The end the operator asks for (SIGTERM, SIGINT, Close) comes within 10 s whatever the
// controller does.
struct EndCase {
    const char* name;
    QJsonObject fault;
};

void PrintTo(const EndCase& row, std::ostream* os) { *os << row.name; }

class ControllerFaultEnd : public ControllerFaults, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ControllerFaultEnd, AskedToEndItEndsWithinTenSeconds) {
    const RunEnd end = run(sim_.fixture_dir(), [&](Pendant& pendant, SimControl& sim) {
        sim.request(GetParam().fault);
        std::this_thread::sleep_for(3500ms);  // the status has gone stale, calls are waiting
        pendant.request_end();
    });
    EXPECT_EQ(end.result, 0);
    EXPECT_LT(end.returned_at - asked_end_at_, 10s);
}

INSTANTIATE_TEST_SUITE_P(Rows, ControllerFaultEnd,
                         ::testing::Values(EndCase{"silent", {{"op", "silent"}}},
                                           EndCase{"every_reply_late", {{"op", "delay"}, {"ms", 30000}}}),
                         [](const ::testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

TEST_F(ControllerFaults, AKilledControllerEndsOnTheTerminateScreenNamingTheLostLink) {
    PrivateSim controller;
    {
        QFile version(controller.folder() + QStringLiteral("/root") +
                      QString::fromLatin1(VersionUpdate::kControllerVersionFile));
        ASSERT_TRUE(version.open(QIODevice::WriteOnly | QIODevice::Truncate));
        version.write(kPendantVersion);
    }
    Clock::time_point killed_at{};
    const RunEnd end = run(controller.folder(), [&](Pendant& pendant, SimControl&) {
        killed_at = Clock::now();
        // Stopped, or killed when it is slow to stop under load: either way it is gone.
        controller.fixture("stop");
        EXPECT_TRUE(pendant.wait_for_terminate_screen());
    });
    EXPECT_TRUE(end.terminate_text.startsWith(QLatin1String(kLostLink))) << end.terminate_text.toStdString();
    ASSERT_TRUE(end.terminate_at.has_value());
    EXPECT_LT(*end.terminate_at - killed_at, 5s);
}

}  // namespace
}  // namespace pendant::test
