// The controller's command set as one table: for each of the 61 commands its id, method name,
// the layout of its "params" array with the unit conversion of every argument, and the
// conversion of its result. Robot's methods, robotctl and the tests all work from this table.
#pragma once

#include "link/rblib3_ids.h"
#include "link/rblib3_json.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pendant {

// How one argument, given in the pendant's units, is written on the wire.
enum class ArgKind : std::uint8_t {
    Integer,     // an integer, unchanged
    Real,        // a real, unchanged
    Millimetre,  // mm or mm/s, sent as m or m/s
    Degree,      // degrees, sent as radians
    Joint,       // degrees sent as radians; the robot's own units unchanged with linear joint support
    Multiturn,   // an integer; decides the IK solver option that follows it
    IkOption,    // an integer; sent as 0 when the multi-turn value before it has bits 24 to 31 all set
};

struct ArgSpec {
    std::string_view name;
    ArgKind kind;
};

// A run of arguments: either one nested JSON array of "params" (a pose, a joint set) or
// values placed directly in "params".
struct ParamGroup {
    std::string_view label;  // shown in usage texts when a command has two of a kind ("start", "end")
    bool nested;
    std::vector<ArgSpec> args;
};

// What is done to a successful result before the caller sees it.
enum class ResultConversion : std::uint8_t {
    None,
    Cartesian,       // elements 1-3 m to mm, 4-6 radians to degrees
    CartesianTurns,  // as Cartesian, and element 9 (the multi-turn value) made an integer
    Joint,           // elements 1-6 radians to degrees, unless linear joint support
};

struct CommandSpec {
    int id;
    std::string_view constant;  // "_CPMOVE"
    std::string_view method;    // "cpmove"
    std::vector<ParamGroup> groups;
    ResultConversion result = ResultConversion::None;
    bool resend_while_empty = false;   // jntrmove: resend while the controller's reply is empty
    bool silent_send_failure = false;  // nop and svctrl do not report "tx error"

    [[nodiscard]] std::size_t arg_count() const;
    // "cpmove x y z rz ry rx posture rbcoord  speed acct dacct"
    [[nodiscard]] std::string usage() const;
};

// One argument in the pendant's units. Integer slots accept a real only when it is whole.
using CommandArg = std::variant<std::int64_t, double>;

// Arguments that do not fit a command's layout (count, or a fraction where an integer belongs).
class CommandArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// All 61 commands, ordered by id (entry i has id i + 1).
[[nodiscard]] const std::vector<CommandSpec>& command_table();
// The command with this id; raises std::out_of_range for an id outside 1 to 61.
[[nodiscard]] const CommandSpec& command_spec(int id);
// The command with this method name, or nullptr.
[[nodiscard]] const CommandSpec* find_command(std::string_view method);

// "1 argument", "11 arguments": for messages about argument counts.
[[nodiscard]] std::string count_of_arguments(std::size_t n);

// The "params" array of one command in the controller's units.
[[nodiscard]] JsonArray build_params(const CommandSpec& spec, std::span<const CommandArg> args,
                                     bool linear_joint_support);
// The request text: {"cmd": 19, "params": [5]}.
[[nodiscard]] std::string encode_request(int id, const JsonArray& params);
// Converts a successful result list in place to the pendant's units; a failed one is left as
// it is. Raises JsonError when a value to convert is missing or is not a number.
void convert_result(const CommandSpec& spec, JsonArray& results, bool linear_joint_support);

}  // namespace pendant
