// Soak of the hold-to-run buttons: drives the real teaching page's jog, Move To, Back, Home,
// Encoder reset, Hand alignment, Cycle and Step buttons against a simulator of its own with
// random sequences (press, hold 0 to 2 s, release; presses while the arming timer may fire;
// modal boxes, page switches and lost focus during holds) while injecting random simulator
// faults (a refused command, a delayed or stale reply, an emergency stop), and checks from the
// simulator's time-stamped command log after every hold:
//   1. no motion command reaches the controller after a release's stop (or a lost release's)
//      until the next press;
//   2. every release, or lost release, is followed by abortm (within 2 s) while the channel
//      answers (holds with a delayed or stale reply are not judged); stops later than 20 ms are
//      counted and printed as a figure, since a loaded machine makes them so.
// Prints the counts of presses, releases, lost releases, faults and violations; exits 1 on a
// violation or when it cannot run, 0 otherwise.
//
// Run: build-dir/bench/hold_soak/hold_soak [--seconds N (default 600)] [--seed N]
#include "bench/support/teaching_rig.h"
#include "common/app_log.h"
#include "link/rblib3_ids.h"
#include "motion/motion_link.h"
#include "tests/support/hold_kinds.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

#include <array>
#include <cstdio>
#include <exception>
#include <random>
#include <string>

