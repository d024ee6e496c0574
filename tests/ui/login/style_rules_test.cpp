// Model identification, version check, environments, servo sets and login rules.
#include "common/password_hash.h"
#include "tests/support/qt_print.h"
#include "ui/login/style_sheet_rules.h"

#include <gtest/gtest.h>

namespace pendant {
namespace {

// Exercises the login area's rule functions as plain calls on values, with no form, session or
// event loop. Model strings go in as read from the controller for the version check, while the
// table, environment and servo set lookups take a three-letter prefix. The tests share no state
// and can run in any order. Expected texts are written out in full, so a change of wording in the
// rules shows up here.
TEST(VersionCheck, SupportedModelsByVersion) {
    struct Case {
        QString model, version;
        VersionCheck outcome;
        QString history;
    };
    // The rows sit on both sides of each limit: HXK fails at V123 and passes at V124, HXR passes
    // at V152 and fails at V153. A failed version names the number in the text and a failed model
    // names the prefix. "Vx" has no number and is reported as 0, so it ends as a version error.
    const std::vector<Case> cases = {
        {"HXK0605P", "V123", VersionCheck::VersionError,
         "version check Fail, TP version 1.0.4.0 doesn't support 123 MCS version"},
        {"HXM0400A", "V130", VersionCheck::ModelError,
         "version check Fail, TP version 1.0.4.0 doesn't support HXM model"},
        {"HXR0400", "V153", VersionCheck::ModelError,
         "version check Fail, TP version 1.0.4.0 doesn't support HXR model"},
        {"HXR0400", "V152", VersionCheck::Pass, ""},
        {"HXP0100", "V153", VersionCheck::Pass, ""},
        {"HXK0605P", "V124", VersionCheck::Pass, ""},
        {"TQW0200", "V100", VersionCheck::VersionError,
         "version check Fail, TP version 1.0.4.0 doesn't support 100 MCS version"},
        {"ABC", "V153", VersionCheck::ModelError, "version check Fail, TP version 1.0.4.0 doesn't support ABC model"},
        {"HXK0605P", "Vx", VersionCheck::VersionError,
         "version check Fail, TP version 1.0.4.0 doesn't support 0 MCS version"},
    };
    for (const Case& c : cases) {
        const RobotVersionCheck r = check_version_rule(c.model, c.version);
        EXPECT_EQ(r.outcome, c.outcome) << c.model.toStdString() << " " << c.version.toStdString();
        EXPECT_EQ(r.history_line, c.history);
    }
    // The operator's notice is a fixed text for each kind of failure, unlike the history line,
    // which carries the model or version.
    EXPECT_EQ(check_version_rule("HXM0400A", "V130").notice_text, "Doesn't support this Robot type");
    EXPECT_EQ(check_version_rule("HXK0605P", "V123").notice_text, "Doesn't support this MCS Version");
}

TEST(ModelTable, PagesNamesAndAxes) {
    EXPECT_EQ(model_entry("HXK").page, "VaroPage");
    EXPECT_EQ(model_name_text(model_entry("HXK"), "HXK0605P"), "HXK0605P");
    // MVY shows its prefix alone, while HXK above shows the whole model string.
    EXPECT_EQ(model_name_text(model_entry("MVY"), "MVY1234"), "MVY");
    EXPECT_EQ(model_entry("MVY").axes, "6 (1 + 5axis SCARA)");
    // An unknown prefix still yields an entry, so callers get a page and a label without testing
    // for a missing model.
    const ModelEntry& none = model_entry("XYZ");
    EXPECT_EQ(none.page, "NonePage");
    EXPECT_EQ(none.name_label, "linearModelName_4");
    EXPECT_EQ(model_name_text(none, "XYZ"), "None");
    EXPECT_EQ(none.axes, "0");
}

TEST(Environments, EnabledGroupsAndServoSets) {
    // HXP has no environment although the version check accepts it, so the optional must be tested
    // before it is dereferenced.
    EXPECT_FALSE(environment_for("HXP").has_value());
    EXPECT_FALSE(environment_for("").has_value());
    const Environment scara = *environment_for("HXM");
    EXPECT_EQ(scara.ryrx, GroupState::Disabled);
    EXPECT_EQ(scara.j56, GroupState::Disabled);
    // Untouched differs from Disabled: the group is left in whatever state it has.
    EXPECT_EQ(scara.home, GroupState::Untouched);
    EXPECT_EQ(environment_for("HXN")->joint_picture, "Joint_DELTA.png");
    EXPECT_EQ(environment_for("TQW")->xyz, GroupState::Disabled);
    EXPECT_EQ(environment_for("TQW")->j12, GroupState::Enabled);

    EXPECT_EQ(servo_set("HXK").size(), 31);
    EXPECT_EQ(servo_set("MVY"), servo_set("HXK"));
    // SCARA and delta: Ry, Rx, J5 and J6 stay out of the servo set.
    for (const char* name : {"tchRyHighBtn", "tchRxLowBtn", "tchJ5HighBtn", "tchJ6LowBtn", "tchMoveToEncReset"}) {
        EXPECT_FALSE(servo_set("HXM").contains(name)) << name;
    }
    EXPECT_TRUE(servo_set("HXN").contains("tchMoveToHome"));
    // QStringList compares element by element, so the order of the names counts as well as their
    // presence.
    EXPECT_EQ(servo_set("TQW"),
              (QStringList{"tchJ1HighBtn", "tchJ1LowBtn", "tchJ2HighBtn", "tchJ2LowBtn", "tchMoveBackToBtn",
                           "tchMoveToBtn", "tchRunTarget_Cycle", "tchRunTarget_Step"}));
    EXPECT_TRUE(servo_set("HXP").isEmpty());
}

TEST(ServoWatcher, EachChangeAppliedOnce) {
    // The second argument is what was applied last: 1 for on, 2 for off, 0 for neither. A change
    // results when it disagrees with the servo state, so (true, 2) applies on and (true, 1) does
    // nothing.
    EXPECT_EQ(servo_set_change(true, 0), ServoSetChange::ApplyOn);
    EXPECT_EQ(servo_set_change(true, 2), ServoSetChange::ApplyOn);
    EXPECT_EQ(servo_set_change(true, 1), ServoSetChange::None);
    EXPECT_EQ(servo_set_change(false, 0), ServoSetChange::ApplyOff);
    EXPECT_EQ(servo_set_change(false, 1), ServoSetChange::ApplyOff);
    EXPECT_EQ(servo_set_change(false, 2), ServoSetChange::None);
    EXPECT_EQ(servo_set_change(true, -1), ServoSetChange::None);  // not ready yet
}

TEST(LoginRules, LevelPasswordsAreSeparateAndHashed) {
    LoginSettings login;
    login.login_id = "admin";
    login.user_password_hash = hash_password("user-pw");
    login.expert_password_hash = hash_password("expert-pw");
    EXPECT_TRUE(login_matches(login, LoginLevel::User, "admin", "user-pw"));
    EXPECT_FALSE(login_matches(login, LoginLevel::Expert, "admin", "user-pw"));  // another level's password
    // Both the identifier and the password are case sensitive.
    EXPECT_FALSE(login_matches(login, LoginLevel::User, "Admin", "user-pw"));
    EXPECT_FALSE(login_matches(login, LoginLevel::User, "admin", "User-pw"));
    EXPECT_FALSE(login_matches(login, LoginLevel::Engineer, "admin", ""));  // no password set: nobody gets in
    EXPECT_EQ(setting_frame_height(LoginLevel::Expert), 281);
    EXPECT_EQ(setting_frame_height(LoginLevel::User), 171);
    EXPECT_EQ(setting_frame_height(LoginLevel::Engineer), 171);
    EXPECT_EQ(authority_word(LoginLevel::Engineer), "ENGINEER");
}

}  // namespace
}  // namespace pendant
