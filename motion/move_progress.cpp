#include "motion/move_progress.h"

#include "motion/motion_values.h"

#include <cmath>
#include <cstdio>

namespace pendant {
namespace {

// The angle still to turn, the way the arrival test counts it: a reading a full turn off
// is as good as the target itself.
double angle_left(double reading, double target) {
    double left = std::fabs(reading - target);
    left = std::fmin(left, std::fabs(reading - 360.0 - target));
    left = std::fmin(left, std::fabs(reading + 360.0 - target));
    return left;
}

std::string one_decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

bool arrived(const HeldMoveTarget& target, const teach::RobotPosition& position) {
    if (target.joints) return joints_match(position.joints, target.values);
    if (!cartesian_matches(position.pose.coords, target.values)) return false;
    return !target.posture || *target.posture == position.pose.posture;
}

}  // namespace

std::string held_move_progress_text(const HeldMoveTarget& target, const teach::RobotPosition& position) {
    if (arrived(target, position)) return kArrivedReleaseText;
    if (target.joints) {
        double largest = -1.0;
        std::size_t joint = 0;
        for (std::size_t i = 0; i < 6; ++i) {
            const double left = i < 3 ? std::fabs(position.joints[i] - target.values[i])
                                      : angle_left(position.joints[i], target.values[i]);
            if (left > largest) {
                largest = left;
                joint = i;
            }
        }
        return "Distance left: " + one_decimal(largest) + "\u00B0 (J" + std::to_string(joint + 1) + ")";
    }
    const auto& now = position.pose.coords;
    const double dx = now[0] - target.values[0], dy = now[1] - target.values[1], dz = now[2] - target.values[2];
    std::string text = "Distance left: " + one_decimal(std::sqrt(dx * dx + dy * dy + dz * dz)) + " mm";
    double turn = 0.0;
    for (std::size_t i = 3; i < 6; ++i) turn = std::fmax(turn, angle_left(now[i], target.values[i]));
    // Shown only when the hand still has to turn by more than the arrival test tolerates.
    if (turn >= 0.05) text += ", " + one_decimal(turn) + "\u00B0";
    // In place but in another arm posture: the box at the release will not come, so say why.
    if (target.posture && *target.posture != position.pose.posture) {
        text +=
            ", posture " + std::to_string(position.pose.posture) + " (target " + std::to_string(*target.posture) + ")";
    }
    return text;
}

void HeldMoveProgress::follow(const std::string& head, const HeldMoveTarget& target) {
    const std::lock_guard lock(mutex_);
    target_ = target;
    head_ = head;
}

void HeldMoveProgress::stop() {
    const std::lock_guard lock(mutex_);
    target_.reset();
}

bool HeldMoveProgress::following() const {
    const std::lock_guard lock(mutex_);
    return target_.has_value();
}

void HeldMoveProgress::position_arrived(const teach::RobotPosition& position) {
    const std::lock_guard lock(mutex_);
    if (!target_) return;
    const std::string progress = held_move_progress_text(*target_, position);
    // Once there, the arrival line alone: the moving text above it would no longer be true.
    const std::string text = progress == kArrivedReleaseText || head_.empty() ? progress : head_ + "\n" + progress;
    line_.show(text);
}

}  // namespace pendant
