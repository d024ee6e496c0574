/*
 * Finds, reads, checks and writes the program's configuration, and reads the passwords kept in a
 * separate file. settings_location picks the file, and load_settings lays its entries over the
 * built-in defaults, refusing values outside their range. save_settings writes the same section
 * and key names back, so a key renamed in the reader must be renamed there too. Passwords go
 * through read_credentials_file, which checks the file's mode before its content is read. Problems
 * found here are reported as SettingsError with a text meant for the person who edits the file.
 */
#include "settings.h"

#include "common/atomic_file.h"
#include "common/quoted_bytes.h"
#include "common/settings_ini.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QSysInfo>

#include <sys/stat.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace pendant {
namespace {

// An absolute name is kept and only tidied, so the defaults, which are absolute already, can pass
// through here again. An empty name would give the folder itself; callers with an optional file
// must test for that first.
QString absolute_in(const QDir& base, const QString& name) { return QDir::cleanPath(base.absoluteFilePath(name)); }

// Only a missing entry gives `fallback`, which is not checked against the range. An entry that is
// there but is no integer, or lies outside `low` to `high` (both allowed), is an error, so a
// typing mistake does not quietly turn into the default.
int read_number(const IniFile& ini, const QString& section, const char* key, int fallback, int low, int high,
                const char* what) {
    const std::optional<QString> text = ini.value(section, QString::fromLatin1(key));
    if (!text) return fallback;
    bool ok = false;
    const int value = text->toInt(&ok);
    if (!ok || value < low || value > high) {
        // The text comes from the file, so it is escaped and cut before it goes into the message.
        throw SettingsError("setting " + section.toStdString() + "/" + key + " must be " + what + ", not \"" +
                            quoted_bytes(text->toStdString()) + "\"");
    }
    return value;
}

// Port 0 is refused along with negative numbers and anything above 65535.
int read_port(const IniFile& ini, const char* key, int fallback) {
    return read_number(ini, QStringLiteral("controller"), key, fallback, 1, 65535, "a TCP port between 1 and 65535");
}

// The defaults, with the files they name beside `path`.
PendantSettings defaults_beside(const QString& path) {
    // Members not set below keep the initial values from their declarations. The file at `path`
    // need not exist, as only its folder is used.
    PendantSettings s;
    const QDir base = QFileInfo(path).absoluteDir();
    s.known_hosts_file = absolute_in(base, QStringLiteral("known_hosts"));
    s.credentials_file = absolute_in(base, QStringLiteral("credentials.ini"));
    s.update.keyring = absolute_in(base, QStringLiteral("update_key.gpg"));
    return s;
}

PendantSettings settings_from(const IniFile& ini, const QString& path) {
    // Starting from the defaults lets each entry name its own current value as the fallback, so a
    // file needs to hold only what differs.
    PendantSettings s = defaults_beside(path);
    const QDir base = QFileInfo(path).absoluteDir();
    const QString controller = QStringLiteral("controller");
    s.controller_host = ini.value(controller, QStringLiteral("host"), s.controller_host);
    s.command_port = read_port(ini, "command_port", s.command_port);
    s.ssh_port = read_port(ini, "ssh_port", s.ssh_port);
    s.ftp_port = read_port(ini, "ftp_port", s.ftp_port);
    s.reply_timeout_ms = read_number(ini, controller, "reply_timeout_ms", s.reply_timeout_ms, 500, 600000,
                                     "a number of milliseconds from 500 to 600000");
    // The whole of one FTP operation (connection, login, transfer, rename, check) must end within it.
    s.ftp_timeout_ms = read_number(ini, controller, "ftp_timeout_ms", s.ftp_timeout_ms, 500, 600000,
                                   "a number of milliseconds from 500 to 600000");
    const char* ssh_range = "a number of milliseconds from 100 to 600000";
    // The three SSH deadlines may be as short as 100 ms, while the reply and FTP deadlines start
    // at 500 ms.
    s.ssh_timeouts.step_ms =
        read_number(ini, controller, "ssh_timeout_ms", s.ssh_timeouts.step_ms, 100, 600000, ssh_range);
    s.ssh_timeouts.command_ms =
        read_number(ini, controller, "ssh_command_timeout_ms", s.ssh_timeouts.command_ms, 100, 600000, ssh_range);
    s.ssh_timeouts.sftp_start_ms =
        read_number(ini, controller, "sftp_start_timeout_ms", s.ssh_timeouts.sftp_start_ms, 100, 600000, ssh_range);
    // For a settings file /etc/p/pendant.ini the entry known_hosts=keys/hosts gives
    // /etc/p/keys/hosts, whatever the working folder is.
    s.known_hosts_file = absolute_in(base, ini.value(controller, QStringLiteral("known_hosts"), s.known_hosts_file));
    s.credentials_file =
        absolute_in(base, ini.value(controller, QStringLiteral("credentials_file"), s.credentials_file));

    const QString pendant = QStringLiteral("pendant");
    s.pendant_address = ini.value(pendant, QStringLiteral("required_address"), s.pendant_address);
    // A missing entry is parsed as "auto", so it takes the same path as a written one.
    s.platform = parse_platform(ini.value(pendant, QStringLiteral("platform"), QStringLiteral("auto")));
    s.teach_versions =
        read_number(ini, pendant, "teach_versions", s.teach_versions, 1, 10000, "a number of versions from 1 to 10000");

    const QString login = QStringLiteral("login");
    s.login.login_id = ini.value(login, QStringLiteral("login_id"), s.login.login_id);
    // The hashes have no built-in value: a missing entry stays empty.
    s.login.user_password_hash = ini.value(login, QStringLiteral("user_password_hash"), {});
    s.login.engineer_password_hash = ini.value(login, QStringLiteral("engineer_password_hash"), {});
    s.login.expert_password_hash = ini.value(login, QStringLiteral("expert_password_hash"), {});

    const QString after_sales = QStringLiteral("after_sales");
    s.after_sales.company = ini.value(after_sales, QStringLiteral("company"), s.after_sales.company);
    s.after_sales.email = ini.value(after_sales, QStringLiteral("email"), s.after_sales.email);
    s.after_sales.phone = ini.value(after_sales, QStringLiteral("phone"), s.after_sales.phone);
    s.after_sales.site = ini.value(after_sales, QStringLiteral("site"), s.after_sales.site);

    const QString update = QStringLiteral("update");
    s.update.media_folder = ini.value(update, QStringLiteral("media_folder"), s.update.media_folder);
    s.update.keyring = absolute_in(base, ini.value(update, QStringLiteral("keyring"), s.update.keyring));

    // The upper limit is that of int itself; a larger number already fails in the conversion and
    // gives the same message.
    s.event_log.max_events = read_number(ini, QStringLiteral("event_log"), "max_events", s.event_log.max_events, 1,
                                         std::numeric_limits<int>::max(), "a whole number of at least 1");

    const QString plant = QStringLiteral("plant");
    // Trimmed here so that a broker of blanks alone is stored as empty, which leaves the plant
    // link off.
    s.plant.broker = ini.value(plant, QStringLiteral("broker"), {}).trimmed();
    s.plant.group_id = ini.value(plant, QStringLiteral("group_id"), s.plant.group_id);
    s.plant.edge_node_id = ini.value(plant, QStringLiteral("edge_node_id"), {});
    s.plant.device_id = ini.value(plant, QStringLiteral("device_id"), {});
    s.plant.username = ini.value(plant, QStringLiteral("username"), {});
    const QString ca = ini.value(plant, QStringLiteral("tls_ca_file"), {});
    // An empty entry has to stay empty; joined to the folder it would become the folder's own path
    // and look like a configured CA file.
    s.plant.tls_ca_file = ca.isEmpty() ? QString() : absolute_in(base, ca);
    s.plant.publish_period_ms = read_number(ini, plant, "publish_period_ms", s.plant.publish_period_ms, 50, 3600000,
                                            "a number of milliseconds from 50 to 3600000");
    // Checked only with a broker set, so a blank group does not stop a pendant that has no plant
    // link.
    if (s.plant.enabled() && s.plant.group_id.trimmed().isEmpty()) {
        throw SettingsError("setting plant/group_id must not be empty while plant/broker is set");
    }

    s.controller_is_simulator = ini.flag(QStringLiteral("test"), QStringLiteral("controller_is_simulator"), false);

    // A missing host entry has already taken the default, so this catches an entry written with
    // nothing or only blanks in it.
    if (s.controller_host.trimmed().isEmpty()) throw SettingsError("setting controller/host must not be empty");
    return s;
}

}  // namespace

