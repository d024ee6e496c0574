// A controller that fails during a held motion, through the simulator's faults and the real
// teaching page form: for a continuous jog, a Move To, a Cycle and a Step, a refused motion
// command, an emergency stop, a reply delayed by 2 s beyond a 0.5 s reply time-out and a
// closed command channel. The operator
// is told what happened, the release still sends its stop when the channel allows, and
// nothing moves afterwards.
#include "link/err.h"
#include "link/rblib3_ids.h"
#include "ui/jog/jog.h"
#include "motion/motion_link.h"
#include "tests/motion/jog_form.h"
#include "tests/support/hold_kinds.h"

#include <QApplication>
#include <QMessageBox>
#include <QTableWidget>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using namespace pendant;
using namespace std::chrono_literals;
using pendant::test::wait_until;

using Kind = pendant::test::HoldKind;
using pendant::test::button_of;
enum class Fault { RefusedMotion, EmergencyStop, DelayedReply, ChannelClosed };

struct FaultCase {
    Kind kind;
    Fault fault;
    // A text the operator must see (status label or a box); empty where the pendant's status
    // poller, not the motion, announces it (an emergency stop during a single move).
    std::string seen;
    // Another text that says the same, where the fault may land on another exchange of the
    // hold (a delay hits the jog loop's motion command instead of its queue query when the
    // machine is slow): the operator is told either way.
    std::string or_seen = {};
};

bool is_motion(int cmd) { return pendant::test::is_motion_command(cmd); }

// The reply time-out of the delayed-reply rows, well below the 2 s delay.
constexpr std::chrono::milliseconds kReplyTimeout{500};
// What a hold shows when its queue depth query times out while the button is held.
const std::string kJogDepthLost = "Jog stopped:\nthe motion queue depth could not be read";
const std::string kPathDepthLost = "Path check stopped:\nthe motion queue depth could not be read";

class MotionFaults : public pendant::test::JogForm {
protected:
    void SetUp() override {
        pendant::test::JogForm::SetUp();
        jog_engine->state().set_speed_percent(10);
        // Every box the engine opens is read and closed, as the operator would.
        QObject::connect(&box_reader, &QTimer::timeout, [this] {
            if (auto* opened = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back(opened->text().toStdString());
                opened->close();
            }
        });
        box_reader.start(10);
    }

