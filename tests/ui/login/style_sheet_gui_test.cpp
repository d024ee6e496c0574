// Style_sheet on the real main form: login levels with hashed passwords and their history
// lines, model identification and the version error state, and the servo watcher.
#include "common/password_hash.h"
#include "device/history.h"
#include "tests/support/qt_print.h"
#include "tests/support/wait_until.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/widgets/form_loader.h"
#include "ui/shell/style.h"
#include "ui/login/style_sheet.h"

#include <gtest/gtest.h>

#include <array>

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

namespace pendant {
namespace {

// Drives Style_sheet on the form loaded from TP_9.ui, pressing its widgets as an operator would
// and reading the results back from widgets, session and history file. The fixture gives each test
// its own temporary folder, form and session, and hands Style_sheet callbacks that read or write
// fixture fields. A test changes the key switch by assigning key_mode and sees calls to
// Action_home in home_count. Login answers and servo changes arrive through the event loop, so
// tests wait for them before checking. The forms are found through PENDANT_SOURCE_DIR, which must
// be set for the load to find its folder.
QString forms_dir() { return qEnvironmentVariable("PENDANT_SOURCE_DIR") + QStringLiteral("/_uiFiles"); }

// Owns all that Style_sheet points to. The setup holds raw pointers to the form, history and
// message box and callbacks that capture the fixture, so these must outlive style.
class StyleSheetForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The history must exist before make_style, which stores its raw pointer in the setup.
        history = std::make_unique<History>(nullptr, dir.path());
        make_style(nullptr);
    }
    // The Style_sheet on the form; with `msgbox` its notices are shown there.
    void make_style(ui::MsgBox* msgbox) {
        // Drops the old object before the new one is built on the same form. A plain assignment
        // would build the new one first, and two would be attached to the same widgets for a
        // while.
        style.reset();
        StyleSheetSetup setup;
        setup.form = form.root();
        setup.show_status = [this](const QString& text) { status.setText(text); };
        setup.history = history.get();
        setup.login.login_id = "admin";
        // Only the User and Expert levels get a password; the Engineer hash keeps its default.
        setup.login.user_password_hash = hash_password("user-pw");
        setup.login.expert_password_hash = hash_password("expert-pw");
        // Reads the field at each call, so a test can turn the key switch after the object is
        // built.
        setup.key_mode = [this] { return key_mode; };
        setup.Action_home = [this] { ++home_count; };
        setup.set_robot_model = [this](const QString& name) { robot_model = name; };
        setup.clock = [] { return QStringLiteral("2024-03-05 09:07:30"); };
        setup.forms_dir = forms_dir();
        setup.msgbox = msgbox;
        style = std::make_unique<Style_sheet>(session, std::move(setup));
    }
    // key_mode, home_count and robot_model are declared after style and would be destroyed before
    // it. Resetting style here ends its callbacks while the fields they use are still alive.
    void TearDown() override { style.reset(); }