namespace {

using namespace std::chrono_literals;
using pendant::bench::now_seconds;
using pendant::bench::pump_until;

using Kind = pendant::test::HoldKind;
using pendant::test::armed_button_of;
using pendant::test::button_of;
enum class Disturbance { None, ModalBox, PageSwitch, FocusLost, Refusal, Delay, StaleReply, EmergencyStop };

constexpr std::array<const char*, 4> kJogButtons{"tchXHighBtn", "tchXLowBtn", "tchJ1HighBtn", "tchJ1LowBtn"};

bool is_motion(int cmd) { return pendant::test::is_motion_command(cmd); }

// A release's stop reaches the controller within this on an idle machine.
constexpr double kPromptStop = 0.020;
// Without a stop this long after a release, the release left the robot moving.
constexpr std::chrono::milliseconds kStopDeadline{2000};

struct Counts {
    int presses = 0;
    int releases = 0;
    int lost_releases = 0;
    int faults = 0;
    int motion_after_stop = 0;
    int missing_stops = 0;  // no abortm within kStopDeadline of a release
    int late_stops = 0;     // abortm later than kPromptStop (a figure: the machine's load shows here)
};

class Soak {
public:
    explicit Soak(unsigned seed) : random_(seed) {
        rig_.get<QSlider>(QStringLiteral("tchPosSpd"))->setValue(30);
        rig_.engine().set_robot_model(QStringLiteral("HXK0605P"));
        // The operator answers every box at once; a question answered so is a No.
        box_closer_.setInterval(20);
        QObject::connect(&box_closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        box_closer_.start();
        // The soak's own readings go off the GUI thread, as the program's exchanges do.
        start_ = pendant::test::off_gui_thread([this] { return rig_.robot().jmark(); });
    }

    void cycle() {
        const Kind kind = pendant::test::kHoldKinds[pick(std::size(pendant::test::kHoldKinds))];
        prepare(kind);
        QPushButton* button = rig_.get<QPushButton>(
            QString::fromLatin1(kind == Kind::Jog ? kJogButtons[pick(kJogButtons.size())] : button_of(kind)));
        const Disturbance disturbance = pick_disturbance();
        const double hold_s = std::uniform_real_distribution<double>(0.0, 2.0)(random_);
        const double disturb_at = std::uniform_real_distribution<double>(0.0, hold_s)(random_);

        rig_.sim.clear_log();
        ++counts_.presses;
        Q_EMIT button->pressed();
        const double pressed = now_seconds();
        bool delayed = false;
        std::optional<double> lost_at;
        pump_until([&] { return now_seconds() - pressed >= disturb_at; }, 3s);
        if (disturbance != Disturbance::None) {
            const bool was_held = rig_.engine().release_guard().held() == button;
            const double at = disturb(disturbance, button);
            // Lost only if the guard really took the hold away (a hidden page's button, or a
            // press that asked a question, had no hold to lose).
            if (was_held && rig_.engine().release_guard().held() == nullptr) lost_at = at;
            // The simulator answers a stale reply's request 20 ms late: a delayed reply too.
            delayed = disturbance == Disturbance::Delay || disturbance == Disturbance::StaleReply;
        }
        pump_until([&] { return now_seconds() - pressed >= hold_s; }, 3s);
        const double released = lost_at.value_or(now_seconds());
        if (lost_at) ++counts_.lost_releases;
        ++counts_.releases;
        Q_EMIT button->released();
        restore(disturbance);
        // The stop may still be on its way on a loaded machine: wait for it (or its absence)
        // before judging the hold, so a slow machine is not taken for a missing stop.
        if (!delayed) {
            pump_until([&] { return stop_after(rig_.sim.log(QStringLiteral("command")), released).has_value(); },
                       kStopDeadline);
        }
        pump_until([&] { return rig_.engine().state().loop.STOP.load() && rig_.queue_depth() == 0; }, 8s);
        pump_until([] { return false; }, 80ms);  // the loops' last passes after the release
        check(rig_.sim.log(QStringLiteral("command")), released, delayed, kind);
        if (const auto armed = armed_button_of(kind); armed && pick(4) == 0) rig_.engine().arming().disarm(*armed);
    }

    [[nodiscard]] const Counts& counts() const { return counts_; }
    [[nodiscard]] int violations() const { return counts_.motion_after_stop + counts_.missing_stops; }

private:
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    Disturbance pick_disturbance() {
        static constexpr std::array<Disturbance, 12> kChoices{
            Disturbance::None,    Disturbance::None,     Disturbance::None,       Disturbance::None,
            Disturbance::None,    Disturbance::ModalBox, Disturbance::PageSwitch, Disturbance::FocusLost,
            Disturbance::Refusal, Disturbance::Delay,    Disturbance::StaleReply, Disturbance::EmergencyStop};
        return kChoices[pick(kChoices.size())];
    }

    void prepare(Kind kind) {
        // Back to a known pose now and then, so the robot stays inside its work space.
        if (pick(6) == 0) {
            pendant::test::off_gui_thread([this] { return rig_.robot().abortm(); });
            pump_until([&] { return rig_.queue_depth() == 0; }, 5s);
            rig_.sim.request({{"op", "set"}, {"model_name", "HXK0605P"}});
        }
        if (kind == Kind::MoveTo) fill_target_fields();
        if (kind == Kind::Back && rig_.engine().move_to().history_depth() == 0 && pick(2) == 0) {
            try {
                pendant::test::off_gui_thread([this] { rig_.engine().move_to().record(); });
            } catch (const std::exception&) {
                // A reading refused by a fault of the last hold: Back then has nothing to do.
            }
        }
        if (kind == Kind::Cycle || kind == Kind::Step) fill_rows();
        if (const auto armed = armed_button_of(kind)) {
            if (pick(5) != 0) rig_.engine().arming().arm(*armed);
            // Now and then the press comes while the arming timer is about to disarm.
            if (pick(10) == 0) pump_until([] { return false; }, std::chrono::milliseconds(4500 + 500 * pick(4)));
        }
        QApplication::processEvents();
    }

    void fill_target_fields() {
        const pendant::PositionReading here =
            pendant::test::off_gui_thread([this] { return pendant::read_position(rig_.robot()); });
        if (!here.curpos || !here.curjnt) return;
        rig_.engine().state().moveto_mode = pick(2) == 0 ? pendant::MOVETO_LIN : pendant::MOVETO_PTP;
        static const char* const cartesian[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                                                "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
        const double dx = pick(2) == 0 ? 30.0 : -30.0;
        for (std::size_t i = 0; i < 6; ++i) {
            rig_.get<QLineEdit>(QString::fromLatin1(cartesian[i]))
                ->setText(QString::number(here.curpos->coords[i] + (i == 0 ? dx : 0.0), 'f', 3));
            rig_.get<QLineEdit>(QStringLiteral("Tch_Target_J%1").arg(i + 1))
                ->setText(QString::number((*here.curjnt)[i], 'f', 3));
        }
        rig_.get<QLineEdit>(QStringLiteral("Tch_Target_Posture_1"))->setText(QString::number(here.curpos->posture));
        rig_.get<QLineEdit>(QStringLiteral("Tch_Target_Mt_1"))->setText(QStringLiteral("0x000000"));
    }

    void fill_rows() {
        if (!start_.ok() || start_.size() < 7) return;
        auto* table = rig_.get<QTableWidget>(QStringLiteral("tchRecordTable"));
        if (table->rowCount() == 2) return;
        table->setRowCount(2);
        for (int row = 0; row < 2; ++row) {
            std::array<QString, pendant::RECORD_COLUMNS> cells{QStringLiteral("P%1").arg(row), QStringLiteral("Joint"),
                                                               QStringLiteral("PTP")};
            for (std::size_t i = 0; i < 6; ++i) {
                const double offset = i == 0 ? (row == 0 ? 10.0 : -10.0) : 0.0;
                cells[pendant::RECORD_X_J1_IDX + i] = QString::number(start_.real(i + 1) + offset, 'f', 3);
            }
            cells[pendant::RECORD_POSTURE_IDX] = QStringLiteral("0");
            cells[pendant::RECORD_CC_IDX] = QStringLiteral("0x000000");
            for (int c = 0; c < pendant::RECORD_COLUMNS; ++c) {
                table->setItem(row, c, new QTableWidgetItem(cells[static_cast<std::size_t>(c)]));
            }
        }
    }

    // Applies `disturbance` during the hold. Returns the time just before the step that can
    // take the button's release away (a box shown, a page switched, the focus lost), so that
    // building the box is not counted as the stop's delay.
    double disturb(Disturbance disturbance, QPushButton* button) {
        switch (disturbance) {
        case Disturbance::ModalBox: {
            // The box closer shuts it within 20 ms, as an operator's tap would.
            auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Soak"), QStringLiteral("a box"));
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::ApplicationModal);
            const double at = now_seconds();
            box->show();
            QApplication::processEvents();
            return at;
        }
        case Disturbance::PageSwitch:
            for (QWidget* w = button->parentWidget(); w != nullptr; w = w->parentWidget()) {
                if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
                    switched_ = stack;
                    switched_from_ = stack->currentIndex();
                    const double at = now_seconds();
                    stack->setCurrentIndex(switched_from_ == 0 ? 1 : 0);
                    QApplication::processEvents();
                    return at;
                }
            }
            break;
        case Disturbance::FocusLost: {
            QEvent deactivate(QEvent::WindowDeactivate);
            const double at = now_seconds();
            QApplication::sendEvent(rig_.root(), &deactivate);
            return at;
        }
        case Disturbance::Refusal:
            ++counts_.faults;
            rig_.sim.request({{"op", "fail"}, {"category", 3}, {"code", 12}, {"count", 1}});
            break;
        case Disturbance::Delay:
            ++counts_.faults;
            rig_.sim.request({{"op", "delay"}, {"ms", 300}, {"count", 1}});
            break;
        case Disturbance::StaleReply:
            ++counts_.faults;
            rig_.sim.request({{"op", "stale_reply"}, {"count", 1}});
            break;
        case Disturbance::EmergencyStop:
            ++counts_.faults;
            rig_.sim.request({{"op", "set"}, {"estop", true}});
            break;
        case Disturbance::None: break;
        }
        return now_seconds();
    }

