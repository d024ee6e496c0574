// The status poller, the alarm and link watchers and the status display against the
// simulator: what the operator sees for the simulator's robot, its emergency stop, system
// errors, key switch, alarms, a malformed status record and a lost link.
#include "app/varo.h"
#include "app/varo_screen.h"
#include "app/watchers_alarm.h"
#include "app/watchers_link.h"
#include "device/device.h"
#include "link/rblib3.h"
#include "link/ssh_login.h"
#include "link/controller_link.h"
#include "motion/motion_status.h"
#include "ui/shell/session.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/private_sim.h"
#include "tests/support/sim_control.h"
#include "tests/support/qt_print.h"
#include "tests/support/wait_until.h"
#include "tests/support/temp_dir.h"
#include "ui/widgets/form_loader.h"
#include "ui/shell/style.h"
#include "ui/login/style_sheet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSysInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <cmath>
#include <mutex>

namespace pendant {
namespace {

using Clock = std::chrono::steady_clock;

// Records what the poller asks for, from its thread, with the time of each request.
class SimSink : public VaroSink {
public:
    // Times come from the steady clock, so the gap between two events is not disturbed when the
    // system time is set.
    struct Event {
        QString text;
        Clock::time_point at;
    };

    // Position and event are stored under one lock, so a test that has seen the event reads that
    // position or a newer one. It calls add() because record() would lock the same mutex a second
    // time and hang. Only the first coordinate's text goes into the event.
    void show_position(const teach::RobotPosition& position, const std::array<QString, 14>& texts) override {
        std::lock_guard lock(mutex_);
        position_ = position;
        add("position " + texts[0]);
    }
    // The texts recorded from here on are what the tests wait for and compare, mostly as whole
    // strings, so changing a word here breaks the tests that name it.
    void set_servo(bool on) override { record(on ? "servo on" : "servo off"); }
    void show_status_message(const QString& text) override { record("status '" + text + "'"); }
    // The hardware bits are written from bit 3 down to bit 0, so "hw 0001" means that bit 0 alone
    // is set.
    void hand_over_model(const ModelHandover& identity) override {
        record("model " + identity.model_name + " " + identity.serial + " " + identity.version + " " + identity.build +
               " hw " + identity.hw_bits[3] + identity.hw_bits[2] + identity.hw_bits[1] + identity.hw_bits[0]);
    }
    void print_date_time() override {}
    void set_key_mode(int mode) override { record(QString("key %1").arg(mode)); }
    // The "[reset]" mark makes the reset button part of the text: waiting for a system text
    // without the mark also proves that reset was not offered.
    void show_system_status(const SystemStatusView& view) override {
        record("system " + view.text + (view.reset_enabled ? " [reset]" : ""));
    }
    void trigger_home() override { record("home"); }
    void lock_down() override { record("lock down"); }
    void show_encoder_resetter() override { record("encoder reset wizard"); }
    void check_logout(int mode) override { record(QString("logout %1").arg(mode)); }
    void show_notice(const QString& title, const QString& text) override { record("notice " + title + "/" + text); }
    void close_notice() override { record("close notice"); }
    void controller_reset() override { record("controller reset"); }
    void trigger_login() override { record("login"); }
    // Fixed figures, so the poller gets the same load on whatever machine runs the tests.
    std::array<QString, 4> pendant_load() override { return {"40.00", "1.0", "1.0", "0.05"}; }
    void show_pendant_load(const PendantLoadTexts&) override {}
    void show_status_lost(const QString& reason) override { record("lost " + reason); }
    // Each entry becomes its own event, in list order, and the default entry follows last.
    void show_program_lists(const std::vector<ProgramEntry>& programs, const ProgramEntry& entry) override {
        for (const ProgramEntry& p : programs) record("program " + p.number + " " + p.name);
        record("default " + entry.number + " " + entry.name);
    }

