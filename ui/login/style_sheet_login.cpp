// Login and authority: the login dialog, the three levels, logout on request and on the key
// switch turning to auto.
#include "ui/login/style_sheet.h"

#include "common/app_log.h"
#include "common/guarded.h"
#include "common/gui_post.h"
#include "device/event_record.h"
#include "ui/widgets/resource_paths.h"
#include "ui/shell/style.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace pendant {
namespace {

constexpr int kBlankWidth = 205;

}  // namespace

void Style_sheet::Login_Open() {
    actionLogin_->setChecked(false);
    if (version_error_) return;  // nothing to log into: only the settings stay reachable
    if (session_.login_check.load() == 0) {
        const int mode = key_mode();
        if (mode == 3) {
            LOG_INFO("Action_login");
            pageList_->setCurrentWidget(find<QWidget>(QStringLiteral("loginPage")));
            actionHome_->setEnabled(false);
            login_dialog_->show();
            login_dialog_->raise();
        } else if (mode == 0 && setup_.msgbox != nullptr) {
            setup_.msgbox->Popup_MsgBox(QStringLiteral("Failed to Login"),
                                        QStringLiteral("Please switch to Teach mode first"));
        }
        return;
    }
    LOG_INFO("Action_logout");
    check_logout(key_mode());
}

void Style_sheet::Login_Cancel() { login_dialog_->close(); }

void Style_sheet::close_login_dialog() {
    if (login_dialog_) login_dialog_->close();
}

void Style_sheet::Login_Check() {
    if (login_checking_) return;  // the press before is still being checked
    const QString time = now_text();
    LoginLevel level;
    if (user_check_->isChecked()) {
        level = LoginLevel::User;
    } else if (engineer_check_->isChecked()) {
        level = LoginLevel::Engineer;
    } else if (expert_check_->isChecked()) {
        level = LoginLevel::Expert;
    } else {
        return;
    }
    const QString id = id_line_->text();
    login_checking_ = true;
    if (login_button_ != nullptr) login_button_->setEnabled(false);
    // The password hash takes a good part of a second on the pendant's board: it is worked out
    // beside the event loop and the answer comes back to the GUI thread.
    if (login_worker_.joinable()) login_worker_.join();  // the check before has posted its answer
    login_worker_ = std::jthread([this, alive = std::weak_ptr<bool>(alive_), login = setup_.login, level, id,
                                  password = pw_line_->text(), time](std::stop_token stop) {
        bool matches = false;
        try {
            matches = login_matches(login, level, id, password);
        } catch (const std::exception& e) {
            LOG_WARNING("login check: {}", e.what());
        }
        if (stop.stop_requested()) return;
        post_to_gui([this, alive, matches, level, id, time] {
            if (alive.expired()) return;
            run_guarded("Login_Check", [&] { finish_login(matches, level, id, time); });
        });
    });
}

void Style_sheet::finish_login(bool matches, LoginLevel level, const QString& id, const QString& time) {
    login_checking_ = false;
    if (login_button_ != nullptr) login_button_->setEnabled(true);
    // Closed while the password was checked (the key switch went to auto, Cancel, a logout):
    // the answer comes too late to log anyone in.
    if (const QDialog* dialog = login_dialog_.data(); dialog == nullptr || !dialog->isVisible()) {
        LOG_INFO("login check: the login dialog was closed meanwhile; nobody is logged in");
        return;
    }
    const QString word = authority_word(level);
    if (!matches) {
        // The typed password is never written anywhere.
        write_history(QStringLiteral("login failed ") + word + QLatin1Char(' ') + id, time);
        tell_login_event(events::code::kLoginFailed, QStringLiteral("login failed ") + word + QLatin1Char(' ') + id);
        failure_box_->open();
        return;
    }
    // A password left in the field would let the next person in with one press.
    pw_line_->clear();
    login_dialog_->close();
    LOG_INFO("{}", word.toStdString());
    session_.Authority.store(std::make_shared<const std::string>(word.toStdString()));
    session_.User_Name.store(std::make_shared<const std::string>(id.toStdString()));
    write_history(QStringLiteral("login ") + word + QLatin1Char(' ') + id, time);
    tell_login_event(events::code::kLogin, QStringLiteral("login ") + word + QLatin1Char(' ') + id);
    find<QLabel>(QStringLiteral("modeName"))->setText(word);
    find<QLabel>(QStringLiteral("accountLabel2"))->setText(id);
    set_menu_entry(actionTeaching_, true, QStringLiteral("button_icon_menu_teaching.png"));
    set_menu_entry(actionSetting_, true, QStringLiteral("button_icon_menu_setting.png"));
    find<QFrame>(QStringLiteral("settingFrame_2"))->setFixedHeight(setting_frame_height(level));
    session_.login_check.store(1);
    if (setup_.set_blank_width) setup_.set_blank_width(kBlankWidth);
    actionLogin_->setIcon(QIcon(ui::image_path(QStringLiteral("Button_icon/button_icon_menu_home_logout.png"))));
    if (setup_.reset_toolbarStyle) setup_.reset_toolbarStyle();
    actionLogin_->setText(QStringLiteral("Logout"));
    actionHome_->setEnabled(true);
    pageList_->setCurrentWidget(find<QWidget>(QStringLiteral("mainPage")));
}

void Style_sheet::check_logout(int mode) {
    const QString time = now_text();
    set_menu_entry(actionTeaching_, false, QStringLiteral("button_icon_menu_teaching_disable.png"));
    set_menu_entry(actionSetting_, false, QStringLiteral("button_icon_menu_setting_disable.png"));
    find<QLabel>(QStringLiteral("modeName"))->setText(QStringLiteral("GUEST"));
    find<QLabel>(QStringLiteral("accountLabel2"))->setText(QStringLiteral("guest"));
    const auto authority = session_.Authority.load();
    const auto user = session_.User_Name.load();
    const QString logout = QStringLiteral("logout ") + QString::fromStdString(authority ? *authority : std::string()) +
                           QLatin1Char(' ') + QString::fromStdString(user ? *user : std::string());
    write_history(logout, time);
    tell_login_event(events::code::kLogout, logout);
    pw_line_->clear();
    if (setup_.set_blank_width) setup_.set_blank_width(kBlankWidth);
    actionLogin_->setIcon(QIcon(ui::image_path(QStringLiteral("Button_icon/button_icon_menu_home_login.png"))));
    actionLogin_->setText(QStringLiteral("Login"));
    session_.login_check.store(0);
    if (version_error_) {
        // A pendant that does not support this controller keeps its settings (and so the
        // software update) reachable whatever the key switch does.
        set_menu_entry(actionSetting_, true, QStringLiteral("button_icon_menu_setting.png"));
        actionLogin_->setEnabled(false);
        session_.login_check.store(1);
        actionHome_->setEnabled(true);
        if (mode == 0 && setup_.Action_home) setup_.Action_home();
        close_login_dialog();
        return;
    }
    if (mode == 3) {
        pageList_->setCurrentWidget(find<QWidget>(QStringLiteral("loginPage")));
        actionHome_->setEnabled(false);
    } else if (mode == 0) {
        if (setup_.Action_home) setup_.Action_home();
        close_login_dialog();
    }
}

}  // namespace pendant