    void restore(Disturbance disturbance) {
        if (disturbance == Disturbance::PageSwitch && switched_ != nullptr) {
            switched_->setCurrentIndex(switched_from_);
            switched_ = nullptr;
        }
        if (disturbance == Disturbance::EmergencyStop) {
            rig_.sim.request({{"op", "set"}, {"estop", false}});
            rig_.sim.request({{"op", "set"}, {"servo", true}});
        }
        rig_.sim.request({{"op", "clear_faults"}});
    }

    // When the first abortm at or after `released` reached the controller.
    static std::optional<double> stop_after(const QJsonArray& log, double released) {
        for (const auto& entry : log) {
            const QJsonObject e = entry.toObject();
            const int cmd = e.value(QStringLiteral("request")).toObject().value(QStringLiteral("cmd")).toInt();
            const double t = e.value(QStringLiteral("t")).toDouble();
            if (cmd == pendant::_ABORTM && t >= released) return t;
        }
        return std::nullopt;
    }

    void check(const QJsonArray& log, double released, bool delayed, Kind kind) {
        const std::optional<double> stop = stop_after(log, released);
        for (const auto& entry : log) {
            const QJsonObject e = entry.toObject();
            const double t = e.value(QStringLiteral("t")).toDouble();
            const int cmd = e.value(QStringLiteral("request")).toObject().value(QStringLiteral("cmd")).toInt();
            if (stop && t > *stop && is_motion(cmd)) {
                ++counts_.motion_after_stop;
                std::fprintf(stderr, "VIOLATION: %s: motion command %d %.1f ms after the release's stop\n",
                             button_of(kind), cmd, (t - *stop) * 1000.0);
            }
        }
        if (delayed) return;
        if (stop && *stop - released <= kPromptStop) return;
        const auto print_log = [&] {
            for (const auto& entry : log) {
                const QJsonObject e = entry.toObject();
                std::fprintf(stderr, "   %+8.1f ms cmd %d\n",
                             (e.value(QStringLiteral("t")).toDouble() - released) * 1000.0,
                             e.value(QStringLiteral("request")).toObject().value(QStringLiteral("cmd")).toInt());
            }
        };
        if (!stop) {
            // A release that never stopped the robot: the fault this soak is for.
            ++counts_.missing_stops;
            std::fprintf(stderr, "VIOLATION: %s: no abortm within %lld ms of the release; the hold's commands:\n",
                         button_of(kind), static_cast<long long>(kStopDeadline.count()));
            print_log();
            return;
        }
        // Late, but sent: how late depends on the machine's load, so it is a figure
        // (bench/jog_latency measures the stop's latency against its goal), not a fault.
        ++counts_.late_stops;
        std::fprintf(stderr, "late stop: %s: abortm %.1f ms after the release\n", button_of(kind),
                     (*stop - released) * 1000.0);
    }

