/*
 * Holds the table of controller commands and translates between the pendant's units and the
 * wire's: mm to metres, degrees to radians, and back for replies. A command is looked up by id or
 * method name; `build_params` then checks and converts its arguments by the kinds listed in the
 * table, `encode_request` wraps them as the request text, and `convert_result` converts the
 * reply's list in place. The table is built once, on first use, and only read afterwards. The
 * caller passes in whether the controller takes joints in its own units, and must give the same
 * answer for a request and its reply, or joint values come back in other units than they went out.
 */
#include "link/rblib3_commands.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace pendant {
namespace {

using enum ArgKind;
using Args = std::vector<ArgSpec>;

// The factors Python's math.radians and math.degrees use, so the reals on the wire are the
// very doubles the controller's own tools would send.
constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
// The literal is unsigned, so this is the positive value 4278190080 with only bits 24 to 31 set.
// Widening it to 64 bits does not extend a sign into the upper half.
constexpr std::int64_t kMultiturnHighByte = 0xFF000000;

// Joins the slot lists in the order given, which is also the order in which the caller's arguments
// are consumed.
Args concat(std::initializer_list<Args> parts) {
    Args out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The slot order is the argument order callers must follow. Posture and rbcoord are plain integers
// and pass through without a unit conversion.
Args pose() {
    return {{"x", Millimetre}, {"y", Millimetre}, {"z", Millimetre},    {"rz", Degree},
            {"ry", Degree},    {"rx", Degree},    {"posture", Integer}, {"rbcoord", Integer}};
}
// `multiturn` must stay ahead of `ik_solver_option`: `build_params` walks the slots in order and
// needs the turn value already read when it decides which option to send.
Args pose_mt() { return concat({pose(), {{"multiturn", Multiturn}, {"ik_solver_option", IkOption}}}); }
// The kind decides the unit for all six axes: `Integer` sends pulses unchanged, `Degree` is always
// turned into radians, and `Joint` depends on linear joint support.
Args axes(ArgKind kind) {
    return {{"ax1", kind}, {"ax2", kind}, {"ax3", kind}, {"ax4", kind}, {"ax5", kind}, {"ax6", kind}};
}
// Six relative or offset values: three lengths in mm, three angles in degrees.
Args delta(std::string_view x, std::string_view y, std::string_view z, std::string_view rz, std::string_view ry,
           std::string_view rx) {
    return {{x, Millimetre}, {y, Millimetre}, {z, Millimetre}, {rz, Degree}, {ry, Degree}, {rx, Degree}};
}
Args xyz_delta() { return delta("x", "y", "z", "rz", "ry", "rx"); }
Args ints(std::initializer_list<std::string_view> names) {
    Args out;
    for (auto n : names) out.push_back({n, Integer});
    return out;
}

// A nested group travels as one inner array of the parameter list, while a flat group's values are
// spliced into the outer list. The label appears only in `usage()`, where it tells two poses of
// one command apart.
ParamGroup nested(Args args, std::string_view label = {}) { return {label, true, std::move(args)}; }
ParamGroup flat(Args args) { return {{}, false, std::move(args)}; }
ParamGroup ptp_speed() { return flat({{"speed", Real}, {"acct", Real}, {"dacct", Real}}); }
// Only the speed differs from `ptp_speed`: 250 mm/s is sent as 0.25, while `acct` and `dacct` go
// out as given in both.
ParamGroup cp_speed() { return flat({{"speed", Millimetre}, {"acct", Real}, {"dacct", Real}}); }

// Each entry gives the id, its name, the method, the parameter groups in wire order and, where
// needed, the reply conversion and flags; fields left off the end take their defaults. A new
// command must go at the position of its id, because lookup is by index.
std::vector<CommandSpec> make_table() {
    using R = ResultConversion;
    std::vector<CommandSpec> t = {
        {_NOP, "_NOP", "nop", {}, R::None, false, true},
        {_SVSW, "_SVSW", "svctrl", {flat(ints({"sw"}))}, R::None, false, true},
        {_PLSMOVE, "_PLSMOVE", "plsmove", {nested(axes(Integer)), ptp_speed()}},
        {_MTRMOVE, "_MTRMOVE", "mtrmove", {nested(axes(Degree)), ptp_speed()}},
        {_JNTMOVE, "_JNTMOVE", "jntmove", {nested(axes(Joint)), ptp_speed()}},
        {_PTPMOVE, "_PTPMOVE", "ptpmove", {nested(pose()), ptp_speed()}},
        {_CPMOVE, "_CPMOVE", "cpmove", {nested(pose()), cp_speed()}},
        {_SET_TOOL,
         "_SET_TOOL",
         "settool",
         {flat(concat({ints({"tid"}), delta("offx", "offy", "offz", "offrz", "offry", "offrx")}))}},
        {_CHANGE_TOOL, "_CHANGE_TOOL", "changetool", {flat(ints({"tid"}))}},
        {_ASYNCM, "_ASYNCM", "asyncm", {flat(ints({"sw"}))}},
        {_PASSM, "_PASSM", "passm", {flat(ints({"sw"}))}},
        {_OVERLAP, "_OVERLAP", "overlap", {flat({{"distance", Millimetre}})}},
        {_MARK, "_MARK", "mark", {}, R::Cartesian},
        {_JMARK, "_JMARK", "jmark", {}, R::Joint},
        {_IOCTRL, "_IOCTRL", "ioctrl", {flat(ints({"wordno", "dataL", "maskL", "dataH", "maskH"}))}},
        {_ZONE, "_ZONE", "zone", {flat(ints({"pulse"}))}},
        {_J2R, "_J2R", "j2r", {flat(concat({axes(Joint), ints({"rbcoord"})}))}, R::Cartesian},
        {_R2J, "_R2J", "r2j", {flat(pose())}, R::Joint},
        {_SYSSTS, "_SYSSTS", "syssts", {flat(ints({"typ"}))}},
        {_TRMOVE, "_TRMOVE", "trmove", {nested(xyz_delta()), cp_speed()}},
        {_ABORTM, "_ABORTM", "abortm", {}},
        {_JOINM, "_JOINM", "joinm", {}},
        {_SLSPEED, "_SLSPEED", "slspeed", {flat({{"spd", Real}})}},
        {_ACQ_PERMISSION, "_ACQ_PERMISSION", "acq_permission", {}},
        {_REL_PERMISSION, "_REL_PERMISSION", "rel_permission", {}},
        {_SET_MDO,
         "_SET_MDO",
         "set_mdo",
         {flat(concat({ints({"mdoid", "portno", "value", "kind"}), {{"distance", Millimetre}}}))}},
        {_ENABLE_MDO, "_ENABLE_MDO", "enable_mdo", {flat(ints({"bitfield"}))}},
        {_DISABLE_MDO, "_DISABLE_MDO", "disable_mdo", {flat(ints({"bitfield"}))}},
        {_PMARK, "_PMARK", "pmark", {flat(ints({"sw"}))}},
        {_VERSION, "_VERSION", "version", {}},
        {_ENCRST, "_ENCRST", "encrst", {flat(ints({"bitfield"}))}},
        {_SAVEPARAMS, "_SAVEPARAMS", "saveparams", {}},
        {_CALCPLSOFFSET, "_CALCPLSOFFSET", "calcplsoffset", {flat(ints({"typ", "bitfield"}))}},
        {_SET_LOG_LEVEL, "_SET_LOG_LEVEL", "set_log_level", {flat(ints({"level"}))}},
        {_FSCTRL, "_FSCTRL", "fsctrl", {flat(ints({"cmd"}))}},
        {_PTPPLAN, "_PTPPLAN", "ptpplan", {nested(pose()), ptp_speed()}},
        {_CPPLAN, "_CPPLAN", "cpplan", {nested(pose()), cp_speed()}},
        {_PTPPLAN_W_SP, "_PTPPLAN_W_SP", "ptpplan_w_sp", {nested(pose(), "start"), nested(pose(), "end"), ptp_speed()}},
        {_CPPLAN_W_SP, "_CPPLAN_W_SP", "cpplan_w_sp", {nested(pose(), "start"), nested(pose(), "end"), cp_speed()}},
        {_SYSCTRL, "_SYSCTRL", "sysctrl", {flat(ints({"ctrlid", "arg"}))}},
        // The optimised Cartesian moves take their speed as given, like the PTP commands.
        {_OPTCPMOVE, "_OPTCPMOVE", "optcpmove", {nested(pose()), ptp_speed()}},
        {_OPTCPPLAN, "_OPTCPPLAN", "optcpplan", {nested(pose()), ptp_speed()}},
        {_PTPMOVE_MT, "_PTPMOVE_MT", "ptpmove_mt", {nested(pose_mt()), ptp_speed()}},
        {_MARK_MT, "_MARK_MT", "mark_mt", {}, R::CartesianTurns},
        {_J2R_MT, "_J2R_MT", "j2r_mt", {flat(concat({axes(Joint), ints({"rbcoord"})}))}, R::CartesianTurns},
        {_R2J_MT, "_R2J_MT", "r2j_mt", {flat(pose_mt())}, R::Joint},
        {_PTPPLAN_MT, "_PTPPLAN_MT", "ptpplan_mt", {nested(pose_mt()), ptp_speed()}},
        {_PTPPLAN_W_SP_MT,
         "_PTPPLAN_W_SP_MT",
         "ptpplan_w_sp_mt",
         {nested(pose_mt(), "start"), nested(pose_mt(), "end"), ptp_speed()}},
        {_JNTRMOVE, "_JNTRMOVE", "jntrmove", {nested(axes(Joint)), ptp_speed()}, R::None, true},
        {_JNTRMOVE_WO_CHK, "_JNTRMOVE_WO_CHK", "jntrmove_wo_chk", {nested(axes(Joint)), ptp_speed()}},
        {_CPRMOVE, "_CPRMOVE", "cprmove", {nested(xyz_delta()), cp_speed()}},
        {_CPRPLAN, "_CPRPLAN", "cprplan", {nested(delta("dx", "dy", "dz", "drz", "dry", "drx")), cp_speed()}},
        {_CPRPLAN_W_SP,
         "_CPRPLAN_W_SP",
         "cprplan_w_sp",
         {nested(pose(), "start"), nested(delta("dx", "dy", "dz", "drz", "dry", "drx"), "delta"), cp_speed()}},
        {_SUSPENDM, "_SUSPENDM", "suspendm", {flat({{"tmout", Real}})}},
        {_RESUMEM, "_RESUMEM", "resumem", {}},
        {_GETMT,
         "_GETMT",
         "getmt",
         {nested(concat({pose(), ints({"multiturn"})}), "base"),
          nested(
              {{"str_x", Real}, {"str_y", Real}, {"str_z", Real}, {"str_rz", Real}, {"str_ry", Real}, {"str_rx", Real}},
              "strokes")}},
        {_RELBRK, "_RELBRK", "relbrk", {flat(ints({"bitfield"}))}},
        {_CLPBRK, "_CLPBRK", "clpbrk", {flat(ints({"bitfield"}))}},
        {_ARCMOVE,
         "_ARCMOVE",
         "arcmove",
         {nested(pose(), "pass"), nested(pose(), "end"), cp_speed(), flat(ints({"orientation"}))}},
        {_CIRMOVE,
         "_CIRMOVE",
         "cirmove",
         {nested(pose(), "first"), nested(pose(), "second"), cp_speed(), flat(ints({"orientation"}))}},
        {_MMARK, "_MMARK", "mmark", {}, R::Joint},
    };
    // `command_spec` finds id n at index n - 1, so a gap, a duplicate or a swapped pair would send
    // one command with another's parameters. Throwing here makes such a table fail on its first
    // use instead.
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].id != static_cast<int>(i) + 1) throw std::logic_error("command table out of id order");
    }
    return t;
}

