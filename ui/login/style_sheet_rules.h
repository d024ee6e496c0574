// The rules behind model identification, environments, the servo watcher and login, as plain
// data and pure functions: the model table, the supported-model and version rules, each
// environment's enabled jog controls, each model's servo set, and the login levels.
#pragma once

#include "common/pendant_version.h"
#include "common/settings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pendant {

inline constexpr int kLowestMcsVersion = 124;

// One robot model of the main page's model display.
struct ModelEntry {
    QString code;
    QString page;             // page of modelWidget
    QString name_label;       // label that shows the name
    QString image_label;      // label that shows the picture ("" for none)
    QString image;            // under ../image/
    QString axes;             // axisNum text
    bool fixed_name = false;  // MVY shows "MVY" whatever the model name says
};
// The entry for a model code; the "None" entry for a code the pendant does not know.
[[nodiscard]] const ModelEntry& model_entry(const QString& code);
[[nodiscard]] const std::vector<ModelEntry>& model_entries();
// The text of the model's name label.
[[nodiscard]] QString model_name_text(const ModelEntry& entry, const QString& model_name);

// Outcome of the version check.
enum class VersionCheck { Pass, VersionError, ModelError };
struct RobotVersionCheck {
    VersionCheck outcome = VersionCheck::Pass;
    int version_number = 0;
    QString notice_text;   // "Doesn't support this Robot type" / "... MCS Version"
    QString history_line;  // "version check Fail, TP version 1.0.4.0 doesn't support ..."
};
// `version_text` is the kept controller version ("V153"): its first character is a prefix.
// A text that holds no number there counts as version 0 (a version error).
[[nodiscard]] RobotVersionCheck check_version_rule(const QString& model_name, const QString& version_text);
[[nodiscard]] QStringList supported_models(int version_number);

// The jog controls of the teaching page, grouped as the environments treat them.
enum class JogGroup { CartesianXYZ, Rz, RyRx, J1J2, J3J4, J5J6, Home, HandAlignEncReset };
enum class GroupState { Enabled, Disabled, Untouched };
struct Environment {
    QString name;  // "set_VARO_Environment", ...
    GroupState xyz, rz, ryrx, j12, j34, j56, home, hand_enc;
    QString joint_picture;  // under ../image/Joint/
};
// The environment of a model code; nothing for HXP and unknown codes.
[[nodiscard]] std::optional<Environment> environment_for(const QString& code);

// The widgets each group holds.
[[nodiscard]] QStringList jog_group_widgets(JogGroup group);

// The controls the servo watcher enables with the servo on and disables with it off.
[[nodiscard]] QStringList servo_set(const QString& code);
inline const QStringList kServoOverlayLabels = {"tchXYdisableLbl", "tchJntdisableLbl", "tchMoveTodisableLbl",
                                                "tchPathCheckdisableLbl"};

// What update_tchBtnEnable does for a servo state and the set it applied last.
enum class ServoSetChange { None, ApplyOn, ApplyOff };
[[nodiscard]] ServoSetChange servo_set_change(bool servo_on, int servo_flag);

// Login levels in the order of the dialog's radio buttons.
enum class LoginLevel { User, Engineer, Expert };
[[nodiscard]] QString authority_word(LoginLevel level);    // "USER", "ENGINEER", "EXPERT"
[[nodiscard]] int setting_frame_height(LoginLevel level);  // 171, 171, 281
[[nodiscard]] const QString& password_hash_of(const LoginSettings& login, LoginLevel level);
// True when `id` is the login identifier and `password` matches that level's stored hash.
[[nodiscard]] bool login_matches(const LoginSettings& login, LoginLevel level, const QString& id,
                                 const QString& password);

}  // namespace pendant
