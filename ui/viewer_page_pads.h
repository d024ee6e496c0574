// The viewer's posture and multi-turn pads (KeyPad_Posture, KeyPad_Multiturn): small modal
// choosers that write their choice into the edited table cell. GUI thread only.
#pragma once

#include "ui/input_target.h"

#include <QString>

#include <array>
#include <optional>

class QWidget;

namespace pendant::viewer {

// Per joint (J1 first) the multi-turn digit of a "0x" text: 'F', '0', '1', or none when the
// text holds another character there.
[[nodiscard]] std::array<std::optional<char>, 6> multiturn_digits(const QString& text);
// "0x" and the digits of J6 down to J1; nothing when a joint has no digit.
[[nodiscard]] std::optional<QString> multiturn_text_of(const std::array<std::optional<char>, 6>& digits);

// Runs setPosture.ui; a posture button writes its caption into `target`. Returns when closed.
void KeyPad_Posture(QWidget* parent, const ui::InputTarget& target);
// Runs setCrossoverCounter_View.ui preset from `current`; OK writes the composed text into
// `target` (and does nothing while a joint has no choice). Returns when closed.
void KeyPad_Multiturn(QWidget* parent, const ui::InputTarget& target, const QString& current);

}  // namespace pendant::viewer
