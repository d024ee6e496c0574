// What the encoder reset steps show and ask, as one small interface: the stage reached, each
// step's result line, questions and notices, the buttons a run has spent, and the end of a run
// closed by the operator. The wizard's page implements it; tests may record it.
// Thread rules: GUI thread, except servo_on_seen() and servo_on_unreadable(), which the servo-on
// watcher calls; an implementation hands those to the GUI thread without waiting.
#pragma once

#include <QString>

namespace pendant {

// The steps a run has reached, in order; the screen reveals one more part for each. A failure
// goes to Result from any step: the result lines then follow the last step reached.
enum class EncoderResetStage { Choose, ServoOff, WaitServoOn, ServoOnSeen, Adjust, Result };

// The lines that tell a step's outcome.
enum class EncoderResetLine { ServoOff, ServoOn, ServoOffAgain, Result, ResultHint };

class EncoderResetView {
public:
    virtual ~EncoderResetView() = default;

    // A yes/no question; true only for Yes.
    virtual bool ask(const QString& text) = 0;
    // A notice with one OK button.
    virtual void notice(const QString& text) = 0;
    // A step's outcome, in the look of a success or a failure.
    virtual void show_result(EncoderResetLine line, const QString& text, bool ok) = 0;
    virtual void show_stage(EncoderResetStage stage) = 0;
    // The joint choice and its start button are spent for this run; so is the adjust button.
    virtual void lock_choice() = 0;
    virtual void lock_adjust() = 0;
    // The operator closed the wizard: the way out is under way (its exchanges are out).
    virtual void closing() = 0;
    // The way out has ended: `state` says in what state it left the robot. The run is over;
    // the next showing starts again with the joint choice.
    virtual void closed(const QString& state) = 0;

    // Any thread: the servo reads on; the GUI thread must then run
    // EncoderReset::check_svon_finished().
    virtual void servo_on_seen() = 0;
    // Any thread: the servo-on watcher cannot read the servo; the GUI thread must then run
    // EncoderReset::check_svon_failed().
    virtual void servo_on_unreadable() = 0;
};

}  // namespace pendant
