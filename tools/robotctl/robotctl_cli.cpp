/*
 * Turns robotctl's words into an Invocation and builds the help text. Leading words that start
 * with "--" are options; the rest is cut at the separator into steps, and each step is matched
 * against the command table, which supplies the number and kinds of its arguments. Numbers have to
 * use up their whole word, so trailing characters are refused rather than dropped. Problems are
 * raised as UsageError, so a caller gets either a complete Invocation or none.
 */
#include "tools/robotctl/robotctl_cli.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

namespace pendant::robotctl {
namespace {

// Slots of these kinds are read as 64-bit whole numbers by parse_argument; the other kinds are
// read as doubles.
bool is_integer_slot(ArgKind kind) {
    return kind == ArgKind::Integer || kind == ArgKind::Multiturn || kind == ArgKind::IkOption;
}

std::string bad_argument(const CommandSpec& spec, const ArgSpec& slot, const std::string& text, const char* what) {
    return std::string(spec.method) + ": " + std::string(slot.name) + " must be " + what + ", not '" + text + "'";
}

// The end pointer is compared with the end of the text because from_chars stops quietly at the
// first character it cannot use: "80x" would otherwise pass as 80.
int parse_port(const std::string& text) {
    int port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        throw UsageError("--port must be a number from 1 to 65535, not '" + text + "'");
    }
    return port;
}

// Converts seconds to whole milliseconds, so "2.5" becomes 2500. The finite test is needed because
// from_chars also reads "inf" and "nan", and nan would slip through both range comparisons.
std::chrono::milliseconds parse_timeout(const std::string& text) {
    double seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) ||
        seconds <= 0 || seconds > 86400) {
        throw UsageError("--timeout must be a number of seconds above 0 (at most a day), not '" + text + "'");
    }
    // A tiny positive value rounds to zero, as 0.0001 s does (0.1 ms), and is raised to 1 ms so
    // that a wait above 0 never turns into none.
    return std::chrono::milliseconds(std::max<std::int64_t>(1, std::llround(seconds * 1000)));
}

// The value of an option written "--name VALUE" or "--name=VALUE"; nullopt when `arg` is not it.
std::optional<std::string> option_value(const std::vector<std::string>& arguments, std::size_t& i,
                                        const std::string& name) {
    // With the two-word form i is moved onto the value, so the caller's loop continues behind it;
    // with "--name=VALUE" i stays where it is.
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
        // The sign is taken off first and the digits are read as unsigned, which lets a minus
        // stand before hex too: "-0x10" gives -16. A second minus is refused, since from_chars
        // takes none for an unsigned type.
        const bool negative = !text.empty() && text.front() == '-';
        const char* digits = negative ? begin + 1 : begin;
        int base = 10;
        // Needs at least one character after the prefix. A bare "0x" is therefore read as decimal,
        // stops at the x and is refused.
        if (end - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            digits += 2;
            base = 16;
        }
        std::uint64_t magnitude = 0;
        const auto [stop, ec] = std::from_chars(digits, end, magnitude, base);
        // The negative range reaches one further than the positive one: 9223372036854775808 is
        // accepted with a minus sign and refused without it.
        const std::uint64_t limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
        if (digits == end || ec != std::errc() || stop != end || magnitude > limit) {
            throw UsageError(bad_argument(spec, slot, text, "a whole number"));
        }
        // Two's complement negation of the magnitude covers the most negative value too.
        return negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
    }
    double value = 0;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    // from_chars accepts "inf" and "nan" as doubles, so finiteness is tested separately; a number
    // too large for a double is reported through ec.
    if (begin == end || ec != std::errc() || stop != end || !std::isfinite(value)) {
        throw UsageError(bad_argument(spec, slot, text, "a number"));
    }
    return value;
}

