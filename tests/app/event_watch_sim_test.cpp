// The event log fed by supervision against the simulator: an emergency stop held 2 s becomes
// one event lasting about 2 s (with the servo going off), repeated system errors are counted
// per code, a refused motion is kept with its command, and a singularity alarm lasts while the
// controller reports it.
#include "app/event_watch.h"
#include "app/varo.h"
#include "device/event_log.h"
#include "device/event_store.h"
#include "link/rblib3.h"
#include "link/ssh_login.h"
#include "motion/motion_status.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/sim_control.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QJsonValue>

namespace pendant {
namespace {

using namespace events;
using namespace std::chrono_literals;

// The screen side is not under test here: every request is taken and dropped.
class QuietSink : public VaroSink {
public:
    void show_position(const teach::RobotPosition&, const std::array<QString, 14>&) override {}
    void set_servo(bool) override {}
    void show_status_message(const QString&) override {}
    void hand_over_model(const ModelHandover&) override {}
    void print_date_time() override {}
    void set_key_mode(int) override {}
    void show_system_status(const SystemStatusView&) override {}
    void trigger_home() override {}
    void lock_down() override {}
    void show_encoder_resetter() override {}
    void check_logout(int) override {}
    void show_notice(const QString&, const QString&) override {}
    void close_notice() override {}
    void controller_reset() override {}
    void trigger_login() override {}
    // The one override that must give something back: four fixed texts, so the poller has values
    // to work with and nothing is measured.
    std::array<QString, 4> pendant_load() override { return {"40.00", "1.0", "1.0", "0.05"}; }
    void show_pendant_load(const PendantLoadTexts&) override {}
    void show_status_lost(const QString&) override {}
    void show_program_lists(const std::vector<ProgramEntry>&, const ProgramEntry&) override {}
};

// Runs the whole chain for each test: the poller reads the simulator and hands every status record
// to the watch, which feeds the log. The tests change the simulator and read the result back from
// the database file, not from the watch, so what they check has really been stored.
class EventWatchSim : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulator keeps its state between tests, so a stop or alarm left on by an earlier
        // one would show up here as an event.
        sim.request({{"op", "reset"}});
        // The callback supplies the page and operator stored with an event; the emergency stop
        // test finds "Engineer admin" again in its row.
        log = std::make_unique<EventLog>(dir.file("events.db"), 1000, [] {
            return EventContext{"teachingPage", "Engineer admin"};
        });
        watch = std::make_unique<EventWatch>(*log);
        poller = std::make_unique<VARO>(controller_login(sim.settings(), ControllerAccount::User), sink, motion);
        // Set before the poller starts, so the first record already reaches the watch.
        poller->on_record([this](const StatusRecord& record) { watch->record(record); });
        pendant::test::off_gui_thread([&] { poller->connect(); });
        poller->start();
        // Without a first record a test could change the simulator before the poller has seen the
        // reset state.
        ASSERT_TRUE(test::wait_until([this] { return motion.health.had_record(); }));
    }
    void TearDown() override {
        // The poller goes first because its callback uses the watch; the resets below are then not
        // logged as events.
        poller.reset();
        sim.clear_faults();
        sim.request({{"op", "reset"}});
    }
    void set(const QJsonObject& values) {
        QJsonObject request = values;
        request["op"] = "set";
        sim.request(request);
    }
    // Flushes first, so events still waiting in the log are in the file when the new read-only
    // store opens it. Gives at most 100 rows.
    std::vector<EventRecord> events(const EventFilter& filter = {}) {
        log->flush();
        return EventStore(dir.file("events.db"), EventStore::Access::ReadOnly).list(filter, 100);
    }
    // An event is active while it has no end time. Ended events with the same code don't count, so
    // a code can be waited for again after an earlier occurrence.
    bool active(const QString& code) {
        for (const auto& e : events()) {
            if (e.code == code && !e.end_ms) return true;
        }
        return false;
    }
    using Clock = std::chrono::steady_clock;

    // Members are destroyed in reverse order: the poller before the watch, log, motion status and
    // sink it uses, and the watch before its log.
    test::SimControl sim;
    test::TempDir dir;
    QuietSink sink;
    MotionStatus motion;
    std::unique_ptr<EventLog> log;
    std::unique_ptr<EventWatch> watch;
    std::unique_ptr<VARO> poller;
};

