#include "tools/robotctl/robotctl_cli.h"

#include <charconv>
#include <cmath>

namespace pendant::robotctl {
namespace {

bool is_integer_slot(ArgKind kind) {
    return kind == ArgKind::Integer || kind == ArgKind::Multiturn || kind == ArgKind::IkOption;
}

std::string bad_argument(const CommandSpec& spec, const ArgSpec& slot, const std::string& text, const char* what) {
    return std::string(spec.method) + ": " + std::string(slot.name) + " must be " + what + ", not '" + text + "'";
}

int parse_port(const std::string& text) {
    int port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        throw UsageError("--port must be a number from 1 to 65535, not '" + text + "'");
    }
    return port;
}

// The value of an option written "--name VALUE" or "--name=VALUE"; nullopt when `arg` is not it.
std::optional<std::string> option_value(const std::vector<std::string>& arguments, std::size_t& i,
                                        const std::string& name) {
    const std::string& arg = arguments[i];
    if (arg == name) {
        if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
        return arguments[++i];
    }
    if (arg.starts_with(name + "=")) return arg.substr(name.size() + 1);
    return std::nullopt;
}

}  // namespace

CommandArg parse_argument(const CommandSpec& spec, const ArgSpec& slot, const std::string& text) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (is_integer_slot(slot.kind)) {
        const bool negative = !text.empty() && text.front() == '-';
        const char* digits = negative ? begin + 1 : begin;
        int base = 10;
        if (end - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            digits += 2;
            base = 16;
        }
        std::uint64_t magnitude = 0;
        const auto [stop, ec] = std::from_chars(digits, end, magnitude, base);
        const std::uint64_t limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
        if (digits == end || ec != std::errc() || stop != end || magnitude > limit) {
            throw UsageError(bad_argument(spec, slot, text, "a whole number"));
        }
        // Two's complement negation of the magnitude covers the most negative value too.
        return negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
    }
    double value = 0;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (begin == end || ec != std::errc() || stop != end || !std::isfinite(value)) {
        throw UsageError(bad_argument(spec, slot, text, "a number"));
    }
    return value;
}

Invocation parse_command_line(const std::vector<std::string>& arguments) {
    Invocation inv;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (!arg.starts_with("--")) break;
        if (arg == "--help") {
            inv.help = true;
        } else if (arg == "--print-request") {
            inv.print_request = true;
        } else if (arg == "--linear-joints") {
            inv.linear_joints = true;
        } else if (auto host = option_value(arguments, i, "--host")) {
            if (host->empty()) throw UsageError("--host needs an address");
            inv.host = *host;
        } else if (auto port = option_value(arguments, i, "--port")) {
            inv.port = parse_port(*port);
        } else if (auto settings = option_value(arguments, i, "--settings")) {
            inv.settings_file = *settings;
        } else {
            throw UsageError("unknown option " + arg + " (see robotctl --help)");
        }
    }
    if (inv.help) return inv;
    if (inv.linear_joints && !inv.print_request) {
        throw UsageError("--linear-joints goes with --print-request; when connected the controller decides it");
    }
    if (i == arguments.size()) throw UsageError("no method given (see robotctl --help)");
    inv.command = find_command(arguments[i]);
    if (inv.command == nullptr) throw UsageError("unknown method '" + arguments[i] + "' (see robotctl --help)");
    ++i;

    const std::size_t given = arguments.size() - i;
    if (given != inv.command->arg_count()) {
        throw UsageError(std::string(inv.command->method) + " takes " + count_of_arguments(inv.command->arg_count()) +
                         ", " + std::to_string(given) + " given: " + inv.command->usage());
    }
    for (const auto& group : inv.command->groups) {
        for (const auto& slot : group.args) inv.args.push_back(parse_argument(*inv.command, slot, arguments[i++]));
    }
    return inv;
}

std::string help_text() {
    std::string text =
        "robotctl: send one command to the robot controller's command channel.\n"
        "\n"
        "usage:\n"
        "  robotctl [--settings FILE] [--host H] [--port P] METHOD [ARG ...]\n"
        "  robotctl --print-request [--linear-joints] METHOD [ARG ...]\n"
        "  robotctl --help\n"
        "\n"
        "Opens the channel, sends METHOD with its arguments and prints the result list as one\n"
        "line of JSON. Host and port default to the pendant's settings file (--settings, else\n"
        "$PENDANT_SETTINGS, else ./pendant.ini). Closing the channel releases the robot\n"
        "permission, so each call is on its own. --print-request prints the request text\n"
        "instead of sending it; --linear-joints writes joint values as the controllers with\n"
        "linear joint support take them.\n"
        "\n"
        "Arguments are in the pendant's units: mm, degrees, mm/s. Whole numbers may be\n"
        "written in hex (0xFF000000).\n"
        "\n"
        "Exit status: 0 when the controller reports success, 1 when it reports a failure\n"
        "(its text goes to standard error), 2 for usage or connection errors.\n"
        "\n"
        "methods:\n";
    for (const auto& spec : command_table()) {
        text += "  " + spec.usage() + "\n";
    }
    return text;
}

}  // namespace pendant::robotctl
