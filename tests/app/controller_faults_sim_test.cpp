// The whole pendant against a misbehaving controller, one row per fault of the simulator (a bad
// status record, refused and stale replies, a closed command channel, a silent controller, a
// slow one, a killed one): what the operator sees, whether the pendant recovers or ends on the
// terminate screen saying why, how long that takes, and that no permission release reaches the
// controller after the link was lost. Each row runs the real start-up and main window; a
// scenario thread injects the fault and reads the screen through the GUI thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include "app/gui_stall_watchdog.h"
#include "app/startup.h"
#include "app/startup_terminate.h"
#include "app/supervision.h"
#include "app/varo_display.h"
#include "app/window_jog.h"
#include "link/rblib3_ids.h"
#include "maintenance/version.h"
#include "motion/controller_health.h"
#include "ui/jog/jog.h"
#include "motion/jog_constants.h"
#include "motion/motion_link.h"
#include "common/password_hash.h"
#include "tests/support/gui_call.h"
#include "tests/support/gui_harness.h"
#include "tests/support/gui_ticker.h"
#include "tests/support/private_sim.h"
#include "tests/support/scenario_run.h"
#include "ui/encoder/encoder_resetter.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/mainwindow_reset.h"
#include "ui/teaching/teaching_page.h"
#include "ui/widgets/pending_indicator.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>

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
    QString pending;           // the "Waiting for the controller..." line while it shows
    QString notice;            // the error notice's text while it shows
    QString box;               // the text of the message box open on top, if any
    bool logged_in = false;
};

// The scenario's view of a running pendant: screen reads and actions run in the GUI thread.
class Pendant {
public:
    Pendant(Startup& startup, MainWindow& window, const std::atomic<bool>& terminated)
        : startup_(startup),
          window_(&window),
          motion_(window.motion_status()),
          session_(window.session()),
          terminated_(terminated) {}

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
        return call_in_gui<T>(std::move(work));
    }

    // What the screen shows; empty once the main window is gone.
    Screen screen() {
        QPointer<MainWindow> w = window_;
        const MotionStatus* motion = &motion_;
        const ui::Session* session = &session_;
        return gui<Screen>([w, motion, session] {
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
                   if (w->pending_indicator() != nullptr && w->pending_indicator()->isVisible())
                       s.pending = w->pending_indicator()->text();
                   // A dialog that says what it waits for on a line of its own (the encoder reset wizard).
                   for (QWidget* widget : QApplication::allWidgets()) {
                       const auto* line = qobject_cast<ui::PendingIndicator*>(widget);
                       if (s.pending.isEmpty() && line != nullptr && line->isVisible()) s.pending = line->text();
                   }
                   if (const auto* open_box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                       open_box != nullptr && open_box->isVisible())
                       s.box = open_box->text();
                   if (const QMessageBox* notice = w->findChild<QMessageBox*>(QStringLiteral("errorNotice"));
                       notice != nullptr && notice->isVisible())
                       s.notice = notice->text();
                   s.logged_in = session->login_check.load() == 1;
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
            hold_button(*w->widget<QPushButton>(object), down);
            return true;
        });
    }

    // Runs `work` with the window and its jog engine in the GUI thread; false when either is gone.
    bool with_engine(const std::function<void(MainWindow&, jog&)>& work) {
        QPointer<MainWindow> w = window_;
        return gui<bool>([w, work] {
                   if (w.isNull() || jog_engine_of(*w) == nullptr) return false;
                   work(*w, *jog_engine_of(*w));
                   return true;
               })
            .value_or(false);
    }

    // Runs `work` with the window in the GUI thread; false when the window is gone.
    bool with_window(const std::function<void(MainWindow&)>& work) {
        QPointer<MainWindow> w = window_;
        return gui<bool>([w, work] {
                   if (w.isNull()) return false;
                   work(*w);
                   return true;
               })
            .value_or(false);
    }

    // Starts the GUI ticker: a second witness of the GUI thread beside the stall watchdog.
    void start_ticker() {
        gui<bool>([this] {
            ticker_ = std::make_unique<GuiTicker>();
            ticker_->start();
            return true;
        });
    }
    // The longest gap between two ticks since start_ticker (the gap still open included).
    [[nodiscard]] std::chrono::milliseconds longest_tick_gap() const {
        return ticker_ ? ticker_->longest_gap() : std::chrono::milliseconds::max();
    }

    // The longest time the GUI thread was kept from its event loop since the last reset.
    [[nodiscard]] std::chrono::milliseconds longest_stall() const {
        const GuiStallWatchdog* watchdog = startup_.gui_watchdog();
        return watchdog != nullptr ? watchdog->longest_stall() : std::chrono::milliseconds::max();
    }
    void reset_longest_stall() {
        if (GuiStallWatchdog* watchdog = startup_.gui_watchdog()) watchdog->reset_longest();
    }

    [[nodiscard]] std::string health_warning() const { return motion_.health.lasting_warning(); }
    [[nodiscard]] std::string motion_refusal() const { return motion_.health.motion_refusal(); }

    // Asks for the end as SIGTERM does; returns when the request is posted.
    void request_end() {
        ended_asked_ = Clock::now();
        test::request_end(startup_);
    }
    [[nodiscard]] std::optional<Clock::time_point> end_asked_at() const { return ended_asked_; }

    [[nodiscard]] const Screen& last_seen() const { return last_seen_; }

private:
    Startup& startup_;
    QPointer<MainWindow> window_;  // read in the GUI thread only
    MotionStatus& motion_;         // the start-up's: outlives the window
    ui::Session& session_;         // the start-up's too
    const std::atomic<bool>& terminated_;
    std::optional<Clock::time_point> ended_asked_;
    Screen last_seen_;
    std::unique_ptr<GuiTicker> ticker_;  // made and destroyed in the GUI thread
};

