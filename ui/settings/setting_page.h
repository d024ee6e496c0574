// The settings page (settingPage of the main form): device tests, the pendant's and the
// controller's clocks, the after-sales information and the pendant's software update. The memo
// and the reading of the after-sales file at start stay with the main window (Main_init).
// Thread rules: GUI thread only; the package check runs on a thread of its own and the tool
// check after an update on the controller service's remote lane; both outcomes come back on
// the GUI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <array>
#include <memory>
#include <thread>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pendant {

class WindowFrame;
class VerifiedPackage;
class VersionUpdate;

class SettingPage : public QObject {
    Q_OBJECT

public:
    explicit SettingPage(WindowFrame& window);
    // Ends a tool check still running after an update (its shell is woken) and waits for it.
    static constexpr const char* kToolCheckName = "Controller tool check";
    ~SettingPage() override;
    SettingPage(const SettingPage&) = delete;
    SettingPage& operator=(const SettingPage&) = delete;

    // The package file chosen by the operator; empty until one is chosen.
    [[nodiscard]] const QString& update_path() const { return update_path_; }
    [[nodiscard]] bool installer_running() const { return installer_ != nullptr; }

    // What is wrong with the plant link, shown under the update panel ("" hides it again).
    void show_plant_problem(const QString& problem);

public slots:
    // Wires the device tests, the clock and after-sales buttons and the update buttons, and
    // makes the three device buttons checkable.
    void Setting_init();

    void pressed_speaker_Btn();
    void released_speaker_Btn();
    void pressed_vibration_Btn();
    void released_vibration_Btn();
    void pressed_ledRight_Btn();
    void released_ledRight_Btn();

    // The pendant's clock in dateTimeEdit; the status poller posts this every cycle.
    void print_dateTime();
    // Asks first, checks the six fields, then sets the pendant's and the controller's clocks.
    void set_asTime();
    // Asks, then rewrites asInfo.txt with the four editor fields and shows them.
    void set_asInfo();

    // Chooses the package file on the update stick.
    void set_updateDirectory();
    // Checks the chosen package and installs it; on success the controller tools are checked and
    // the application ends.
    void clicked_startUpdate_Btn();

private:
    void device_button(QPushButton* button, bool pressed, const char* status_text);
    void update_failed(const QString& title, const QString& text, bool log_history);
    // GUI thread: the package check's outcome; `verified` is null when the package was refused
    // for `refusal`.
    void package_checked(const std::shared_ptr<VerifiedPackage>& verified, const QString& refusal);
    void start_installer();
    void installer_finished(int exit_code, QProcess::ExitStatus exit_status);
    void finish_successful_update();
    void write_history(const QString& entry);
    [[nodiscard]] QString status_time() const;

    WindowFrame& window_;
    QPushButton* speakerBtn_ = nullptr;
    QPushButton* vibrationBtn_ = nullptr;
    QPushButton* ledRightBtn_ = nullptr;
    QLabel* dateTimeEdit_ = nullptr;
    QLabel* updatePathLabel_ = nullptr;
    QLabel* plantStatusLbl_ = nullptr;             // made on the first plant problem
    std::array<QLineEdit*, 6> clock_fields_{};     // year, month, day, hour, minute, second
    std::array<QLineEdit*, 4> as_info_editors_{};  // company, e-mail, phone, site
    std::array<QLabel*, 4> as_info_displays_{};

    QString update_path_;
    QString update_time_;  // clock text taken when the update started
    std::shared_ptr<VerifiedPackage> package_;
    std::unique_ptr<QProcess> installer_;
    std::shared_ptr<VersionUpdate> tool_update_;
    bool tool_check_running_ = false;
    bool package_check_running_ = false;
    // Last: stopped (its tool killed) and joined before the members above go.
    std::jthread package_check_;
};

}  // namespace pendant
