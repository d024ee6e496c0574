// controllerctl's command line: the settings file option and one command with its words.
// Pure code, no thread rules.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pendant::controllerctl {

// A command line that cannot be used; the text says what is wrong.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Command { Help, Status, ToolsCheck, ToolsUpdate, TeachPull, TeachPush, ClockSet, KnownHostAdd };

struct Invocation {
    Command command = Command::Help;
    std::optional<std::string> settings_file;
    std::string teach_name;  // for teach pull and push
};

// Reads argv[1...]; raises UsageError for anything it cannot use. A password is never taken
// from the command line: the controller's passwords come from the credentials file.
[[nodiscard]] Invocation parse_command_line(const std::vector<std::string>& arguments);

[[nodiscard]] std::string help_text();

}  // namespace pendant::controllerctl