std::string describe(const Screen& s) {
    return "status line \"" + s.status_line.toStdString() + "\", controller status \"" +
           s.controller_status.toStdString() + "\", X \"" + s.position_x.toStdString() + "\", jog panel " +
           (s.jog_panel_enabled ? "enabled" : "disabled") +
           (s.notice.isEmpty() ? std::string() : ", notice \"" + s.notice.toStdString() + "\"") +
           (s.pending.isEmpty() ? std::string() : ", pending \"" + s.pending.toStdString() + "\"");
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
        PendantSettings settings = SimControl(sim_dir).settings();
        if (adjust_settings_) adjust_settings_(settings);
        RunEnd end;
        std::atomic<bool> terminated{false};
        std::unique_ptr<Pendant> pendant;
        ScenarioHooks hooks;
        hooks.start = [&](Startup& startup, MainWindow& window) -> std::function<void()> {
            pendant = std::make_unique<Pendant>(startup, window, terminated);
            return [&] {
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
            };
        };
        hooks.on_terminate_screen = [&](TerminateScreen& screen) {
            end.terminate_at = Clock::now();
            // The screen gets its text when it runs, just after this call.
            QTimer::singleShot(0, &screen, [&end, &screen, &terminated] {
                end.terminate_text = screen.message_label()->text();
                terminated = true;
            });
        };
        hooks.on_returned = [&end] { end.returned_at = Clock::now(); };
        end.result = run_with_scenario(test_startup_options(settings, *tree_), hooks);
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
    std::function<void(PendantSettings&)> adjust_settings_;  // before the run, when set
};

constexpr const char* kLostLink = "The pendant lost its link to the controller 127.0.0.1";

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
        // The watcher gives up once 20 s have gone without a good pass.
        const auto warned = pendant.wait_for(
            [](const Screen& s) {
                return s.status_line == QLatin1String(kAlarmWatcherEndedText) && !s.jog_panel_enabled &&
                       !s.hold_buttons_enabled;
            },
            30s);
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

// A slow controller (every reply late) during a held motion: the release's stop leaves the
// pendant ahead of the watchers' and loops' exchanges, as soon as the exchange on the wire ends,
// and the robot stops there; the screen follows throughout and shows what it waits for.
enum class HeldMotion { MoveTo, Cycle, Jog };

struct SlowCase {
    const char* name;
    HeldMotion motion;
    int delay_ms;
};

void PrintTo(const SlowCase& row, std::ostream* os) { *os << row.name; }

const char* button_of(HeldMotion motion) {
    switch (motion) {
    case HeldMotion::MoveTo: return "tchMoveToBtn";
    case HeldMotion::Cycle: return "tchRunTarget_Cycle";
    case HeldMotion::Jog: return "tchJ1HighBtn";
    }
    return "";
}

// The simulator's received commands with their monotonic times (the clock of steady_clock).
struct Received {
    int cmd;
    double t;
};

std::vector<Received> received(SimControl& sim) {
    std::vector<Received> out;
    for (const auto& value : sim.log(QStringLiteral("command"))) {
        const QJsonObject entry = value.toObject();
        const QJsonObject request = entry.value(QStringLiteral("request")).toObject();
        if (request.contains(QStringLiteral("cmd")))
            out.push_back({request.value(QStringLiteral("cmd")).toInt(), entry.value(QStringLiteral("t")).toDouble()});
    }
    return out;
}

bool is_motion_command(int cmd) {
    return cmd == _CPMOVE || cmd == _JNTMOVE || cmd == _PTPMOVE || cmd == _PTPMOVE_MT || cmd == _TRMOVE;
}

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QJsonArray sim_joints(SimControl& sim) {
    return sim.request({{"op", "state"}})
        .value(QStringLiteral("state"))
        .toObject()
        .value(QStringLiteral("joints"))
        .toArray();
}

// The first command that reached the controller at or after `since` (none: nothing did).
std::optional<int> first_command_since(SimControl& sim, double since) {
    for (const Received& r : received(sim)) {
        if (r.t >= since) return r.cmd;
    }
    return std::nullopt;
}

// Where the robot comes to rest (a step queued before a silence may still finish), waiting up to
// 6 s for two equal readings.
QJsonArray settled_joints(SimControl& sim) {
    QJsonArray settled = sim_joints(sim);
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(300ms);
        const QJsonArray now = sim_joints(sim);
        if (now == settled) break;
        settled = now;
    }
    return settled;
}

// Sets up the hold: the Move To target 150 mm along X at the slowest speed; one Cycle row 40
// degrees further on J1 (armed), or the jog, at 10 %.
void prepare_hold(Pendant& pendant, SimControl& sim, HeldMotion motion) {
    const QJsonObject state = sim.request({{"op", "state"}}).value(QStringLiteral("state")).toObject();
    const QJsonArray joints = state.value(QStringLiteral("joints")).toArray();
    ASSERT_TRUE(pendant.with_engine([&](MainWindow& w, jog& engine) {
        w.widget<QRadioButton>(QStringLiteral("tchSpdBtn"))->click();
        w.widget<QSlider>(QStringLiteral("tchPosSpd"))->setValue(motion == HeldMotion::MoveTo ? 1 : 10);
        if (motion == HeldMotion::MoveTo) {
            w.widget<QRadioButton>(QStringLiteral("tchLnrBtn"))->click();
            set_move_to_target(w, state, 150.0);
        }
        if (motion == HeldMotion::Cycle) {
            auto* table = w.widget<QTableWidget>(QStringLiteral("tchRecordTable"));
            table->setRowCount(1);
            std::vector<QString> cells(RECORD_COLUMNS);
            cells[0] = QStringLiteral("far");
            cells[1] = QStringLiteral("Joint");
            cells[2] = QStringLiteral("PTP");
            for (int i = 0; i < 6; ++i)
                cells[static_cast<std::size_t>(RECORD_X_J1_IDX + i)] =
                    QString::number(joints[i].toDouble() + (i == 0 ? 40.0 : 0.0), 'f', 3);
            cells[RECORD_POSTURE_IDX] = QStringLiteral("0");
            cells[RECORD_CC_IDX] = QStringLiteral("0x000000");
            for (int c = 0; c < RECORD_COLUMNS; ++c)
                table->setItem(0, c, new QTableWidgetItem(cells[static_cast<std::size_t>(c)]));
            engine.arming().arm(HoldButton::Cycle);
        }
    }));
}

