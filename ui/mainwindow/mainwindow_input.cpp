// Input routing: a press on an input field opens the keypad, keyboard or chooser that fills it.
#include "ui/mainwindow/mainwindow.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "common/app_log.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/keypad.h"

namespace pendant {
namespace {

// Fields of the main form that are filled through an input dialog; the dialogs' own fields
// (tool offsets, login) are routed by their owners through route_input().
constexpr const char* kRoutedMainFormFields[] = {
    "Tch_Target_X",
    "Tch_Target_Y",
    "Tch_Target_Z",
    "Tch_Target_Rz",
    "Tch_Target_Ry",
    "Tch_Target_Rx",
    "Tch_Target_J1",
    "Tch_Target_J2",
    "Tch_Target_J3",
    "Tch_Target_J4",
    "Tch_Target_J5",
    "Tch_Target_J6",
    "Tch_Target_Posture_1",
    "Tch_Target_Mt_1",
    "Tch_Select_Tool",
    "yearEdit",
    "monthEdit",
    "dayEdit",
    "hourEdit",
    "minuteEdit",
    "secondEdit",
    "companyEditor",
    "emailEditor",
    "phoneEditor",
    "siteEditor",
};

// The line edit is tried first because a QLineEdit is also a QWidget and would otherwise go out as
// a plain widget target.
ui::InputTarget target_for(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return ui::InputTarget::line_edit(line);
    return ui::InputTarget::widget(field);
}

}  // namespace

void MainWindow::install_input_routing() {
    for (const char* name : kRoutedMainFormFields) route_input(widget<QWidget>(QString::fromLatin1(name)));
}

void MainWindow::route_input(QWidget* field) {
    // Qt keeps one entry per filter object, so routing the same field twice does not open its
    // dialog twice. A null field is ignored.
    if (field != nullptr) field->installEventFilter(this);
}

// Picks the dialog from the object name of the pressed widget, and the first matching test wins.
// "companyEditor" contains "Editor" and opens keyboard_qline_, while "yearEdit" and "Tch_Target_X"
// match no test and fall through to the keypad. Renaming a field can therefore change which dialog
// it gets.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return QMainWindow::eventFilter(watched, event);
    try {
        // Mouse presses on a QPlainTextEdit arrive at its viewport, so the filter compares with
        // that and not with the editor itself.
        if (memoEdit_ != nullptr && watched == memoEdit_->viewport()) {
            if (memo_keyboard_ != nullptr) memo_keyboard_->open(memoEdit_->toPlainText());
            return QMainWindow::eventFilter(watched, event);
        }
        auto* field = qobject_cast<QWidget*>(watched);
        if (field == nullptr) return QMainWindow::eventFilter(watched, event);
        const QString name = field->objectName();
        // Set before the name is tested, so obj_target names the pressed field even when a chooser
        // opens or the dialog is null.
        obj_target = target_for(field);
        if (name.contains(QLatin1String("Tch_Target_Posture_1"))) {
            open_chooser(setup_.hooks.open_posture_chooser, field, "posture chooser");
        } else if (name.contains(QLatin1String("Tch_Target_Mt_1"))) {
            open_chooser(setup_.hooks.open_multiturn_editor, field, "multi-turn editor");
        } else if (name.contains(QLatin1String("Tch_Select_Tool"))) {
            open_chooser(setup_.hooks.open_tool_chooser, field, "tool chooser");
        } else if (name.contains(QLatin1String("Editor"))) {
            if (keyboard_qline_ != nullptr) keyboard_qline_->open(obj_target);
        } else if (name.contains(QLatin1String("QLine"))) {
            if (keyboard_ != nullptr) keyboard_->open(obj_target);
        } else if (keypad_ != nullptr) {
            // Beside the tool offset dialog, so the dialog stays visible while typing.
            keypad_->open(obj_target, name.contains(QLatin1String("TchTool")) ? ui::kKeypadToolPos : ui::kKeypadPos);
        }
    } catch (const std::exception& e) {
        // An exception must not leave an event handler and travel through Qt's event delivery, so
        // a failing dialog or hook costs only this press and a log line.
        LOG_WARNING("MainWindow::eventFilter: {}: {}", watched->objectName().toStdString(), e.what());
    }
    // The press still reaches the field.
    return QMainWindow::eventFilter(watched, event);
}

// The hooks may be empty, and calling an empty std::function throws, so that case is logged with
// `what` as the name of the absent chooser.
void MainWindow::open_chooser(const std::function<void(QWidget*)>& opener, QWidget* field, const char* what) {
    if (opener) {
        opener(field);
    } else {
        LOG_WARNING("MainWindow: the {} is not part of this build", what);
    }
}

}  // namespace pendant