// An explicit platform setting wins over detection, so a desktop can be made to act as the pendant
// and the other way round.
bool PendantSettings::on_pendant_hardware() const {
    switch (platform) {
    case Platform::Pendant: return true;
    case Platform::Desktop: return false;
    case Platform::Auto: break;
    }
    // The pendant is an ARM Linux board; any other host is a development desktop.
    const QString arch = QSysInfo::currentCpuArchitecture();
    // The prefix takes in both "arm" and "arm64". The kernel test keeps out ARM machines with
    // another system, such as a Mac with an ARM processor.
    return QSysInfo::kernelType() == QLatin1String("linux") && arch.startsWith(QLatin1String("arm"));
}

// Gives the words that parse_platform accepts, so a saved platform reads back as the same value.
QString platform_name(Platform platform) {
    switch (platform) {
    case Platform::Pendant: return QStringLiteral("pendant");
    case Platform::Desktop: return QStringLiteral("desktop");
    case Platform::Auto: break;
    }
    return QStringLiteral("auto");
}

Platform parse_platform(const QString& text) {
    // Blanks at the ends and letter case do not matter: " Desktop " is Desktop, and an empty text
    // means Auto.
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("auto") || value.isEmpty()) return Platform::Auto;
    if (value == QLatin1String("pendant")) return Platform::Pendant;
    if (value == QLatin1String("desktop")) return Platform::Desktop;
    throw SettingsError("setting platform must be auto, pendant or desktop, not \"" + text.toStdString() + "\"");
}