    // Finds a widget or action of the main form by type and object name. It throws instead of
    // returning null, so a renamed widget fails the test with its name and callers can use the
    // result directly.
    template <class T>
    T* w(const char* name) {
        T* found = form.root()->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) throw std::runtime_error(std::string("main form has no ") + name);
        return found;
    }
    QDialog& dialog() {
        QDialog* d = style->login_dialog();
        if (d == nullptr) throw std::runtime_error("no login dialog");
        return *d;
    }
    template <class T>
    T& in_dialog(const char* name) {
        T* found = dialog().findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) throw std::runtime_error(std::string("login dialog has no ") + name);
        return *found;
    }
    // The box is fetched anew at each call, and a missing one ends the test with a message instead
    // of a null access.
    QMessageBox& failure_box() {
        QMessageBox* box = style->login_failure_box();
        if (box == nullptr) throw std::runtime_error("no login failure box");
        return *box;
    }
    // Fills in the open dialog, presses Login and returns once the answer has been handled, so
    // callers can check session and widgets at once. The level button must belong to the open
    // dialog. A timeout after 10000 is recorded as a failure, but the test goes on.
    void log_in(QRadioButton& level, const QString& id, const QString& password) {
        level.setChecked(true);
        in_dialog<QLineEdit>("ID_QLine").setText(id);
        in_dialog<QLineEdit>("PW_QLine").setText(password);
        in_dialog<QPushButton>("Login_Button").click();
        // The password is checked beside the event loop; its answer comes back to it.
        EXPECT_TRUE(test::wait_until([this] { return !style->login_checking(); }, 10000)) << "no answer to the login";
    }
    QRadioButton& radio(const char* name) { return in_dialog<QRadioButton>(name); }
    // Returns the history lines without what stands before their first tab, so expectations need
    // only the text after it. A file that cannot be opened gives an empty list, the same result as
    // a file with no lines.
    QStringList history_entries() {
        QFile file(history->file_path(1));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList entries;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
            // section counts fields from 0, so field 1 onward is kept: "a\tb\tc" becomes "b\tc".
            entries << line.section('\t', 1);
        }
        return entries;
    }

    // Declared first and therefore destroyed last, after the history that writes into it.
    test::TempDir dir;
    ui::Form form = ui::Form::load(QStringLiteral("TP_9.ui"), nullptr, forms_dir());
    QLabel status;
    ui::MsgBox msg_box;
    std::unique_ptr<History> history;
    ui::Session session;
    std::unique_ptr<Style_sheet> style;
    // 3 is the key switch in teach mode and 0 is automatic; the login dialog opens only in teach
    // mode.
    int key_mode = 3;
    int home_count = 0;
    QString robot_model;
};

// Enters the Expert password with the User level selected, so the right identifier and a password
// valid elsewhere must still fail.
TEST_F(StyleSheetForm, AnotherLevelsPasswordIsRefusedAndNeverWritten) {
    style->Login_Open();
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(w<QStackedWidget>("pageList")->currentWidget()->objectName(), "loginPage");
    EXPECT_FALSE(w<QAction>("actionHome")->isEnabled());
    log_in(radio("User_check"), "admin", "expert-pw");
    EXPECT_EQ(session.login_check.load(), 0);
    EXPECT_TRUE(failure_box().isVisible());
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(history_entries(), QStringList{"login failed USER admin"});
    // Reads the raw file again because history_entries cuts off the start of each line; the
    // password must not be in that part either.
    QFile file(history->file_path(1));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("expert-pw"));
}

// The Login entry in automatic mode says why it cannot open; Cancel closes the dialog and
// logs nobody in. Neither writes a history line.
TEST_F(StyleSheetForm, LoginRefusedInAutoModeAndCancelledInTeachMode) {
    // Rebuilds the object with a message box, since SetUp passes none and this test reads the
    // notice.
    make_style(&msg_box);
    key_mode = 0;
    QString title, text;
    // The handler is set before Login_Open so that it is in place when the notice appears. It
    // copies the title and text while the box is open, then closes it with its first button.
    test::when_box_opens([&](QMessageBox& shown) {
        title = shown.windowTitle();
        text = shown.text();
        shown.buttons().value(0)->click();
    });
    style->Login_Open();
    EXPECT_EQ(title, "Failed to Login");
    EXPECT_EQ(text, "Please switch to Teach mode first");
    EXPECT_FALSE(dialog().isVisible());
    // A refused login must leave the page alone too, not only keep the dialog shut.
    EXPECT_NE(w<QStackedWidget>("pageList")->currentWidget()->objectName(), "loginPage");

    key_mode = 3;
    style->Login_Open();
    ASSERT_TRUE(dialog().isVisible());
    // An identifier typed before Cancel must not reach the session or the mode label.
    in_dialog<QLineEdit>("ID_QLine").setText("admin");
    in_dialog<QPushButton>("Login_Cancel").click();
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(session.login_check.load(), 0);
    EXPECT_EQ(w<QLabel>("modeName")->text(), "GUEST");
    EXPECT_EQ(w<QAction>("actionLogin")->text(), "Login");
    EXPECT_EQ(history_entries(), QStringList());
}

