// The value rules of the motion operations: arrival matching, rounding, hand alignment,
// multi-turn texts and field reading; and the hold-button arming timer.
#include "motion/hold_arming.h"
#include "motion/jog_motion.h"
#include "motion/motion_values.h"
#include "tests/motion/recording_view.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace pendant;

// Checks the plain value functions of the motion code against tables of inputs and expected
// results, then the arming timer of the hold buttons. The value tests share no state. The timer
// tests share a fixture in which a HoldArming works on a JogState and a recording view; tick() is
// called by hand, so time passes in counted steps and nothing waits. What the timer did is read
// from the state and from the looks the view kept.
TEST(MotionValues, RoundsHalvesToEvenFromTheExactBinaryValue) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // 0.25 is exact in binary, a true tie, and goes to the even 0.2. 0.35 is stored slightly below
    // its decimal text and gives 0.3, while 0.45 is stored slightly above and gives 0.5; 2.675 and
    // 12.345 differ in the same way.
    for (const Case& c :
         {Case{0.25, 1, 0.2}, Case{0.35, 1, 0.3}, Case{0.45, 1, 0.5}, Case{-0.25, 1, -0.2}, Case{100.04, 1, 100.0},
          Case{100.06, 1, 100.1}, Case{1.005, 2, 1.0}, Case{2.675, 2, 2.67}, Case{12.345, 2, 12.35}}) {
        EXPECT_EQ(round_half_even(c.value, c.decimals), c.expected) << c.value;
    }
}

TEST(MotionValues, ArrivalMatchesOneDecimalAndAnglesAFullTurnApart) {
    EXPECT_TRUE(values_match(100.04, 100.0));
    EXPECT_FALSE(values_match(100.06, 100.0));
    EXPECT_TRUE(values_match(-0.04, 0.0));
    EXPECT_TRUE(values_match(0.04, 0.0));
    EXPECT_FALSE(values_match(0.06, 0.0));
    EXPECT_TRUE(angle_matches(-180.0, 180.0));
    EXPECT_TRUE(angle_matches(-350.0, 10.0));
    EXPECT_FALSE(values_match(-180.0, 180.0));
    // Only the last three values count as angles: -180 and 180, or 90 and -270, are 360 apart and
    // match, while 0.04 rounds away.
    EXPECT_TRUE(cartesian_matches({1, 2, 3, -180, 0, 90}, {1.04, 2, 3, 180, 0.04, -270}));
    EXPECT_FALSE(cartesian_matches({361, 2, 3, 0, 0, 0}, {1, 2, 3, 0, 0, 0}));  // X is no angle
}

TEST(MotionValues, AlignValTurnsToTheNearestMultipleOf90) {
    // The halfway angle 45.0 falls to 0 and 45.01 already goes to 90; on the negative side -45.5
    // gives -90.
    const std::pair<double, int> cases[] = {{44.2, 0},    {45.0, 0},      {45.01, 90}, {134.5, 90},   {135.2, 180},
                                            {-45.5, -90}, {-179.3, -180}, {0.0, 0},    {-135.3, -180}};
    for (const auto& [angle, aligned] : cases) EXPECT_EQ(align_val(angle), aligned) << angle;
}

TEST(MotionValues, MultiturnTextsReadIntoJointDigitsAndBack) {
    EXPECT_EQ(multiturn_text(0xF010), "0x00F010");
    EXPECT_EQ(multiturn_text(0x0F0F0F), "0x0F0F0F");
    EXPECT_EQ(multiturn_text(0), "0x000000");
    // Digits run from the right end of the text: index 0 is J1, the last character, so the F,
    // fourth from the right, lands at index 3.
    EXPECT_EQ(multiturn_digits("0x00F010"), (std::array<char, 6>{'0', '1', '0', 'F', '0', '0'}));
    // J3 is the 6th character: a 2 there leaves J3 without a choice, and no text is made.
    auto digits = multiturn_digits("0x000200");
    // The mark for no choice is the null character, not the digit '0', which is itself a valid
    // choice.
    EXPECT_EQ(digits[2], 0);
    EXPECT_EQ(multiturn_from_digits(digits), std::nullopt);
    digits[2] = '1';
    EXPECT_EQ(multiturn_from_digits(digits), "0x000100");
    digits = multiturn_digits("0x00F010");
    digits[0] = '1';
    EXPECT_EQ(multiturn_from_digits(digits), "0x00F011");
}

