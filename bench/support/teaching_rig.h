// The jog engine wired to the real teaching page form (TP_9.ui) on a simulator of its own,
// for the programs that drive the page's buttons and read the simulator's time-stamped
// command log: the jog latency benchmark and the hold-to-run soak. The simulator's log is
// stamped with the monotonic clock, the same clock as std::chrono::steady_clock.
// Thread rules: GUI thread only.
#pragma once

#include "bench/support/own_simulator.h"
#include "link/controller_link.h"
#include "link/rblib3.h"
#include "ui/jog/jog.h"
#include "motion/motion_status.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/sim_control.h"
#include "ui/widgets/form_loader.h"
#include "ui/jog/posture_dialogs.h"
#include "ui/shell/style.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pendant::bench {

using Clock = std::chrono::steady_clock;

inline double now_seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Runs the event loop (the jog loop posts its status texts here) until `done` or `timeout`.
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        QApplication::processEvents();
        if (done()) return true;
        QThread::msleep(2);
    }
    return done();
}

// Time stamp of the first command `cmd` in `log` at or after `from`.
inline std::optional<double> first_at(const QJsonArray& log, int cmd, double from) {
    for (const auto& entry : log) {
        const QJsonObject e = entry.toObject();
        const double t = e.value(QStringLiteral("t")).toDouble();
        if (t >= from && e.value(QStringLiteral("request")).toObject().value(QStringLiteral("cmd")).toInt() == cmd) {
            return t;
        }
    }
    return std::nullopt;
}

// The page, its jog engine and the simulator's control port.
class TeachingRig {
public:
    TeachingRig()
        : robot_(open_robot(sim.settings())),
          form_(ui::Form::load(QStringLiteral("TP_9.ui"), nullptr, QStringLiteral(PENDANT_SOURCE_DIR "/_uiFiles"))) {
        form_.root()->show();
        link_.rb.store(robot_);
        dialogs_ = std::make_unique<ui::JogDialogBoxes>(form_.root(), &box_);
        engine_ = std::make_unique<jog>(
            form_.root(), &status_, [] {}, *dialogs_, nullptr, link_, motion_);
        engine_->JOG_init();
    }
    ~TeachingRig() {
        engine_.reset();
        dialogs_.reset();
    }
    TeachingRig(const TeachingRig&) = delete;
    TeachingRig& operator=(const TeachingRig&) = delete;

    template <class T>
    T* get(const QString& name) {
        return form_.get<T>(name);
    }
    [[nodiscard]] jog& engine() { return *engine_; }
    [[nodiscard]] Robot& robot() { return *robot_; }
    [[nodiscard]] QWidget* root() { return form_.root(); }
    [[nodiscard]] QLabel& status() { return status_; }
    [[nodiscard]] int queue_depth() {
        return sim.request({{"op", "state"}})
            .value(QStringLiteral("state"))
            .toObject()
            .value(QStringLiteral("queue_depth"))
            .toInt();
    }

    test::SimControl sim;

private:
    // Opened off the GUI thread, as the program's start-up opens it: the GUI thread never
    // waits for the controller.
    static std::shared_ptr<Robot> open_robot(const PendantSettings& settings) {
        auto robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
        const bool opened = test::off_gui_thread([&robot] { return robot->open(); });
        if (!opened) throw std::runtime_error("cannot open the command channel: " + robot->last_connect_error());
        return robot;
    }

    std::shared_ptr<Robot> robot_;
    ui::Form form_;
    QLabel status_;
    ui::MsgBox box_;
    ControllerLink link_;
    MotionStatus motion_;
    std::unique_ptr<ui::JogDialogBoxes> dialogs_;
    std::unique_ptr<jog> engine_;
};

}  // namespace pendant::bench
