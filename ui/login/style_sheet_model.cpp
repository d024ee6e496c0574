// Robot model identification from the first status record, the model environments of the
// teach panel's jog controls, and the version check.
#include "ui/login/style_sheet.h"

#include "common/app_log.h"
#include "device/history.h"
#include "ui/widgets/resource_paths.h"
#include "ui/shell/style.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

namespace pendant {
namespace {

// The image name of a Cartesian or rotation jog button ("Xp", "RzmBtn", ...).
QString jog_image(const QString& button) {
    // A name that does not end in HighBtn is taken as a LowBtn one.
    const bool high = button.endsWith(QLatin1String("HighBtn"));
    // Skips the three-character prefix and stops at the suffix. In tchRzLowBtn the suffix starts
    // at 5, so two characters remain, Rz, and the result is RzmBtn. tchXHighBtn leaves X, and a
    // one-letter axis gets no Btn ending: Xp.
    const QString axis = button.mid(3, button.indexOf(high ? QLatin1String("HighBtn") : QLatin1String("LowBtn")) - 3);
    if (axis.size() == 1) return axis + (high ? QStringLiteral("p") : QStringLiteral("m"));
    return axis + (high ? QStringLiteral("pBtn") : QStringLiteral("mBtn"));
}

QString xyz(const QString& file) { return ui::image_path(QStringLiteral("XYZ/") + file); }

// Passing the same picture twice gives a button that does not change when pressed, as set_group
// does for disabled ones.
QString image_button_style(const QString& normal, const QString& pressed) {
    return QStringLiteral("QPushButton { border-image: url(%1); } QPushButton:pressed { border-image: url(%2); }")
        .arg(normal, pressed);
}

const QString kJointEnabledStyle = QStringLiteral(
    "QPushButton { background-color: #3672DF; color: white; font: bold 22pt \"esamanru\";"
    " border: 3px solid #2E5599; border-radius: 5px; }"
    "QPushButton:pressed { background-color: #78C3FF; border-color: #5B86A8; }");
const QString kJointDisabledStyle =
    QStringLiteral("QPushButton { background-color: #6E6E6E; color: white; font: bold 22pt \"esamanru\"; }");
const QString kReferenceDisabledStyle =
    QStringLiteral("QPushButton { background-color: #6E6E6E; color: white; font: bold 14pt \"esamanru\"; }");

}  // namespace

void Style_sheet::set_manipSerial(const QString& text) {
    // Keeps the text before the first line break; without one the whole text is the serial.
    const QString serial = text.section(QLatin1Char('\n'), 0, 0);
    find<QLabel>(QStringLiteral("serialNum"))->setText(serial);
    if (setup_.history != nullptr) setup_.history->set_controllerData(serial);
}

// The first three characters are the model code that selects the page, the I/O map and the jog
// environment. The full name is still needed for the name label and the jog engine.
void Style_sheet::set_manipType(const QString& model_name) {
    const QString code = model_name.left(3);
    if (setup_.set_io_model) setup_.set_io_model(code);
    const ModelEntry& entry = model_entry(code);
    find<QStackedWidget>(QStringLiteral("modelWidget"))->setCurrentWidget(find<QWidget>(entry.page));
    find<QLabel>(entry.name_label)->setText(model_name_text(entry, model_name));
    find<QLabel>(QStringLiteral("axisNum"))->setText(entry.axes);
    // The jog engine takes its encoder-reset position from the model name (HXK by its eighth
    // character, HXN), and leaves it unset for the others.
    if (setup_.set_robot_model) setup_.set_robot_model(model_name);
    // Comes last because it stores the model code, which the servo watcher waits for; the page and
    // labels are set by then.
    Activate_JogBtn(code);
}

void Style_sheet::parsingHWVersion(const QString& bit0, const QString& bit1, const QString& bit2, const QString& bit3) {
    // The highest bit goes first: bit0 to bit3 of 1, 0, 1, 0 show as 0101.
    find<QLabel>(QStringLiteral("HWVersion"))->setText(bit3 + bit2 + bit1 + bit0);
}

void Style_sheet::set_robotVersion(const QString& version, const QString& build) {
    find<QLabel>(QStringLiteral("MCSVersion"))->setText(version + QStringLiteral(", ") + build);
}

// A passed check changes nothing. Any other outcome locks login and teaching, leaves the settings
// open, and reports the error through the message box, the status line, the log and the history.
void Style_sheet::check_Version(const QString& model_name, const QString& version_text) {
    // Taken before the message box is run, so the history line carries the time of the check.
    const QString time = now_text();
    const RobotVersionCheck result = check_version_rule(model_name, version_text);
    if (result.outcome == VersionCheck::Pass) return;
    // From here on Login_Open returns without opening the dialog, and check_logout puts the
    // settings-only state back whatever the key switch says.
    version_error_ = true;
    actionLogin_->setEnabled(false);
    actionTeaching_->setEnabled(false);
    set_menu_entry(actionSetting_, true, QStringLiteral("button_icon_menu_setting.png"));
    // Marks the session as logged in although nobody is; check_logout stores the same value again
    // while version_error_ is set.
    session_.login_check.store(1);
    if (setup_.msgbox != nullptr)
        setup_.msgbox->popup_msgbox_show.run(QStringLiteral("Version Error!"), result.notice_text);
    if (setup_.show_status) setup_.show_status(QStringLiteral("Version Error!\n") + result.notice_text);
    LOG_WARNING("{}", result.history_line.toStdString());
    write_history(result.history_line, time);
}

void Style_sheet::Activate_JogBtn(const QString& code) {
    LOG_INFO("{}", code.toStdString());
    // Stored even for a code without an environment, so the servo watcher starts in that case too.
    // This runs on the GUI thread, so a change the watcher posts has to wait until the environment
    // below is applied.
    session_.MODEL.store(std::make_shared<const std::string>(code.toStdString()));
    if (!environment_for(code)) {
        LOG_INFO("Not defined...");
        return;
    }
    apply_environment(code);
}

// Sets the enabled state and the matching look of one group together. Untouched leaves the buttons
// exactly as the form has them, which differs from Disabled.
void Style_sheet::set_group(JogGroup group, GroupState state) {
    if (state == GroupState::Untouched) return;
    const bool on = state == GroupState::Enabled;
    for (const QString& name : jog_group_widgets(group)) {
        // A missing button throws here, whereas the servo watcher skips names it cannot find.
        auto* button = find<QPushButton>(name);
        button->setEnabled(on);
        switch (group) {
        case JogGroup::CartesianXYZ: {
            // Each Cartesian button has its own disabled picture: Xp uses Xp.png, XpClick.png
            // while pressed, and XpDisable.png when unavailable.
            const QString image = jog_image(name);
            button->setStyleSheet(on ? image_button_style(xyz(image + ".png"), xyz(image + "Click.png"))
                                     : image_button_style(xyz(image + "Disable.png"), xyz(image + "Disable.png")));
            break;
        }
        case JogGroup::Rz:
        case JogGroup::RyRx: {
            const QString image = jog_image(name);
            // Disabled rotation buttons share two gray pictures, plus for the HighBtn side and
            // minus for the other, whatever the axis.
            const QString gray = name.endsWith(QLatin1String("HighBtn")) ? QStringLiteral("GrayPlusBtn.png")
                                                                         : QStringLiteral("GrayMinusBtn.png");
            button->setStyleSheet(on ? image_button_style(xyz(image + ".png"), xyz(image + "Click.png"))
                                     : image_button_style(xyz(gray), xyz(gray)));
            break;
        }
        case JogGroup::J1J2:
        case JogGroup::J3J4:
        case JogGroup::J5J6: button->setStyleSheet(on ? kJointEnabledStyle : kJointDisabledStyle); break;
        case JogGroup::Home:
        case JogGroup::HandAlignEncReset:
            // The enabled look is the teach panel's own; only the unavailable look is set here.
            button->setStyleSheet(on ? QString() : kReferenceDisabledStyle);
            break;
        }
    }
    // The rotation axes also have a background picture that must match their buttons: Rz shows
    // RzBackgrnd.png when enabled and GrayRzBG.png when not.
    if (group == JogGroup::Rz || group == JogGroup::RyRx) {
        const QStringList axes = group == JogGroup::Rz ? QStringList{"Rz"} : QStringList{"Ry", "Rx"};
        for (const QString& axis : axes) {
            find<QLabel>(QStringLiteral("tch") + axis + QStringLiteral("Picture"))
                ->setPixmap(QPixmap(xyz(on ? axis + "Backgrnd.png" : "Gray" + axis + "BG.png")));
        }
    }
}

// An unknown code returns before any widget is touched. Otherwise the eight groups are set one by
// one, each from its own state in the environment, so a model can offer some axes and not others.
void Style_sheet::apply_environment(const QString& code) {
    const std::optional<Environment> env = environment_for(code);
    if (!env) return;
    LOG_INFO("{}", env->name.toStdString());
    set_group(JogGroup::CartesianXYZ, env->xyz);
    set_group(JogGroup::Rz, env->rz);
    set_group(JogGroup::RyRx, env->ryrx);
    set_group(JogGroup::J1J2, env->j12);
    set_group(JogGroup::J3J4, env->j34);
    set_group(JogGroup::J5J6, env->j56);
    set_group(JogGroup::Home, env->home);
    set_group(JogGroup::HandAlignEncReset, env->hand_enc);
    find<QLabel>(QStringLiteral("tchJntPicture"))
        ->setPixmap(QPixmap(ui::image_path(QStringLiteral("Joint/") + env->joint_picture)));
    // Other models are done here; what follows relabels the shared I/O widgets for this one model.
    if (code != QLatin1String("TQW")) return;

    // The TQW's gripper and door signals on the I/O page and the teach panel's outputs.
    find<QPushButton>(QStringLiteral("DOExtendOutputPushBtn"))->setEnabled(true);
    find<QLabel>(QStringLiteral("DIOImgLbl"))->setPixmap(QPixmap(ui::image_path(QStringLiteral("IO/TQW_DIO_img.png"))));
    const QStringList outputs = {"GripON", "GripOFF", "D1ON", "D1OFF", "D2ON", "D2OFF"};
    for (int i = 0; i < outputs.size(); ++i) {
        // The buttons count from 1 and the list from 0: tchOutBtn_1 becomes GripON and tchOutBtn_6
        // becomes D2OFF.
        find<QAbstractButton>(QStringLiteral("tchOutBtn_%1").arg(i + 1))->setText(outputs[i]);
    }
    auto* inputs = find<QTableWidget>(QStringLiteral("DITable"));
    const QStringList input_labels = {"C_H", "C_L+", "C_L-", "Jnt_H", "Jnt_L+", "Jnt_L-", "Grip1",  "Grip2",
                                      "Up",  "D_A1", "D_A2", "D_A3",  "D_A4",   "Down",   "Resrv1", "Resrv2"};
    for (int k = 0; k < input_labels.size(); ++k) {
        // Two labels per column: rows 0 and 3.
        const int row = k % 2 == 0 ? 0 : 3;
        // Each pair of labels shares a column. Jnt_L-, at k = 5, goes to row 3, column 2; the last
        // label, at k = 15, goes to row 3, column 7.
        const int column = k / 2;
        // The table takes ownership of an item only for a cell it has, so the cell is checked
        // before the item is created.
        if (row < inputs->rowCount() && column < inputs->columnCount()) {
            inputs->setItem(row, column, new QTableWidgetItem(input_labels[k]));
        }
    }
    auto* digital_outputs = find<QTableWidget>(QStringLiteral("DOTable_1"));
    const QStringList output_labels = {"G_ON", "G_OFF", "D1ON", "D1OFF", "D2ON", "D2OFF"};
    // The labels fill row 0 from the left, and a table with fewer than six columns drops the ones
    // that do not fit.
    for (int c = 0; c < output_labels.size() && c < digital_outputs->columnCount(); ++c) {
        if (digital_outputs->rowCount() > 0) digital_outputs->setItem(0, c, new QTableWidgetItem(output_labels[c]));
    }
}

}  // namespace pendant