    // Hands out a copy made under the lock, so a test can walk the events while the poller's
    // thread goes on adding to them.
    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // With no argument the empty prefix matches each event, which gives the whole list in order of
    // arrival.
    QStringList texts(const QString& starting = {}) const {
        QStringList out;
        for (const Event& e : events()) {
            if (e.text.startsWith(starting)) out << e.text;
        }
        return out;
    }
    // Matches a whole event text, and events from before the call count too. A test that waits for
    // something new must call clear() before it causes it; wait_for_start() works the same way on
    // a prefix.
    bool wait_for(const QString& text, int timeout_ms = 8000) const {
        return test::wait_until([&] { return texts().contains(text); }, timeout_ms);
    }
    bool wait_for_start(const QString& starting, int timeout_ms = 8000) const {
        return test::wait_until([&] { return !texts(starting).isEmpty(); }, timeout_ms);
    }
    // The last position is kept: position() still answers with it after a clear.
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }
    teach::RobotPosition position() const {
        std::lock_guard lock(mutex_);
        return position_;
    }

private:
    void record(const QString& text) {
        std::lock_guard lock(mutex_);
        add(text);
    }
    // The caller must hold the mutex; record() and show_position() take it before they come here.
    void add(const QString& text) { events_.push_back({text, Clock::now()}); }

    mutable std::mutex mutex_;
    std::vector<Event> events_;
    teach::RobotPosition position_;
};

// The simulator is shared by the tests of this fixture, so each one resets it before and after. A
// poller made inside a test is gone before TearDown, and so does not see the reset, and before the
// sink it reports to.
class SupervisionSim : public ::testing::Test {
protected:
    void SetUp() override { sim.request({{"op", "reset"}}); }
    // Runs after a failed assertion too, so an emergency stop or a bad status line set by one test
    // does not reach the next.
    void TearDown() override {
        sim.clear_faults();
        sim.request({{"op", "reset"}});
    }
    // The operation is written last into a copy, so a caller passes only the values to change and
    // cannot replace the "set" itself.
    void set(const QJsonObject& values) {
        QJsonObject request = values;
        request["op"] = "set";
        sim.request(request);
    }
    std::unique_ptr<VARO> started_poller() {
        auto poller = std::make_unique<VARO>(controller_login(sim.settings(), ControllerAccount::User), sink, motion);
        // Connecting is done away from the GUI thread, as in the other tests here, and before
        // start(), so the poller's thread begins with its session in place.
        pendant::test::off_gui_thread([&] { poller->connect(); });
        poller->start();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method must
        // return the poller. A test that goes on after this has the robot's identity already
        // recorded.
        EXPECT_TRUE(sink.wait_for_start("model "));
        return poller;
    }

