// The poller's pass logic against a recording sink: what reaches the screen, the lamp and the
// shared values for sequences of status records.
#include "app/varo_pass.h"
#include "device/event_help.h"
#include "device/event_record.h"
#include "motion/motion_status.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

namespace pendant {
namespace {

// Turns the calls a pass makes into short strings, kept in call order, so a test can compare a
// whole run with one expected list. print_date_time and show_program_lists record nothing, and
// set_key_mode only keeps its last value, so none of the three can add entries to such a list.
class RecordingSink : public VaroSink {
public:
    QStringList events;
    // Handed back by pendant_load. The first entry is the temperature: 40.00 is low enough to
    // raise no warning, and a test changes it to provoke one.
    std::array<QString, 4> load = {"40.00", "1.0", "1.0", "0.05"};
    std::vector<ModelHandover> handovers;

    void show_position(const teach::RobotPosition& position, const std::array<QString, 14>& texts) override {
        last_position = position;
        events << "position " + texts[0];
    }
    void set_servo(bool on) override { events << (on ? "servo on" : "servo off"); }
    void show_status_message(const QString& text) override { events << "status '" + text + "'"; }
    void hand_over_model(const ModelHandover& identity) override {
        handovers.push_back(identity);
        events << "model " + identity.model_name;
    }
    void print_date_time() override {}
    void set_key_mode(int mode) override { key_mode = mode; }
    void show_system_status(const SystemStatusView& view) override {
        // Only the first line of the status text is kept, with " reset" added when resetting is
        // enabled, so an expected entry reads like "system E05 reset".
        events << "system " + view.text.section('\n', 0, 0) + (view.reset_enabled ? " reset" : "");
    }
    void trigger_home() override { events << "home"; }
    void lock_down() override { events << "lock down"; }
    void show_encoder_resetter() override { events << "encoder reset wizard"; }
    void check_logout(int mode) override { events << QString("logout %1").arg(mode); }
    void show_notice(const QString& title, const QString& text) override { events << "notice " + title + "/" + text; }
    void close_notice() override { events << "close notice"; }
    void controller_reset() override { events << "controller reset"; }
    void trigger_login() override { events << "login"; }
    std::array<QString, 4> pendant_load() override { return load; }
    void show_pendant_load(const PendantLoadTexts& texts) override { events << "load " + texts.memory; }
    void show_status_lost(const QString& reason) override { events << "lost " + reason; }
    void show_program_lists(const std::vector<ProgramEntry>&, const ProgramEntry&) override {}

    // Events other than the position, which every pass shows.
    QStringList screen() const {
        QStringList out;
        for (const QString& e : events) {
            if (!e.startsWith("position")) out << e;
        }
        return out;
    }

    teach::RobotPosition last_position;
    int key_mode = -1;
};

// The defaults describe a robot at rest in mode 3 with the servo on and no emergency stop. Calling
// it again with the same arguments gives the same values, so a repeated record() stands for a pass
// in which nothing changed.
StatusRecord record(int svon = 1, int emo = 0, int status = 4, int code = 0, int mode = 3) {
    StatusRecord r;
    r.position.pose.coords = {558.7, 0, 717.9, 180, 0, 180};
    r.position.joints = {0, 10, 95, 0, 75, 0};
    r.svon = svon;
    r.emo = emo;
    r.system_status = status;
    r.error_code = code;
    r.bits.I_CPU_MODE21 = mode;
    r.model_name = "HXK0605P";
    r.version = "V1.5.3-sim";
    r.serial = "SIM-1";
    r.build = "b1";
    return r;
}

class VaroPassTest : public ::testing::Test {
protected:
    // Runs records and returns the screen events of those passes only.
    QStringList run(std::initializer_list<StatusRecord> records) {
        // Only the events are reset. The pass keeps what it remembers of earlier records, and
        // handovers and pauses keep growing, so successive calls within a test form one continuous
        // sequence.
        sink.events.clear();
        for (const StatusRecord& r : records) pass.run(r);
        return sink.screen();
    }
    // Pauses of the load measurement are left out: only the holds are of interest.
    std::vector<int> holds() const {
        std::vector<int> out;
        for (int ms : pauses) {
            if (ms >= 1000) out.push_back(ms);
        }
        return out;
    }

