// A file written on the controller is whole or absent: it is written under a temporary name
// beside its target and renamed onto it only when complete. Shared by the SFTP and SCP copies.
#pragma once

#include "link/ssh_session.h"

#include <string>

namespace pendant {

// A hidden name in the folder of `remote_path`, unique to this copy, for the bytes on their way.
[[nodiscard]] std::string temporary_name_beside(const std::string& remote_path);

// Renames `temporary` onto `remote_path` over the remote shell and checks that a file is there
// under the real name now; SshError (naming `step`) otherwise.
void replace_remote_file(SshSession& session, const std::string& temporary, const std::string& remote_path,
                         const std::string& step);

// Removes what a failed copy left under `temporary`, when the connection still allows it; a
// failure here is logged only, since the copy's own error is the one to report.
void remove_remote_leftover(SshSession& session, const std::string& temporary) noexcept;

}  // namespace pendant