    test::SimControl sim;
    SimSink sink;
    ControllerLink link;
    MotionStatus motion;
};

TEST_F(SupervisionSim, ShowsTheSimulatorsRobotModelAndStartUpActions) {
    auto poller = started_poller();
    // Read without waiting: started_poller() returns once the model is recorded, so the program
    // lists have to be shown before the model is handed over.
    const QStringList programs = sink.texts("program");
    EXPECT_TRUE(programs.contains("program 01. pick")) << programs.join(", ").toStdString();
    EXPECT_TRUE(sink.texts().contains("default 1. teach_data"));
    // Compared as a whole list, so a second handover would fail as well as a wrong one.
    EXPECT_EQ(sink.texts("model"), QStringList{"model HXK0605P SIM-000001 V153 20240501 hw 0001"});
    // Teach mode with the controller in teach state: reset and login at the first record.
    ASSERT_TRUE(sink.wait_for("login"));
    // These two are read without waiting after the login, so the key mode and the controller reset
    // must both come before the login opens.
    EXPECT_TRUE(sink.texts().contains("controller reset"));
    EXPECT_TRUE(sink.texts().contains("key 3"));
    // The servo lamp is set on a change, not on each record; a list of one entry proves it.
    EXPECT_EQ(sink.texts("servo"), QStringList{"servo on"});

    // The expected coordinates are asked from the simulator itself, so its start position can
    // change without touching this test.
    const QJsonObject state = sim.request({{"op", "state"}}).value("state").toObject();
    const QJsonArray position = state.value("position").toArray();
    ASSERT_EQ(position.size(), 6);
    EXPECT_NEAR(sink.position().pose.coords[0], position[0].toDouble(), 1e-3);
    EXPECT_NEAR(sink.position().pose.coords[2], position[2].toDouble(), 1e-3);
    EXPECT_EQ(*poller->shared().modelname.load(), "HXK0605P");

    // The position follows the robot.
    set({{"joints", QJsonArray{10, 10, 5, 0, 75, 0}}});
    // The new pose is the simulator's own result for the joints just set. Y is compared because
    // turning the first joint moves it; waiting is needed since the poller sees the move with a
    // later record.
    const QJsonArray moved = sim.request({{"op", "state"}}).value("state").toObject().value("position").toArray();
    EXPECT_TRUE(
        test::wait_until([&] { return std::abs(sink.position().pose.coords[1] - moved[1].toDouble()) < 1e-3; }));
    EXPECT_TRUE(test::wait_until([&] { return std::abs(sink.position().joints[0] - 10.0) < 1e-3; }));
}

TEST_F(SupervisionSim, EmergencyStopIsAnnouncedHeldOneSecondAndTheLampFollowsOnce) {
    auto poller = started_poller();
    // Drops the start-up events, above all the "servo on", so that the exact lists below hold only
    // what the stop caused.
    sink.clear();
    set({{"estop", true}});
    ASSERT_TRUE(sink.wait_for("status 'Emergency Stop'"));
    ASSERT_TRUE(test::wait_until([&] { return sink.texts("position").size() >= 4; }));
    const auto events = sink.events();
    // A zero time means "not seen yet". Positions before the announcement are skipped and the
    // first one after it is kept. If none came, next_position stays zero, the difference is
    // negative and the check fails instead of passing by accident.
    Clock::time_point announced{}, next_position{};
    for (const auto& e : events) {
        if (e.text == "status 'Emergency Stop'") announced = e.at;
        if (announced != Clock::time_point{} && e.text.startsWith("position") && next_position == Clock::time_point{}) {
            next_position = e.at;
        }
    }
    // The hold is one second; 50 ms are left for the time between the hold and the two time
    // stamps.
    EXPECT_GE(next_position - announced, std::chrono::milliseconds(950));
    // Several records with the stop set have been read by now, yet lamp and message must each
    // appear once.
    EXPECT_EQ(sink.texts("servo"), QStringList{"servo off"});
    EXPECT_EQ(sink.texts("status 'Emergency").size(), 1);
}

TEST_F(SupervisionSim, SystemErrorTextsAndCriticalLockdown) {
    auto poller = started_poller();
    set({{"system_status", 10}, {"error_code", 5}});
    // Waits for the start only, because the second line is the controller's own text for the code.
    ASSERT_TRUE(sink.wait_for_start("system E05\n"));
    EXPECT_TRUE(sink.texts("system E05\n").front().endsWith("[reset]"));
    set({{"system_status", 14}, {"error_code", 1}});
    // A whole-text match: with reset enabled the event would end in "[reset]" and this wait would
    // run out.
    ASSERT_TRUE(sink.wait_for("system S14 E01\nUnknown error"));
    EXPECT_TRUE(poller->running());
    set({{"system_status", 11}, {"error_code", 1}});
    ASSERT_TRUE(sink.wait_for("lock down"));
    // Read without waiting, so the move to the home page has to come before the lockdown.
    EXPECT_TRUE(sink.texts().contains("home"));
}

TEST_F(SupervisionSim, KeySwitchToAutoLogsOutAndBackToTeachOpensTheLogin) {
    auto poller = started_poller();
    sink.clear();
    set({{"key_mode", 0}});
    ASSERT_TRUE(sink.wait_for("logout 0"));
    // The notice must already be recorded when the logout is, since it is not waited for.
    EXPECT_TRUE(sink.texts().contains("notice Key Switch/" + VaroPass::kAutoModeNotice));
    sink.clear();
    set({{"key_mode", 3}});
    ASSERT_TRUE(sink.wait_for("login"));
    // The filter leaves the order of these steps and drops positions and the rest. It also catches
    // "[reset]" and the encoder wizard, so neither may turn up here; "logout" does not match
    // "login".
    EXPECT_EQ(sink.texts().filter(QRegularExpression("reset|notice|login")),
              (QStringList{"controller reset", "close notice", "login"}));
}

TEST_F(SupervisionSim, AMalformedRecordIsReportedOnceAndGoodRecordsResume) {
    auto poller = started_poller();
    set({{"status_line", "1,2,3"}});
    ASSERT_TRUE(sink.wait_for_start("lost "));
    EXPECT_TRUE(sink.texts("lost ").front().contains("3 fields"));
    // The poller keeps trying; the streak of bad records is reported once.
    test::wait_until([] { return false; }, 2500);
    EXPECT_EQ(sink.texts("lost ").size(), 1);
    EXPECT_TRUE(poller->running());
    // Without this the wait below would be met by a position from before the bad record.
    sink.clear();
    set({{"status_line", QJsonValue::Null}});
    EXPECT_TRUE(sink.wait_for_start("position "));
}

// A record whose coordinates are not all numbers is no position: reported with the field,
// never shown, and the status stops being live, so nothing is taught from it.
TEST_F(SupervisionSim, ARecordWithoutAFinitePositionIsABadRecord) {
    motion.health.supervise();  // as start-up does: liveness follows the records
    auto poller = started_poller();
    // Liveness must be seen first; otherwise the later wait for "not live" could be met by a
    // status that had not yet become live.
    ASSERT_TRUE(test::wait_until([&] { return motion.health.status_live(); }, 5000));
    sink.clear();
    set({{"status_line",
          "nan,-0.5,717.9,180,-5.25,179.9,0,0,inf,10,95,0,75,0,0,0,0,1,64,0,HXK0605P,SIM-000001,"
          "V1.5.3-sim,20240501,3,104,1,201,13,0,,0,0"}});
    ASSERT_TRUE(sink.wait_for_start("lost "));
    // Field 8 is bad as well, but the fields are checked in order and the message names the first
    // one, field 0.
    EXPECT_TRUE(sink.texts("lost ").front().contains("field 0 \"nan\" is not a finite number"))
        << sink.texts("lost ").front().toStdString();
    EXPECT_TRUE(test::wait_until([&] { return !motion.health.status_live(); }, 8000));
    for (const QString& shown : sink.texts("position ")) EXPECT_NE(shown, "position nan");
    // The clear above left the stored position alone, so this is the last one shown, and the
    // refused record must not have touched it.
    const teach::RobotPosition last = sink.position();
    for (const double c : last.pose.coords) EXPECT_TRUE(std::isfinite(c));
    for (const double j : last.joints) EXPECT_TRUE(std::isfinite(j));
}

TEST_F(SupervisionSim, AlarmFlagsBecomeMotionFlagsAndAlerts) {
    const PendantSettings settings = sim.settings();
    auto robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
    ASSERT_TRUE(pendant::test::off_gui_thread([&] { return robot->open(); }));
    // The watcher gets its robot through the link, so an open one has to be stored there before
    // the checker is started.
    link.rb.store(robot);
    auto poller = started_poller();
    std::atomic<int> alerts{0};
    Alarm_Checker checker(poller->shared(), link, motion, [&alerts] { ++alerts; });
    set({{"alarms", QJsonObject{{"singular", 1}}}});
    // The poller carries the alarm from the record into the shared state; waiting here makes sure
    // the checker finds it there from its first cycle.
    ASSERT_TRUE(test::wait_until([&] { return poller->shared().check_list.load().singular; }));
    checker.start();
    // The empty queue clears the moving flag every cycle, so it is raised again until the
    // watcher has seen it together with the alarm.
    ASSERT_TRUE(test::wait_until(
        [&] {
            // The condition has a side effect on purpose: each try sets the flags again and then
            // looks for the text, so one of the tries falls between two clearings.
            motion.ret_jnt_moving.store(false);
            motion.ret_moving.store(true);
            return *motion.stsmsg.load() == kSingularText;
        },
        5000));
    // At least one, because the alarm lasts while the flag is raised again and may be announced
    // more than once.
    EXPECT_GE(alerts.load(), 1);
    EXPECT_TRUE(test::wait_until([&] { return !motion.ret_moving.load(); }));  // queue depth 0 clears it
    EXPECT_TRUE(checker.running());
    // The checker is stopped before its robot is taken out of the link and before the counter its
    // callback adds to goes away.
    checker.stop();
    link.rb.store(nullptr);
}

TEST_F(SupervisionSim, LinkWatcherStartsTheWatchdogAndEndsTheRunWhenTheProbeFails) {
    sim.clear_log();
    // This robot is not opened; it is there so that the link holds something, and the null check
    // below can show that the watcher removed it.
    link.rb.store(std::make_shared<Robot>("127.0.0.1", 1));
    std::atomic<int> lost{0};
    // The last argument is the probe. This one answers false at once, so the link counts as lost
    // although the simulator is running and still takes the ssh commands checked below.
    Socket_Checker checker(
        sim.settings(), link, [&lost] { ++lost; }, [](const std::stop_token&) { return false; });
    pendant::test::off_gui_thread([&] { checker.connect(); });
    checker.start();
    ASSERT_TRUE(test::wait_until([&] { return lost.load() == 1; }));
    // Read right after the callback was counted, so the robot must be dropped before the loss is
    // reported.
    EXPECT_EQ(link.rb.load(), nullptr);
    const QStringList commands = sim.ssh_commands();
    EXPECT_TRUE(commands.contains("chmod 755 /opt/k730/tools/socket_checker.sh")) << commands.join(" | ").toStdString();
    // The address depends on the machine, so only its shape is checked: one quoted argument of
    // digits and dots, with nothing before or after the command.
    EXPECT_FALSE(commands.filter(QRegularExpression("^/opt/k730/tools/socket_checker.sh '[0-9.]+'$")).isEmpty());
}

// Uses a simulator of its own because it stops the controller, which would take the shared one
// away from the other tests. No probe is passed, so the watcher's own one is tested.
TEST(SupervisionPrivateSim, LinkWatcherNoticesAStoppedController) {
    test::PrivateSim sim;
    ControllerLink link;
    std::atomic<int> lost{0};
    Socket_Checker checker(sim.settings(), link, [&lost] { ++lost; });
    pendant::test::off_gui_thread([&] { checker.connect(); });
    checker.start();
    // Time for the watcher to probe a healthy controller; a false loss within it would show in the
    // count below.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(lost.load(), 0);
    EXPECT_TRUE(checker.running());
    ASSERT_EQ(sim.fixture("stop"), 0);
    EXPECT_TRUE(test::wait_until([&] { return lost.load() == 1; }, 6000));
}

// The status display on the real main form.
TEST_F(SupervisionSim, MainFormShowsTheRobotAndNoDataOnceTheStatusIsNotLive) {
    const QString forms = qEnvironmentVariable("PENDANT_SOURCE_DIR") + "/_uiFiles";
    ui::Form form = ui::Form::load("TP_9.ui", nullptr, forms);
    ui::Session session;
    QLabel status, controller_status;
    QPushButton reset;
    StyleSheetSetup style_setup;
    style_setup.form = form.root();
    style_setup.show_status = [&status](const QString& text) { status.setText(text); };
    style_setup.forms_dir = forms;
    Style_sheet style(session, style_setup);
    VaroScreenSetup setup;
    setup.form = form.root();
    setup.status_line = &motion.status_line;
    setup.controllerStatusLbl = &controller_status;
    setup.controllerResetBtn = &reset;
    setup.style = &style;
    VaroScreen screen(setup);
    // Declared after the screen, style and form, so it is destroyed before them. The screen takes
    // the place of the recording sink, and the poller's calls end on the real labels.
    VARO poller(controller_login(sim.settings(), ControllerAccount::User), screen, motion);
    screen.watch_liveness(motion.health);
    pendant::test::off_gui_thread([&] { poller.connect(); });
    poller.start();

    // A label missing from the form throws with its name, which says more than a crash on a null
    // pointer.
    auto text = [&](const char* name) {
        auto* label = form.root()->findChild<QLabel*>(name);
        if (label == nullptr) throw std::runtime_error(std::string("main form has no ") + name);
        return label->text();
    };
    ASSERT_TRUE(test::wait_until([&] { return text("varoModelName") == "HXK0605P"; }));
    // Serial, version and axis count are read without waiting, so they must be filled in together
    // with the model name. Version and build share one label.
    EXPECT_EQ(text("serialNum"), "SIM-000001");
    EXPECT_EQ(text("MCSVersion"), "V153, 20240501");
    EXPECT_EQ(text("axisNum"), "6");
    EXPECT_TRUE(test::wait_until([&] { return text("Tch_Cur_X").startsWith("558."); }));
    EXPECT_EQ(controller_status.text(), "TCH");

    set({{"system_status", 10}, {"error_code", 5}});
    ASSERT_TRUE(test::wait_until([&] { return controller_status.text().startsWith("E05\n"); }));
    EXPECT_TRUE(reset.isEnabled());

    set({{"status_line", "garbage"}});
    // "garbage" is a line of one field, so each record is now refused; the display changes once
    // the status stops being live, not at the first bad line.
    ASSERT_TRUE(test::wait_until([&] { return controller_status.text() == kNoDataText; }));
    EXPECT_EQ(text("Tch_Cur_X"), kNoPositionText);
    // Reset was enabled by the E05 above; without a live status it must not stay on offer.
    EXPECT_FALSE(reset.isEnabled());
    // Disconnects while the labels and the form that the screen writes to still exist.
    poller.disconnect();
}

// The Pendant panel of the settings page: the board's figures on the pendant; on the desktop,
// which has no board to measure, it says so instead of showing zeros, and the poller's zeros do
// not overwrite that.
TEST(PendantPanel, ShowsTheBoardsFiguresOnThePendantAndSaysNotMeasuredOnTheDesktop) {
    const QString forms = qEnvironmentVariable("PENDANT_SOURCE_DIR") + "/_uiFiles";
    struct Case {
        // cpu_shown also selects the figures handed to the screen: real ones where a board is
        // measured, zeros where none is.
        Platform platform;
        const char* temperature;
        bool cpu_shown;
    };
    // "auto" (the default) takes an ARM Linux board for the pendant and any other host for a desktop.
    const bool arm_board = QSysInfo::currentCpuArchitecture().startsWith(QLatin1String("arm"));
    // What "auto" should give is worked out from the machine running the test, so the case holds
    // on a board and on a desktop alike.
    const Case auto_here{Platform::Auto, arm_board ? "41.5℃" : kLoadNotMeasuredText, arm_board};
    for (const Case& c :
         {Case{Platform::Desktop, kLoadNotMeasuredText, false}, Case{Platform::Pendant, "41.5℃", true}, auto_here}) {
        SCOPED_TRACE(platform_name(c.platform).toStdString());
        test::TempDir dir;
        PendantSettings settings;
        settings.platform = c.platform;
        // Installed before the screen is made and replaced for each case; its files go into the
        // case's own temporary folder.
        install_device(std::make_unique<Device>(settings, DeviceParts{}, dir.path(), dir.file("temp")));
        ui::Form form = ui::Form::load("TP_9.ui", nullptr, forms);
        form.root()->resize(1280, 800);
        // Needed for the visibility check: a widget counts as visible only when its parents are
        // shown too, so without this the CPU label would be reported hidden in each case.
        form.root()->show();
        VaroScreenSetup setup;
        setup.form = form.root();
        auto screen = std::make_unique<VaroScreen>(setup);
        // What the poller hands over after its measurement: the desktop's four zeros, or a figure.
        screen->show_pendant_load(c.cpu_shown ? pendant_load_texts("41.5", "3.2", "0.05")
                                              : pendant_load_texts("0", "0", "0"));
        // Lets the pending layout work run, so that the widths measured below belong to the new
        // text.
        QCoreApplication::processEvents();
        // findChild matches the object name exactly, so it has to be spelled as the form spells
        // it; a miss gives null, which the checks below catch.
        auto* temperature = form.root()->findChild<QLabel*>("TempertureStat");
        auto* cpu = form.root()->findChild<QLabel*>("CPUStat");
        ASSERT_NE(temperature, nullptr);
        ASSERT_NE(cpu, nullptr);
        EXPECT_EQ(temperature->text(), QString::fromUtf8(c.temperature));
        EXPECT_EQ(cpu->isVisible(), c.cpu_shown);
        // Readable whole: the label is as wide as its text needs.
        EXPECT_GE(temperature->width(), temperature->sizeHint().width());
        // The screen goes first and the device after it, so the screen does not outlive the device
        // it was made with, and the next case starts without one.
        screen.reset();
        install_device(nullptr);
    }
}

}  // namespace
}  // namespace pendant
