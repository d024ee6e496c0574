// The teaching page's hold-to-run buttons as tests and soaks drive them: each kind's button
// object name, the arming slot of the armed ones, and which received commands move the robot.
#pragma once

#include "link/rblib3_ids.h"
#include "motion/motion_activity.h"

#include <optional>

namespace pendant::test {

enum class HoldKind { Jog, MoveTo, Back, Home, EncReset, HandAlign, Cycle, Step };

inline constexpr HoldKind kHoldKinds[] = {HoldKind::Jog,      HoldKind::MoveTo,    HoldKind::Back,  HoldKind::Home,
                                          HoldKind::EncReset, HoldKind::HandAlign, HoldKind::Cycle, HoldKind::Step};

// The button's object name (the jog's: +J1 for tests, the soak picks among several).
inline const char* button_of(HoldKind kind) {
    switch (kind) {
    case HoldKind::Jog: return "tchJ1HighBtn";
    case HoldKind::MoveTo: return "tchMoveToBtn";
    case HoldKind::Back: return "tchMoveBackToBtn";
    case HoldKind::Home: return "tchMoveToHome";
    case HoldKind::EncReset: return "tchMoveToEncReset";
    case HoldKind::HandAlign: return "tchMoveToHandAlign";
    case HoldKind::Cycle: return "tchRunTarget_Cycle";
    case HoldKind::Step: return "tchRunTarget_Step";
    }
    return "";
}

// The arming slot of a button that a confirmed first press arms; none for the others.
inline std::optional<HoldButton> armed_button_of(HoldKind kind) {
    switch (kind) {
    case HoldKind::Home: return HoldButton::Home;
    case HoldKind::EncReset: return HoldButton::EncReset;
    case HoldKind::HandAlign: return HoldButton::HandAlign;
    case HoldKind::Cycle: return HoldButton::Cycle;
    case HoldKind::Step: return HoldButton::Step;
    default: return std::nullopt;
    }
}

inline bool is_motion_command(int cmd) {
    return cmd == _CPMOVE || cmd == _JNTMOVE || cmd == _PTPMOVE_MT || cmd == _TRMOVE;
}

}  // namespace pendant::test