    void prepare(Kind kind) {
        const PositionReading here = read_position(*robot);
        ASSERT_TRUE(here.curpos && here.curjnt);
        if (kind == Kind::MoveTo) {
            jog_engine->state().moveto_mode = MOVETO_LIN;
            const char* cartesian[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                                       "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
            for (std::size_t i = 0; i < 6; ++i) {
                get<QLineEdit>(QString::fromLatin1(cartesian[i]))
                    ->setText(QString::number(here.curpos->coords[i] + (i == 0 ? 40.0 : 0.0), 'f', 3));
                get<QLineEdit>(QStringLiteral("Tch_Target_J%1").arg(i + 1))
                    ->setText(QString::number((*here.curjnt)[i], 'f', 3));
            }
            get<QLineEdit>(QStringLiteral("Tch_Target_Posture_1"))->setText(QString::number(here.curpos->posture));
            get<QLineEdit>(QStringLiteral("Tch_Target_Mt_1"))->setText(QStringLiteral("0x000000"));
        }
        if (kind == Kind::Cycle || kind == Kind::Step) {
            auto* table = get<QTableWidget>(QStringLiteral("tchRecordTable"));
            table->setRowCount(1);
            std::array<QString, RECORD_COLUMNS> cells{QStringLiteral("far"), QStringLiteral("Joint"),
                                                      QStringLiteral("PTP")};
            for (std::size_t i = 0; i < 6; ++i) {
                cells[RECORD_X_J1_IDX + i] = QString::number((*here.curjnt)[i] + (i == 0 ? 30.0 : 0.0), 'f', 3);
            }
            cells[RECORD_POSTURE_IDX] = QStringLiteral("0");
            cells[RECORD_CC_IDX] = QStringLiteral("0x000000");
            for (int c = 0; c < RECORD_COLUMNS; ++c)
                table->setItem(0, c, new QTableWidgetItem(cells[static_cast<std::size_t>(c)]));
            jog_engine->arming().arm(kind == Kind::Cycle ? HoldButton::Cycle : HoldButton::Step);
        }
        QApplication::processEvents();
        sim.clear_log();
    }

    void pump(std::chrono::milliseconds how_long) {
        const auto end = std::chrono::steady_clock::now() + how_long;
        while (std::chrono::steady_clock::now() < end) {
            QApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
    }

    // One hold of `c.kind` with `c.fault` injected during it, and what must hold after the release.
    void run_case(const FaultCase& c) {
        boxes.clear();
        status.clear();
        prepare(c.kind);
        const int motion_cmd = c.kind == Kind::MoveTo ? _CPMOVE : _JNTMOVE;  // the jog is +J1
        if (c.fault == Fault::RefusedMotion) fail_next(motion_cmd, 3, 12);
        Q_EMIT button(button_of(c.kind))->pressed();
        // The motion has reached the controller (or been refused by it) before the fault.
        ASSERT_TRUE(wait_until(
            [&] {
                QApplication::processEvents();
                for (const auto& r : received()) {
                    if (is_motion(r.cmd)) return true;
                }
                return false;
            },
            3s));
        pump(100ms);
        if (c.fault == Fault::EmergencyStop) sim.request({{"op", "set"}, {"estop", true}});
        if (c.fault == Fault::DelayedReply) {
            // The reply comes well after the pendant has given up on it: the time-out path runs.
            robot->set_reply_timeout(kReplyTimeout);
            sim.request({{"op", "delay"}, {"ms", 2000}, {"count", 1}});
        }
        if (c.fault == Fault::ChannelClosed) sim.request({{"op", "close_command"}, {"when", "now"}});
        pump(300ms);
        // Seen while the button is still held, or else after the release.
        const auto shown = [&] {
            QApplication::processEvents();
            return operator_saw(c.seen) || (!c.or_seen.empty() && operator_saw(c.or_seen));
        };
        const bool seen_while_held = !c.seen.empty() && wait_until(shown, 2s);
        const double released =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        Q_EMIT button(button_of(c.kind))->released();
        pump(c.fault == Fault::DelayedReply ? 2500ms : 300ms);

        if (!c.seen.empty()) {
            EXPECT_TRUE(seen_while_held || shown())
                << "expected \"" << c.seen << "\", the status label says \"" << status.text().toStdString() << "\"";
        }
        if (c.fault == Fault::ChannelClosed && c.kind != Kind::Jog) {
            // Without a channel the stop cannot arrive: the controller ends the move it has
            // (a real controller's link watchdog stops it once the pendant stops answering).
            ASSERT_TRUE(wait_idle(20s));
        } else {
            ASSERT_TRUE(wait_idle(3s)) << "the robot still moves";
            const auto here = sim_joints();
            pump(200ms);
            EXPECT_EQ(sim_joints(), here) << "the robot moved after the release";
        }
        bool stop_sent = false;
        for (const auto& r : received()) {
            if (r.t >= released && r.cmd == _ABORTM) stop_sent = true;
            EXPECT_FALSE(r.t >= released && is_motion(r.cmd)) << "motion command " << r.cmd << " after the release";
        }
        // A closed channel cannot carry the stop; the controller stops a motion whose
        // permission holder went away.
        EXPECT_TRUE(stop_sent || c.fault == Fault::ChannelClosed) << "no abortm after the release";
        if (c.fault == Fault::EmergencyStop) {
            sim.request({{"op", "set"}, {"estop", false}});
            sim.request({{"op", "set"}, {"servo", true}});
        }
        if (c.kind == Kind::Cycle || c.kind == Kind::Step) {
            jog_engine->arming().disarm(c.kind == Kind::Cycle ? HoldButton::Cycle : HoldButton::Step);
        }
        sim.clear_faults();
        robot->set_reply_timeout(0ms);
        QApplication::processEvents();
    }

    bool operator_saw(const std::string& text) {
        if (status.text().toStdString().find(text) != std::string::npos) return true;
        for (const std::string& shown : boxes) {
            if (shown.find(text) != std::string::npos) return true;
        }
        return false;
    }

    QTimer box_reader;
    std::vector<std::string> boxes;
};

TEST_F(MotionFaults, AFailingControllerDuringAHoldIsShownAndNothingMovesAfterTheRelease) {
    const std::string refused = command_error_text(3, 12);
    const std::vector<FaultCase> cases = {
        {Kind::Jog, Fault::RefusedMotion, refused},
        {Kind::MoveTo, Fault::RefusedMotion, refused},
        {Kind::Cycle, Fault::RefusedMotion, refused},
        {Kind::Step, Fault::RefusedMotion, refused},
        {Kind::Jog, Fault::EmergencyStop, "Emergency Stop"},
        {Kind::MoveTo, Fault::EmergencyStop, ""},
        {Kind::Cycle, Fault::EmergencyStop, ""},
        {Kind::Step, Fault::EmergencyStop, ""},
        // The held loops time out on their queue query and stop; a Move To has no loop, so its
        // release's stop is the exchange that times out.
        {Kind::Jog, Fault::DelayedReply, kJogDepthLost, "The controller did not answer"},
        {Kind::MoveTo, Fault::DelayedReply, kStopNotConfirmed},
        {Kind::Cycle, Fault::DelayedReply, kPathDepthLost},
        {Kind::Step, Fault::DelayedReply, kPathDepthLost},
        {Kind::Jog, Fault::ChannelClosed, kStopNotConfirmed},
    };
    int n = 0;
    for (const FaultCase& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n++) + ": " + button_of(c.kind));
        run_case(c);
    }
}

// A closed channel ends the client for good, so each single move has a fixture of its own.
TEST_F(MotionFaults, AClosedChannelDuringAMoveToIsShownAtTheRelease) {
    run_case({Kind::MoveTo, Fault::ChannelClosed, kStopNotConfirmed});
}

TEST_F(MotionFaults, AClosedChannelDuringACycleIsShownAtTheRelease) {
    run_case({Kind::Cycle, Fault::ChannelClosed, kStopNotConfirmed});
}

TEST_F(MotionFaults, AClosedChannelDuringAStepIsShownAtTheRelease) {
    run_case({Kind::Step, Fault::ChannelClosed, kStopNotConfirmed});
}

}  // namespace
