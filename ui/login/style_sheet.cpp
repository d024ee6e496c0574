/*
 * Builds the login dialog and the model pictures, then runs a background thread that switches the
 * servo-dependent controls when the servo state changes. That thread reads the shared session
 * values and posts its widget changes to the GUI thread, where the form is checked again before
 * use. ServoFlag records the state last applied, 1 for on and 2 for off, so a change is applied
 * once. The destructor first invalidates posted login answers and then stops and joins both
 * threads.
 */
#include "ui/login/style_sheet.h"

#include "common/gui_post.h"
#include "common/app_log.h"
#include "common/guarded.h"
#include "device/device.h"
#include "device/history.h"
#include "ui/widgets/form_loader.h"
#include "ui/widgets/resource_paths.h"
#include "ui/shell/style.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pendant {
namespace {

// Nothing notifies this local condition variable and its predicate is always false, so the wait
// ends at the timeout or on a stop request. That lets the destructor join the watcher without
// sitting out a full interval.
void sleep_for(std::chrono::milliseconds duration, const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    cv.wait_for(lock, stop, duration, [] { return false; });
}

QString login_radio_style() {
    return QStringLiteral(
               "QRadioButton { font: bold 14pt \"esamanru\"; }"
               "QRadioButton::indicator { width: 30px; height: 30px; }"
               "QRadioButton::indicator:checked { image: url(%1); }"
               "QRadioButton::indicator:unchecked { image: url(%2); }")
        .arg(ui::image_path(QStringLiteral("QRadioButton/QRadiobutton_checked.png")),
             ui::image_path(QStringLiteral("QRadioButton/QRadiobutton_unchecked.png")));
}

}  // namespace

void Style_sheet::throw_missing(const QString& name, const char* kind) const {
    throw ui::FormError("Style_sheet: the main form has no " + std::string(kind) + " named " + name.toStdString());
}

// The main window's actions and the login widgets are looked up first, and a missing one throws.
// The watcher thread starts last, because it uses the session and setup members at once.
Style_sheet::Style_sheet(ui::Session& session, StyleSheetSetup setup) : session_(session), setup_(std::move(setup)) {
    actionHome_ = find<QAction>(QStringLiteral("actionHome"));
    actionLogin_ = find<QAction>(QStringLiteral("actionLogin"));
    actionTeaching_ = find<QAction>(QStringLiteral("actionTeaching"));
    actionSetting_ = find<QAction>(QStringLiteral("actionSetting"));
    pageList_ = find<QStackedWidget>(QStringLiteral("pageList"));

    ui::Form login = ui::Form::load(QStringLiteral("Login.ui"), setup_.form, setup_.forms_dir);
    user_check_ = login.get<QRadioButton>(QStringLiteral("User_check"));
    engineer_check_ = login.get<QRadioButton>(QStringLiteral("Engineer_check"));
    expert_check_ = login.get<QRadioButton>(QStringLiteral("Expert_check"));
    id_line_ = login.get<QLineEdit>(QStringLiteral("ID_QLine"));
    pw_line_ = login.get<QLineEdit>(QStringLiteral("PW_QLine"));
    pw_line_->setEchoMode(QLineEdit::Password);
    login.get<QLabel>(QStringLiteral("label"))->setPixmap(QPixmap(ui::image_path(QStringLiteral("Main/logo.png"))));
    for (QRadioButton* radio : {user_check_, engineer_check_, expert_check_}) radio->setStyleSheet(login_radio_style());
    login_dialog_ = qobject_cast<QDialog*>(login.root());
    // Changing window flags hides a widget that is showing, so they are set here, before
    // Login_Open shows the dialog.
    login_dialog_->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    login_dialog_->setWindowModality(Qt::ApplicationModal);
    // The form's own height, which ends above the keyboard that types into its fields, so that
    // Login and Cancel stay in sight while typing.
    login_dialog_->setGeometry(QRect(QPoint(89, 95), login_dialog_->size()));
    login_button_ = login.get<QPushButton>(QStringLiteral("Login_Button"));
    QObject::connect(login_button_, &QPushButton::clicked, login_dialog_,
                     [this] { run_guarded("Login_Check", [this] { Login_Check(); }); });
    QObject::connect(login.get<QPushButton>(QStringLiteral("Login_Cancel")), &QPushButton::clicked, login_dialog_,
                     [this] { run_guarded("Login_Cancel", [this] { Login_Cancel(); }); });

    login.release();  // owned by the main window from here on

    // Being a child of the login dialog, the box is deleted with it. It is built once and opened
    // again for each refused login.
    failure_box_ = new ui::PendantBox(ui::BoxLook::Login, login_dialog_);
    failure_box_->setIcon(QMessageBox::Information);
    failure_box_->setWindowTitle(QStringLiteral("Message"));
    failure_box_->setText(QStringLiteral("Please check your ID or password."));
    failure_box_->setStandardButtons(QMessageBox::Ok);
    failure_box_->setObjectName(QStringLiteral("loginFailureBox"));

    // The pictures are loaded up front; set_manipType later only turns to the page of the
    // identified model.
    for (const ModelEntry& entry : model_entries()) {
        find<QLabel>(entry.image_label)->setPixmap(QPixmap(ui::image_path(entry.image)));
    }
    servo_watcher_ = std::jthread([this](std::stop_token stop) { thread_check_servo(std::move(stop)); });
}