    RecordingSink sink;
    VaroShared shared;
    MotionStatus motion;
    std::vector<int> pauses;
    // Declared after the sink, shared values, motion status and pauses because it is built on
    // them. The pause function notes the requested time instead of sleeping, so a hold of 1000 ms
    // costs a test no time.
    VaroPass pass{sink, shared, motion, [this](std::chrono::milliseconds d) { pauses.push_back(int(d.count())); }};
};

TEST_F(VaroPassTest, FirstPassHandsOverTheModelOnceAndShowsTheStatusOnce) {
    const QStringList first = run({record()});
    EXPECT_EQ(first, (QStringList{"servo on", "model HXK0605P", "system TCH", "controller reset", "login"}));
    ASSERT_EQ(sink.handovers.size(), 1u);
    // The record carries "V1.5.3-sim"; the hand-over has lost the dots and the suffix, which
    // leaves "V153".
    EXPECT_EQ(sink.handovers[0].version, "V153");
    EXPECT_EQ(sink.handovers[0].serial, "SIM-1");
    EXPECT_EQ(sink.key_mode, 3);
    // These are only the second and third passes, too early for the periodic status line clearing
    // or the load display, so an empty list is expected.
    EXPECT_TRUE(run({record(), record()}).isEmpty());
    EXPECT_EQ(sink.handovers.size(), 1u);
}

TEST_F(VaroPassTest, StartInAutoWithTheControllerReadyLogsOut) {
    EXPECT_EQ(run({record(1, 0, 2, 0, 0)}), (QStringList{"servo on", "model HXK0605P", "system AUTO", "logout 0"}));
}

TEST_F(VaroPassTest, ServoLampWrittenOnlyOnChanges) {
    EXPECT_EQ(run({record(1)}).filter("servo"), QStringList{"servo on"});
    EXPECT_TRUE(run({record(1), record(1)}).filter("servo").isEmpty());
    // The lamp is on from the passes before. Of the servo values 0, 0, 1, 1, 0 the first, third
    // and fifth differ from their predecessor, which gives three writes for five records.
    EXPECT_EQ(run({record(0), record(0), record(1), record(1), record(0)}).filter("servo"),
              (QStringList{"servo off", "servo on", "servo off"}));
}

// Walks one pass object through a stop held since start-up, a release, a new press, a long hold
// and a final release. The announcement hangs on the change from 0 to 1, so the order of the steps
// matters. The six released passes at the end are enough to reach a clearing, which comes every
// fifth quiet pass.
TEST_F(VaroPassTest, EmergencyStopActiveAtStartIsNotAnnouncedButALaterOneIsAndHeld) {
    EXPECT_TRUE(run({record(0, 1), record(0, 1)}).filter("Emergency").isEmpty());
    EXPECT_TRUE(holds().empty());
    EXPECT_FALSE(motion.flag_stsmsg.load());
    EXPECT_EQ(run({record(0, 0), record(0, 1)}).filter("Emergency"), QStringList{"status 'Emergency Stop'"});
    EXPECT_EQ(holds(), std::vector<int>{1000});
    EXPECT_TRUE(motion.flag_stsmsg.load());
    EXPECT_EQ(*motion.stsmsg.load(), "Emergency Stop");
    // Held down, it is not announced again, and it holds the status line for as long as it
    // lasts: quiet passes do not clear it, and no other message hides it.
    EXPECT_TRUE(run({record(0, 1)}).filter("Emergency").isEmpty());
    EXPECT_TRUE(motion.flag_stsmsg.load());
    EXPECT_TRUE(motion.status_line.holds(StatusCondition::EmergencyStop));
    // Twenty passes span several clearing intervals, so a clearing that ignored the held stop
    // would show up here.
    for (int n = 0; n < 20; ++n) EXPECT_FALSE(run({record(0, 1)}).contains("status ''")) << n;
    motion.status_line.show("DOUT 1 ON");
    // The stop's own words first, what to do below them.
    EXPECT_EQ(motion.status_line.text(),
              "Emergency Stop\n" +
                  events::what_to_do_line(QString::fromLatin1(events::code::kEmergencyStop)).toStdString());
    // Released, the line is cleared again as usual.
    EXPECT_TRUE(run({record(0, 0), record(0, 0), record(0, 0), record(0, 0), record(0, 0), record(0, 0)})
                    .contains("status ''"));
    EXPECT_FALSE(motion.status_line.holds(StatusCondition::EmergencyStop));
    EXPECT_FALSE(motion.flag_stsmsg.load());
}

TEST_F(VaroPassTest, StatusLineClearedOnTheSixthQuietPassThenEveryFifth) {
    std::vector<int> cleared_at;
    for (int n = 1; n <= 16; ++n) {
        // Stored again before each pass because a clearing leaves the text empty. Without this,
        // the check for "" at passes 11 and 16 would succeed on the text left by pass 6.
        motion.stsmsg.store(std::make_shared<const std::string>("Singular Point"));
        if (run({record()}).contains("status ''")) {
            cleared_at.push_back(n);
            EXPECT_EQ(*motion.stsmsg.load(), "");
        }
    }
    EXPECT_EQ(cleared_at, (std::vector<int>{6, 11, 16}));
}

TEST_F(VaroPassTest, SystemStatusChangesAndTheirReactions) {
    const QRegularExpression status("system|home|lock|wizard");
    // Takes up the start-up reactions, so that the lists below hold only what a change of status
    // causes.
    run({record()});
    EXPECT_EQ(run({record(1, 0, 10, 5)}).filter(status), QStringList{"system E05 reset"});
    EXPECT_TRUE(run({record(1, 0, 10, 5)}).filter(status).isEmpty());  // unchanged
    EXPECT_EQ(run({record(1, 0, 3)}).filter(status), (QStringList{"system INC", "encoder reset wizard"}));
    EXPECT_EQ(run({record(1, 0, 14, 2)}).filter(status), QStringList{"system S14 E02"});  // keeps running
    // Drops the pauses of the earlier passes, so the single 1000 ms hold checked below belongs to
    // status 11 alone.
    pauses.clear();
    EXPECT_EQ(run({record(1, 0, 11, 1)}).filter(status), (QStringList{"system C01", "home", "lock down"}));
    EXPECT_EQ(holds(), std::vector<int>{1000});
}

// The reaction depends on the mode directly before. Going from 3 straight to 0 logs out and going
// from 0 straight to 3 logs in, while 3, 1, 0 and 0, 2, 3 cause nothing, because neither of their
// single steps is one of those two changes.
TEST_F(VaroPassTest, KeySwitchSequences) {
    struct Case {
        std::vector<int> modes;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {{3, 0}, {"notice Key Switch/" + VaroPass::kAutoModeNotice, "logout 0"}},
        {{0, 3}, {"controller reset", "close notice", "login"}},
        {{3, 1, 0}, {}},
        {{0, 2, 3}, {}},
    };
    // Each case gets its own sink, shared values and pass, since a remembered key mode from the
    // case before would count as a change. The first mode only sets the starting point, and its
    // events are cleared before the rest run.
    for (const Case& c : cases) {
        RecordingSink s;
        VaroShared sh;
        VaroPass p(s, sh, motion, [](std::chrono::milliseconds) {});
        p.run(record(1, 0, 9, 0, c.modes.front()));  // status 9: no start-up mode action
        s.events.clear();
        for (std::size_t i = 1; i < c.modes.size(); ++i) p.run(record(1, 0, 9, 0, c.modes[i]));
        EXPECT_EQ(s.screen(), c.expected) << c.modes.front() << "->" << c.modes.back();
    }
}

TEST_F(VaroPassTest, PendantLoadEveryEleventhPassAndTemperatureWarning) {
    int shown = 0;
    // At one display per eleven passes, 22 passes give two.
    for (int n = 1; n <= 22; ++n) shown += int(run({record()}).filter("load").size());
    EXPECT_EQ(shown, 2);
    sink.load[0] = "72.99";
    EXPECT_TRUE(run({record()}).filter("Temperature").isEmpty());
    // The limit itself already warns: 72.99 stays silent and 73.00 does not.
    sink.load[0] = "73.00";
    EXPECT_EQ(run({record()}).filter("Temperature"), QStringList{"status 'Pendant Temperature Warning'"});
}

TEST_F(VaroPassTest, PublishesPositionAndWordsWhole) {
    StatusRecord r = record();
    r.alarms = {true, false, true};
    // Has bits set above the lower sixteen, so a word cut to 16 bits would arrive as 1 and fail
    // the check.
    r.arm_io = 0x30001;
    r.digital_io = 5;
    r.external_out = -2;
    pass.run(r);
    EXPECT_EQ(sink.last_position, r.position);
    EXPECT_EQ(shared.check_list.load(), (AlarmFlags{true, false, true}));
    EXPECT_EQ(shared.svon.load(), 1);
    EXPECT_EQ(shared.AIO_Arr.load(), 0x30001);
    EXPECT_EQ(shared.DIO_Arr.load(), 5);
    EXPECT_EQ(*shared.modelname.load(), "HXK0605P");
    // The model decides which word is published in DIO_Arr. With HXK0605P it was digital_io, 5;
    // with TQW0200 the otherwise unchanged record yields external_out, -2.
    r.model_name = "TQW0200";
    pass.run(r);
    EXPECT_EQ(shared.DIO_Arr.load(), -2);
}

}  // namespace
}  // namespace pendant
