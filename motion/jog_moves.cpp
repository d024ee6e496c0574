// The teaching page's move buttons of the jog engine: Move-to and Back, the path check and
// the reference positions, each handing the widgets' state to its motion operation.
#include "motion/jog.h"

namespace pendant {

// The target fields are read afresh at the press and again at the release, so a field edited while
// the button is held reaches the release call with its new text.
void jog::Teach_movetobutton_pressed() { move_to_.Teach_movetobutton_pressed(target_fields()); }

void jog::Teach_movetobutton_released() { move_to_.Teach_movetobutton_released(target_fields()); }

void jog::Teach_movebacktobutton_pressed() {
    // Only the check box state goes along here, not the target fields; the release reads it again
    // for itself.
    move_to_.Teach_movebacktobutton_pressed(widget<QCheckBox>("Tch_UseCC")->isChecked());
}

void jog::Teach_movebacktobutton_released() {
    move_to_.Teach_movebacktobutton_released(widget<QCheckBox>("Tch_UseCC")->isChecked());
}

void jog::Teach_run_target_Cycle_pressed() { path_.Teach_run_target_Cycle_pressed(); }

void jog::Teach_run_target_Cycle_released() { path_.Teach_run_target_Cycle_released(); }

std::optional<int> jog::current_record_row() const {
    // Qt gives -1 when the table has no current cell, which becomes an empty optional; row 0 is a
    // valid row, hence the test against zero.
    const int row = widget<QTableWidget>("tchRecordTable")->currentRow();
    return row >= 0 ? std::optional<int>(row) : std::nullopt;
}

// Step hands over the row current at the moment of the press, possibly none, while the Cycle press
// passes no row.
void jog::Teach_run_target_Step_pressed() { path_.Teach_run_target_Step_pressed(current_record_row()); }

void jog::Teach_run_target_Step_released() { path_.Teach_run_target_Step_released(); }

void jog::Teach_MoveToHome_pressed() { reference_.Teach_MoveToHome_pressed(); }

void jog::Teach_MoveToHome_released() { reference_.Teach_MoveToHome_released(); }

void jog::Teach_MoveToEncReset_pressed() { reference_.Teach_MoveToEncReset_pressed(); }

void jog::Teach_MoveToEncReset_released() { reference_.Teach_MoveToEncReset_released(); }

void jog::Teach_MoveToHandAlign_pressed() { reference_.Teach_MoveToHandAlign_pressed(); }

void jog::Teach_MoveToHandAlign_released() { reference_.Teach_MoveToHandAlign_released(); }

}  // namespace pendant
