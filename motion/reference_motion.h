// The reference positions: Home (all joints 0), the model's encoder-reset position and hand
// alignment (Ry and Rx turned to multiples of 90 degrees). Each is a hold-to-run button that
// a confirmed first press arms; holding moves, releasing stops and tests arrival.
// Thread rules: begin_press in the GUI thread, which never waits for the controller: the
// position check of an idle button's press goes to the check lane and its answer comes back
// to the GUI thread; move and the release steps on one thread at a time (the controller
// service's command lane in the program); the arming timer reaches the armed state through
// JogState.
#pragma once

#include "link/rblib3.h"
#include "motion/motion_status.h"
#include "motion/hold_arming.h"
#include "motion/jog_state.h"
#include "motion/motion_view.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pendant {

class ReferenceMotion {
public:
    ReferenceMotion(std::shared_ptr<Robot> robot, JogState& state, MotionStatus& status, MotionView& view,
                    HoldArming& arming);

    // Runs `check` off the GUI thread (`name`: what the operator waits for), then `then` on the
    // GUI thread with its result, or std::nullopt when none came (a failure, a time-out, a
    // cancel). Without a lane both run at once on the calling thread.
    using CheckLane = std::function<void(const std::string& name, std::function<bool()> check,
                                         std::function<void(std::optional<bool>)> then)>;
    void set_check_lane(CheckLane lane) { check_lane_ = std::move(lane); }

    // The encoder-reset position of a model name (HXK with "P" or "N" as 8th character,
    // HXN); std::nullopt for every other model.
    [[nodiscard]] static std::optional<Joints> encreset_position_for(const std::string& model_name);
    void set_encreset_position(std::optional<Joints> position) { encreset_position_ = position; }
    [[nodiscard]] const std::optional<Joints>& encreset_position() const { return encreset_position_; }

    // A press of one of the three buttons, in two steps so that the release guard can watch
    // the hold from the moment it starts: begin_press claims an armed button first and takes
    // the robot from the loops; true when a hold starts, and then move tests the position and
    // sends the motion, or shows the box of a position already reached. An idle button's press
    // has its position checked on the check lane: the box of a position already reached, or
    // the question that arms the button, follows on the GUI thread.
    bool begin_press(HoldButton button);
    void move(HoldButton button);
    // True while the position check of an idle button's press is out.
    [[nodiscard]] bool checking(HoldButton button) const;
    // A release: the stop first, whatever the arming state; the rest only for a held button.
    void release(HoldButton button);
    // What follows a release's stop (sent first, on its own): the end of the hold, and the
    // arrival test only when the controller answered the stop.
    void after_release(HoldButton button, bool stop_answered);

    void Teach_MoveToHome_pressed();
    void Teach_MoveToHome_released();
    void Teach_MoveToEncReset_pressed();
    void Teach_MoveToEncReset_released();
    void Teach_MoveToHandAlign_pressed();
    void Teach_MoveToHandAlign_released();

    // Sends the hand alignment move; false when the controller refuses it.
    bool hand_align();

    [[nodiscard]] bool check_arrived_home();
    [[nodiscard]] bool check_arrived_encreset();
    [[nodiscard]] bool check_arrived_handalign();
    // The test after a hand-alignment Move-to: a "Hand Aligned" box, or a log line.
    bool check_align_complete();

private:
    struct Reference {
        HoldButton button;
        const char* operation;  // what the operator calls the button
        const char* arrived_title;
        const char* arrived_at_press;
        const char* arrived_at_release;
        const char* question_title;
        const char* question_text;
        const char* history_words;
    };
    [[nodiscard]] static const Reference& reference_of(HoldButton button);
    // The joint target of Home or Encoder reset; empty for a model without it and for hand
    // alignment.
    [[nodiscard]] std::optional<Joints> joint_target(HoldButton button) const;
    [[nodiscard]] bool arrived(HoldButton button);
    [[nodiscard]] bool joints_at(const Joints& target);
    // The idle press's answer, on the GUI thread: the box of a position already reached, or
    // the question that arms the button.
    void answer_idle_press(HoldButton button, std::optional<bool> arrived);
    [[nodiscard]] static std::size_t index_of(HoldButton button) { return static_cast<std::size_t>(button); }

    std::shared_ptr<Robot> robot_;
    JogState& state_;
    MotionStatus& status_;
    MotionView& view_;
    HoldArming& arming_;
    std::optional<Joints> encreset_position_;
    CheckLane check_lane_;
    // By HoldButton: an idle press's position check is out (GUI thread).
    std::array<bool, 6> checking_{};
    // By HoldButton: the controller refused the motion of the present hold, so its release
    // tests no arrival (written by move, read by after_release, both on the command lane).
    std::array<std::atomic<bool>, 6> refused_{};
};

}  // namespace pendant