    pendant::bench::TeachingRig rig_;
    std::mt19937 random_;
    QTimer box_closer_;
    pendant::CommandResult start_ = pendant::CommandResult::not_sent();
    QStackedWidget* switched_ = nullptr;
    int switched_from_ = 0;
    Counts counts_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every press and release writes history and state lines; only problems are of interest.
    pendant::app_log().set_level(spdlog::level::err);
    int seconds = 600;
    unsigned seed = std::random_device{}();
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds")) seconds = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--seed")) seed = args[i + 1].toUInt();
    }
    // The form's pictures are found as "../image/..." from a folder beside them.
    QDir::setCurrent(QStringLiteral(PENDANT_SOURCE_DIR "/bench"));
    try {
        pendant::bench::OwnSimulator simulator;
        Soak soak(seed);
        const double end = now_seconds() + seconds;
        while (now_seconds() < end) soak.cycle();
        const Counts& c = soak.counts();
        std::printf("hold soak: %d s, seed %u\n", seconds, seed);
        std::printf("  presses %d, releases %d (lost %d), faults %d\n", c.presses, c.releases, c.lost_releases,
                    c.faults);
        std::printf("  violations %d (motion after a release's stop %d, no stop within %lld ms %d)\n",
                    soak.violations(), c.motion_after_stop, static_cast<long long>(kStopDeadline.count()),
                    c.missing_stops);
        std::printf("  stops later than %.0f ms after their release %d (a figure of the machine's load)\n",
                    kPromptStop * 1000.0, c.late_stops);
        return soak.violations() == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hold_soak: %s\n", e.what());
        return 1;
    }
}