namespace {

Step parse_step(std::span<const std::string> words) {
    if (words.empty()) throw UsageError(std::string("no method before ") + kStepSeparator);
    Step step;
    step.command = find_command(words[0]);
    if (step.command == nullptr) throw UsageError("unknown method '" + words[0] + "' (see robotctl --help)");
    const std::size_t given = words.size() - 1;
    // This check also guards the loop below, which takes one word for each slot without testing
    // the index.
    if (given != step.command->arg_count()) {
        throw UsageError(std::string(step.command->method) + " takes " + count_of_arguments(step.command->arg_count()) +
                         ", " + std::to_string(given) + " given: " + step.command->usage());
    }
    // words[0] is the method, so the arguments start at 1; i runs on across the groups, because
    // the command line has one flat list.
    std::size_t i = 1;
    for (const auto& group : step.command->groups) {
        for (const auto& slot : group.args) step.args.push_back(parse_argument(*step.command, slot, words[i++]));
    }
    return step;
}

}  // namespace

Invocation parse_command_line(const std::vector<std::string>& arguments) {
    Invocation inv;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // The first word without a leading "--" ends the options. Later words go to the steps, so
        // an argument such as -5 is not mistaken for an option.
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
        } else if (auto timeout = option_value(arguments, i, "--timeout")) {
            inv.reply_timeout = parse_timeout(*timeout);
        } else {
            throw UsageError("unknown option " + arg + " (see robotctl --help)");
        }
    }
    // Help needs no method, so this return comes before the checks on the rest. An unusable option
    // anywhere among the leading options has already raised an error by then.
    if (inv.help) return inv;
    if (inv.linear_joints && !inv.print_request) {
        throw UsageError("--linear-joints goes with --print-request; when connected the controller decides it");
    }
    if (i == arguments.size()) throw UsageError("no method given (see robotctl --help)");
    // For "a 1 + b" the first pass ends at index 2 and yields the step "a 1"; the next starts at 3
    // and yields "b".
    while (i < arguments.size()) {
        std::size_t end = i;
        while (end < arguments.size() && arguments[end] != kStepSeparator) ++end;
        inv.steps.push_back(parse_step(std::span(arguments).subspan(i, end - i)));
        i = end + 1;
        // True only when the separator is the last word. After a final step without one, end
        // equals the size, so i becomes size + 1 and the loop ends.
        if (end + 1 == arguments.size()) throw UsageError(std::string("no method after the last ") + kStepSeparator);
    }
    return inv;
}

std::string help_text() {
    std::string text =
        "robotctl: send one command to the robot controller's command channel.\n"
        "\n"
        "usage:\n"
        "  robotctl [--settings FILE] [--host H] [--port P] [--timeout S] METHOD [ARG ...] [+ METHOD [ARG ...]] ...\n"
        "  robotctl --print-request [--linear-joints] METHOD [ARG ...] [+ METHOD [ARG ...]] ...\n"
        "  robotctl --help\n"
        "\n"
        "Opens the channel, sends METHOD with its arguments and prints the result list as one\n"
        "line of JSON. Commands joined by a lone + run in order over the same channel, one result\n"
        "line each, and stop at the first failure; closing the channel releases the robot\n"
        "permission, so a motion needs its acq_permission in the same call, for example:\n"
        "  robotctl acq_permission + asyncm 1 + cpmove 400 0 400 180 0 180 7 0 100 0.4 0.4 + mark\n"
        "Host and port default to the pendant's settings file (--settings, else\n"
        "$PENDANT_SETTINGS, else ./pendant.ini). --print-request prints the request texts\n"
        "instead of sending it; --linear-joints writes joint values as the controllers with\n"
        "linear joint support take them. --timeout S (seconds, default 10) bounds the wait for\n"
        "each reply.\n"
        "\n"
        "Arguments are in the pendant's units: mm, degrees, mm/s. Whole numbers may be\n"
        "written in hex (0xFF000000).\n"
        "\n"
        "Exit status: 0 when the controller reports success, 1 when it reports a failure\n"
        "(its text goes to standard error), 2 for usage or connection errors: a cut or silent\n"
        "connection, or a reply that does not follow the protocol.\n"
        "\n"
        "methods:\n";
    // The method list comes from the same table the parser looks methods up in, so a new table
    // entry shows up here without a change to this text.
    for (const auto& spec : command_table()) {
        text += "  " + spec.usage() + "\n";
    }
    return text;
}

}  // namespace pendant::robotctl
