/*
 * Turns the press and release of a hold into work for the controller service. A press queues the
 * motion as command work; a release or a lost hold goes through send_stop, and the release's
 * follow-up blocks on that stop's future in its own worker. lost_hold_stop_ ties the calls
 * together: lose fills it, the next release takes it and a new hold clears it.
 */
#include "motion/hold_to_run.h"

#include "common/app_log.h"
#include "common/guarded.h"
#include "motion/command_requests.h"
#include "motion/motion_link.h"

#include <exception>
#include <utility>

namespace pendant {

HoldToRun::HoldToRun(ControllerService& service, QObject* context, std::shared_ptr<Robot> robot, MotionStatus& status)
    : service_(service), context_(context), robot_(std::move(robot)), status_(status) {}

bool HoldToRun::press(const HoldMotion& hold) {
    // The panels are disabled while motion is refused; a press that came before the
    // interlock's next check is refused here.
    if (const std::string refusal = status_.health.motion_refusal(); !refusal.empty()) {
        status_.status_line.show(refusal);
        LOG_WARNING("{} pressed: refused: {}", hold.name, refusal);
        return false;
    }
    const std::string place = hold.name + " pressed";
    bool held = false;
    // held is set after begin returns, so a begin that throws counts as no hold.
    run_guarded(place.c_str(), [&] { held = !hold.begin || hold.begin(); });
    if (!held) return false;
    // A stop left from an earlier lost hold must go: this hold's release would take its future and
    // send no stop of its own.
    lost_hold_stop_ = {};
    run_guarded(place.c_str(), [&] { submit_command_work(service_, context_, hold.name, true, hold.move); });
    return true;
}

void HoldToRun::release(const HoldMotion& hold) {
    run_guarded((hold.name + " released").c_str(), [&] {
        // Taken out, not just read, so one lost hold's stop serves one release; a further release
        // finds no valid future.
        std::shared_future<bool> stop = std::exchange(lost_hold_stop_, {});
        bool stopped = true;
        if (!stop.valid()) {
            if (!hold.release_stops || hold.release_stops()) {
                stop = send_stop(hold);
            } else {
                stopped = false;
                // An already fulfilled promise keeps one path for the follow-up, which then gets
                // stopped = false and answered = true without waiting.
                std::promise<bool> none;
                none.set_value(true);
                stop = none.get_future().share();
            }
        }
        // After the stop, on the command lane: it waits for the stop's answer there, never here.
        submit_command_work(service_, context_, hold.name + " release", false,
                            [after = hold.after_release, stop, stopped] {
                                bool answered = false;
                                // get() also throws when the stop request was destroyed unrun,
                                // which breaks its promise; the follow-up still runs, with
                                // answered = false.
                                try {
                                    answered = stop.get();
                                } catch (const std::exception& e) {
                                    LOG_WARNING("the stop before a release's follow-up failed: {}", e.what());
                                }
                                if (after) after(stopped, answered);
                            });
    });
}

void HoldToRun::lose(const HoldMotion& hold) {
    run_guarded((hold.name + " hold lost").c_str(), [&] { lost_hold_stop_ = send_stop(hold); });
}

void HoldToRun::stray_release(const HoldMotion& hold) {
    run_guarded((hold.name + " released (stop only)").c_str(), [&] { (void)send_stop(hold); });
}

std::shared_future<bool> HoldToRun::send_stop(const HoldMotion& hold) {
    // Halting comes before the stop request, so the loops do not send motion behind it.
    if (hold.halt) hold.halt();
    auto answered = std::make_shared<std::promise<bool>>();
    std::shared_future<bool> result = answered->get_future().share();
    service_.stop(
        context_, robot_, hold.name + " stop",
        [stop = hold.stop, answered](Robot& robot) {
            bool ok = false;
            try {
                ok = stop(robot);
            } catch (...) {
                // Fulfilled before the rethrow, so a release waiting on the future wakes with
                // false.
                answered->set_value(false);
                throw;
            }
            answered->set_value(ok);
            return ok;
        },
        [status = &status_, name = hold.name](const RequestReply<bool>& reply) {
            const bool confirmed = reply.done() && *reply.value;
            if (!confirmed) {
                LOG_WARNING("{}: the stop is not confirmed{}{}", name, reply.error.empty() ? "" : ": ", reply.error);
            }
            tell_stop_outcome(*status, confirmed);
        });
    return result;
}

}  // namespace pendant