SettingsLocation settings_location(const QStringList& arguments) {
    // Index 0 is the program's own name. The first matching option decides, and later ones are not
    // looked at.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--settings") && i + 1 < arguments.size()) return {arguments.at(i + 1), true};
        // sizeof counts the closing zero byte, so 12 - 1 = 11 characters are cut off and
        // "--settings=a.ini" gives "a.ini".
        if (arg.startsWith(QLatin1String("--settings="))) return {arg.mid(int(sizeof("--settings=")) - 1), true};
    }
    const QString from_env = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PENDANT_SETTINGS"));
    // A variable that is set but empty counts as not set.
    if (!from_env.isEmpty()) return {from_env, true};
    // This is the one result with `named` false, which is what allows load_settings to go on
    // without the file.
    return {QDir::current().absoluteFilePath(QStringLiteral("pendant.ini")), false};
}

QString settings_file_path(const QStringList& arguments) { return settings_location(arguments).path; }

// The path is used twice: to read the file and as the base for relative file names inside it.
PendantSettings load_settings(const QString& path) { return settings_from(IniFile::read(path), path); }

PendantSettings load_settings(const SettingsLocation& location) {
    // Only the working folder's own file may be absent; a file that was named must be there,
    // or a typo would send commands to whatever robot has the default address.
    if (!location.named && !QFileInfo::exists(location.path)) return defaults_beside(location.path);
    return load_settings(location.path);
}