TEST(MotionValues, FieldsReadAsNumbersOrRaise) {
    EXPECT_EQ(parse_real(" 12.5 "), 12.5);
    EXPECT_EQ(parse_real("-3"), -3.0);
    EXPECT_EQ(parse_real("1e3"), 1000.0);
    // NaN is accepted as a number and equals nothing, not even itself, hence isnan.
    EXPECT_TRUE(std::isnan(parse_real("nan")));
    EXPECT_EQ(parse_whole("7"), 7);
    EXPECT_EQ(parse_hex("0x00F010"), 0xF010);
    EXPECT_EQ(parse_hex("ff"), 0xFF);
    for (const char* bad : {"", "abc", "1.2.3", "--1", "1,5"})
        EXPECT_THROW((void)parse_real(bad), FieldParseError) << bad;
    for (const char* bad : {"3.0", "x", ""}) EXPECT_THROW((void)parse_whole(bad), FieldParseError) << bad;
    for (const char* bad : {"0x", "0xZZ", "0x1 2"}) EXPECT_THROW((void)parse_hex(bad), FieldParseError) << bad;
}

class ArmingTimer : public ::testing::Test {
protected:
    void ticks(int n) {
        for (int i = 0; i < n; ++i) arming.tick();
    }
    int disarms_of(HoldButton button) {
        int n = 0;
        for (const auto& [b, armed] : view.looks) n += b == button && !armed ? 1 : 0;
        return n;
    }
    // HoldArming is built from state and view, so both must be declared before it.
    JogState state;
    test::RecordingView view;
    HoldArming arming{state, view};
};

TEST_F(ArmingTimer, AnArmedButtonLeftAloneDisarmsOnceAfterFiveToSixSeconds) {
    ticks(2);  // the timer runs before anything is armed
    arming.arm(HoldButton::Cycle);
    state.activity.claim(Activity::Cycle);  // as after a release
    ticks(5);
    EXPECT_TRUE(arming.armed(HoldButton::Cycle));
    EXPECT_EQ(state.activity.get(), Activity::Cycle);
    ticks(1);
    EXPECT_FALSE(arming.armed(HoldButton::Cycle));
    EXPECT_EQ(disarms_of(HoldButton::Cycle), 1);
    EXPECT_EQ(state.activity.get(), Activity::None);
    EXPECT_EQ(state.arming.wait_flag, 0);
    // A jog started afterwards keeps its loop: the timer has nothing more to disarm.
    state.activity.claim(Activity::Jog);
    ticks(10);
    EXPECT_EQ(state.activity.get(), Activity::Jog);
    EXPECT_EQ(disarms_of(HoldButton::Cycle), 1);
}

TEST_F(ArmingTimer, HoldingKeepsArmedAndAReleaseRestartsTheCount) {
    arming.arm(HoldButton::Home);
    ticks(3);
    ASSERT_TRUE(arming.claim(HoldButton::Home));  // hold press
    state.arming.wait_flag = 0;
    // Twenty ticks are far past the limit, so the count must not run out during a hold; end_hold()
    // then starts it afresh, and the three ticks before the press no longer count.
    ticks(20);
    EXPECT_TRUE(arming.armed(HoldButton::Home));
    EXPECT_TRUE(arming.end_hold(HoldButton::Home));
    ticks(5);
    EXPECT_TRUE(arming.armed(HoldButton::Home));
    ticks(1);
    EXPECT_FALSE(arming.armed(HoldButton::Home));
}

TEST_F(ArmingTimer, ArmingAnotherButtonDisarmsTheFirstWithinATickAndFreesAWaitingStep) {
    arming.arm(HoldButton::Step);
    state.activity.claim(Activity::Step);
    ticks(1);
    arming.arm(HoldButton::HandAlign);
    ticks(1);
    EXPECT_FALSE(arming.armed(HoldButton::Step));
    EXPECT_TRUE(arming.armed(HoldButton::HandAlign));
    EXPECT_TRUE(state.path.step_flag);
    EXPECT_EQ(state.activity.get(), Activity::None);
    EXPECT_EQ(state.arming.wait_flag, 5);
}

}  // namespace