TEST_F(EventWatchSim, EmergencyStopHeldTwoSecondsIsOneEventOfTwoSeconds) {
    set({{"estop", true}});
    ASSERT_TRUE(test::wait_until([this] { return active("EMS"); }));
    // Starts once the open event has been read back, so noticing the stop and the release comes on
    // top of the 2000 ms. A length of 2150 ms passes, 2750 ms does not.
    std::this_thread::sleep_for(2s);
    set({{"estop", false}});
    ASSERT_TRUE(test::wait_until([this] { return !active("EMS"); }));

    EventFilter stops;
    stops.kind = EventKind::EmergencyStop;
    const auto rows = events(stops);
    ASSERT_EQ(rows.size(), 1U);
    // The end time is set here, since the wait above saw the event stop being active.
    const qint64 lasted = *rows[0].end_ms - rows[0].start_ms;
    EXPECT_GE(lasted, 1700);
    EXPECT_LE(lasted, 2700);
    EXPECT_EQ(rows[0].text, "Emergency Stop");
    EXPECT_EQ(rows[0].operator_name, "Engineer admin");
    // The stop took the servo off.
    EventFilter servo;
    servo.kind = EventKind::Servo;
    ASSERT_FALSE(events(servo).empty());
    EXPECT_EQ(events(servo).front().code, "SERVO OFF");
}

TEST_F(EventWatchSim, RepeatedSystemErrorsAreCountedPerCode) {
    // Each round waits for the error to open and then to close. Without both waits a poll could
    // miss a change, and three errors could be stored as fewer.
    for (int i = 0; i < 3; ++i) {
        set({{"system_status", 10}, {"error_code", 5}});
        ASSERT_TRUE(test::wait_until([this] { return active("E05"); }));
        set({{"system_status", 4}, {"error_code", 0}});
        ASSERT_TRUE(test::wait_until([this] { return !active("E05"); }));
    }
    set({{"system_status", 11}, {"error_code", 13}});
    // Status 11 with error 13 gives C13, as 10 with 5 gave E05. It is left on, so it is still
    // active when the store is read below.
    ASSERT_TRUE(test::wait_until([this] { return active("C13"); }));

    log->flush();
    const EventStore store(dir.file("events.db"), EventStore::Access::ReadOnly);
    const auto counts = store.counts({});
    ASSERT_FALSE(counts.empty());
    // E05, with three occurrences, is expected ahead of C13 with one.
    EXPECT_EQ(counts[0].code, "E05");
    EXPECT_EQ(counts[0].count, 3);
    EXPECT_EQ(counts[0].text, "Robot program was in an unexecutable mode.");
    EXPECT_EQ(store.active().front().text, "(Joint) Torque over");
}

TEST_F(EventWatchSim, ARefusedMotionIsKeptWithItsCommand) {
    const PendantSettings settings = sim.settings();
    Robot robot(settings.controller_host.toStdString(), settings.command_port);
    // Refusals come from the command connection, not from the status records, so the robot is tied
    // to the same watch by hand.
    robot.on_motion_refused([this](std::string_view method, const std::string& request, const CommandResult& result) {
        watch->motion_refused(method, request, result);
    });
    ASSERT_TRUE(pendant::test::off_gui_thread([&] { return robot.open(); }));
    // Taken before the move, so that the refusal is about the point and not about a missing
    // permission.
    ASSERT_TRUE(robot.acq_permission().ok());
    Pose far;
    far.x = 9000;
    far.z = 500;
    EXPECT_FALSE(robot.ptpmove(far, 10, 0.2, 0.2).ok());
    EXPECT_TRUE(robot.syssts(5).ok());  // not a motion: not logged
    robot.close();

    EventFilter refusals;
    refusals.kind = EventKind::Refusal;
    // One row also shows that the accepted status request left no refusal behind.
    const auto rows = events(refusals);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].code, "3-12");
    EXPECT_EQ(rows[0].text, "Unreachable point error");
    EXPECT_TRUE(rows[0].command.startsWith("ptpmove {")) << rows[0].command.toStdString();
    // The command is kept as sent, in metres: x = 9000 mm appears as 9.0, or as a bare 9 before a
    // comma.
    EXPECT_TRUE(rows[0].command.contains("9.0") || rows[0].command.contains("9,")) << rows[0].command.toStdString();
}

TEST_F(EventWatchSim, SingularityAlarmLastsWhileTheControllerReportsIt) {
    set({{"alarms", QJsonObject{{"singular", 1}}}});
    ASSERT_TRUE(test::wait_until([this] { return active("SINGULAR"); }));
    set({{"alarms", QJsonObject{{"singular", QJsonValue::Null}}}});
    // Null lifts the forced alarm, and the event must then get its end time.
    ASSERT_TRUE(test::wait_until([this] { return !active("SINGULAR"); }));
}

}  // namespace
}  // namespace pendant
