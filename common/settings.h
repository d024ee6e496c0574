// Pendant configuration: one INI file (read by the rule of settings_ini.h) plus a separate
// owner-only credentials file for the two controller account passwords. Read once at
// start-up; the values are plain data.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>

namespace pendant {

// Raised when the settings or credentials cannot be used as they stand; the text says what to fix.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Platform { Auto, Pendant, Desktop };

struct AfterSalesDefaults {
    QString company = QStringLiteral("Robot Maker Co., Ltd.");
    QString email = QStringLiteral("support@robotmaker.example");
    QString phone = QStringLiteral("+82-00-0000-0000");
    QString site = QStringLiteral("www.robotmaker.example");
};

// Salted PBKDF2 hashes of the three login levels (see password_hash.h); empty means the
// level cannot be used until an engineer sets its password.
struct LoginSettings {
    QString login_id = QStringLiteral("admin");
    QString user_password_hash;
    QString engineer_password_hash;
    QString expert_password_hash;
};

// Installing the pendant's own package from a removable stick.
struct UpdateSettings {
    QString media_folder = QStringLiteral("/media/pi");  // the file chooser opens here; packages must lie below it
    QString
        keyring;  // absolute; the public key that signs pendant packages; defaults to <settings folder>/update_key.gpg
};

// The event log: alarms, stops, refusals and link losses kept for the service engineer.
struct EventLogSettings {
    int max_events = 200000;  // the oldest events are dropped beyond this many
};

// Deadlines of the SSH shell and file copies: one protocol step (connect, login, channel open,
// one block of a copy), one whole remote command, and the SFTP service's answer to its start
// (a server that does not give it in time gets its copies over SCP).
struct SshTimeouts {
    int step_ms = 10000;
    int command_ms = 60000;
    int sftp_start_ms = 3000;
};

// The pendant as an edge node on the plant's MQTT broker; off while `broker` is empty.
struct PlantSettings {
    QString broker;                                   // mqtt://host:port or mqtts://host:port
    QString group_id = QStringLiteral("robot-cell");  // the node's group on the broker
    QString edge_node_id;                             // empty: the pendant's host name
    QString device_id;                                // empty: the robot's serial number
    QString username;                                 // empty: no login on the broker
    QString tls_ca_file;                              // absolute; CA of the broker's certificate (mqtts)
    int publish_period_ms = 1000;                     // at most this long between two data messages

    [[nodiscard]] bool enabled() const { return !broker.trimmed().isEmpty(); }
};

struct PendantSettings {
    QString controller_host = QStringLiteral("192.168.0.23");
    int command_port = 12345;
    int ssh_port = 22;
    int ftp_port = 21;
    // How long a command waits for the controller's reply before it counts as failed: every
    // command of the pendant answers at once (motions run asynchronously), so a controller
    // that takes longer has stopped answering.
    int reply_timeout_ms = 5000;
    // How long one FTP operation (a teach file's upload with its rename and check, a download)
    // may take before it counts as stalled; teach files are small, so this is generous.
    int ftp_timeout_ms = 30000;
    SshTimeouts ssh_timeouts;
    QString known_hosts_file;  // absolute; defaults to <working folder>/known_hosts
    QString credentials_file;  // absolute; defaults to <working folder>/credentials.ini
    QString pendant_address = QStringLiteral("192.168.0.123");
    Platform platform = Platform::Auto;
    LoginSettings login;
    AfterSalesDefaults after_sales;
    UpdateSettings update;
    EventLogSettings event_log;
    // [test] controller_is_simulator: the controller is the project's simulator, so the tool
    // update may install the simulator's stand-ins of the maker's files. Never on a pendant.
    bool controller_is_simulator = false;
    // How many earlier versions of each teach file the pendant keeps (1 to 10000).
    int teach_versions = 100;
    PlantSettings plant;

    // True when the pendant's hardware (GPIO, DS1307 clock, address check) is to be used.
    [[nodiscard]] bool on_pendant_hardware() const;
};

struct ControllerCredentials {
    QString user_password;  // account k730usr
    QString root_password;  // account root
};

// Where the settings come from, and whether that file was named (by --settings or
// $PENDANT_SETTINGS) rather than taken from the working folder.
struct SettingsLocation {
    QString path;
    bool named = false;
};

// The settings file to use: the --settings option wins, then $PENDANT_SETTINGS, then
// "pendant.ini" in the working folder.
[[nodiscard]] SettingsLocation settings_location(const QStringList& arguments);
[[nodiscard]] QString settings_file_path(const QStringList& arguments);

// Reads the settings file, which must exist and be readable INI text (SettingsError names the
// file and the reason otherwise). Relative file names in the settings are taken relative to
// the folder of the settings file.
[[nodiscard]] PendantSettings load_settings(const QString& path);
// The same; only the working folder's pendant.ini may be missing, and then gives the defaults.
// A named file that is missing is refused, never replaced by the default controller address.
[[nodiscard]] PendantSettings load_settings(const SettingsLocation& location);

// Writes every value, so an engineer can see and edit the complete configuration (replacing
// the file whole).
void save_settings(const PendantSettings& settings, const QString& path);

// Reads the controller account passwords. Refuses a file that anyone but its owner may read
// or write, and a file that lacks either password.
[[nodiscard]] ControllerCredentials load_credentials(const QString& path);

// Reads the plant broker's password (`plant_password`) from the credentials file, with the
// same mode rule; "" when the file does not set it.
[[nodiscard]] QString load_plant_password(const QString& path);

[[nodiscard]] QString platform_name(Platform platform);
[[nodiscard]] Platform parse_platform(const QString& text);

}  // namespace pendant
