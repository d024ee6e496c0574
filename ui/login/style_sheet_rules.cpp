/*
 * Holds the fixed knowledge about robot models and login levels as tables and pure functions;
 * apart from constant tables built on first use, nothing here keeps state between calls. A model
 * code, the first three letters of a model name, is the key that links the display entry, the list
 * of supported models, the jog environment and the servo set. Callers pass the code in and apply
 * the returned widget names and states themselves. A code that a lookup does not know gets an
 * empty or "None" result instead of an error.
 */
#include "ui/login/style_sheet_rules.h"

#include "common/password_hash.h"

namespace pendant {

// The table is built on the first call and stays constant afterwards, so references to its entries
// remain valid while the program runs. An entry that leaves out the last field gets fixed_name =
// false from the struct's default; MVY sets it to true.
const std::vector<ModelEntry>& model_entries() {
    static const std::vector<ModelEntry> entries = {
        {"HXK", "VaroPage", "varoModelName", "varoImage", "Main/Varo.png", "6"},
        {"HXM", "ScaraPage", "scaraModelName", "scaraImage", "Main/Scara.png", "4"},
        {"HXN", "DeltaPage", "deltaModelName", "deltaImage", "Main/Delta.png", "4"},
        {"HXP", "LinearPage", "linearModelName_2", "linearImage", "Main/Cartesian.png", "1"},
        {"TQW", "TQWPage", "TQWModelName", "TQWImage", "Main/TQW.png", "2"},
        {"HXR", "CorvanePage", "CorvaneName", "CorvaneImage", "Main/img_Mirel.png", "4"},
        {"MVY", "MVYPage", "MVYName", "MVYImage", "Main/MVY.png", "6 (1 + 5axis SCARA)", true},
    };
    return entries;
}

// Searches the table from the top and compares the whole code, so callers must cut a full model
// name down to its code first. An unmatched or empty code yields the static `none` entry, so the
// returned reference can always be used without a check.
const ModelEntry& model_entry(const QString& code) {
    static const ModelEntry none{"", "NonePage", "linearModelName_4", "", "", "0", true};
    for (const ModelEntry& e : model_entries()) {
        if (e.code == code) return e;
    }
    return none;
}

// A fixed name comes from the entry itself: MVY gives "MVY", and the entry for unknown codes,
// whose code is empty, gives "None". For the other entries the controller's model name passes
// through unchanged.
QString model_name_text(const ModelEntry& entry, const QString& model_name) {
    if (!entry.fixed_name) return model_name;
    return entry.code.isEmpty() ? QStringLiteral("None") : entry.code;
}

// The limits split the versions into up to 130, 131 to 152, and 153 upwards. The lists do not
// simply grow: from 153 on HXP and MVY come in, but HXR drops out.
QStringList supported_models(int version_number) {
    if (version_number < 131) return {"HXK", "TQW"};
    if (version_number <= 152) return {"HXK", "HXM", "HXN", "HXR", "TQW"};
    return {"HXK", "HXM", "HXN", "HXP", "TQW", "MVY"};
}

// The model is tested before the version, so a failure of both is reported as a model error. With
// "V120", an HXM robot gets ModelError because the list below 131 lacks it, while an HXK robot
// passes that test and gets VersionError, as 120 is under 124. On a pass both texts stay empty.
RobotVersionCheck check_version_rule(const QString& model_name, const QString& version_text) {
    RobotVersionCheck r;
    const QString code = model_name.left(3);
    // toInt gives 0 when the rest of the text is not a whole number, so "V153" becomes 153 but
    // "V1.53" becomes 0.
    r.version_number = version_text.mid(1).toInt();
    const QString prefix = QStringLiteral("version check Fail, TP version ") + QLatin1String(kPendantVersion) +
                           QStringLiteral(" doesn't support ");
    if (!supported_models(r.version_number).contains(code)) {
        r.outcome = VersionCheck::ModelError;
        r.notice_text = QStringLiteral("Doesn't support this Robot type");
        r.history_line = prefix + code + QStringLiteral(" model");
    } else if (r.version_number < kLowestMcsVersion) {
        r.outcome = VersionCheck::VersionError;
        r.notice_text = QStringLiteral("Doesn't support this MCS Version");
        r.history_line = prefix + QString::number(r.version_number) + QStringLiteral(" MCS version");
    }
    return r;
}

// The states are filled in by position, in the field order xyz, rz, ryrx, j12, j34, j56, home,
// hand_enc. All eight share one type, so swapping two of them still compiles and silently changes
// which jog buttons work.
std::optional<Environment> environment_for(const QString& code) {
    using S = GroupState;
    if (code == "HXK") {
        return Environment{
            "set_VARO_Environment", S::Enabled,   S::Enabled,       S::Enabled, S::Enabled, S::Enabled, S::Enabled,
            S::Untouched,           S::Untouched, "Joint_6AXIS.png"};
    }
    // Both models share one environment and differ in the joint picture alone. Home is left as it
    // stands, while hand align and encoder reset are disabled.
    if (code == "HXM" || code == "HXN") {
        return Environment{"set_Scara_Delta_Environment",
                           S::Enabled,
                           S::Enabled,
                           S::Disabled,
                           S::Enabled,
                           S::Enabled,
                           S::Disabled,
                           S::Untouched,
                           S::Disabled,
                           code == "HXM" ? "Joint_SCARA.png" : "Joint_DELTA.png"};
    }
    if (code == "TQW") {
        return Environment{"set_TQW_Environment", S::Disabled, S::Disabled, S::Disabled, S::Enabled,
                           S::Disabled,           S::Disabled, S::Disabled, S::Disabled, "Joint_TQW.png"};
    }
    if (code == "HXR") {
        return Environment{"set_HXR_Environment", S::Enabled,  S::Enabled,  S::Disabled,      S::Enabled, S::Enabled,
                           S::Disabled,           S::Disabled, S::Disabled, "Joint_Mirel.png"};
    }
    if (code == "MVY") {
        return Environment{
            "set_MVY_Environment", S::Enabled,   S::Enabled,     S::Enabled, S::Enabled, S::Enabled, S::Enabled,
            S::Untouched,          S::Untouched, "Joint_MVY.png"};
    }
    return std::nullopt;
}

// The strings are object names from the teaching form; renaming a button there requires the same
// change here, since the compiler cannot check the match.
QStringList jog_group_widgets(JogGroup group) {
    switch (group) {
    case JogGroup::CartesianXYZ:
        return {"tchXHighBtn", "tchXLowBtn", "tchYHighBtn", "tchYLowBtn", "tchZHighBtn", "tchZLowBtn"};
    case JogGroup::Rz: return {"tchRzHighBtn", "tchRzLowBtn"};
    case JogGroup::RyRx: return {"tchRyHighBtn", "tchRyLowBtn", "tchRxHighBtn", "tchRxLowBtn"};
    case JogGroup::J1J2: return {"tchJ1HighBtn", "tchJ1LowBtn", "tchJ2HighBtn", "tchJ2LowBtn"};
    case JogGroup::J3J4: return {"tchJ3HighBtn", "tchJ3LowBtn", "tchJ4HighBtn", "tchJ4LowBtn"};
    case JogGroup::J5J6: return {"tchJ5HighBtn", "tchJ5LowBtn", "tchJ6HighBtn", "tchJ6LowBtn"};
    case JogGroup::Home: return {"tchMoveToHome"};
    case JogGroup::HandAlignEncReset: return {"tchMoveToHandAlign", "tchMoveToEncReset"};
    }
    return {};
}

// Joins the button groups a model uses with the move and path buttons. For TQW that is 4 J1/J2
// buttons, 2 move buttons and 2 path buttons, 8 names in all. An unknown code gives an empty list.
QStringList servo_set(const QString& code) {
    const QStringList moves = {"tchMoveBackToBtn", "tchMoveToBtn"};
    const QStringList path = {"tchRunTarget_Cycle", "tchRunTarget_Step"};
    if (code == "HXK" || code == "MVY") {
        return jog_group_widgets(JogGroup::CartesianXYZ) + jog_group_widgets(JogGroup::Rz) +
               jog_group_widgets(JogGroup::RyRx) + jog_group_widgets(JogGroup::J1J2) +
               jog_group_widgets(JogGroup::J3J4) + jog_group_widgets(JogGroup::J5J6) + moves +
               QStringList{"tchMoveToHome", "tchMoveToHandAlign", "tchMoveToEncReset"} + path;
    }
    if (code == "HXM" || code == "HXN") {
        return jog_group_widgets(JogGroup::CartesianXYZ) + jog_group_widgets(JogGroup::Rz) +
               jog_group_widgets(JogGroup::J1J2) + jog_group_widgets(JogGroup::J3J4) + moves +
               QStringList{"tchMoveToHome"} + path;
    }
    if (code == "TQW") return jog_group_widgets(JogGroup::J1J2) + moves + path;
    if (code == "HXR") {
        return jog_group_widgets(JogGroup::Rz) + jog_group_widgets(JogGroup::J1J2) + jog_group_widgets(JogGroup::J3J4) +
               moves + path;
    }
    return {};
}

// A flag of 0 lets either state through, 1 blocks another ApplyOn and 2 blocks another ApplyOff.
// So with the servo on, flag 2 gives ApplyOn and flag 1 gives None, which spares the widgets a
// repeated update.
ServoSetChange servo_set_change(bool servo_on, int servo_flag) {
    if (servo_on && (servo_flag == 0 || servo_flag == 2)) return ServoSetChange::ApplyOn;
    if (!servo_on && (servo_flag == 0 || servo_flag == 1)) return ServoSetChange::ApplyOff;
    return ServoSetChange::None;
}

QString authority_word(LoginLevel level) {
    switch (level) {
    case LoginLevel::User: return QStringLiteral("USER");
    case LoginLevel::Engineer: return QStringLiteral("ENGINEER");
    case LoginLevel::Expert: return QStringLiteral("EXPERT");
    }
    return {};
}

int setting_frame_height(LoginLevel level) { return level == LoginLevel::Expert ? 281 : 171; }

// Returns a reference into `login`, so the settings object must outlive the result.
const QString& password_hash_of(const LoginSettings& login, LoginLevel level) {
    switch (level) {
    case LoginLevel::User: return login.user_password_hash;
    case LoginLevel::Engineer: return login.engineer_password_hash;
    case LoginLevel::Expert: break;
    }
    return login.expert_password_hash;
}

// All levels share one login identifier; the level decides just which stored hash the password is
// checked against.
bool login_matches(const LoginSettings& login, LoginLevel level, const QString& id, const QString& password) {
    // The hash is always checked, so a wrong identifier takes as long as a wrong password.
    const bool password_ok = password_matches(password, password_hash_of(login, level));
    return password_ok && id == login.login_id;
}

}  // namespace pendant
