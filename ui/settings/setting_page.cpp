/*
 * Runs the settings page: device test buttons, the clock display, setting both clocks, the
 * after-sales details, history lines and the plant link message. The constructor looks up the
 * form's widgets by name and Setting_init connects the buttons to their handlers. Setting the time
 * checks the typed fields, writes the pendant clock directly and only then hands the controller
 * clock to the controller service, whose reply shows the final message. The after-sales details go
 * to a file before the labels change. Most handlers log an exception rather than let it reach Qt's
 * event loop.
 */
#include "ui/settings/setting_page.h"

#include "common/atomic_file.h"
#include "common/app_log.h"
#include "device/device.h"
#include "device/history.h"
#include "maintenance/package_check.h"
#include "maintenance/version.h"
#include "ui/settings/clock_fields.h"
#include "link/controller_service.h"
#include "ui/shell/window_frame.h"
#include "ui/shell/style.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace pendant {
namespace {

const QString kAsInfoFile = QStringLiteral("asInfo.txt");
// A clock that did not take the time the operator set, and why.
QString clock_failure_text(const QString& clock, const QString& why) {
    return QStringLiteral("The %1 clock was not set:\n%2\nPlease check the Date/Time!").arg(clock, why);
}

// The order is that of check_clock_fields and of the arguments to RTC1307_TimeWrite, so index i
// means the same field in all three.
const char* const kClockFields[] = {"yearEdit", "monthEdit", "dayEdit", "hourEdit", "minuteEdit", "secondEdit"};
// Editors and displays are paired by index, and this order is also the order of the lines in
// asInfo.txt.
const char* const kAsInfoEditors[] = {"companyEditor", "emailEditor", "phoneEditor", "siteEditor"};
const char* const kAsInfoDisplays[] = {"companyEdit", "emailEdit", "phoneEdit", "siteEdit"};

}  // namespace

SettingPage::SettingPage(WindowFrame& window) : window_(window) {
    speakerBtn_ = window_.widget<QPushButton>(QStringLiteral("speakerBtn"));
    vibrationBtn_ = window_.widget<QPushButton>(QStringLiteral("vibrationBtn"));
    ledRightBtn_ = window_.widget<QPushButton>(QStringLiteral("ledRightBtn"));
    dateTimeEdit_ = window_.widget<QLabel>(QStringLiteral("dateTimeEdit"));
    updatePathLabel_ = window_.widget<QLabel>(QStringLiteral("updatePathLabel"));
    for (std::size_t i = 0; i < clock_fields_.size(); ++i) {
        clock_fields_[i] = window_.widget<QLineEdit>(QString::fromLatin1(kClockFields[i]));
    }
    for (std::size_t i = 0; i < as_info_editors_.size(); ++i) {
        as_info_editors_[i] = window_.widget<QLineEdit>(QString::fromLatin1(kAsInfoEditors[i]));
        as_info_displays_[i] = window_.widget<QLabel>(QString::fromLatin1(kAsInfoDisplays[i]));
    }
}

// The abort comes before forget, so that a running check is already ending when the service is
// asked to let the page go.
SettingPage::~SettingPage() {
    // A tool check still running is woken (its shell fails) and let go by the service.
    if (tool_update_) tool_update_->abort();
    window_.link().service().forget(this);
    if (installer_) {
        LOG_WARNING("SettingPage: the package installer was still running at shutdown and is stopped");
        // Cuts the installer's signals to this page, so that none of them calls into an object
        // being destroyed.
        installer_->disconnect(this);
    }
}

// To be called once: a second call would connect the signals again, and each press would run its
// handler twice.
void SettingPage::Setting_init() {
    connect(speakerBtn_, &QPushButton::pressed, this, &SettingPage::pressed_speaker_Btn);
    connect(speakerBtn_, &QPushButton::released, this, &SettingPage::released_speaker_Btn);
    connect(vibrationBtn_, &QPushButton::pressed, this, &SettingPage::pressed_vibration_Btn);
    connect(vibrationBtn_, &QPushButton::released, this, &SettingPage::released_vibration_Btn);
    connect(ledRightBtn_, &QPushButton::pressed, this, &SettingPage::pressed_ledRight_Btn);
    connect(ledRightBtn_, &QPushButton::released, this, &SettingPage::released_ledRight_Btn);
    connect(window_.widget<QPushButton>(QStringLiteral("asInfoEditBtn")), &QPushButton::clicked, this,
            &SettingPage::set_asInfo);
    connect(window_.widget<QPushButton>(QStringLiteral("dateTimeEditBtn")), &QPushButton::clicked, this,
            &SettingPage::set_asTime);
    connect(window_.widget<QPushButton>(QStringLiteral("updateDirBtn")), &QPushButton::clicked, this,
            &SettingPage::set_updateDirectory);
    connect(window_.widget<QPushButton>(QStringLiteral("updateOKBtn")), &QPushButton::clicked, this,
            &SettingPage::clicked_startUpdate_Btn);
    // setChecked has no effect on a button that is not checkable, so device_button depends on
    // this.
    for (QPushButton* button : {speakerBtn_, vibrationBtn_, ledRightBtn_}) button->setCheckable(true);
}

