#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>

#include <sys/stat.h>

#include <cstdio>

namespace pendant {
namespace {

QString absolute_in(const QDir& base, const QString& name) { return QDir::cleanPath(base.absoluteFilePath(name)); }

void check_port(int port, const char* key) {
    if (port < 1 || port > 65535) {
        throw SettingsError(std::string("setting ") + key + " must be a TCP port between 1 and 65535, not " +
                            std::to_string(port));
    }
}

int read_port(QSettings& ini, const char* key, int fallback) {
    bool ok = false;
    const QVariant value = ini.value(QString::fromLatin1(key), fallback);
    const int port = value.toInt(&ok);
    if (!ok) {
        throw SettingsError(std::string("setting ") + key + " must be a number, not \"" +
                            value.toString().toStdString() + "\"");
    }
    check_port(port, key);
    return port;
}

int read_reply_timeout(QSettings& ini, int fallback) {
    bool ok = false;
    const QVariant value = ini.value(QStringLiteral("reply_timeout_ms"), fallback);
    const int ms = value.toInt(&ok);
    if (!ok || ms < 500 || ms > 600000) {
        throw SettingsError("setting reply_timeout_ms must be a number of milliseconds from 500 to 600000, not \"" +
                            value.toString().toStdString() + "\"");
    }
    return ms;
}

// The whole of one FTP operation (connection, login, transfer, rename, check) must end within it.
int read_ftp_timeout(QSettings& ini, int fallback) {
    bool ok = false;
    const QVariant value = ini.value(QStringLiteral("ftp_timeout_ms"), fallback);
    const int ms = value.toInt(&ok);
    if (!ok || ms < 500 || ms > 600000) {
        throw SettingsError("setting ftp_timeout_ms must be a number of milliseconds from 500 to 600000, not \"" +
                            value.toString().toStdString() + "\"");
    }
    return ms;
}

int read_ssh_timeout(QSettings& ini, const char* key, int fallback) {
    bool ok = false;
    const QVariant value = ini.value(QString::fromLatin1(key), fallback);
    const int ms = value.toInt(&ok);
    if (!ok || ms < 100 || ms > 600000) {
        throw SettingsError(std::string("setting controller/") + key +
                            " must be a number of milliseconds from 100 to 600000, not \"" +
                            value.toString().toStdString() + "\"");
    }
    return ms;
}

int read_teach_versions(QSettings& ini, int fallback) {
    bool ok = false;
    const QVariant value = ini.value(QStringLiteral("teach_versions"), fallback);
    const int count = value.toInt(&ok);
    if (!ok || count < 1 || count > 10000) {
        throw SettingsError("setting pendant/teach_versions must be a number of versions from 1 to 10000, not \"" +
                            value.toString().toStdString() + "\"");
    }
    return count;
}

}  // namespace

bool PendantSettings::on_pendant_hardware() const {
    switch (platform) {
    case Platform::Pendant: return true;
    case Platform::Desktop: return false;
    case Platform::Auto: break;
    }
    // The pendant is an ARM Linux board; any other host is a development desktop.
    const QString arch = QSysInfo::currentCpuArchitecture();
    return QSysInfo::kernelType() == QLatin1String("linux") && arch.startsWith(QLatin1String("arm"));
}

QString platform_name(Platform platform) {
    switch (platform) {
    case Platform::Pendant: return QStringLiteral("pendant");
    case Platform::Desktop: return QStringLiteral("desktop");
    case Platform::Auto: break;
    }
    return QStringLiteral("auto");
}

Platform parse_platform(const QString& text) {
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("auto") || value.isEmpty()) return Platform::Auto;
    if (value == QLatin1String("pendant")) return Platform::Pendant;
    if (value == QLatin1String("desktop")) return Platform::Desktop;
    throw SettingsError("setting platform must be auto, pendant or desktop, not \"" + text.toStdString() + "\"");
}

