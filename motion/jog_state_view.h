// Read-only views of the jog's state tables: the continuous jog's phase (Idle, Running,
// Stopping) and each path-check button's (Idle, Armed, Running), derived from the state on
// demand, never stored; and the log that writes them whenever they change.
// Thread rules: any thread; the views read atomics only, the log formats under a short lock.
#pragma once

#include "motion/jog_state.h"

#include <string>

namespace pendant {

enum class JogPhase { Idle, Running, Stopping };
enum class PathPhase { Idle, Armed, Running };

[[nodiscard]] JogPhase jog_phase(const JogState& state);
// `button`: HoldButton::Cycle or HoldButton::Step.
[[nodiscard]] PathPhase path_phase(const JogState& state, HoldButton button);
[[nodiscard]] const char* name_of(JogPhase phase);
[[nodiscard]] const char* name_of(PathPhase phase);
[[nodiscard]] const char* name_of(Activity activity);
[[nodiscard]] const char* name_of(HoldSlot slot);

// One line: activity, jog phase, Cycle and Step phases and the five hold buttons' slots.
[[nodiscard]] std::string describe(const JogState& state);

}  // namespace pendant
