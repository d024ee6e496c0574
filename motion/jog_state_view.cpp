/*
 * Turns the shared jog state into the words of a log line. Two phase functions derive a state from
 * several flags, the name_of overloads translate enum values, and describe joins the results.
 * JogStateLog::note writes that line when it differs from the last one kept. The flags are read
 * one after another, so a line can mix values from either side of a concurrent change.
 */
#include "motion/jog_state_view.h"

#include "common/app_log.h"

namespace pendant {

JogPhase jog_phase(const JogState& state) {
    if (!state.loop.STOP) return JogPhase::Running;
    // With STOP set, a permission_flag of 0 still reads as Stopping; Idle needs a nonzero value.
    return state.loop.permission_flag == 0 ? JogPhase::Stopping : JogPhase::Idle;
}

PathPhase path_phase(const JogState& state, HoldButton button) {
    // The slot decides first: with an idle slot the result is Idle even while path_flag is set.
    if (state.arming.hold_slots[static_cast<std::size_t>(button)] == HoldSlot::Idle) return PathPhase::Idle;
    const Activity runs = button == HoldButton::Cycle ? Activity::Cycle : Activity::Step;
    return state.path.path_flag && state.activity.is(runs) ? PathPhase::Running : PathPhase::Armed;
}

const char* name_of(JogPhase phase) {
    switch (phase) {
    case JogPhase::Idle: return "Idle";
    case JogPhase::Running: return "Running";
    case JogPhase::Stopping: return "Stopping";
    }
    return "?";
}

const char* name_of(PathPhase phase) {
    switch (phase) {
    case PathPhase::Idle: return "Idle";
    case PathPhase::Armed: return "Armed";
    case PathPhase::Running: return "Running";
    }
    return "?";
}

const char* name_of(Activity activity) {
    switch (activity) {
    case Activity::None: return "None";
    case Activity::Jog: return "Jog";
    case Activity::Cycle: return "Cycle";
    case Activity::Step: return "Step";
    }
    return "?";
}

const char* name_of(HoldSlot slot) {
    switch (slot) {
    case HoldSlot::Idle: return "idle";
    case HoldSlot::Armed: return "armed";
    case HoldSlot::Held: return "held";
    }
    return "?";
}

std::string describe(const JogState& state) {
    // Indexed by HoldButton value, which starts at 1, so entry 0 only fills the gap. A further
    // slot needs a name here, or the loop reads past the array.
    static constexpr const char* kButtons[] = {"", "Home", "EncReset", "Cycle", "Step", "HandAlign"};
    std::string line = std::string("activity ") + name_of(state.activity.get()) + ", jog " + name_of(jog_phase(state)) +
                       ", cycle " + name_of(path_phase(state, HoldButton::Cycle)) + ", step " +
                       name_of(path_phase(state, HoldButton::Step)) + ", buttons";
    for (std::size_t slot = 1; slot < state.arming.hold_slots.size(); ++slot) {
        line += std::string(" ") + kButtons[slot] + ":" + name_of(state.arming.hold_slots[slot].load());
    }
    return line;
}

void JogStateLog::note(const JogState& state) {
    std::string line = describe(state);
    {
        const std::lock_guard lock(mutex_);
        // Comparing and storing under one lock lets just one of two threads with the same new line
        // log it.
        if (line == last_) return;
        last_ = line;
    }
    LOG_INFO("jog state: {}", line);
}

std::string JogStateLog::last() const {
    const std::lock_guard lock(mutex_);
    return last_;
}

}  // namespace pendant