QString settings_file_path(const QStringList& arguments) {
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--settings") && i + 1 < arguments.size()) return arguments.at(i + 1);
        if (arg.startsWith(QLatin1String("--settings="))) return arg.mid(int(sizeof("--settings=")) - 1);
    }
    const QString from_env = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PENDANT_SETTINGS"));
    if (!from_env.isEmpty()) return from_env;
    return QDir::current().absoluteFilePath(QStringLiteral("pendant.ini"));
}

PendantSettings load_settings(const QString& path) {
    PendantSettings s;
    const QDir base = QFileInfo(path).absoluteDir();
    s.known_hosts_file = absolute_in(base, QStringLiteral("known_hosts"));
    s.credentials_file = absolute_in(base, QStringLiteral("credentials.ini"));
    s.update.keyring = absolute_in(base, QStringLiteral("update_key.gpg"));

    QFileInfo info(path);
    if (info.exists() && !info.isReadable()) {
        throw SettingsError("settings file " + path.toStdString() + " cannot be read: check its permissions");
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() == QSettings::FormatError) {
        throw SettingsError("settings file " + path.toStdString() + " is not a valid INI file");
    }

    ini.beginGroup(QStringLiteral("controller"));
    s.controller_host = ini.value(QStringLiteral("host"), s.controller_host).toString();
    s.command_port = read_port(ini, "command_port", s.command_port);
    s.ssh_port = read_port(ini, "ssh_port", s.ssh_port);
    s.ftp_port = read_port(ini, "ftp_port", s.ftp_port);
    s.reply_timeout_ms = read_reply_timeout(ini, s.reply_timeout_ms);
    s.ftp_timeout_ms = read_ftp_timeout(ini, s.ftp_timeout_ms);
    s.ssh_timeouts.step_ms = read_ssh_timeout(ini, "ssh_timeout_ms", s.ssh_timeouts.step_ms);
    s.ssh_timeouts.command_ms = read_ssh_timeout(ini, "ssh_command_timeout_ms", s.ssh_timeouts.command_ms);
    s.ssh_timeouts.sftp_start_ms = read_ssh_timeout(ini, "sftp_start_timeout_ms", s.ssh_timeouts.sftp_start_ms);
    s.known_hosts_file = absolute_in(base, ini.value(QStringLiteral("known_hosts"), s.known_hosts_file).toString());
    s.credentials_file =
        absolute_in(base, ini.value(QStringLiteral("credentials_file"), s.credentials_file).toString());
    ini.endGroup();

    ini.beginGroup(QStringLiteral("pendant"));
    s.pendant_address = ini.value(QStringLiteral("required_address"), s.pendant_address).toString();
    s.platform = parse_platform(ini.value(QStringLiteral("platform"), QStringLiteral("auto")).toString());
    s.teach_versions = read_teach_versions(ini, s.teach_versions);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("login"));
    s.login.login_id = ini.value(QStringLiteral("login_id"), s.login.login_id).toString();
    s.login.user_password_hash = ini.value(QStringLiteral("user_password_hash")).toString();
    s.login.engineer_password_hash = ini.value(QStringLiteral("engineer_password_hash")).toString();
    s.login.expert_password_hash = ini.value(QStringLiteral("expert_password_hash")).toString();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("after_sales"));
    s.after_sales.company = ini.value(QStringLiteral("company"), s.after_sales.company).toString();
    s.after_sales.email = ini.value(QStringLiteral("email"), s.after_sales.email).toString();
    s.after_sales.phone = ini.value(QStringLiteral("phone"), s.after_sales.phone).toString();
    s.after_sales.site = ini.value(QStringLiteral("site"), s.after_sales.site).toString();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("update"));
    s.update.media_folder = ini.value(QStringLiteral("media_folder"), s.update.media_folder).toString();
    s.update.keyring = absolute_in(base, ini.value(QStringLiteral("keyring"), s.update.keyring).toString());
    ini.endGroup();

    ini.beginGroup(QStringLiteral("event_log"));
    bool bound_ok = false;
    const int bound = ini.value(QStringLiteral("max_events"), s.event_log.max_events).toInt(&bound_ok);
    if (!bound_ok || bound < 1) {
        throw SettingsError("setting event_log/max_events must be a whole number of at least 1");
    }
    s.event_log.max_events = bound;
    ini.endGroup();

    s.controller_is_simulator = ini.value(QStringLiteral("test/controller_is_simulator"), false).toBool();

    if (s.controller_host.trimmed().isEmpty()) throw SettingsError("setting controller/host must not be empty");
    return s;
}

