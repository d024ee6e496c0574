// File copy to and from the controller over SFTP on an open SSH session, keeping each file's
// modification and access times and its permission bits (what "scp -p" keeps); on a server
// without the sftp subsystem the same copies go over SCP.
// Thread rules: used by the thread that uses its session.
#pragma once

#include "link/scp_copy.h"
#include "link/ssh_session.h"

#include <QString>

#include <memory>
#include <string>

struct sftp_session_struct;

namespace pendant {

class SshFileCopy {
public:
    // Starts the SFTP service on `session`; the copies made through this object share it.
    // When the server offers no sftp subsystem, the copies use SCP instead.
    explicit SshFileCopy(SshSession& session);
    ~SshFileCopy();
    SshFileCopy(const SshFileCopy&) = delete;
    SshFileCopy& operator=(const SshFileCopy&) = delete;

    // Copies the controller's `remote_path` to `local_path`. The local file is replaced only
    // when the whole file arrived; on failure an earlier local copy is left as it was.
    void get(const std::string& remote_path, const QString& local_path);

    // Copies `local_path` to the controller's `remote_path`, replacing it.
    void put(const QString& local_path, const std::string& remote_path);

private:
    [[noreturn]] void fail(const std::string& step) const;

    SshSession& session_;
    sftp_session_struct* sftp_ = nullptr;
    std::unique_ptr<ScpCopy> scp_;  // set when the server offers no SFTP
};

}  // namespace pendant
