// Login data for the controller's two accounts, taken from the pendant settings and the
// owner-only credentials file; shared by the remote shell, file copy and FTP clients.
#pragma once

#include "common/settings.h"

#include <chrono>
#include <string>

namespace pendant {

enum class ControllerAccount { User, Root };  // k730usr and root

struct RemoteLogin {
    std::string host;
    int ssh_port = 22;
    int ftp_port = 21;
    std::string user;
    std::string password;          // never logged or put into an error text
    std::string password_source;   // where the password comes from, for error texts
    std::string known_hosts_file;  // the controller's host key must be listed here
    // SSH deadlines (see SshTimeouts): no libssh call waits longer than its deadline.
    std::chrono::milliseconds ssh_step_timeout{10000};
    std::chrono::milliseconds ssh_command_timeout{60000};
    std::chrono::milliseconds sftp_start_timeout{3000};
};

// Builds the login of `account` from the settings, reading its password from the
// credentials file (SettingsError when that file is missing, too open or incomplete).
[[nodiscard]] RemoteLogin controller_login(const PendantSettings& settings, ControllerAccount account);

// The name of the account on the controller ("k730usr" or "root").
[[nodiscard]] const char* account_name(ControllerAccount account);

}  // namespace pendant
