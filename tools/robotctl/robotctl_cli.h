// robotctl's command line: options, the method and its arguments read against the command
// table, and the help text.
#pragma once

#include "link/rblib3_commands.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pendant::robotctl {

// A command line that cannot be used; the text says what is wrong.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One command of the command line with its arguments, in the pendant's units, checked
// against the command's layout.
struct Step {
    const CommandSpec* command = nullptr;
    std::vector<CommandArg> args;
};

// The word that separates the commands of one invocation: they run in order over one
// channel, so the robot permission taken by one is still held by the next.
inline constexpr const char* kStepSeparator = "+";

struct Invocation {
    bool help = false;
    bool print_request = false;
    bool linear_joints = false;
    std::optional<std::string> host;
    std::optional<int> port;
    std::optional<std::string> settings_file;
    std::chrono::milliseconds reply_timeout{std::chrono::seconds(10)};  // the wait for each reply
    std::vector<Step> steps;                                            // at least one unless help
};

// Reads argv[1...]; raises UsageError for anything it cannot use.
[[nodiscard]] Invocation parse_command_line(const std::vector<std::string>& arguments);

// One argument text for a slot of the given kind: whole numbers (decimal or 0x hex) for
// integer slots, finite decimals for the others.
[[nodiscard]] CommandArg parse_argument(const CommandSpec& spec, const ArgSpec& slot, const std::string& text);

[[nodiscard]] std::string help_text();

}  // namespace pendant::robotctl