// Integers pass unchanged. A real is accepted only when nothing is lost: 3.0 gives 3, while 3.5,
// NaN and infinity raise `CommandArgumentError` naming the method and the slot.
std::int64_t whole_number(const CommandArg& arg, const CommandSpec& spec, const ArgSpec& slot) {
    if (const auto* i = std::get_if<std::int64_t>(&arg)) return *i;
    const double d = std::get<double>(arg);
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9223372036854775808.0) {
        return static_cast<std::int64_t>(d);
    }
    throw CommandArgumentError(std::string(spec.method) + ": " + std::string(slot.name) + " must be a whole number");
}

// Lets callers write 100 as well as 100.0 for a real slot. Integers beyond 2^53 may be rounded.
double real_number(const CommandArg& arg) {
    if (const auto* i = std::get_if<std::int64_t>(&arg)) return static_cast<double>(*i);
    return std::get<double>(arg);
}

double to_mm(const JsonValue& v) { return v.as_double() * 1000.0; }
double to_degrees(const JsonValue& v) { return v.as_double() * kRadToDeg; }

// The count includes the success flag at index 0, so six joint values need 7 elements. Longer
// replies are accepted and their extra elements left alone.
void require_elements(const CommandSpec& spec, const JsonArray& results, std::size_t count) {
    if (results.size() < count) {
        throw JsonError("reply to " + std::string(spec.method) + " has " + std::to_string(results.size()) +
                        " elements; " + std::to_string(count) + " expected");
    }
}

}  // namespace