class SlowControllerRelease : public ControllerFaults, public ::testing::WithParamInterface<SlowCase> {};

TEST_P(SlowControllerRelease, TheRobotStopsWithinOneReplyDelayOfTheRelease) {
    const SlowCase& row = GetParam();
    const double delay = row.delay_ms / 1000.0;
    PrivateSim controller;
    const RunEnd end = run(controller.folder(), [&](Pendant& pendant, SimControl& sim) {
        ASSERT_TRUE(pendant.wait_for(live_with_records).has_value()) << describe(pendant.last_seen());
        prepare_hold(pendant, sim, row.motion);
        std::this_thread::sleep_for(500ms);  // the speed exchange of the slider is over
        pendant.reset_longest_stall();
        sim.clear_log();
        const QJsonArray at_rest = sim_joints(sim);

        pendant.press(button_of(row.motion), true);
        // The motion reaches the controller; then the controller turns slow under the hold.
        const auto start = Clock::now();
        bool moving = false;
        bool pending_seen = false;
        while (!moving && Clock::now() - start < 10s) {
            const auto log = received(sim);
            moving = std::any_of(log.begin(), log.end(), [](const Received& r) { return is_motion_command(r.cmd); });
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(moving) << "no motion command reached the controller";
        // Watches the screen for a while: it answers, and says what it waits for once that
        // takes 0.3 s.
        const auto watch_screen = [&](std::chrono::milliseconds how_long) {
            const auto since = Clock::now();
            while (Clock::now() - since < how_long) {
                const Screen shown = pendant.screen();
                pending_seen =
                    pending_seen || shown.pending.startsWith(QLatin1String(ui::PendingIndicator::kWaitingText));
                std::this_thread::sleep_for(50ms);
            }
        };
        sim.request({{"op", "delay"}, {"ms", row.delay_ms}});
        watch_screen(std::chrono::milliseconds(std::max(600, 2 * row.delay_ms)));
        ASSERT_NE(sim_joints(sim), at_rest) << "the robot does not move under the hold";

        const double released = seconds_now();
        pendant.press(button_of(row.motion), false);
        std::optional<double> stop_at;
        const auto wait_start = Clock::now();
        while (!stop_at && Clock::now() - wait_start < std::chrono::milliseconds(row.delay_ms * 4 + 5000)) {
            // The screen answers meanwhile, and says what it waits for once that takes 0.3 s.
            const Screen shown = pendant.screen();
            pending_seen = pending_seen || shown.pending.startsWith(QLatin1String(ui::PendingIndicator::kWaitingText));
            for (const Received& r : received(sim)) {
                if (r.cmd == _ABORTM && r.t >= released) {
                    stop_at = r.t;
                    break;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(stop_at.has_value()) << "no abortm after the release";
        // At most the exchange already on the wire is waited for: one reply delay, plus the
        // time a loaded machine takes to pass the stop on.
        EXPECT_LT(*stop_at - released, delay + 0.5)
            << "the stop left " << (*stop_at - released) << " s after the release";
        // The robot stopped there: nothing moves a moment later, no motion command after the stop.
        std::this_thread::sleep_for(300ms);
        const QJsonArray stopped = sim_joints(sim);
        watch_screen(std::chrono::milliseconds(std::max(800, row.delay_ms)));
        EXPECT_EQ(sim_joints(sim), stopped) << "the robot moves after the stop";
        for (const Received& r : received(sim)) {
            EXPECT_FALSE(is_motion_command(r.cmd) && r.t > *stop_at) << "motion command " << r.cmd << " after the stop";
        }
        if (row.delay_ms >= 1000) {
            EXPECT_TRUE(pending_seen) << "the pending request was never shown";
        }
        EXPECT_LT(pendant.longest_stall(), 100ms) << "the GUI thread stalled";

        // The delay ends: everything works as before.
        sim.clear_faults();
        EXPECT_TRUE(pendant.wait_for(live).has_value()) << describe(pendant.last_seen());
        EXPECT_TRUE(pendant.wait_for([](const Screen& s) { return s.pending.isEmpty(); }, 15s).has_value())
            << "still waiting for " << pendant.last_seen().pending.toStdString();
    });
    EXPECT_EQ(end.result, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SlowControllerRelease,
    ::testing::Values(SlowCase{"move_to_300ms", HeldMotion::MoveTo, 300},
                      SlowCase{"move_to_1s", HeldMotion::MoveTo, 1000},
                      SlowCase{"move_to_3s", HeldMotion::MoveTo, 3000}, SlowCase{"cycle_300ms", HeldMotion::Cycle, 300},
                      SlowCase{"cycle_1s", HeldMotion::Cycle, 1000}, SlowCase{"cycle_3s", HeldMotion::Cycle, 3000},
                      SlowCase{"jog_300ms", HeldMotion::Jog, 300}, SlowCase{"jog_1s", HeldMotion::Jog, 1000},
                      SlowCase{"jog_3s", HeldMotion::Jog, 3000}),
    [](const ::testing::TestParamInfo<SlowCase>& row) { return std::string(row.param.name); });

// A controller that falls silent under a held Move To: the release's stop is the first request
// to reach it after the release, the screen never stalls, shows what it waits for and then that
// the stop is not confirmed; once the silence ends everything works again, a jog included.
TEST_F(ControllerFaults, ASilentControllerUnderAHeldMoveToGetsTheStopFirstAndTheScreenFollows) {
    PrivateSim controller;
    const RunEnd end = run(controller.folder(), [&](Pendant& pendant, SimControl& sim) {
        ASSERT_TRUE(pendant.wait_for(live_with_records).has_value()) << describe(pendant.last_seen());
        prepare_hold(pendant, sim, HeldMotion::MoveTo);
        std::this_thread::sleep_for(500ms);
        pendant.reset_longest_stall();
        sim.clear_log();
        pendant.press("tchMoveToBtn", true);
        const auto moving = [&] {
            const auto log = received(sim);
            return std::any_of(log.begin(), log.end(), [](const Received& r) { return is_motion_command(r.cmd); });
        };
        const auto start = Clock::now();
        while (!moving() && Clock::now() - start < 10s) std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(moving()) << "no motion command reached the controller";
        sim.request({{"op", "silent"}});
        std::this_thread::sleep_for(1s);

        const double released = seconds_now();
        pendant.press("tchMoveToBtn", false);
        bool pending_seen = false;
        const auto told = pendant.wait_for(
            [&](const Screen& s) {
                pending_seen = pending_seen || s.pending.startsWith(QLatin1String(ui::PendingIndicator::kWaitingText));
                return s.status_line == QLatin1String(kStopNotConfirmed);
            },
            40s);
        EXPECT_TRUE(told.has_value()) << describe(pendant.last_seen());
        EXPECT_TRUE(pending_seen) << "the pending stop was never shown";
        EXPECT_LT(pendant.longest_stall(), 100ms) << "the GUI thread stalled";

        // The silence ends: the first request the pendant sent after the release is the stop
        // (a silent controller reads what waits on its connection once it answers again).
        sim.request({{"op", "silent"}, {"on", false}});
        ASSERT_TRUE(pendant.wait_for(live, 20s).has_value()) << describe(pendant.last_seen());
        const std::optional<int> first_after = first_command_since(sim, released);
        ASSERT_TRUE(first_after.has_value()) << "nothing reached the controller after the release";
        EXPECT_EQ(*first_after, _ABORTM);
        // And everything works again: a jog moves and stops as before.
        EXPECT_TRUE(pendant.wait_for([](const Screen& s) { return s.pending.isEmpty(); }, 20s).has_value())
            << "still waiting for " << pendant.last_seen().pending.toStdString();
        EXPECT_EQ(pendant.motion_refusal(), "");
        const QJsonArray before = sim_joints(sim);
        sim.clear_log();
        pendant.press("tchJ1HighBtn", true);
        std::this_thread::sleep_for(800ms);
        const double jog_released = seconds_now();
        pendant.press("tchJ1HighBtn", false);
        std::this_thread::sleep_for(800ms);
        EXPECT_NE(sim_joints(sim), before) << "the jog did not move after the silence";
        bool stopped = false;
        for (const Received& r : received(sim)) stopped = stopped || (r.cmd == _ABORTM && r.t >= jog_released);
        EXPECT_TRUE(stopped) << "the jog's release sent no stop";
    });
    EXPECT_EQ(end.result, 0);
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

// A silent controller during one more of the operator's actions: the GUI thread is never held
// longer than 100 ms (the watchdog's figure and a ticking GUI timer), the screen shows what it
// waits for and then the time-out or the result, and once the silence ends the action works
// again.
constexpr const char* kLoginPassword = "silent-login-pw";

// What one row's steps share: the release time of a hold.
struct SilentRun {
    double released = 0;
};

struct SilentActionCase {
    const char* name;
    // GUI work before the silence; may be empty.
    std::function<void(Pendant&, SimControl&)> prepare;
    // The action; turns the controller silent itself (silence(sim)) where the action wants it.
    std::function<void(Pendant&, SimControl&, SilentRun&)> act;
    QString pending;                          // the request's name while it is pending; empty: the action sends nothing
    std::function<bool(const Screen&)> told;  // the time-out or the result, as the screen shows it
    // After the silence: what reached the controller, and the action once more, which works.
    std::function<void(Pendant&, SimControl&, SilentRun&)> again;
};

void PrintTo(const SilentActionCase& row, std::ostream* os) { *os << row.name; }

void silence(SimControl& sim) { sim.request({{"op", "silent"}}); }

bool wait_for_command(SimControl& sim, const std::function<bool(int)>& wanted, double since,
                      Clock::duration timeout = 10s) {
    const auto start = Clock::now();
    while (Clock::now() - start < timeout) {
        for (const Received& r : received(sim))
            if (wanted(r.cmd) && r.t >= since) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

bool wait_for_command(SimControl& sim, int cmd, double since) {
    return wait_for_command(
        sim, [cmd](int received) { return received == cmd; }, since);
}

void click_button(Pendant& pendant, const char* name) {
    pendant.with_window([object = QString::fromLatin1(name)](MainWindow& w) {
        auto* button = w.widget<QAbstractButton>(object);
        EXPECT_TRUE(button->isEnabled()) << object.toStdString() << " is disabled";
        button->click();
    });
}

// One Step row 40 degrees further on J1, armed, its row chosen.
void prepare_step(Pendant& pendant, SimControl& sim) {
    prepare_hold(pendant, sim, HeldMotion::Cycle);
    ASSERT_TRUE(pendant.with_engine([](MainWindow& w, jog& engine) {
        engine.arming().disarm(HoldButton::Cycle);
        w.widget<QTableWidget>(QStringLiteral("tchRecordTable"))->setCurrentCell(0, 0);
        engine.arming().arm(HoldButton::Step);
    }));
    std::this_thread::sleep_for(500ms);  // the speed exchange of the slider is over
}

void step_under_silence(Pendant& pendant, SimControl& sim, SilentRun& run) {
    const double pressed = seconds_now();
    pendant.press("tchRunTarget_Step", true);
    ASSERT_TRUE(wait_for_command(sim, is_motion_command, pressed)) << "the step's motion never reached the controller";
    silence(sim);
    std::this_thread::sleep_for(1s);
    run.released = seconds_now();
    pendant.press("tchRunTarget_Step", false);
}

void step_after_silence(Pendant& pendant, SimControl& sim, SilentRun& run) {
    // The first request after the release is the stop, and nothing moves after it.
    const std::optional<int> first_after = first_command_since(sim, run.released);
    ASSERT_TRUE(first_after.has_value()) << "nothing reached the controller after the release";
    EXPECT_EQ(*first_after, _ABORTM);
    const QJsonArray settled = settled_joints(sim);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(sim_joints(sim), settled) << "the robot moves again after the release";
    // A step runs again.
    ASSERT_TRUE(pendant.with_engine([](MainWindow&, jog& engine) { engine.arming().arm(HoldButton::Step); }));
    const double pressed = seconds_now();
    pendant.press("tchRunTarget_Step", true);
    EXPECT_TRUE(wait_for_command(sim, is_motion_command, pressed)) << "the step did not run after the silence";
    const double released = seconds_now();
    pendant.press("tchRunTarget_Step", false);
    EXPECT_TRUE(wait_for_command(sim, _ABORTM, released)) << "the step's release sent no stop";
}

qint64 output_word(SimControl& sim) {
    return sim.request({{"op", "state"}})
        .value(QStringLiteral("state"))
        .toObject()
        .value(QStringLiteral("io_words"))
        .toObject()
        .value(QStringLiteral("0"))
        .toVariant()
        .toLongLong();
}

// Digital output n is bit 15 + n of output word 0.
constexpr int kDo5Bit = 20;

void log_in(Pendant& pendant) {
    pendant.with_window([](MainWindow& w) { log_in_as_admin(w, QLatin1String(kLoginPassword)); });
}

void choose_no_tool(Pendant& pendant) {
    pendant.with_window([](MainWindow&) { test::choose_no_tool(); });
}

// The operator taps the error notice and every box open on top away.
void tap_boxes_away(Pendant& pendant) {
    pendant.with_window([](MainWindow& w) {
        if (auto* notice = w.findChild<QMessageBox*>(QStringLiteral("errorNotice"));
            notice != nullptr && notice->isVisible())
            notice->accept();
        // A box's own loop may open the next box: one at a time, a few at most.
        for (int i = 0; i < 4; ++i) {
            auto* open_box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (open_box == nullptr || !open_box->isVisible()) break;
            open_box->done(0);
        }
    });
}

// The slowest speed: a motion the silence leaves running does not reach its end meanwhile.
void slowest_speed(Pendant& pendant) {
    ASSERT_TRUE(pendant.with_window([](MainWindow& w) {
        w.widget<QRadioButton>(QStringLiteral("tchSpdBtn"))->click();
        w.widget<QSlider>(QStringLiteral("tchPosSpd"))->setValue(1);
    }));
}

// The silence takes a held motion from the operator: once the status is no longer live the
// motion panels are disabled, which ends the hold as its release would (the finger lifts only
// later). Its stop goes first, ahead of the exchanges that wait for the channel.
void hold_lost_under_silence(Pendant& pendant, SimControl& sim, SilentRun& run, const char* button) {
    const double pressed = seconds_now();
    pendant.press(button, true);
    ASSERT_TRUE(wait_for_command(sim, is_motion_command, pressed))
        << button << ": the motion never reached the controller";
    silence(sim);
    std::this_thread::sleep_for(1s);
    // The exchange on the wire when the silence began went out before this; the hold is lost later.
    run.released = seconds_now();
    EXPECT_TRUE(pendant.wait_for(motion_withdrawn, 10s).has_value())
        << button << ": the panels stayed enabled: " << describe(pendant.last_seen());
    pendant.press(button, false);
}

// After the silence: the lost hold's stop was the first request to reach the controller and the
// robot stays where it stopped; pressed again (armed by `arm`), the button moves and stops.
void after_lost_hold(Pendant& pendant, SimControl& sim, SilentRun& run, const char* button,
                     const std::function<void(jog&)>& arm) {
    const std::optional<int> first_after = first_command_since(sim, run.released);
    ASSERT_TRUE(first_after.has_value()) << "nothing reached the controller after the hold was lost";
    EXPECT_EQ(*first_after, _ABORTM);
    const QJsonArray settled = settled_joints(sim);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(sim_joints(sim), settled) << "the robot moves again after the lost hold";
    ASSERT_TRUE(pendant.with_engine([&](MainWindow&, jog& engine) { arm(engine); }));
    const double pressed = seconds_now();
    pendant.press(button, true);
    EXPECT_TRUE(wait_for_command(sim, is_motion_command, pressed)) << button << " did not move after the silence";
    const double released = seconds_now();
    pendant.press(button, false);
    EXPECT_TRUE(wait_for_command(sim, _ABORTM, released)) << button << ": the release sent no stop";
}

// Home armed with the robot away from it, at the slowest speed.
void prepare_home(Pendant& pendant, SimControl& sim) {
    slowest_speed(pendant);
    sim.request({{"op", "set"}, {"joints", QJsonArray{40, 20, 10, 5, 60, 15}}});
    std::this_thread::sleep_for(500ms);  // the speed exchange is over, a record of the new pose in
    ASSERT_TRUE(pendant.with_engine([](MainWindow&, jog& engine) { engine.arming().arm(HoldButton::Home); }));
}

// Runs `check` in the GUI thread until it holds (10 s at most).
bool wait_on_screen(Pendant& pendant, const std::function<bool(MainWindow&)>& check, Clock::duration timeout = 10s) {
    const auto start = Clock::now();
    while (Clock::now() - start < timeout) {
        bool holds = false;
        pendant.with_window([&](MainWindow& w) { holds = check(w); });
        if (holds) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The first status record of a controller in teach mode presses the controller reset button
// (RST): true once that reset has reached the controller and no request of start-up is still
// pending, so the row's own request is the one the screen waits for. Begun earlier, a silence
// would hold the reset and the pending line would name it instead.
bool startup_reset_over(Pendant& pendant, SimControl& sim) {
    const auto start = Clock::now();
    while (Clock::now() - start < 20s) {
        if (sim.ssh_commands().filter(QLatin1String(CONTROLLER_RESET_COMMAND)).isEmpty()) {
            std::this_thread::sleep_for(50ms);
            continue;
        }
        return wait_on_screen(
            pendant, [](MainWindow& w) { return !w.link().service().oldest_pending().has_value(); }, 20s);
    }
    return false;
}

bool program_listed(MainWindow& w, const QString& name) {
    return !w.widget<QTreeWidget>(QStringLiteral("treeWidget"))->findItems(name, Qt::MatchExactly, 1).isEmpty();
}

// The program list of the operator's mode read, with `name` in it.
void list_programs(Pendant& pendant, const QString& name) {
    pendant.with_window([](MainWindow& w) {
        w.widget<QRadioButton>(QStringLiteral("tchNormalModeBtn"))->setChecked(true);
        w.widget<QTreeWidget>(QStringLiteral("treeWidget"))->clear();
    });
    click_button(pendant, "tchFileSelectBtn");
    ASSERT_TRUE(wait_on_screen(pendant, [&](MainWindow& w) { return program_listed(w, name); }))
        << "the program list never showed " << name.toStdString();
}

// `name` chosen in the program list, ready to be opened.
void choose_program(Pendant& pendant, const QString& name) {
    list_programs(pendant, name);
    pendant.with_window([&](MainWindow& w) {
        auto* tree = w.widget<QTreeWidget>(QStringLiteral("treeWidget"));
        tree->setCurrentItem(tree->findItems(name, Qt::MatchExactly, 1).front());
        emit tree->clicked(tree->currentIndex());
    });
}

bool program_open(MainWindow& w, const QString& name) {
    return w.widget<QLineEdit>(QStringLiteral("tchFileNameEdit"))->text() == name &&
           w.widget<QTableWidget>(QStringLiteral("tchFileTblWgt"))->rowCount() > 0 &&
           !w.link().service().oldest_pending().has_value();
}

void open_program(Pendant& pendant, const QString& name) {
    choose_program(pendant, name);
    click_button(pendant, "tchNameEditBtn");
    ASSERT_TRUE(wait_on_screen(pendant, [&](MainWindow& w) { return program_open(w, name); }))
        << name.toStdString() << " did not open";
}

// The program pick open and its record home chosen for Replace.
void prepare_replace(Pendant& pendant, SimControl&) {
    open_program(pendant, QStringLiteral("pick"));
    pendant.with_window([](MainWindow& w) {
        w.widget<QPushButton>(QStringLiteral("tchPosSelectBtn"))->click();
        auto* table = w.widget<QTableWidget>(QStringLiteral("tchFileTblWgt"));
        const auto found = table->findItems(QStringLiteral("home"), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        table->setCurrentCell(found.front()->row(), TeachingPage::tchFileTblWgt_NameIndex);
        emit table->cellClicked(found.front()->row(), TeachingPage::tchFileTblWgt_NameIndex);
        w.widget<QPushButton>(QStringLiteral("tchPosEditBtn"))->click();
    });
    ASSERT_TRUE(wait_on_screen(pendant, [](MainWindow& w) { return !w.link().service().oldest_pending(); }));
}

// Clicks the button called `name` (any window's) and answers the box it opens with `answer`.
// The box runs its own loop: the click comes after this call has returned.
void click_and_answer(Pendant& pendant, const char* name, const char* answer) {
    pendant.with_window([object = QString::fromLatin1(name), answer = QString::fromLatin1(answer)](MainWindow&) {
        when_modal_opens([answer](QWidget& opened) {
            auto* box = qobject_cast<QMessageBox*>(&opened);
            ASSERT_NE(box, nullptr) << "not a box: " << opened.objectName().toStdString();
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == answer) return button->click();
            }
            ADD_FAILURE() << "the box \"" << box->text().toStdString() << "\" has no " << answer.toStdString();
            box->done(0);
        });
        QTimer::singleShot(0, qApp, [object] { click(object); });
    });
}

// Replace with its question answered Yes.
void replace(Pendant& pendant) { click_and_answer(pendant, "tchPosReplaceBtn", "&YES"); }

// The encoder reset wizard shown at its joint choice with J1 chosen, the servo off.
void prepare_encoder_reset(Pendant& pendant, SimControl& sim) {
    sim.request({{"op", "set"}, {"servo", false}});
    pendant.with_window([](MainWindow& w) { w.encoder_resetter()->show_encoder_resetter.run(); });
    ASSERT_TRUE(wait_on_screen(pendant, [](MainWindow& w) { return w.encoder_resetter()->dialog()->isVisible(); }));
    pendant.with_window([](MainWindow&) { click(QStringLiteral("targetJ1Btn")); });
}

// Closed with its Close button, the box that tells the robot's state acknowledged.
void close_encoder_reset(Pendant& pendant) {
    click_and_answer(pendant, "encCloseBtn", "&OK");
    EXPECT_TRUE(wait_on_screen(pendant, [](MainWindow& w) { return !w.encoder_resetter()->dialog()->isVisible(); }))
        << "the encoder reset wizard did not close";
}

QByteArray controller_copy(SimControl& sim, const QString& name) {
    QFile file(sim.sandbox(QStringLiteral("/home/k730usr/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SilentControllerAction : public ControllerFaults, public ::testing::WithParamInterface<SilentActionCase> {
protected:
    void SetUp() override {
        ControllerFaults::SetUp();
        adjust_settings_ = [](PendantSettings& settings) {
            settings.login.user_password_hash = hash_password(kLoginPassword);
            // A remote command or transfer the silence holds up ends within the row's wait.
            settings.ssh_timeouts.step_ms = 5000;
            settings.ssh_timeouts.command_ms = 8000;
            settings.ftp_timeout_ms = 8000;
        };
    }
};

TEST_P(SilentControllerAction, TheScreenFollowsShowsWhatItWaitsForAndWorksAgainAfter) {
    const SilentActionCase& row = GetParam();
    PrivateSim controller;
    const RunEnd end = run(controller.folder(), [&](Pendant& pendant, SimControl& sim) {
        ASSERT_TRUE(pendant.wait_for(live_with_records).has_value()) << describe(pendant.last_seen());
        ASSERT_TRUE(startup_reset_over(pendant, sim))
            << "start-up's controller reset did not end: " << describe(pendant.last_seen());
        if (row.prepare) row.prepare(pendant, sim);
        sim.clear_log();
        pendant.start_ticker();
        pendant.reset_longest_stall();
        SilentRun run;
        row.act(pendant, sim, run);
        if (!row.pending.isEmpty()) {
            const auto shown = pendant.wait_for([&](const Screen& s) {
                return s.pending.startsWith(QLatin1String(ui::PendingIndicator::kWaitingText)) &&
                       s.pending.contains(row.pending);
            });
            EXPECT_TRUE(shown.has_value())
                << "the pending " << row.pending.toStdString() << " was never shown: " << describe(pendant.last_seen());
        }
        const auto told = pendant.wait_for(row.told, 40s);
        EXPECT_TRUE(told.has_value()) << "no time-out or result shown: " << describe(pendant.last_seen());
        tap_boxes_away(pendant);
        EXPECT_LT(pendant.longest_stall(), 100ms) << "the GUI thread stalled";
        EXPECT_LT(pendant.longest_tick_gap(), 100ms) << "the GUI timer stopped ticking";

        sim.request({{"op", "silent"}, {"on", false}});
        ASSERT_TRUE(pendant.wait_for(live, 20s).has_value()) << describe(pendant.last_seen());
        EXPECT_TRUE(pendant.wait_for([](const Screen& s) { return s.pending.isEmpty(); }, 20s).has_value())
            << "still waiting for " << pendant.last_seen().pending.toStdString();
        row.again(pendant, sim, run);
        // What the action shows at its end (an arrival box, say) goes as the operator taps it.
        std::this_thread::sleep_for(500ms);
        tap_boxes_away(pendant);
        EXPECT_LT(pendant.longest_stall(), 100ms) << "the GUI thread stalled after the silence";
    });
    EXPECT_EQ(end.result, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SilentControllerAction,
    ::testing::Values(
        SilentActionCase{"step", prepare_step, step_under_silence, QStringLiteral("Step"),
                         [](const Screen& s) { return s.status_line == QLatin1String(kStopNotConfirmed); },
                         step_after_silence},
        SilentActionCase{"io_output",
                         {},
                         [](Pendant& pendant, SimControl& sim, SilentRun&) {
                             silence(sim);
                             click_button(pendant, "DO5Btn");
                         },
                         QStringLiteral("DOUT 5"),
                         // The silence holds the status line ("Motion refused: no live controller
                         // status"), so the failed switch is told in the error notice.
                         [](const Screen& s) {
                             return s.notice.startsWith(QLatin1String("DOUT 5")) &&
                                    s.notice.contains(QLatin1String("fail"));
                         },
                         [](Pendant& pendant, SimControl& sim, SilentRun&) {
                             // Switched, and the controller's output word says what the screen says.
                             click_button(pendant, "DO5Btn");
                             const auto switched = pendant.wait_for([](const Screen& s) {
                                 return s.status_line == QLatin1String("DOUT 5 ON") ||
                                        s.status_line == QLatin1String("DOUT 5 OFF");
                             });
                             ASSERT_TRUE(switched.has_value()) << describe(pendant.last_seen());
                             const bool on = pendant.screen().status_line.endsWith(QLatin1String("ON"));
                             EXPECT_EQ((output_word(sim) >> kDo5Bit) & 1, on ? 1 : 0);
                         }},
        SilentActionCase{"login",
                         {},
                         [](Pendant& pendant, SimControl& sim, SilentRun&) {
                             silence(sim);
                             log_in(pendant);
                         },
                         QString(),
                         [](const Screen& s) { return s.logged_in; },
                         [](Pendant& pendant, SimControl&, SilentRun&) {
                             // Out and in again.
                             pendant.with_window(
                                 [](MainWindow& w) { w.widget<QAction>(QStringLiteral("actionLogin"))->trigger(); });
                             EXPECT_TRUE(pendant.wait_for([](const Screen& s) { return !s.logged_in; }).has_value());
                             log_in(pendant);
                             EXPECT_TRUE(pendant.wait_for([](const Screen& s) { return s.logged_in; }).has_value());
                         }},
        SilentActionCase{"tool_setting",
                         {},
                         [](Pendant& pendant, SimControl& sim, SilentRun&) {
                             silence(sim);
                             choose_no_tool(pendant);
                         },
                         QStringLiteral("No tool"),
                         // A tool change that did not go through is told in the error notice,
                         // naming the tool the robot has.
                         [](const Screen& s) {
                             return s.notice.contains(QLatin1String("not set")) &&
                                    s.notice.contains(QLatin1String("did not answer"));
                         },
                         [](Pendant& pendant, SimControl& sim, SilentRun&) {
                             const double chosen = seconds_now();
                             choose_no_tool(pendant);
                             EXPECT_TRUE(wait_for_command(sim, _CHANGE_TOOL, chosen)) << "no tool change was sent";
                             EXPECT_TRUE(wait_for_command(sim, _REL_PERMISSION, chosen));
                         }},
        SilentActionCase{"cycle_hold_lost",
                         [](Pendant& pendant, SimControl& sim) {
                             prepare_hold(pendant, sim, HeldMotion::Cycle);
                             slowest_speed(pendant);
                             std::this_thread::sleep_for(500ms);  // the speed exchange of the slider is over
                         },
                         [](Pendant& pendant, SimControl& sim, SilentRun& run) {
                             hold_lost_under_silence(pendant, sim, run, "tchRunTarget_Cycle");
                         },
                         QStringLiteral("Cycle"),
                         [](const Screen& s) { return s.status_line == QLatin1String(kStopNotConfirmed); },
                         [](Pendant& pendant, SimControl& sim, SilentRun& run) {
                             after_lost_hold(pendant, sim, run, "tchRunTarget_Cycle",
                                             [](jog& engine) { engine.arming().arm(HoldButton::Cycle); });
                         }},
        SilentActionCase{"home_hold_lost", prepare_home,
                         [](Pendant& pendant, SimControl& sim, SilentRun& run) {
                             hold_lost_under_silence(pendant, sim, run, "tchMoveToHome");
                         },
                         QStringLiteral("Home Position"),
                         [](const Screen& s) { return s.status_line == QLatin1String(kStopNotConfirmed); },
                         [](Pendant& pendant, SimControl& sim, SilentRun& run) {
                             after_lost_hold(pendant, sim, run, "tchMoveToHome",
                                             [](jog& engine) { engine.arming().arm(HoldButton::Home); });
                         }},
        SilentActionCase{
            "program_list",
            [](Pendant& pendant, SimControl&) {
                pendant.with_window([](MainWindow& w) {
                    w.widget<QRadioButton>(QStringLiteral("tchNormalModeBtn"))->setChecked(true);
                    w.widget<QTreeWidget>(QStringLiteral("treeWidget"))->clear();
                });
            },
            [](Pendant& pendant, SimControl& sim, SilentRun&) {
                silence(sim);
                click_button(pendant, "tchFileSelectBtn");
            },
            QStringLiteral("Program list"),
            [](const Screen& s) { return s.notice.startsWith(QLatin1String("The program list could not be read")); },
            [](Pendant& pendant, SimControl&, SilentRun&) { list_programs(pendant, QStringLiteral("pick")); }},
        SilentActionCase{
            "teach_file_opening",
            [](Pendant& pendant, SimControl&) { choose_program(pendant, QStringLiteral("pick")); },
            [](Pendant& pendant, SimControl& sim, SilentRun&) {
                silence(sim);
                click_button(pendant, "tchNameEditBtn");
            },
            QStringLiteral("Opening pick"),
            [](const Screen& s) { return s.box.startsWith(QLatin1String("Please check your")); },
            [](Pendant& pendant, SimControl&, SilentRun&) { open_program(pendant, QStringLiteral("pick")); }},
        SilentActionCase{"replace", prepare_replace,
                         [](Pendant& pendant, SimControl& sim, SilentRun&) {
                             silence(sim);
                             replace(pendant);
                         },
                         QStringLiteral("Sending pick"),
                         [](const Screen& s) { return s.box.startsWith(QLatin1String("Upload of pick failed")); },
                         [](Pendant& pendant, SimControl& sim, SilentRun&) {
                             const QByteArray before = controller_copy(sim, QStringLiteral("pick"));
                             replace(pendant);
                             const auto start = Clock::now();
                             while (controller_copy(sim, QStringLiteral("pick")) == before &&
                                    Clock::now() - start < 15s)
                                 std::this_thread::sleep_for(100ms);
                             EXPECT_NE(controller_copy(sim, QStringLiteral("pick")), before)
                                 << "Replace did not reach the controller after the silence";
                         }},
        SilentActionCase{"encoder_reset_step", prepare_encoder_reset,
                         [](Pendant& pendant, SimControl& sim, SilentRun&) {
                             silence(sim);
                             click_and_answer(pendant, "targetOKBtn", "&YES");
                         },
                         QStringLiteral("Encoder reset"),
                         // The step that got no answer is told in the wizard's box.
                         [](const Screen& s) { return s.box.startsWith(QLatin1String("Unable to")); },
                         [](Pendant& pendant, SimControl& sim, SilentRun&) {
                             close_encoder_reset(pendant);
                             prepare_encoder_reset(pendant, sim);
                             const double started = seconds_now();
                             click_and_answer(pendant, "targetOKBtn", "&YES");
                             EXPECT_TRUE(wait_for_command(sim, _SVSW, started))
                                 << "the encoder reset's servo off step did not run after the silence";
                             close_encoder_reset(pendant);
                         }}),
    [](const ::testing::TestParamInfo<SilentActionCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace pendant::test
