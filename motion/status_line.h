// StatusLine: decides what the main window's status line shows. A condition (an emergency stop,
// a stop the controller did not confirm, the refusal that ended a jog still held, a refusal of
// all motion) holds its text on the line for as long as it lasts, the highest one first; an
// ordinary message (a jog text, an I/O switch, a device test, the poller's clearing) is shown only
// while no condition holds. The screen binds the line's label as a sink.
// Thread rules: any thread; each change hands the text to the sink under the line's own short
// lock, so texts reach the sink in the order they were decided (the sink must not block or
// call back into the line).
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace pendant {

// Highest first.
enum class StatusCondition {
    EmergencyStop,     // the controller's emergency stop is active
    StopNotConfirmed,  // a stop went unanswered and the robot is not known to be at rest
    HeldJogRefused,    // the controller refused the jog whose button is still held
    MotionRefused,     // no motion may start (no live status, a watcher ended)
};

class StatusLine {
public:
    using Sink = std::function<void(const std::string& text)>;

    StatusLine() = default;
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // The screen's label (empty: none); it is told the text shown now at once.
    void bind(Sink sink);

    // An ordinary message; an empty text empties the line. Kept out of sight while a condition
    // holds.
    void show(const std::string& text);
    // The condition holds from now on with `text` (a raised one takes the new text).
    void raise(StatusCondition condition, const std::string& text);
    // The condition is over. Its text stays as the line's message (until the next one
    // replaces it) unless `withdraw_text`.
    void clear(StatusCondition condition, bool withdraw_text = false);

    [[nodiscard]] bool holds(StatusCondition condition) const;
    // The text the line shows now.
    [[nodiscard]] std::string text() const;

private:
    [[nodiscard]] std::string shown_locked() const;
    void tell_locked();

    mutable std::mutex mutex_;
    Sink sink_;
    std::array<std::optional<std::string>, 4> conditions_;
    std::string message_;
};

}  // namespace pendant