// The password is checked beside the event loop: a dialog closed before the answer (Cancel, the
// key switch to auto) logs nobody in with it.
TEST_F(StyleSheetForm, ALoginClosedWhileItsPasswordIsCheckedLogsNobodyIn) {
    make_style(&msg_box);
    // Both ways of closing run on the same object, Cancel first. The second pass also shows that
    // an abandoned check does not stop the dialog from opening again.
    for (const bool by_key_switch : {false, true}) {
        style->Login_Open();
        ASSERT_TRUE(dialog().isVisible());
        radio("User_check").setChecked(true);
        in_dialog<QLineEdit>("ID_QLine").setText("admin");
        in_dialog<QLineEdit>("PW_QLine").setText("user-pw");
        // Pressed directly because log_in would wait for the answer, and the dialog has to close
        // before it arrives.
        in_dialog<QPushButton>("Login_Button").click();
        if (by_key_switch) {
            // The mode travels as the argument here; key_mode stays 3, so the next Login_Open
            // would still be allowed.
            style->check_logout(0);
        } else {
            in_dialog<QPushButton>("Login_Cancel").click();
        }
        // Waits for the late answer to come in. Checking the session earlier would pass even if
        // that answer logged somebody in.
        ASSERT_TRUE(test::wait_until([this] { return !style->login_checking(); }, 10000));
        EXPECT_EQ(session.login_check.load(), 0) << (by_key_switch ? "key switch" : "cancel");
        EXPECT_EQ(w<QLabel>("modeName")->text(), "GUEST");
        // The button must be usable again after an abandoned check, or no later login could be
        // started.
        EXPECT_TRUE(in_dialog<QPushButton>("Login_Button").isEnabled());
    }
}

// A TQW names its gripper and door signals on the teach panel's outputs and the I/O page.
TEST_F(StyleSheetForm, TqwNamesItsSignalsOnTheTeachingAndIoPages) {
    style->set_manipType("TQW0200");
    QStringList panel;
    // The temporary byte array lives until the end of the whole expression, which is long enough
    // for the lookup in w.
    for (int i = 1; i <= 6; ++i) panel << w<QAbstractButton>(QStringLiteral("tchOutBtn_%1").arg(i).toLatin1())->text();
    EXPECT_EQ(panel, (QStringList{"GripON", "GripOFF", "D1ON", "D1OFF", "D2ON", "D2OFF"}));
    auto* inputs = w<QTableWidget>("DITable");
    QStringList input_captions;
    for (int k = 0; k < 16; ++k) {
        // Captions alternate between rows 0 and 3, two to a column. For k = 5 the cell is row 3,
        // column 2, which holds "Jnt_L-"; k = 15 gives row 3, column 7.
        const QTableWidgetItem* item = inputs->item(k % 2 == 0 ? 0 : 3, k / 2);
        // A cell without an item becomes a marker, so the comparison below shows which caption is
        // missing.
        input_captions << (item != nullptr ? item->text() : QStringLiteral("<none>"));
    }
    EXPECT_EQ(input_captions, (QStringList{"C_H", "C_L+", "C_L-", "Jnt_H", "Jnt_L+", "Jnt_L-", "Grip1", "Grip2", "Up",
                                           "D_A1", "D_A2", "D_A3", "D_A4", "Down", "Resrv1", "Resrv2"}));
    auto* outputs = w<QTableWidget>("DOTable_1");
    QStringList output_captions;
    for (int c = 0; c < 6; ++c)
        output_captions << (outputs->item(0, c) != nullptr ? outputs->item(0, c)->text() : "<none>");
    EXPECT_EQ(output_captions, (QStringList{"G_ON", "G_OFF", "D1ON", "D1OFF", "D2ON", "D2OFF"}));
    EXPECT_TRUE(w<QPushButton>("DOExtendOutputPushBtn")->isEnabled());
}