// Counts single values rather than groups: `ptpmove` takes 8 for the pose and 3 for the speeds, 11
// in all.
std::size_t CommandSpec::arg_count() const {
    std::size_t n = 0;
    for (const auto& g : groups) n += g.args.size();
    return n;
}

// Two spaces set each group apart, as in "ptpplan_w_sp  start: x y z ...  end: x y z ...  speed
// acct dacct".
std::string CommandSpec::usage() const {
    std::string out(method);
    for (const auto& g : groups) {
        out += ' ';
        if (!g.label.empty()) {
            out += ' ';
            out += g.label;
            out += ':';
        }
        for (const auto& a : g.args) {
            out += ' ';
            out += a.name;
        }
    }
    return out;
}

// The local static is initialised by one thread while others wait. If `make_table` throws, nothing
// is stored and the next call tries again. References into the table stay valid because it is
// never changed.
const std::vector<CommandSpec>& command_table() {
    static const std::vector<CommandSpec> table = make_table();
    return table;
}

// Ids start at 1, so 0, negative ids and ids past the table's end raise `std::out_of_range` before
// the index is formed.
const CommandSpec& command_spec(int id) {
    const auto& t = command_table();
    if (id < 1 || id > static_cast<int>(t.size())) {
        throw std::out_of_range("no controller command has id " + std::to_string(id));
    }
    return t[static_cast<std::size_t>(id - 1)];
}

