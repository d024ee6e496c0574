// Recognises a `sudo -n` that refused because it wants a password: the pendant's account lacks
// the sudoers rule for that command, a configuration error that retrying cannot fix.
#pragma once

#include <QString>

namespace pendant {

// True when sudo's error output says it wants a password (or a terminal to ask for one).
[[nodiscard]] bool sudo_wants_password(const QString& error_output);

}  // namespace pendant
