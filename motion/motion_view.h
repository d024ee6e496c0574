// What the motion operations show and record, as one small interface: the status label,
// message boxes, the operator alert, history lines, the target fields, the record table's
// selection and the hold buttons' looks. The widget side implements it; tests record it.
// Thread rules: the motion classes call it from the GUI thread and from their worker threads;
// an implementation must hand worker-thread calls to the GUI thread without waiting.
#pragma once

#include "motion/motion_activity.h"

#include <array>
#include <string>

namespace pendant {

class MotionView {
public:
    virtual ~MotionView() = default;

    // Text of the main window's status label.
    virtual void show_status(const std::string& text) = 0;
    // A box with one OK button.
    virtual void notice(const std::string& title, const std::string& text) = 0;
    // A yes/no question; true only for Yes. GUI thread only.
    virtual bool ask(const std::string& title, const std::string& text) = 0;
    // The operator alert: buzzer and vibration.
    virtual void alert() = 0;
    // One history entry "w1 w2 w3", stamped with the clock text.
    virtual void history(const std::string& w1, const std::string& w2, const std::string& w3) = 0;

    // Target fields: refill the other coordinate system from the current teach record after
    // a refused conversion; show a converted target.
    virtual void rollback_target_fields() = 0;
    virtual void show_target_joints(const std::array<double, 6>& joints) = 0;
    virtual void show_target_cartesian(const std::array<double, 6>& coords) = 0;

    // Target record table: select a whole row; show the record page of the position box.
    virtual void select_record_row(int row) = 0;
    virtual void show_record_page() = 0;
    // A hold button's look: armed (checked, "(Hold)" caption) or idle.
    virtual void set_hold_look(HoldButton button, bool armed) = 0;
    // A hold button whose request to the controller is out: out of the operator's reach until
    // its answer.
    virtual void set_hold_pending(HoldButton /*button*/, bool /*pending*/) {}
};

}  // namespace pendant
