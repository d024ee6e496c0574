// `Style_sheet`: login and authority, robot model identification with its environments and
// version check, and the servo watcher that enables the teach panel's jog and motion controls
// only while the servo is on. The rules live in style_sheet_rules.h; this class applies them
// to the main form.
// Thread rules: GUI thread, except setServo() and the servo watcher thread, which only posts.
#pragma once

#include "common/settings.h"
#include "ui/shell/session.h"
#include "ui/login/style_sheet_rules.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace pendant {

class History;
namespace ui {
class MsgBox;
}

// What Style_sheet needs from the main window. The functions may be empty (their step is then
// skipped and logged once).
struct StyleSheetSetup {
    QWidget* form = nullptr;  // the main window: every form widget is looked up under it
    // The status line: shows an ordinary message there (may be empty).
    std::function<void(const QString&)> show_status;
    History* history = nullptr;
    ui::MsgBox* msgbox = nullptr;
    LoginSettings login;
    std::function<int()> key_mode;  // I_CPU_MODE21: 3 teach, 0 auto
    std::function<void()> Action_home;
    std::function<void()> reset_toolbarStyle;
    std::function<void(int)> set_blank_width;             // the top menu's blank label
    std::function<void(const QString&)> set_io_model;     // I/O controller: its address map
    std::function<void(const QString&)> set_robot_model;  // jog engine: its encoder-reset position
    std::function<QString()> clock;                       // history time text (pendant clock)
    // The event log: a login ("LOGIN"), a refused one ("LOGIN FAILED") or a logout ("LOGOUT"),
    // with the history line's text.
    std::function<void(const QString& code, const QString& text)> login_event;
    QString forms_dir;  // "" = the run-time forms folder
};

// Gives the four servo overlay labels of `form` their look and opacity.
void apply_overlay_look(QWidget* form, double opacity);

class Style_sheet {
public:
    // Loads the login dialog, sets the model pictures and starts the servo watcher. Throws
    // ui::FormError when a widget it needs is missing. `session` must outlive this object.
    Style_sheet(ui::Session& session, StyleSheetSetup setup);
    ~Style_sheet();
    Style_sheet(const Style_sheet&) = delete;
    Style_sheet& operator=(const Style_sheet&) = delete;

    // --- login and authority ---
    void Login_Open();
    // Checks the typed password beside the event loop; the login (or its refusal) follows on the
    // GUI thread, the Login button disabled meanwhile.
    void Login_Check();
    [[nodiscard]] bool login_checking() const { return login_checking_; }
    void Login_Cancel();
    // `mode`: 3 teach, 0 auto, anything else: none.
    void check_logout(int mode);
    [[nodiscard]] QDialog* login_dialog() const { return login_dialog_; }
    [[nodiscard]] QMessageBox* login_failure_box() const { return failure_box_; }
    void close_login_dialog();

    // --- model identification (the status poller posts these once) ---
    void set_manipSerial(const QString& text);
    void set_manipType(const QString& model_name);
    void parsingHWVersion(const QString& bit0, const QString& bit1, const QString& bit2, const QString& bit3);
    void set_robotVersion(const QString& version, const QString& build);
    void check_Version(const QString& model_name, const QString& version_text);
    void Activate_JogBtn(const QString& code);
    void apply_environment(const QString& code);
    // True after a version or model error: the pendant stays in its settings-only state.
    [[nodiscard]] bool version_error() const { return version_error_; }

    // --- servo watcher ---
    void setServo(bool on);
    [[nodiscard]] ui::Session& session() const { return session_; }
    // Applies the servo set once per change of the servo state; returns the change made.
    ServoSetChange update_tchBtnEnable(bool servo_on, int servo_flag, const QString& code);
    void set_opacity_tchbtn(double opacity);

private:
    template <class T>
    T* find(const QString& name) const {
        T* found = setup_.form ? setup_.form->template findChild<T*>(name) : nullptr;
        if (found == nullptr) throw_missing(name, T::staticMetaObject.className());
        return found;
    }
    [[noreturn]] void throw_missing(const QString& name, const char* kind) const;
    void write_history(const QString& entry, const QString& time);
    void tell_login_event(const char* code, const QString& text);
    [[nodiscard]] QString now_text() const;
    [[nodiscard]] int key_mode() const;
    void set_menu_entry(QAction* action, bool enabled, const QString& icon);
    void set_group(JogGroup group, GroupState state);
    void thread_check_servo(std::stop_token stop);
    void finish_login(bool matches, LoginLevel level, const QString& id, const QString& time);

    ui::Session& session_;
    StyleSheetSetup setup_;
    QPointer<QDialog> login_dialog_;
    QPointer<QMessageBox> failure_box_;
    QRadioButton* user_check_ = nullptr;
    QRadioButton* engineer_check_ = nullptr;
    QRadioButton* expert_check_ = nullptr;
    QLineEdit* id_line_ = nullptr;
    QLineEdit* pw_line_ = nullptr;
    QAction* actionHome_ = nullptr;
    QAction* actionLogin_ = nullptr;
    QAction* actionTeaching_ = nullptr;
    QAction* actionSetting_ = nullptr;
    QStackedWidget* pageList_ = nullptr;
    QPushButton* login_button_ = nullptr;
    bool version_error_ = false;
    bool login_checking_ = false;
    // Posted login answers reach this object only while it lives (GUI thread).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::jthread servo_watcher_;
    std::jthread login_worker_;
};

}  // namespace pendant