// The device buttons look on (IO_On) while checked; a click of a checkable button toggles it
// before `released` arrives, so each handler sets the state it needs itself.
void SettingPage::device_button(QPushButton* button, bool pressed, const char* status_text) {
    button->setChecked(pressed);
    // The release handlers pass a null text, which this condition keeps away from the status line.
    if (pressed) window_.motion_status().status_line.show(status_text);
}

void SettingPage::pressed_speaker_Btn() { device_button(speakerBtn_, true, "speaker ON"); }

// The press only changes the look and the status line; the buzzer sounds on release. A failing
// buzzer is logged and the button is already back in its off state.
void SettingPage::released_speaker_Btn() {
    device_button(speakerBtn_, false, nullptr);
    try {
        device().Buzzer_Sound();
    } catch (const std::exception& e) {
        LOG_WARNING("SettingPage::released_speaker_Btn: {}", e.what());
    }
}

// Vibration lasts as long as the button is held: on with the press, off with the release. Qt also
// emits released when the pointer slides off a pressed button, so the off call does not depend on
// lifting inside it.
void SettingPage::pressed_vibration_Btn() {
    device_button(vibrationBtn_, true, "vibration ON");
    device().Vibration_ON();
}

void SettingPage::released_vibration_Btn() {
    device_button(vibrationBtn_, false, nullptr);
    device().Vibration_OFF();
}

// This button drives the device's Servo_ON and Servo_OFF, held on between press and release like
// the vibration.
void SettingPage::pressed_ledRight_Btn() {
    device_button(ledRightBtn_, true, "ledRight ON");
    device().Servo_ON();
}

void SettingPage::released_ledRight_Btn() {
    device_button(ledRightBtn_, false, nullptr);
    device().Servo_OFF();
}

