// Hold-to-run motion through the controller service: a press starts the hold's motion on the
// command lane; a release, or a hold lost before its release, sends the stop first on the stop
// lane, ahead of everything queued, and the rest of the release after it on the command lane,
// where it waits for the stop's answer. The screen wires its buttons' press and release to it.
// Thread rules: press, release, lose and stray_release in the GUI thread, which never waits for
// the controller; a hold's work runs on the service's workers as its fields say.
#pragma once

#include "link/controller_service.h"
#include "link/rblib3.h"
#include "motion/motion_status.h"

#include <QObject>

#include <functional>
#include <future>
#include <memory>
#include <string>

namespace pendant {

// One hold-to-run control: what the operator calls it and how it drives its motion.
struct HoldMotion {
    // Shown while its requests are pending ("Move To", "Jog +X"); names the stop and the release.
    std::string name;
    // GUI thread: whether the press starts a hold (it may ask or show a box); empty: it does.
    std::function<bool()> begin;
    // Command lane, as a motion request: the motion of the hold.
    std::function<void()> move;
    // GUI thread, at once: the loops send nothing more (may be empty).
    std::function<void()> halt;
    // Stop lane: stops the robot; true when the controller answered.
    std::function<bool(Robot&)> stop;
    // GUI thread: false when this release needs no stop (a completed pitch step); empty: it does.
    std::function<bool()> release_stops;
    // Command lane, after the stop: the rest of the release (stopped: a stop was sent). May be empty.
    std::function<void(bool stopped, bool stop_answered)> after_release;
};

class HoldToRun {
public:
    // `context` owns every request (its end drops them: ControllerService::forget) and guards
    // their continuations; the stops go ahead on `robot`'s channel; refusals and the stops'
    // outcomes are told to `status`. `service` and `status` must outlive `context`'s requests.
    HoldToRun(ControllerService& service, QObject* context, std::shared_ptr<Robot> robot, MotionStatus& status);
    HoldToRun(const HoldToRun&) = delete;
    HoldToRun& operator=(const HoldToRun&) = delete;

    // The control was pressed. Refused while motion is refused (said on the status line), else
    // `begin` decides; true when the hold began and its motion was submitted.
    bool press(const HoldMotion& hold);
    // The hold's release: its stop (unless its lost hold's stop went already), then the rest.
    void release(const HoldMotion& hold);
    // The hold can no longer get its release (a box opened, the control was disabled): its stop
    // at once. Its release (release) follows as soon as the screen can run it.
    void lose(const HoldMotion& hold);
    // A release that belongs to no running hold (its hold was lost before, or its press began
    // none): the stop all the same, so no release ever leaves the robot moving.
    void stray_release(const HoldMotion& hold);

private:
    // The stop of a hold: halted at once, the stop sent on the stop lane. The future tells
    // whether the controller answered it.
    std::shared_future<bool> send_stop(const HoldMotion& hold);

    ControllerService& service_;
    QObject* context_;
    std::shared_ptr<Robot> robot_;
    MotionStatus& status_;
    // The stop a lost hold has sent; its release waits for it instead of stopping again.
    std::shared_future<bool> lost_hold_stop_;
};

}  // namespace pendant
