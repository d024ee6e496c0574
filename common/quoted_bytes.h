// Bytes from outside (a controller's reply, a remote command's output, a server's answer, a
// file's content) made safe to put in a message: what reaches a terminal, the log or a
// message box is printable ASCII only, so no escape sequence or stray byte can act there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pendant {

// The bytes with everything outside printable ASCII written as an escape (\n, \r, \t, \xNN,
// the backslash as \\), cut after `max_bytes` input bytes with "..." appended.
[[nodiscard]] std::string quoted_bytes(std::string_view bytes, std::size_t max_bytes = 80);

}  // namespace pendant