void SettingPage::print_dateTime() {
    try {
        Device& dev = device();
        // On the pendant the clock's text is shown as it was read. Elsewhere it is parsed and
        // written in another form; a text that does not parse gives an invalid QDateTime and so an
        // empty label.
        if (dev.is_pendant()) {
            dateTimeEdit_->setText(dev.RTC1307_TimeRead());
        } else {
            // The desktop's pendant clock, in the desktop's form.
            dateTimeEdit_->setText(QDateTime::fromString(dev.RTC1307_TimeRead(), QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                       .toString(QStringLiteral("yyyy.MM.dd   hh:mm:ss")));
        }
    } catch (const std::exception& e) {
        LOG_WARNING("SettingPage::print_dateTime: {}", e.what());
    }
}

void SettingPage::set_asTime() {
    try {
        std::array<QString, 6> texts;
        // The texts are copied before the question opens, so the values checked and written are
        // the ones the operator was asked about.
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = clock_fields_[i]->text();
        ui::MsgBox* box = window_.msgBox();
        // The question comes before any check, so the operator answers for what was typed.
        const bool yes = box->Popup_MsgBox_Choice(QStringLiteral("Time set"),
                                                  QStringLiteral("Do you want to set the time?")) == QMessageBox::Yes;
        const ui::ClockFieldCheck check = ui::check_clock_fields(texts);
        // The check is reported whatever the answer was: faulty fields bring up the error even
        // after No, while correct fields with No end quietly at the next test.
        if (!check.ok) {
            box->Popup_MsgBox(QStringLiteral("Date/Time error!"), check.error_text);
            return;
        }
        if (!yes) return;
        const auto& v = check.values;
        LOG_INFO("set time {}-{}-{} {}:{}:{}", v[0], v[1], v[2], v[3], v[4], v[5]);
        // The pendant clock first, then the controller's from it; success only once both hold
        // the new time, and a failure names the clock that failed.
        try {
            // A false return is turned into an exception so that both kinds of failure take the
            // same path. That path returns before the controller request is submitted, leaving the
            // controller's clock as it was.
            if (!device().RTC1307_TimeWrite(v[0], v[1], v[2], v[3], v[4], v[5])) {
                throw std::runtime_error("no DS1307 clock answers on this pendant");
            }
        } catch (const std::exception& e) {
            LOG_WARNING("SettingPage::set_asTime: the pendant clock was not set: {}", e.what());
            box->Popup_MsgBox(QStringLiteral("Date/Time error!"),
                              clock_failure_text(QStringLiteral("pendant"), QString::fromStdString(e.what())));
            return;
        }
        // The controller's clock over its shell, on the controller service; the answer comes
        // back here.
        ControllerService::Ticket ticket;
        ticket.name = "Controller clock";
        ticket.lane = ControllerService::Lane::Remote;
        ticket.owner = &window_;
        // submit does not wait for the result: set_asTime returns while the request is under way,
        // and the success message comes from the reply handler below.
        window_.link().service().submit<bool>(
            this, std::move(ticket),
            [] {
                // This part runs on the service, not in the GUI thread, so it captures nothing
                // from the page and must not touch widgets.
                device().RobotRTC_Set();
                return true;
            },
            [box](const RequestReply<bool>& reply) {
                // By now the pendant clock already holds the new time and is not set back, which
                // is why the message has to say that it was the controller's clock that failed.
                if (!reply.done()) {
                    LOG_WARNING("SettingPage::set_asTime: the controller clock was not set: {}", reply.error);
                    box->Popup_MsgBox(
                        QStringLiteral("Date/Time error!"),
                        clock_failure_text(QStringLiteral("controller"), QString::fromStdString(reply.error)));
                    return;
                }
                LOG_INFO("time ok");
                box->Popup_MsgBox(QStringLiteral("Time Set"), QStringLiteral("Time Setup Ok"));
            });
    } catch (const std::exception& e) {
        // Catches what the inner handler does not cover, such as a failure while submitting; it is
        // logged without a message box.
        LOG_WARNING("SettingPage::set_asTime: {}", e.what());
    }
}

void SettingPage::set_asInfo() {
    try {
        // An editor left empty keeps the value stored: typing one field must not erase the
        // other three.
        QStringList texts;
        for (std::size_t i = 0; i < as_info_editors_.size(); ++i) {
            const QString typed = as_info_editors_[i]->text();
            // With only the phone typed, the other three texts come from the labels. It follows
            // that a stored value cannot be erased by emptying its editor.
            texts << (typed.isEmpty() ? as_info_displays_[i]->text() : typed);
        }
        if (window_.msgBox()->Popup_MsgBox_Choice(QStringLiteral("A/S Info set"),
                                                  QStringLiteral("Do you want to set Info?")) != QMessageBox::Yes) {
            return;
        }
        QByteArray content;
        // Each value becomes one UTF-8 line, the last one ended by a newline as well. An empty
        // value still takes up its line, so the position tells which field it is.
        for (const QString& text : texts) content += text.toUtf8() + '\n';
        try {
            // The file is written before the labels are changed. If writing fails, the return
            // below leaves the labels showing the earlier values, which the next call uses for
            // empty editors.
            write_file_atomically(QDir(window_.working_folder()).filePath(kAsInfoFile), content);
        } catch (const FileWriteError& e) {
            LOG_WARNING("SettingPage::set_asInfo: the after-sales information is not stored: {}", e.what());
            return;
        }
        for (std::size_t i = 0; i < as_info_displays_.size(); ++i)
            as_info_displays_[i]->setText(texts.at(static_cast<int>(i)));
        LOG_INFO("as Info set ok");
    } catch (const std::exception& e) {
        LOG_WARNING("SettingPage::set_asInfo: {}", e.what());
    }
}

// Hands the entry to the history twice, to set it and to save it, with the same update_time_,
// which therefore has to be filled before the call. Without a history object nothing happens, and
// an exception is only logged, so a lost line does not stop the caller's work.
void SettingPage::write_history(const QString& entry) {
    History* history = window_.history();
    if (history == nullptr) return;
    try {
        history->set_historyFile(entry, update_time_);
        history->save_historyFile(entry, update_time_);
    } catch (const std::exception& e) {
        LOG_WARNING("SettingPage: history line \"{}\" not saved: {}", entry.toStdString(), e.what());
    }
}

// Reads the clock anew at each call and, unlike print_dateTime, leaves an exception to the caller.
QString SettingPage::status_time() const { return device().RTC1307_TimeRead(); }

void SettingPage::show_plant_problem(const QString& problem) {
    if (plantStatusLbl_ == nullptr) {
        // The label is created with the first real problem; an empty text before that has nothing
        // to hide.
        if (problem.isEmpty()) return;
        // Below the update panel, in the page's free space: the form has no place of its own for it.
        QWidget* panel = window_.widget<QWidget>(QStringLiteral("updatePanel"));
        // The label shares the panel's parent, so the panel's x and y can be used for it directly,
        // and that parent deletes it.
        plantStatusLbl_ = new QLabel(panel->parentWidget());
        plantStatusLbl_->setObjectName(QStringLiteral("plantStatusLbl"));
        plantStatusLbl_->setWordWrap(true);
        plantStatusLbl_->setProperty("role", QStringLiteral("value"));
        // Placed once, 8 pixels under the panel: with y 100 and height 200 it starts at 308. Later
        // calls change only its text and visibility.
        plantStatusLbl_->setGeometry(panel->x(), panel->y() + panel->height() + 8, panel->width(), 64);
    }
    plantStatusLbl_->setText(QStringLiteral("Plant link: ") + problem);
    // A child created after its parent is on screen stays hidden until it is shown, so this call
    // is needed for the first problem too. An empty text hides the label but keeps it for reuse.
    plantStatusLbl_->setVisible(!problem.isEmpty());
}

}  // namespace pendant