// The match is exact and case-sensitive, on the method name and not on the underscore name.
// Callers must check for null, which means no such command.
const CommandSpec* find_command(std::string_view method) {
    for (const auto& spec : command_table()) {
        if (spec.method == method) return &spec;
    }
    return nullptr;
}

std::string count_of_arguments(std::size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

// Walks groups and slots in table order, taking one argument per slot. For `ptpplan_w_sp`, 19
// arguments become five parameters: two arrays of 8, then speed, acct and dacct.
JsonArray build_params(const CommandSpec& spec, std::span<const CommandArg> args, bool linear_joint_support) {
    // The exact count is what keeps `args[next++]` within bounds below, so this check has to stay
    // ahead of the loop.
    if (args.size() != spec.arg_count()) {
        throw CommandArgumentError(std::string(spec.method) + " takes " + count_of_arguments(spec.arg_count()) + ", " +
                                   std::to_string(args.size()) + " given");
    }
    JsonArray params;
    // Runs on across the groups and is not reset for each one, since the arguments arrive as one
    // flat list.
    std::size_t next = 0;
    for (const auto& group : spec.groups) {
        JsonArray values;
        std::optional<std::int64_t> multiturn;  // per group: each pose carries its own
        for (const auto& slot : group.args) {
            const CommandArg& arg = args[next++];
            switch (slot.kind) {
            case Integer: values.emplace_back(whole_number(arg, spec, slot)); break;
            case Multiturn:
                // Kept for the `IkOption` slot that follows in the same group; the value itself is
                // still sent unchanged.
                multiturn = whole_number(arg, spec, slot);
                values.emplace_back(*multiturn);
                break;
            case IkOption: {
                const std::int64_t option = whole_number(arg, spec, slot);
                // A multi-turn value with its whole high byte set means "no turn given": the
                // controller must then pick the solution itself.
                const bool no_turns = multiturn && (*multiturn & kMultiturnHighByte) == kMultiturnHighByte;
                values.emplace_back(no_turns ? std::int64_t{0} : option);
                break;
            }
            case Real: values.emplace_back(real_number(arg)); break;
            case Millimetre: values.emplace_back(real_number(arg) / 1000.0); break;
            case Degree: values.emplace_back(real_number(arg) * kDegToRad); break;
            case Joint:
                // With linear joint support an axis may be a length, so the value goes out as
                // given; otherwise 180 is sent as pi.
                values.emplace_back(linear_joint_support ? real_number(arg) : real_number(arg) * kDegToRad);
                break;
            }
        }
        // `values` is created afresh for each group, so moving it or its elements out leaves
        // nothing behind for the next one.
        if (group.nested) {
            params.emplace_back(std::move(values));
        } else {
            for (auto& v : values) params.push_back(std::move(v));
        }
    }
    return params;
}

// The id and the parameters are all that is sent. A command without arguments still carries
// "params", as an empty list.
std::string encode_request(int id, const JsonArray& params) {
    return "{\"cmd\": " + std::to_string(id) + ", \"params\": " + encode_json(JsonValue(params)) + "}";
}

// Changes `results` in place, so it must run exactly once per reply; a second pass would scale the
// values again. If it throws, some elements may already be converted and the list should not be
// used.
void convert_result(const CommandSpec& spec, JsonArray& results, bool linear_joint_support) {
    if (spec.result == ResultConversion::None) return;
    // Only a reply whose first element is the boolean true carries values to convert. An empty
    // list, a false or a non-boolean first element passes through untouched.
    if (results.empty() || !results[0].is_bool() || !results[0].as_bool()) return;
    switch (spec.result) {
    case ResultConversion::None: return;
    case ResultConversion::Cartesian:
    case ResultConversion::CartesianTurns:
        // Index 0 is the flag, 1 to 3 are lengths and 4 to 6 angles, hence 7 elements. The
        // multi-turn value sits at index 9, hence 10; the elements at 7 and 8 are not converted.
        require_elements(spec, results, spec.result == ResultConversion::CartesianTurns ? 10 : 7);
        for (std::size_t i = 1; i <= 3; ++i) results[i] = JsonValue(to_mm(results[i]));
        for (std::size_t i = 4; i <= 6; ++i) results[i] = JsonValue(to_degrees(results[i]));
        // An integer turn value is left as it is, because a detour through double could lose its
        // low bits.
        if (spec.result == ResultConversion::CartesianTurns && !results[9].is_integer()) {
            const double turns = results[9].as_double();
            // Has to precede the cast below, which is undefined for NaN, infinity or a value
            // outside the 64-bit range.
            if (!std::isfinite(turns) || std::fabs(turns) >= 9223372036854775808.0) {
                throw JsonError("reply to " + std::string(spec.method) + ": multi-turn value out of range");
            }
            results[9] = JsonValue(static_cast<std::int64_t>(turns));  // truncates, as int() does
        }
        return;
    case ResultConversion::Joint:
        // Joint values are then already in the robot's own units, matching how `build_params` sent
        // them, and the reply's length is not checked.
        if (linear_joint_support) return;
        require_elements(spec, results, 7);
        for (std::size_t i = 1; i <= 6; ++i) results[i] = JsonValue(to_degrees(results[i]));
        return;
    }
}

}  // namespace pendant
