// The teaching page's move buttons of the jog engine as slots: each acts as a touch of its
// button, so it takes the same way through the release guard and the controller service.
#include "ui/jog/jog.h"

namespace pendant {
namespace {

void press(QPushButton* button) { Q_EMIT button->pressed(); }
void release(QPushButton* button) { Q_EMIT button->released(); }

}  // namespace

void jog::Teach_movetobutton_pressed() { press(widget<QPushButton>("tchMoveToBtn")); }

void jog::Teach_movetobutton_released() { release(widget<QPushButton>("tchMoveToBtn")); }

void jog::Teach_movebacktobutton_pressed() { press(widget<QPushButton>("tchMoveBackToBtn")); }

void jog::Teach_movebacktobutton_released() { release(widget<QPushButton>("tchMoveBackToBtn")); }

void jog::Teach_run_target_Cycle_pressed() { press(widget<QPushButton>("tchRunTarget_Cycle")); }

void jog::Teach_run_target_Cycle_released() { release(widget<QPushButton>("tchRunTarget_Cycle")); }

std::optional<int> jog::current_record_row() const {
    const int row = widget<QTableWidget>("tchRecordTable")->currentRow();
    return row >= 0 ? std::optional<int>(row) : std::nullopt;
}

void jog::Teach_run_target_Step_pressed() { press(widget<QPushButton>("tchRunTarget_Step")); }

void jog::Teach_run_target_Step_released() { release(widget<QPushButton>("tchRunTarget_Step")); }

void jog::Teach_MoveToHome_pressed() { press(widget<QPushButton>("tchMoveToHome")); }

void jog::Teach_MoveToHome_released() { release(widget<QPushButton>("tchMoveToHome")); }

void jog::Teach_MoveToEncReset_pressed() { press(widget<QPushButton>("tchMoveToEncReset")); }

void jog::Teach_MoveToEncReset_released() { release(widget<QPushButton>("tchMoveToEncReset")); }

void jog::Teach_MoveToHandAlign_pressed() { press(widget<QPushButton>("tchMoveToHandAlign")); }

void jog::Teach_MoveToHandAlign_released() { release(widget<QPushButton>("tchMoveToHandAlign")); }

}  // namespace pendant
