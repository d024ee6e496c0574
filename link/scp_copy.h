// File copy to and from the controller with SCP's own protocol over an exec channel, for SSH
// servers without the sftp subsystem; modification times and permission bits travel in SCP's
// time and file records (what "scp -p" keeps).
// Thread rules: used by the thread that uses its session.
#pragma once

#include "link/ssh_session.h"

#include <QString>

#include <string>

namespace pendant {

class ScpCopy {
public:
    explicit ScpCopy(SshSession& session) : session_(session) {}

    // Copies the controller's `remote_path` to `local_path`; the local file is replaced only
    // when the whole file arrived. SshError names the file and the server's reason.
    void get(const std::string& remote_path, const QString& local_path);

    // Copies `local_path` to the controller's `remote_path`, replacing it.
    void put(const QString& local_path, const std::string& remote_path);

private:
    SshSession& session_;
};

}  // namespace pendant