// Resetting alive_ first makes a login answer already in the GUI queue return without touching
// this object. A password check in progress runs to its end, sees the stop request and posts
// nothing. This order relies on the destructor running on the GUI thread, where the answers check
// alive_.
Style_sheet::~Style_sheet() {
    alive_.reset();
    login_worker_.request_stop();
    if (login_worker_.joinable()) login_worker_.join();
    servo_watcher_.request_stop();
    if (servo_watcher_.joinable()) servo_watcher_.join();
}

QString Style_sheet::now_text() const { return setup_.clock ? setup_.clock() : pendant_clock_text(); }

// Without a key switch function the mode counts as 3 (teach), so Login_Open shows the dialog
// instead of asking for teach mode.
int Style_sheet::key_mode() const { return setup_.key_mode ? setup_.key_mode() : 3; }

// finish_login and check_logout call this midway, so an exception from the event log is turned
// into a warning and the login or logout still completes.
void Style_sheet::tell_login_event(const char* code, const QString& text) {
    if (!setup_.login_event) return;
    try {
        setup_.login_event(QString::fromLatin1(code), text);
    } catch (const std::exception& e) {
        LOG_WARNING("Style_sheet: login event not logged: {}", e.what());
    }
}

// The entry is handed to History before the save is tried; a failed save leaves a warning and the
// caller carries on.
void Style_sheet::write_history(const QString& entry, const QString& time) {
    if (setup_.history == nullptr) return;
    setup_.history->set_historyFile(entry, time);
    try {
        setup_.history->save_historyFile(entry, time);
    } catch (const std::exception& e) {
        LOG_WARNING("Style_sheet: history line \"{}\" not saved: {}", entry.toStdString(), e.what());
    }
}

void Style_sheet::set_menu_entry(QAction* action, bool enabled, const QString& icon) {
    action->setEnabled(enabled);
    action->setIcon(QIcon(ui::image_path(QStringLiteral("Button_icon/") + icon)));
}

// --- servo watcher ---

void Style_sheet::setServo(bool on) { session_.isServoOn.store(on); }

void Style_sheet::set_opacity_tchbtn(double opacity) { apply_overlay_look(setup_.form, opacity); }

// Labels the form lacks are skipped. setGraphicsEffect takes ownership of the new effect and
// deletes the one before, so repeated calls do not pile up effects.
void apply_overlay_look(QWidget* form, double opacity) {
    for (const QString& name : kServoOverlayLabels) {
        auto* label = form->findChild<QLabel*>(name);
        if (label == nullptr) continue;
        auto* effect = new QGraphicsOpacityEffect(label);
        effect->setOpacity(opacity);
        label->setGraphicsEffect(effect);
        const int points = name == QLatin1String("tchPathCheckdisableLbl") ? 14 : 20;
        label->setStyleSheet(
            QStringLiteral("background-color: white; color: black; font: bold %1pt \"esamanru\";").arg(points));
    }
}

ServoSetChange Style_sheet::update_tchBtnEnable(bool servo_on, int servo_flag, const QString& code) {
    const ServoSetChange change = servo_set_change(servo_on, servo_flag);
    if (change == ServoSetChange::None) return change;
    // Stored before the widget update is posted, so the watcher's next round compares against the
    // new state and does not post the same change again.
    session_.ServoFlag.store(change == ServoSetChange::ApplyOn ? 1 : 2);
    const bool on = change == ServoSetChange::ApplyOn;
    QPointer<QWidget> form = setup_.form;
    // The lambda holds a QPointer and copies, not this, so it can still run after the Style_sheet
    // is gone; a deleted form makes it return.
    post_to_gui([form, on, code] {
        if (!form) return;
        for (const QString& name : kServoOverlayLabels) {
            // The overlay labels show while the servo is off and hide while it is on, the reverse
            // of the controls below.
            if (QWidget* label = form->findChild<QWidget*>(name)) label->setVisible(!on);
        }
        for (const QString& name : servo_set(code)) {
            if (QWidget* control = form->findChild<QWidget*>(name)) control->setEnabled(on);
        }
    });
    return change;
}

// Works in stages: wait for ServoFlag to read 0, post the overlay look once, wait for a model
// code, then follow the servo. The code decides which controls belong to the servo set, so no
// control is switched before it is known.
void Style_sheet::thread_check_servo(std::stop_token stop) {
    // An exception leaving a thread function would end the whole program, so it is caught and
    // logged here.
    try {
        while (!stop.stop_requested() && session_.ServoFlag.load() != 0)
            sleep_for(std::chrono::milliseconds(300), stop);
        if (stop.stop_requested()) return;
        QPointer<QWidget> form = setup_.form;
        post_to_gui([form] {
            if (form) apply_overlay_look(form, 0.8);
        });
        while (!stop.stop_requested() && !session_.MODEL.load()) sleep_for(std::chrono::milliseconds(300), stop);
        while (!stop.stop_requested()) {
            // The shared pointer keeps this string alive even if another thread stores a new code
            // meanwhile.
            const std::shared_ptr<const std::string> model = session_.MODEL.load();
            const ServoSetChange change = update_tchBtnEnable(session_.isServoOn.load(), session_.ServoFlag.load(),
                                                              QString::fromStdString(model ? *model : std::string()));
            // With no change the next look comes after 200 ms; after a change it comes after 100
            // ms.
            sleep_for(std::chrono::milliseconds(change == ServoSetChange::None ? 200 : 100), stop);
        }
    } catch (const std::exception& e) {
        LOG_WARNING("Style_sheet servo watcher: {}", e.what());
    }
}

}  // namespace pendant
