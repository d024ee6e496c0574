// The keys one step down and up beside the jog speed slider, and the unit under its value: "%"
// for the speed, "mm/°" for a Cartesian pitch, "°" for a joint pitch. GUI thread only.
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace pendant {

struct SpeedStepWidgets {
    QSlider* slider = nullptr;       // tchPosSpd
    QPushButton* minus = nullptr;    // tchSpdMinusBtn
    QPushButton* plus = nullptr;     // tchSpdPlusBtn
    QLabel* unit = nullptr;          // tchSpdUnitLbl
    QRadioButton* pitch = nullptr;   // tchPchBtn: checked for a pitch, else the speed
    QRadioButton* joints = nullptr;  // tchReplaceCurrentCoord_2: checked for the joint view
};

// The unit of the slider's value.
[[nodiscard]] QString speed_unit(bool pitch, bool joints);

// Each key moves the slider by its single step (as the slider's own keys would), so the jog
// engine sees the same value change as from a drag; the unit follows every change of mode.
void wire_speed_steps(const SpeedStepWidgets& widgets);

}  // namespace pendant