TEST_F(StyleSheetForm, ExpertThenUserSetTheFrameAndLogoutKeepsTheLastAuthority) {
    style->Login_Open();
    log_in(radio("Expert_check"), "admin", "expert-pw");
    EXPECT_EQ(session.login_check.load(), 1);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(w<QFrame>("settingFrame_2")->height(), 281);
    EXPECT_EQ(w<QLabel>("modeName")->text(), "EXPERT");
    EXPECT_EQ(w<QLabel>("accountLabel2")->text(), "admin");
    EXPECT_TRUE(w<QAction>("actionTeaching")->isEnabled());
    EXPECT_TRUE(w<QAction>("actionSetting")->isEnabled());
    // The same entry serves both directions, and its text tells the operator which one comes next.
    EXPECT_EQ(w<QAction>("actionLogin")->text(), "Logout");
    EXPECT_EQ(w<QStackedWidget>("pageList")->currentWidget()->objectName(), "mainPage");
    // The password does not stay in the dialog for the next person.
    EXPECT_TRUE(in_dialog<QLineEdit>("PW_QLine").text().isEmpty());

    style->Login_Open();  // logged in: the entry logs out (key switch in teach)
    EXPECT_EQ(session.login_check.load(), 0);
    EXPECT_EQ(w<QLabel>("modeName")->text(), "GUEST");
    EXPECT_FALSE(w<QAction>("actionTeaching")->isEnabled());
    // Logging out through the entry ends on the login page, with the dialog's next opening left to
    // another press.
    EXPECT_EQ(w<QStackedWidget>("pageList")->currentWidget()->objectName(), "loginPage");

    // Nobody is logged in now, so the same call opens the dialog instead of logging out.
    style->Login_Open();
    log_in(radio("User_check"), "admin", "user-pw");
    // The frame was 281 high after the Expert login, so 171 shows that each login sets it anew.
    EXPECT_EQ(w<QFrame>("settingFrame_2")->height(), 171);

    key_mode = 0;
    style->check_logout(0);
    style->check_logout(0);  // a second logout keeps the last login's authority and identifier
    // The count covers the whole test: two logins, one logout through the entry and two through
    // the key switch reach Action_home twice in all.
    EXPECT_EQ(home_count, 2);
    EXPECT_EQ(history_entries(), (QStringList{"login EXPERT admin", "logout EXPERT admin", "login USER admin",
                                              "logout USER admin", "logout USER admin"}));
}