// The text is built from the values alone, so comments and unknown entries of an earlier file are
// not carried over; with_ini_value is the way to change one entry and keep them. Numbers are
// written without a range check, so callers must keep them within what settings_from accepts, or
// the next start refuses the file. File names made absolute on loading are written as absolute.
void save_settings(const PendantSettings& s, const QString& path) {
    const std::vector<std::pair<QString, std::vector<std::pair<const char*, QString>>>> sections = {
        {QStringLiteral("controller"),
         {{"host", s.controller_host},
          {"command_port", QString::number(s.command_port)},
          {"ssh_port", QString::number(s.ssh_port)},
          {"ftp_port", QString::number(s.ftp_port)},
          {"reply_timeout_ms", QString::number(s.reply_timeout_ms)},
          {"ftp_timeout_ms", QString::number(s.ftp_timeout_ms)},
          {"ssh_timeout_ms", QString::number(s.ssh_timeouts.step_ms)},
          {"ssh_command_timeout_ms", QString::number(s.ssh_timeouts.command_ms)},
          {"sftp_start_timeout_ms", QString::number(s.ssh_timeouts.sftp_start_ms)},
          {"known_hosts", s.known_hosts_file},
          {"credentials_file", s.credentials_file}}},
        {QStringLiteral("pendant"),
         {{"required_address", s.pendant_address},
          {"platform", platform_name(s.platform)},
          {"teach_versions", QString::number(s.teach_versions)}}},
        {QStringLiteral("login"),
         {{"login_id", s.login.login_id},
          {"user_password_hash", s.login.user_password_hash},
          {"engineer_password_hash", s.login.engineer_password_hash},
          {"expert_password_hash", s.login.expert_password_hash}}},
        {QStringLiteral("after_sales"),
         {{"company", s.after_sales.company},
          {"email", s.after_sales.email},
          {"phone", s.after_sales.phone},
          {"site", s.after_sales.site}}},
        {QStringLiteral("update"), {{"media_folder", s.update.media_folder}, {"keyring", s.update.keyring}}},
        {QStringLiteral("event_log"), {{"max_events", QString::number(s.event_log.max_events)}}},
        {QStringLiteral("plant"),
         {{"broker", s.plant.broker},
          {"group_id", s.plant.group_id},
          {"edge_node_id", s.plant.edge_node_id},
          {"device_id", s.plant.device_id},
          {"username", s.plant.username},
          {"tls_ca_file", s.plant.tls_ca_file},
          {"publish_period_ms", QString::number(s.plant.publish_period_ms)}}},
    };
    QString text;
    for (const auto& [section, values] : sections) {
        // Puts an empty line between sections, but none before the first.
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += QLatin1Char('[') + section + QStringLiteral("]\n");
        for (const auto& [key, value] : values) {
            text += QString::fromLatin1(key) + QLatin1Char('=') + ini_value_text(value) + QLatin1Char('\n');
        }
    }
    try {
        write_file_atomically(path, text.toUtf8());
    } catch (const FileWriteError& e) {
        // Turned into SettingsError so that callers have one type to catch for both loading and
        // saving.
        throw SettingsError("settings file " + path.toStdString() + " could not be written: " + e.what());
    }
}

namespace {

// The credentials file as INI text, once its owner-only mode is checked; `missing` says what to
// put into a file that is not there.
IniFile read_credentials_file(const QString& path, const std::string& missing) {
    const std::string name = path.toStdString();
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) throw SettingsError("credentials file " + name + " is missing: " + missing);
    // One permission bit for the group or for others is enough to refuse: 0640 leaves 040 and
    // fails, while 0600 and 0400 pass.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        // The mask keeps the nine permission bits, so the text is three octal digits, such as
        // "640", and fits the buffer with its closing zero.
        std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
        throw SettingsError("credentials file " + name + " has mode " + mode +
                            " and may be read by other users: run chmod 600 " + name);
    }
    try {
        return IniFile::read(path);
    } catch (const SettingsError&) {
        // Without the reader's words: they quote the line, and the line may hold a password.
        throw SettingsError("credentials file " + name +
                            " cannot be read as INI text: write one key=value line per password");
    }
}

}  // namespace

ControllerCredentials load_credentials(const QString& path) {
    const IniFile ini = read_credentials_file(
        path, "create it with controller_user_password and controller_root_password and run chmod 600 on it");
    ControllerCredentials c;
    // The passwords are looked up with an empty section name, matching the advice above to write
    // plain key=value lines.
    c.user_password = ini.value(QString(), QStringLiteral("controller_user_password"), {});
    c.root_password = ini.value(QString(), QStringLiteral("controller_root_password"), {});
    // An entry that is present but empty counts as missing. Both passwords are required, so a
    // caller does not get a half-filled result.
    if (c.user_password.isEmpty() || c.root_password.isEmpty()) {
        throw SettingsError("credentials file " + path.toStdString() +
                            " must set both controller_user_password and controller_root_password");
    }
    return c;
}

// Unlike load_credentials, a missing entry is no error here, since a broker may need no login. A
// missing file, or one with too open a mode, still throws.
QString load_plant_password(const QString& path) {
    const IniFile ini = read_credentials_file(path, "create it with plant_password and run chmod 600 on it");
    return ini.value(QString(), QStringLiteral("plant_password"), {});
}

}  // namespace pendant
