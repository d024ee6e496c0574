#include "ui/teaching/teach_panel_link.h"

#include "common/app_log.h"
#include "device/history.h"
#include "link/rblib3.h"
#include "device/device.h"

namespace pendant {

void PanelJogState::activateAsyncm() {
    link_.run_commands(nullptr, "Asynchronous mode", [](Robot& robot) {
        robot.acq_permission();
        const CommandResult result = robot.asyncm(1);
        robot.rel_permission();
        if (!result.ok()) LOG_WARNING("activateAsyncm: asyncm refused: {}", result.to_json());
    });
}

void PanelJogState::Teach_spdradiobutton_clicked() {
    LOG_INFO("Teach_spdradiobutton_clicked: the jog engine is not linked; speed/pitch unchanged");
}

void PanelJogState::Teach_dialradiobutton_clicked() {
    LOG_INFO("Teach_dialradiobutton_clicked: the jog engine is not linked; move type unchanged");
}

void PanelJogState::open_add_target_dialog() {
    LOG_WARNING("Teach_add_target: the add-target dialog is not part of this build");
}

void PanelJogState::add_target_fields() {
    LOG_WARNING("Teach_add_target: the target record list is not part of this build");
}

void PanelJogState::history(const QString& w1, const QString& w2, const QString& w3) {
    if (history_ == nullptr) return;
    const QString entry = QStringLiteral("%1 %2 %3").arg(w1, w2, w3);
    const QString time = pendant_clock_text();
    history_->set_historyFile(entry, time);
    try {
        history_->save_historyFile(entry, time);
    } catch (const std::exception& e) {
        LOG_WARNING("history: {}", e.what());
    }
}

}  // namespace pendant
