/*
 * Connects the jog engine to the main window. JogEngineLink owns the engine and its dialogs and
 * passes the panel's calls on to the engine. make_window_jog() builds the link early and leaves
 * hooks in the window; the jog set-up hook later finishes the wiring, once the teaching page
 * exists. Code that reaches for the teaching pages looks them up when it runs and copes with their
 * absence.
 */
#include "app/window_jog.h"

#include "common/app_log.h"
#include "ui/jog/jog.h"
#include "motion/jog_constants.h"
#include "teach/temp_teach_data.h"
#include "ui/jog/add_target.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/jog/posture_dialogs.h"
#include "ui/teaching/teach_panel.h"
#include "ui/teaching/teaching_page.h"
#include "ui/teaching/teaching_page_wiring.h"

namespace pendant {
namespace {

class JogEngineLink final : public JogPanelLink {
public:
    // The rollback is passed as a callback that finds the teaching pages at call time, so the
    // engine can be built before they exist.
    explicit JogEngineLink(MainWindow& window)
        : window_(window),
          dialogs_(&window, window.msgBox()),
          engine_(
              window.centralWidget(), window.statusLbl, [&window] { rollback_target_fields(window); }, dialogs_,
              window.history(), window.link(), window.motion_status()) {}

    [[nodiscard]] jog& engine() { return engine_; }

    void activateAsyncm() override { engine_.activateAsyncm(); }
    [[nodiscard]] bool last_pitch_mode() const override { return engine_.state().speeds.get().last_pitch_mode; }
    [[nodiscard]] bool pitch_mode() const override { return engine_.state().speeds.get().pitch_mode; }
    [[nodiscard]] double pitch_cp() const override { return engine_.state().speeds.get().pitch_cp; }
    [[nodiscard]] double pitch_jnt() const override { return engine_.state().speeds.get().pitch_jnt; }
    void set_cartesian_mode(bool cartesian) override { engine_.state().mode = cartesian ? MODE_CPMOVE : MODE_JNTMOVE; }
    void Teach_spdradiobutton_clicked() override { engine_.Teach_spdradiobutton_clicked(); }
    void Teach_dialradiobutton_clicked() override { engine_.Teach_dialradiobutton_clicked(); }
    void add_target_fields() override { engine_.Teach_add_target_tchReplacePage(); }
    [[nodiscard]] ToolOffsets& tool_offset() override { return engine_.tool_offset(); }
    void forget_way_back() override { engine_.forget_move_back_history(); }
    void history(const QString& w1, const QString& w2, const QString& w3) override {
        engine_.set_jog_History(w1, w2, w3);
    }

    void open_add_target_dialog() override {
        teach::tempTeachData* td = window_.td.get();
        TeachingPages* pages = teaching_pages_of(window_);
        if (td == nullptr || pages == nullptr) return;
        try {
            // fromStdString() copies the text, so the dialog keeps the record name it was opened
            // with even if FILE_NAME changes while exec() blocks.
            const QString record_name = QString::fromStdString(*pages->teaching().FILE_NAME.load());
            Add_Target_Dialog dialog(window_.centralWidget(), *td, record_name, &window_);
            dialog.exec();
        } catch (const NoCurrentPositionRow& e) {
            // Nothing is chosen in the position table, so there is nothing to add.
            LOG_INFO("Teach_add_target: {}", e.what());
        }
    }

private:
    static void rollback_target_fields(MainWindow& window) {
        // Without teaching pages there are no target fields to restore, and the call does nothing.
        if (TeachingPages* pages = teaching_pages_of(window)) pages->teaching().rollbackTeachTargetWidget();
    }

    MainWindow& window_;
    ui::JogDialogBoxes dialogs_;  // before the engine, which uses it until it goes
    jog engine_;
};

// Wires the engine to the page widgets once the teaching page exists (the window's jog set-up
// step) and hands it the teach panel's speed and pitch looks.
void set_up_engine(MainWindow& window, jog& engine) {
    // The engine is initialised even without teaching pages; only the speed and pitch look is left
    // out then.
    engine.JOG_init();
    TeachingPages* pages = teaching_pages_of(window);
    if (pages == nullptr) return;
    TeachPanel* panel = &pages->panel();
    // The callback holds a plain pointer to the panel, so the panel must live as long as the
    // engine may call it. True selects the pitch look, false the speed look.
    engine.set_speed_pitch_look([panel](bool pitch) {
        if (pitch) {
            panel->Teach_Activate_Pch_RadioBtn();
        } else {
            panel->Teach_Activate_Spd_RadioBtn();
        }
    });
}

}  // namespace

std::unique_ptr<JogPanelLink> make_window_jog(MainWindow& window) {
    auto link = std::make_unique<JogEngineLink>(window);
    // The hooks keep this plain pointer. Returning the unique_ptr does not move the engine in
    // memory, so the pointer stays valid, but the caller must keep the link for as long as the
    // hooks can be called.
    jog* engine = &link->engine();
    PageHooks& hooks = window.hooks();
    hooks.jog_setup = [&window, engine] { set_up_engine(window, *engine); };
    // The widget the hook receives is ignored; the engine uses the dialogs it was built with,
    // which belong to the window.
    hooks.open_posture_chooser = [engine](QWidget*) { engine->open_posture_selector(); };
    hooks.open_multiturn_editor = [engine](QWidget*) { engine->open_multiturn_editor(); };
    return link;
}

jog* jog_engine_of(const MainWindow& window) {
    // The cast gives null both for a window with no link yet and for a link of another class, so
    // callers must test the result. JogEngineLink is local to this source, which is why the engine
    // is reached through this function.
    auto* link = dynamic_cast<JogEngineLink*>(window.jog_link());
    return link != nullptr ? &link->engine() : nullptr;
}

}  // namespace pendant
