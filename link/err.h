// The controller's error texts: `_errcode` for failed commands (category, code) and
// `_syserr_msg` for system errors (status 10 or 11, code), with lookups and the texts the
// operator sees for keys the tables do not hold. Constant data; safe from any thread.
#pragma once

#include "link/rblib3_result.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pendant {

struct ErrcodeEntry {
    int category;
    int code;
    std::string_view message;  // what the operator is shown
    std::string_view detail;   // empty in every entry; kept with it
    int severity;              // 0 no error, 1 operator stop, 3 overflow, 4 error, 5 system error
};

struct SyserrEntry {
    int status;  // 10 program error (E), 11 critical error (C)
    int code;
    std::string_view message;
};

extern const std::array<ErrcodeEntry, 92> _errcode;
extern const std::array<SyserrEntry, 85> _syserr_msg;

// Table lookups; std::nullopt when the key is not in the table.
[[nodiscard]] std::optional<ErrcodeEntry> find_errcode(int category, int code);
[[nodiscard]] std::optional<std::string_view> find_syserr_msg(int status, int code);

// The text to show for a failed command: the table's message, or for a key the table lacks
// (the channel failure 99, 1 among them) a text that says what happened and what to do.
// Never empty.
[[nodiscard]] std::string command_error_text(int category, int code);
// The same for a whole result, including the bare false of a failed send and a refusal
// that carries no category and code.
[[nodiscard]] std::string command_error_text(const CommandResult& result);
// The text for a system error of the status record; never empty.
[[nodiscard]] std::string system_error_text(int status, int code);

}  // namespace pendant
