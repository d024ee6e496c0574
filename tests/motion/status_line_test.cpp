// The status line's arbitration: conditions hold their text, highest first, over every
// ordinary message; what the sink is told, in order.
#include "motion/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pendant {
namespace {

// One call on the line. Show ignores `condition`, and Clear and Withdraw ignore `text`; the tables
// fill those places with kRefused and "".
struct Step {
    enum Kind { Show, Raise, Clear, Withdraw } kind;
    StatusCondition condition;
    std::string text;
};

// `shown` is what the line must hold after the last step, both by its own text() and by the last
// text the sink was told.
struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string shown;
};

constexpr auto kEmergency = StatusCondition::EmergencyStop;
constexpr auto kNotConfirmed = StatusCondition::StopNotConfirmed;
constexpr auto kJogRefused = StatusCondition::HeldJogRefused;
constexpr auto kRefused = StatusCondition::MotionRefused;

TEST(StatusLineTest, ConditionsHoldTheirTextHighestFirst) {
    // Two pairs of rows show how Clear and Withdraw differ. After raising "limit (J5+)" and
    // showing "JOG MOVE", a Clear leaves "limit (J5+)", so the hidden message is not brought back.
    // After raising "Motion refused" and showing "speaker ON", a Withdraw leaves "speaker ON".
    const std::vector<Case> cases = {
        {"a message alone", {{Step::Show, kRefused, "JOG MOVE"}}, "JOG MOVE"},
        {"a condition hides later messages",
         {{Step::Raise, kEmergency, "Emergency Stop"}, {Step::Show, kRefused, "DOUT 1 ON"}, {Step::Show, kRefused, ""}},
         "Emergency Stop"},
        {"the highest condition wins",
         {{Step::Raise, kRefused, "Motion refused"},
          {Step::Raise, kJogRefused, "limit (J5+)"},
          {Step::Raise, kNotConfirmed, "Stop not confirmed"}},
         "Stop not confirmed"},
        {"a lower one shows once the higher is over",
         {{Step::Raise, kRefused, "Motion refused"},
          {Step::Raise, kEmergency, "Emergency Stop"},
          {Step::Clear, kEmergency, ""}},
         "Motion refused"},
        {"a cleared condition's text stays as the message",
         {{Step::Raise, kJogRefused, "limit (J5+)"},
          {Step::Show, kRefused, "JOG MOVE"},
          {Step::Clear, kJogRefused, ""}},
         "limit (J5+)"},
        {"until the next message",
         {{Step::Raise, kJogRefused, "limit"}, {Step::Clear, kJogRefused, ""}, {Step::Show, kRefused, ""}},
         ""},
        {"a withdrawn condition takes its text along",
         {{Step::Raise, kRefused, "Motion refused"}, {Step::Withdraw, kRefused, ""}},
         ""},
        {"withdrawing leaves another message",
         {{Step::Raise, kRefused, "Motion refused"},
          {Step::Show, kRefused, "speaker ON"},
          {Step::Withdraw, kRefused, ""}},
         "speaker ON"},
        {"a raised condition takes a new text",
         {{Step::Raise, kJogRefused, "first"}, {Step::Raise, kJogRefused, "second"}},
         "second"},
        {"clearing one not raised changes nothing",
         {{Step::Show, kRefused, "JOG MOVE"}, {Step::Clear, kEmergency, ""}},
         "JOG MOVE"},
    };
    for (const Case& c : cases) {
        // A new line for each row, so no condition raised in one case is still held in the next.
        StatusLine line;
        std::vector<std::string> told;
        // Bound before the first step, so the sink hears of the changes as they happen and not
        // just the final text.
        line.bind([&told](const std::string& text) { told.push_back(text); });
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Show: line.show(step.text); break;
            case Step::Raise: line.raise(step.condition, step.text); break;
            case Step::Clear: line.clear(step.condition); break;
            // The second argument is all that separates Withdraw from Clear: with true, the
            // condition's text goes too.
            case Step::Withdraw: line.clear(step.condition, true); break;
            }
        }
        EXPECT_EQ(line.text(), c.shown) << c.name;
        // Fatal, because back() on an empty vector is undefined; it ends the whole test, leaving
        // the later rows unrun.
        ASSERT_FALSE(told.empty()) << c.name;
        EXPECT_EQ(told.back(), c.shown) << c.name;
    }
}

// The condition is raised while nobody listens, so `told` can only have been filled by bind()
// itself. Without that, a sink bound late would show nothing until the next change.
TEST(StatusLineTest, ASinkBoundLaterIsToldTheTextAtOnce) {
    StatusLine line;
    line.raise(kEmergency, "Emergency Stop");
    std::string told;
    line.bind([&told](const std::string& text) { told = text; });
    EXPECT_EQ(told, "Emergency Stop");
    EXPECT_TRUE(line.holds(kEmergency));
    EXPECT_FALSE(line.holds(kRefused));
}

}  // namespace
}  // namespace pendant
