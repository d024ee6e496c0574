// The one background activity of the jog engine (which loop may send motion: the jog loop,
// the path check's Cycle or Step, or none) and the hold-to-run buttons that must be armed.
// Thread rules: any thread. The activity changes only through claim() (a press, GUI thread)
// and the compare-and-swap release_if() (the arming timer, the end of a path), so a late
// release can never undo a newer press.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

namespace pendant {

// The values are those of the old integer flag: -1 none, 0 jog, 1 cycle, 2 step.
enum class Activity : int { None = -1, Jog = 0, Cycle = 1, Step = 2 };

// The five hold-to-run buttons that must be armed first, by their arming slot.
enum class HoldButton { Home = 1, EncReset = 2, Cycle = 3, Step = 4, HandAlign = 5 };

class ActivityFlag {
public:
    // `changed` runs after every change (the state log); it must not block.
    explicit ActivityFlag(std::function<void()> changed = {}) : changed_(std::move(changed)) {}

    [[nodiscard]] Activity get() const { return value_.load(); }
    [[nodiscard]] bool is(Activity activity) const { return value_.load() == activity; }

    // A press takes the activity, whatever ran before.
    void claim(Activity activity) {
        if (value_.exchange(activity) != activity && changed_) changed_();
    }
    // Ends `expected` only if it still runs; true when it did.
    bool release_if(Activity expected) {
        if (expected == Activity::None) return false;
        const bool released = value_.compare_exchange_strong(expected, Activity::None);
        if (released && changed_) changed_();
        return released;
    }

private:
    std::atomic<Activity> value_{Activity::None};
    std::function<void()> changed_;
};

}  // namespace pendant
