// The shared objects start-up creates once per run (the controller link, the motion status and
// the session), made by a test for the window or component under test.
#pragma once

#include "ui/shell/shared_state.h"

namespace pendant::test {

struct SharedObjects {
    SharedObjects() = default;
    SharedObjects(const SharedObjects&) = delete;
    SharedObjects& operator=(const SharedObjects&) = delete;

    [[nodiscard]] SharedState state() { return {link, motion, session}; }

    ControllerLink link;
    MotionStatus motion;
    ui::Session session;
};

}  // namespace pendant::test
