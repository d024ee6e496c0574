/*
 * Wraps the controller commands that motion operations share and reduces their replies to
 * optionals, booleans and texts. A reading that fails or cannot be converted becomes an empty
 * optional instead of an exception. For stops, answered separates a controller's refusal from a
 * silent channel; stop_exchange and abort_exchange pass that result up, and tell_stop_outcome
 * shows it on the status line.
 */
#include "motion/motion_link.h"

#include "device/event_help.h"
#include "device/event_record.h"
#include "link/err.h"

namespace pendant {
namespace {

// The refusal of a command that needs the motion permission another client holds.
constexpr int kPermissionCategory = 3;
constexpr int kPermissionCode = 18;

// Values are read from index 1: six coordinates, the posture at 7, then the optional coord at 8
// and multiturn at 9. A reply of size 8 therefore gives coordinates and posture only, and size 10
// can give everything. One value that does not convert discards the whole reading.
std::optional<CartesianReading> cartesian_of(const CommandResult& result, bool with_turns) {
    if (!result.ok() || result.size() < 8) return std::nullopt;
    try {
        CartesianReading reading;
        for (std::size_t i = 0; i < 6; ++i) reading.coords[i] = result.real(i + 1);
        reading.posture = static_cast<int>(result.real(7));
        if (result.size() > 8) reading.coord = static_cast<int>(result.real(8));
        if (with_turns && result.size() > 9) reading.multiturn = result.integer(9);
        return reading;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

}  // namespace

// The two halves are independent: a failed joint query leaves curjnt empty but keeps curpos, and
// the reverse.
PositionReading read_position(Robot& robot) {
    PositionReading reading;
    reading.curpos = cartesian_of(robot.mark_mt(), true);
    if (!reading.curpos) reading.curpos = cartesian_of(robot.mark(), false);
    const CommandResult joints = robot.jmark();
    if (joints.ok() && joints.size() >= 7) {
        try {
            // Filled locally and assigned after the sixth value, so a conversion error midway
            // never leaves a partly filled curjnt.
            JointReading j{};
            for (std::size_t i = 0; i < 6; ++i) j[i] = joints.real(i + 1);
            reading.curjnt = j;
        } catch (const JsonError&) {
        }
    }
    return reading;
}

std::optional<int> queue_depth(Robot& robot) {
    const CommandResult result = robot.syssts(5);
    if (!result.ok() || result.size() < 2) return std::nullopt;
    try {
        return static_cast<int>(result.integer(1));
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<int> queue_depth(Robot& robot, MotionStatus& status) {
    const std::optional<int> depth = queue_depth(robot);
    // An empty optional does not compare equal to 0, so a failed query leaves the warning
    // standing.
    if (depth == 0) status.status_line.clear(StatusCondition::StopNotConfirmed);
    return depth;
}

bool answered(const CommandResult& result) {
    if (result.ok()) return true;
    // The channel's own failure (no reply in time, connection ended) is no answer of the controller.
    const auto key = result.error_key();
    // A failed result without an error key counts as unanswered too.
    return key && *key != std::pair{kChannelFailureCategory, kChannelFailureCode};
}

bool stop_exchange(Robot& robot) {
    const CommandResult stop = robot.abortm();
    const auto key = stop.error_key();
    // Any outcome other than the permission refusal is final here, including other refusals, which
    // count as answered.
    if (!key || *key != std::pair{kPermissionCategory, kPermissionCode}) return answered(stop);
    robot.acq_permission();
    // The second abortm decides the result, as the first was refused. Its answer is kept in a
    // variable so that the permission can be released before returning.
    const bool stop_answered = answered(robot.abortm());
    robot.rel_permission();
    return stop_answered;
}

bool abort_exchange(Robot& robot) {
    const bool stop_answered = stop_exchange(robot);
    // A controller that did not answer the stop will not answer these either.
    if (!stop_answered) return false;
    robot.acq_permission();
    robot.rel_permission();
    return true;
}

void tell_stop_outcome(MotionStatus& status, bool answered) {
    if (answered) {
        status.status_line.clear(StatusCondition::StopNotConfirmed);
    } else {
        status.status_line.raise(StatusCondition::StopNotConfirmed, kStopNotConfirmed);
    }
}

std::string controller_message(const CommandResult& result) { return command_error_text(result); }

std::string with_what_to_do(const std::string& text, const CommandResult& result) {
    const auto key = result.error_key();
    if (!key) return text;
    return events::with_what_to_do(QString::fromStdString(text), events::command_error_code(key->first, key->second))
        .toStdString();
}

std::string refusal_message(const CommandResult& result) { return with_what_to_do(controller_message(result), result); }

bool is_unreachable(const CommandResult& result) {
    const auto key = result.error_key();
    return key && key->first == 3 && key->second == 12;
}

// The flags are true while clear, so a false one selects its text. The order sets the priority:
// with both ret_singular and ret_spdlimit false, singular_text is returned.
std::string accepted_motion_text(const MotionStatus& status, std::string_view singular_text, std::string_view moving) {
    if (!status.ret_singular) return std::string(singular_text);
    if (!status.ret_anglimit) return "Angle Limit";
    if (!status.ret_spdlimit) return "Speed Limit";
    return std::string(moving);
}

}  // namespace pendant
