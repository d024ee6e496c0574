// StatusHeader: the strip in the top menu that every page shows, with the robot's state at a
// glance: servo, emergency stop, key switch, the controller's status code and text, the jog
// speed, the tool, the open program, the active alarms (a tap opens the Events page) and how
// old the last status record is. Every state has its word as well as its colour.
// Thread rules: GUI thread only; whoever feeds it posts a HeaderState to the GUI thread.
#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;

namespace pendant::ui {

// How serious what a cell shows is; each level has its own colour.
enum class HeaderTone { Quiet, Good, Notice, Warning, Danger };

// The controller's system status as the header shows it.
struct HeaderControllerStatus {
    QString code;  // "TCH", "AUTO", "E05", ...
    QString text;  // the error's message, empty when the code says it all
    HeaderTone tone = HeaderTone::Quiet;
    bool operator==(const HeaderControllerStatus&) const = default;
};

// Everything the header shows, replaced whole.
struct HeaderState {
    // The status record's part; empty before the first record.
    bool live = false;  // false: "NO DATA", and the record's part is not shown as current
    std::optional<bool> servo_on;
    std::optional<bool> emergency_stop;
    std::optional<int> key_mode;  // I_CPU_MODE21: 3 teach, 0 automatic, 1 and 2 between
    std::optional<HeaderControllerStatus> controller_status;
    std::optional<double> record_age_s;  // seconds since the last record; empty before one
    // The teach panel's part.
    std::optional<int> speed_percent;
    QString tool;     // "No Tool", "Tool 3"; empty: none chosen yet
    QString program;  // the open teach file's program; empty: none open
    // The conditions open now, newest last.
    int alarm_count = 0;
    QString newest_alarm;
    bool operator==(const HeaderState&) const = default;
};

class StatusHeader : public QFrame {
    Q_OBJECT

public:
    static constexpr int kTextPx = 18;
    // The cells' object names, for tests and screenshots.
    static constexpr const char* kServo = "headerServoLbl";
    static constexpr const char* kEmergency = "headerEmergencyLbl";
    static constexpr const char* kKeyMode = "headerKeyModeLbl";
    static constexpr const char* kAge = "headerAgeLbl";
    static constexpr const char* kStatus = "headerStatusLbl";
    static constexpr const char* kSpeed = "headerSpeedLbl";
    static constexpr const char* kTool = "headerToolLbl";
    static constexpr const char* kProgram = "headerProgramLbl";
    static constexpr const char* kAlarms = "headerAlarmsBtn";

    explicit StatusHeader(QWidget* parent = nullptr);

    void show_state(const HeaderState& state);
    [[nodiscard]] const HeaderState& state() const { return state_; }

    // The colours of each tone: background, text.
    [[nodiscard]] static QString background_of(HeaderTone tone);
    [[nodiscard]] static QString text_colour_of(HeaderTone tone);

signals:
    // The alarm cell was tapped: the Events page should open.
    void alarms_tapped();

private:
    void set_cell(QLabel* cell, const QString& text, HeaderTone tone);
    void set_alarm_cell(const HeaderState& state);

    QLabel* servo_;
    QLabel* emergency_;
    QLabel* key_mode_;
    QLabel* age_;
    QLabel* status_;
    QLabel* speed_;
    QLabel* tool_;
    QLabel* program_;
    QPushButton* alarms_;
    HeaderState state_;
    bool shown_once_ = false;
};

// The words of each part, so tests and the screen say the same.
namespace header_text {
inline constexpr const char* kNoData = "NO DATA";
inline constexpr const char* kServoOn = "SERVO ON";
inline constexpr const char* kServoOff = "SERVO OFF";
inline constexpr const char* kServoUnknown = "SERVO ---";
inline constexpr const char* kEmergencyActive = "E-STOP";
inline constexpr const char* kEmergencyClear = "No E-stop";
inline constexpr const char* kEmergencyUnknown = "E-stop ---";
inline constexpr const char* kKeyTeach = "KEY TEACH";
inline constexpr const char* kKeyAuto = "KEY AUTO";
inline constexpr const char* kKeyBetween = "KEY ---";
inline constexpr const char* kNoAlarm = "No alarm";
inline constexpr const char* kNoTool = "No Tool";
inline constexpr const char* kNoProgram = "No program";
}  // namespace header_text

// "Speed 40 %"; "Speed ---" when unknown.
[[nodiscard]] QString header_speed_text(std::optional<int> percent);
// "0.2 s" below 10 s, "12 s" above; kNoData when not live.
[[nodiscard]] QString header_age_text(bool live, std::optional<double> age_s);
// "1 ALARM" / "3 ALARMS" and the newest on the next line; kNoAlarm for none.
[[nodiscard]] QString header_alarm_text(int count, const QString& newest);

}  // namespace pendant::ui
