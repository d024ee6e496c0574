// The progress of a held move on the status line: the distance left as the arrival test counts
// it (angles a full turn apart are there), the arrival line, and nothing once the hold is over.
#include "motion/move_progress.h"

#include <gtest/gtest.h>

namespace pendant {
namespace {

// Checks the progress text of a held move in two stages: first the text worked out from a target
// and one position, then how HeldMoveProgress puts it on a StatusLine between follow() and stop().
// Positions come from at(), whose omitted parts stay zero, and are handed in directly, so the
// tests need no robot and no waiting.
teach::RobotPosition at(std::array<double, 6> coords, std::array<double, 6> joints = {}, std::int64_t posture = 0) {
    teach::RobotPosition position;
    position.pose.coords = coords;
    position.pose.posture = posture;
    position.joints = joints;
    return position;
}

TEST(MoveProgress, DistanceLeftAndArrivalAsTheArrivalTestCountsThem) {
    // The joint target carries no posture, so its arrival is judged by the joints alone.
    const HeldMoveTarget cartesian{false, {100, 0, 50, 180, 0, 0}, 2};
    const HeldMoveTarget joints{true, {10, 20, 30, 40, 10, 0}, std::nullopt};
    struct Case {
        const char* name;
        HeldMoveTarget target;
        teach::RobotPosition position;
        std::string text;
    };
    // In the first row X is 3 off and Y is 4 off, so sqrt(9 + 16) gives 5.0 mm. Among the joints,
    // J5 at -340 against 10 is 350 apart, only 10 short of a full turn, so J6 with 25 is the
    // largest.
    const Case cases[] = {
        {"3-4-0 mm away", cartesian, at({97, 4, 50, 180, 0, 0}, {}, 2), "Distance left: 5.0 mm"},
        {"there, Rz a full turn off", cartesian, at({100.04, 0, 50, -180, 0, 0}, {}, 2), kArrivedReleaseText},
        {"in place, the hand still turning", cartesian, at({100, 0, 50, 170, 0, 0}, {}, 2),
         "Distance left: 0.0 mm, 10.0\u00B0"},
        {"in place, another posture", cartesian, at({100, 0, 50, 180, 0, 0}, {}, 3),
         "Distance left: 0.0 mm, posture 3 (target 2)"},
        {"joints: the largest left is named", joints, at({}, {10, 20, 30, 40, -340, 25}),
         "Distance left: 25.0\u00B0 (J6)"},
        {"joints: J5 a full turn off", joints, at({}, {10, 20, 30, 40, -350, 0}), kArrivedReleaseText},
        {"joints: J1 has no full turn", joints, at({}, {370, 20, 30, 40, 10, 0}), "Distance left: 360.0\u00B0 (J1)"},
    };
    for (const Case& c : cases) EXPECT_EQ(held_move_progress_text(c.target, c.position), c.text) << c.name;
}

TEST(MoveProgress, TheLineFollowsOnlyWhileTheMoveIsHeld) {
    StatusLine line;
    HeldMoveProgress progress(line);
    const HeldMoveTarget target{false, {10, 0, 0, 0, 0, 0}, 0};
    progress.position_arrived(at({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(line.text(), "");
    progress.follow("MOVE", target);
    progress.position_arrived(at({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(line.text(), "MOVE\nDistance left: 10.0 mm");
    progress.position_arrived(at({10, 0, 0, 0, 0, 0}));
    // The arrival text replaces both lines, the MOVE heading included.
    EXPECT_EQ(line.text(), kArrivedReleaseText);
    progress.stop();
    line.show("Target Arrived");
    // This position is 10 mm from the target, so a progress still following would overwrite the
    // text.
    progress.position_arrived(at({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(line.text(), "Target Arrived");
    // An emergency stop's text is not hidden by the progress.
    progress.follow("MOVE", target);
    line.raise(StatusCondition::EmergencyStop, "Emergency Stop");
    progress.position_arrived(at({5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(line.text(), "Emergency Stop");
}

}  // namespace
}  // namespace pendant
