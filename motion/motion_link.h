// The few controller exchanges every motion operation shares: the position reading, the
// motion queue depth, the abort exchange, and the status texts of an accepted motion.
// Thread rules: any thread; each exchange is serialised by the Robot's own lock.
#pragma once

#include "link/rblib3.h"
#include "motion/jog_state.h"
#include "motion/motion_status.h"

#include <optional>
#include <string>
#include <string_view>

namespace pendant {

// curpos with mark_mt, falling back to mark (no multi-turn value); curjnt with jmark.
[[nodiscard]] PositionReading read_position(Robot& robot);

// The controller's motion queue depth (syssts 5); std::nullopt when the query failed.
[[nodiscard]] std::optional<int> queue_depth(Robot& robot);
// The same, and an empty queue told to `status`: the robot is at rest, so a stop the controller
// did not answer is no longer in doubt.
[[nodiscard]] std::optional<int> queue_depth(Robot& robot, MotionStatus& status);

// The stop of every stop path: abortm first, before any permission exchange; only when the
// controller refuses it for want of the permission, acq_permission, abortm, rel_permission.
// True when the controller answered the abortm (also with a refusal); false when the channel
// carried no answer, so the stop is not known to have arrived.
bool stop_exchange(Robot& robot);

// stop_exchange, then the permission given back (acq_permission, rel_permission): the end of
// a motion that held the permission. Same result as stop_exchange.
bool abort_exchange(Robot& robot);

// The status label text of a release whose stop the controller did not answer.
inline constexpr const char* kStopNotConfirmed = "Stop not confirmed:\nthe controller does not answer";

// After a stop: unanswered, "Stop not confirmed" holds the status line until a later stop is
// answered (this call with true) or the controller reports its motion queue empty (to the
// alarm watcher or a motion loop).
void tell_stop_outcome(MotionStatus& status, bool answered);

// True when `abortm`'s result is an answer of the controller (accepted or refused).
[[nodiscard]] bool answered(const CommandResult& result);

// The controller message of a refused command (the error table's text).
[[nodiscard]] std::string controller_message(const CommandResult& result);
// `text` as it stands and, below it, the "What to do" line of the reply's error code (nothing
// added for a reply without a code that has help).
[[nodiscard]] std::string with_what_to_do(const std::string& text, const CommandResult& result);
// What a refusal box or the status line shows for a refused command: the controller message
// with its what-to-do line.
[[nodiscard]] std::string refusal_message(const CommandResult& result);

// True when the reply carries category 3 code 12 (the target cannot be reached).
[[nodiscard]] bool is_unreachable(const CommandResult& result);

// Status label text of an accepted motion: `singular_text` while ret_singular is down, else
// "Angle Limit" or "Speed Limit" while those are down, else `moving`.
[[nodiscard]] std::string accepted_motion_text(const MotionStatus& status, std::string_view singular_text,
                                               std::string_view moving);

}  // namespace pendant
