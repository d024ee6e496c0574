// Quoting of outside values for the controller's POSIX shell: every value that is not a
// constant of the program reaches a remote command line only through shell_quote.
#pragma once

#include <string>
#include <string_view>

namespace pendant {

// Returns `value` as one single-quoted shell word: the shell hands the command exactly
// `value` as one argument, whatever blanks, quotes, `;`, `$(...)` or newlines it holds.
[[nodiscard]] std::string shell_quote(std::string_view value);

}  // namespace pendant