void save_settings(const PendantSettings& s, const QString& path) {
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("controller"));
    ini.setValue(QStringLiteral("host"), s.controller_host);
    ini.setValue(QStringLiteral("command_port"), s.command_port);
    ini.setValue(QStringLiteral("ssh_port"), s.ssh_port);
    ini.setValue(QStringLiteral("ftp_port"), s.ftp_port);
    ini.setValue(QStringLiteral("reply_timeout_ms"), s.reply_timeout_ms);
    ini.setValue(QStringLiteral("ftp_timeout_ms"), s.ftp_timeout_ms);
    ini.setValue(QStringLiteral("ssh_timeout_ms"), s.ssh_timeouts.step_ms);
    ini.setValue(QStringLiteral("ssh_command_timeout_ms"), s.ssh_timeouts.command_ms);
    ini.setValue(QStringLiteral("sftp_start_timeout_ms"), s.ssh_timeouts.sftp_start_ms);
    ini.setValue(QStringLiteral("known_hosts"), s.known_hosts_file);
    ini.setValue(QStringLiteral("credentials_file"), s.credentials_file);
    ini.endGroup();
    ini.beginGroup(QStringLiteral("pendant"));
    ini.setValue(QStringLiteral("required_address"), s.pendant_address);
    ini.setValue(QStringLiteral("platform"), platform_name(s.platform));
    ini.setValue(QStringLiteral("teach_versions"), s.teach_versions);
    ini.endGroup();
    ini.beginGroup(QStringLiteral("login"));
    ini.setValue(QStringLiteral("login_id"), s.login.login_id);
    ini.setValue(QStringLiteral("user_password_hash"), s.login.user_password_hash);
    ini.setValue(QStringLiteral("engineer_password_hash"), s.login.engineer_password_hash);
    ini.setValue(QStringLiteral("expert_password_hash"), s.login.expert_password_hash);
    ini.endGroup();
    ini.beginGroup(QStringLiteral("after_sales"));
    ini.setValue(QStringLiteral("company"), s.after_sales.company);
    ini.setValue(QStringLiteral("email"), s.after_sales.email);
    ini.setValue(QStringLiteral("phone"), s.after_sales.phone);
    ini.setValue(QStringLiteral("site"), s.after_sales.site);
    ini.endGroup();
    ini.beginGroup(QStringLiteral("update"));
    ini.setValue(QStringLiteral("media_folder"), s.update.media_folder);
    ini.setValue(QStringLiteral("keyring"), s.update.keyring);
    ini.endGroup();
    ini.beginGroup(QStringLiteral("event_log"));
    ini.setValue(QStringLiteral("max_events"), s.event_log.max_events);
    ini.endGroup();
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        throw SettingsError("settings file " + path.toStdString() + " could not be written");
    }
}

ControllerCredentials load_credentials(const QString& path) {
    const std::string name = path.toStdString();
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        throw SettingsError("credentials file " + name +
                            " is missing: create it with controller_user_password and controller_root_password "
                            "and run chmod 600 on it");
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
        throw SettingsError("credentials file " + name + " has mode " + mode +
                            " and may be read by other users: run chmod 600 " + name);
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        throw SettingsError("credentials file " + name + " cannot be read as an INI file");
    }
    ControllerCredentials c;
    c.user_password = ini.value(QStringLiteral("controller_user_password")).toString();
    c.root_password = ini.value(QStringLiteral("controller_root_password")).toString();
    if (c.user_password.isEmpty() || c.root_password.isEmpty()) {
        throw SettingsError("credentials file " + name +
                            " must set both controller_user_password and controller_root_password");
    }
    return c;
}

}  // namespace pendant
