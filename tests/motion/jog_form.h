// The jog engine wired to the real teaching page form (TP_9.ui) on a command channel to the
// simulator, run from a private working folder whose "../_uiFiles" are the source forms, so the
// dialogs the engine loads itself are the real ones; its history lines are read back from file.
#pragma once

#include "ui/widgets/status_label_sink.h"
#include "device/history.h"
#include "ui/jog/jog.h"
#include "tests/motion/forms_run_folder.h"
#include "tests/motion/modal_driver.h"
#include "tests/motion/motion_sim.h"
#include "ui/widgets/form_loader.h"
#include "ui/jog/posture_dialogs.h"

#include <QApplication>
#include <QFile>

#include <memory>

namespace pendant::test {

class JogForm : public MotionSim {
protected:
    void SetUp() override {
        MotionSim::SetUp();
        run_folder_ = std::make_unique<FormsRunFolder>();
        history_ = std::make_unique<History>(nullptr, run_folder_->working_folder());
        form = std::make_unique<ui::Form>(ui::Form::load(QStringLiteral("TP_9.ui"), nullptr, source_forms_dir()));
        form->root()->show();
        engine.reset();
        link.rb.store(robot);
        dialogs = std::make_unique<ui::JogDialogBoxes>(form->root(), &box);
        // The status line's texts reach the label as the main window's do.
        motion_status.status_line.bind(ui::status_label_sink(&status));
        jog_engine = std::make_unique<jog>(
            form->root(), &status, [] {}, *dialogs, history_.get(), link, motion_status);
        jog_engine->JOG_init();
        QApplication::processEvents();
        sim.clear_log();
    }
    void TearDown() override {
        jog_engine.reset();
        motion_status.status_line.bind({});
        robot.reset();
        run_folder_.reset();
        MotionSim::TearDown();
    }

    template <class T>
    T* get(const QString& name) {
        return form->get<T>(name);
    }
    QPushButton* button(const char* name) { return form->get<QPushButton>(QString::fromLatin1(name)); }
    // The lines of the history file, without their time and controller columns.
    QStringList history_entries() {
        QFile file(history_->file_path(1));
        QStringList entries;
        if (!file.open(QIODevice::ReadOnly)) return entries;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty()) entries << QString::fromUtf8(line.mid(line.indexOf('\t') + 1));
        }
        return entries;
    }

    QLabel status;
    ui::MsgBox box;
    std::unique_ptr<ui::Form> form;
    std::unique_ptr<ui::JogDialogBoxes> dialogs;
    std::unique_ptr<jog> jog_engine;

private:
    std::unique_ptr<FormsRunFolder> run_folder_;
    std::unique_ptr<History> history_;
};

}  // namespace pendant::test
