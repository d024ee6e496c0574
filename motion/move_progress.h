// HeldMoveProgress: while Move To, Back or a reference move is held, the status line tells how
// far the robot still has to go, and "Arrived: release the button" once it is there. The
// status poller hands it every position it reads; the move operations start and end it.
// Thread rules: any thread; a short lock of its own, taken before the status line's.
#pragma once

#include "motion/status_line.h"
#include "teach/temp_teach_data.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>

namespace pendant {

// Where a held move goes: Cartesian X, Y, Z (mm), Rz, Ry, Rx (degrees) with the posture when
// it must match too, or joints J1 to J6 (degrees).
struct HeldMoveTarget {
    bool joints = false;
    std::array<double, 6> values{};
    std::optional<std::int64_t> posture;
};

inline constexpr const char* kArrivedReleaseText = "Arrived: release the button";

// The progress line for `position` on the way to `target`: the arrival line, or "Distance
// left: 123.4 mm" (with the largest angle left when the hand still turns), or for joints the
// largest joint angle left and its joint.
[[nodiscard]] std::string held_move_progress_text(const HeldMoveTarget& target, const teach::RobotPosition& position);

class HeldMoveProgress {
public:
    explicit HeldMoveProgress(StatusLine& line) : line_(line) {}
    HeldMoveProgress(const HeldMoveProgress&) = delete;
    HeldMoveProgress& operator=(const HeldMoveProgress&) = delete;

    // A held move towards `target` is under way; `head` (the text its press put on the line)
    // stays as the first line above the progress.
    void follow(const std::string& head, const HeldMoveTarget& target);
    // The hold is over: no more progress lines (what the line shows stays).
    void stop();
    // A position read by the status poller.
    void position_arrived(const teach::RobotPosition& position);
    [[nodiscard]] bool following() const;

private:
    StatusLine& line_;
    mutable std::mutex mutex_;
    std::optional<HeldMoveTarget> target_;
    std::string head_;
};

}  // namespace pendant