TEST_F(StyleSheetForm, ModelIdentificationAndVersionErrorKeepsSettingsReachable) {
    // Only the first line of the serial text is to be kept, in the label and in the history's
    // controller data.
    style->set_manipSerial("SIM-000001\nsecond line");
    style->set_manipType("HXK0605P");
    // One bit at a time, so each place of the label shows which bit it holds (bit3 first).
    const std::array<std::pair<std::array<const char*, 4>, const char*>, 4> hw_cases = {{
        {{"1", "0", "0", "0"}, "0001"},
        {{"0", "1", "0", "0"}, "0010"},
        {{"0", "0", "1", "0"}, "0100"},
        {{"0", "0", "0", "1"}, "1000"},
    }};
    for (const auto& [bits, shown] : hw_cases) {
        // The arguments run from the lowest bit up while the label reads from the highest down, so
        // "1", "0", "0", "0" shows as "0001".
        style->parsingHWVersion(bits[0], bits[1], bits[2], bits[3]);
        EXPECT_EQ(w<QLabel>("HWVersion")->text(), shown);
    }
    style->set_robotVersion("V153", "20240501");
    EXPECT_EQ(w<QLabel>("serialNum")->text(), "SIM-000001");
    EXPECT_EQ(history->controllerData(), "SIM-000001");
    EXPECT_EQ(w<QStackedWidget>("modelWidget")->currentWidget()->objectName(), "VaroPage");
    EXPECT_EQ(w<QLabel>("varoModelName")->text(), "HXK0605P");
    EXPECT_EQ(w<QLabel>("axisNum")->text(), "6");
    EXPECT_EQ(w<QLabel>("MCSVersion")->text(), "V153, 20240501");
    EXPECT_EQ(robot_model, "HXK0605P");
    // The session holds the three-letter prefix, whereas the set_robot_model callback received the
    // full model string.
    EXPECT_EQ(*session.MODEL.load(), "HXK");

    // A passing pair comes first, so the error seen below must come from the second call. It also
    // writes no history line, as the single entry further down shows.
    style->check_Version("HXK0605P", "V153");
    EXPECT_FALSE(style->version_error());

    // check_Version judges the model it is given, here a different one from the HXK0605P
    // identified above.
    style->check_Version("HXM0400A", "V130");
    EXPECT_TRUE(style->version_error());
    EXPECT_EQ(status.text(), "Version Error!\nDoesn't support this Robot type");
    // In the version error state the login is locked while the settings open without one.
    EXPECT_FALSE(w<QAction>("actionLogin")->isEnabled());
    EXPECT_TRUE(w<QAction>("actionSetting")->isEnabled());
    EXPECT_EQ(history_entries(), QStringList{"version check Fail, TP version 1.0.4.0 doesn't support HXM model"});
    // Later key-switch events keep the settings (and the software update) reachable.
    style->check_logout(3);
    style->check_logout(0);
    EXPECT_TRUE(w<QAction>("actionSetting")->isEnabled());
    EXPECT_FALSE(w<QAction>("actionLogin")->isEnabled());
    // Outside the error state a logout disables settings; here it must neither do that nor move to
    // the login page, where nobody could log in.
    EXPECT_NE(w<QStackedWidget>("pageList")->currentWidget()->objectName(), "loginPage");
}

TEST_F(StyleSheetForm, EnvironmentsAndTheServoWatcherFollowEachChange) {
    style->set_manipType("HXM0400A");
    EXPECT_EQ(w<QStackedWidget>("modelWidget")->currentWidget()->objectName(), "ScaraPage");
    // Choosing a SCARA model already disables these buttons, before any servo state is reported.
    EXPECT_FALSE(w<QPushButton>("tchRyHighBtn")->isEnabled());
    EXPECT_FALSE(w<QPushButton>("tchJ6LowBtn")->isEnabled());
    EXPECT_FALSE(w<QPushButton>("tchMoveToEncReset")->isEnabled());

    session.isServoOn.store(true);
    // 0 means that no servo set has been applied yet. With the servo on the watcher applies the on
    // set and records 1.
    session.ServoFlag.store(0);
    ASSERT_TRUE(
        test::wait_until([&] { return session.ServoFlag.load() == 1 && w<QLabel>("tchXYdisableLbl")->isHidden(); }));
    EXPECT_TRUE(w<QPushButton>("tchXHighBtn")->isEnabled());
    EXPECT_TRUE(w<QPushButton>("tchJ4HighBtn")->isEnabled());
    // SCARA: with the servo on, Ry, Rx, J5 and J6 stay disabled.
    EXPECT_FALSE(w<QPushButton>("tchRyHighBtn")->isEnabled());
    EXPECT_FALSE(w<QPushButton>("tchJ5HighBtn")->isEnabled());

    session.isServoOn.store(false);
    // With the servo off and 1 recorded, the states disagree, so the off set is applied and 2
    // recorded. isHidden reads the label's own flag and works even if the form itself is not
    // shown.
    ASSERT_TRUE(
        test::wait_until([&] { return session.ServoFlag.load() == 2 && !w<QLabel>("tchXYdisableLbl")->isHidden(); }));
    EXPECT_FALSE(w<QPushButton>("tchXHighBtn")->isEnabled());
    // An unchanged state changes nothing.
    EXPECT_EQ(style->update_tchBtnEnable(false, 2, "HXM"), ServoSetChange::None);
}

}  // namespace
}  // namespace pendant
