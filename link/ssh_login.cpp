#include "ssh_login.h"

namespace pendant {

const char* account_name(ControllerAccount account) { return account == ControllerAccount::Root ? "root" : "k730usr"; }

RemoteLogin controller_login(const PendantSettings& settings, ControllerAccount account) {
    const ControllerCredentials credentials = load_credentials(settings.credentials_file);
    const bool root = account == ControllerAccount::Root;
    RemoteLogin login;
    login.host = settings.controller_host.toStdString();
    login.ssh_port = settings.ssh_port;
    login.ftp_port = settings.ftp_port;
    login.user = account_name(account);
    login.password = (root ? credentials.root_password : credentials.user_password).toStdString();
    login.password_source = std::string(root ? "controller_root_password" : "controller_user_password") + " in " +
                            settings.credentials_file.toStdString();
    login.known_hosts_file = settings.known_hosts_file.toStdString();
    login.ssh_step_timeout = std::chrono::milliseconds(settings.ssh_timeouts.step_ms);
    login.ssh_command_timeout = std::chrono::milliseconds(settings.ssh_timeouts.command_ms);
    login.sftp_start_timeout = std::chrono::milliseconds(settings.ssh_timeouts.sftp_start_ms);
    return login;
}

}  // namespace pendant
