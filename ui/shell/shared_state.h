// The shared objects of the running program as the window and its pages receive them: the
// controller link, the motion status and the operator's session. Start-up (or a test) creates
// each once; they outlive the window and everything it builds.
#pragma once

#include "link/controller_link.h"
#include "motion/motion_status.h"
#include "ui/shell/session.h"

namespace pendant {

struct SharedState {
    ControllerLink& link;
    MotionStatus& motion;
    ui::Session& session;
};

}  // namespace pendant
