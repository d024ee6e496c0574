// Request bytes, the command table, reply framing and result conversions of the command
// channel, without a connection.
#include "link/rblib3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace pendant {
namespace {

// Compares exact strings to pin down what goes onto the command channel and how replies are read
// back. A request passes from command_spec, which finds the table entry, through build_params,
// which converts units and nests the values, to encode_request. A reply passes from parse_json to
// convert_result, which converts the units back. Case tables drive both directions, with the
// linear-joints flag as an input because it decides whether joint values are converted. The other
// tests cover the command table, failure results, JSON rules and framing. No state is shared, so
// the tests can run in any order.
struct RequestCase {
    const char* what;
    int id;
    std::vector<CommandArg> args;
    bool linear_joints;
    const char* expected;
};

// The spec found by id is used only for the parameters; the id itself goes to encode_request
// separately. An id outside the table throws std::out_of_range from command_spec before anything
// is built.
std::string request_for(const RequestCase& c) {
    return encode_request(c.id, build_params(command_spec(c.id), c.args, c.linear_joints));
}

TEST(Rblib3Request, BytesMatchThePythonEncoderForEachLayout) {
    using I = std::int64_t;
    // I{7} makes an integer argument and 100.0 a real one, and the expected text keeps them apart
    // as 7 and 100.0. In the first case 100.0 mm becomes 0.1 m, 90.0 degrees become
    // 1.5707963267948966 radians and the speed 40.0 becomes 0.04, while the two 0.4 values pass
    // through. The multiturn cases turn on the top eight bits: 0xFF000000 (4278190080) and -1 have
    // them all set, so the option is sent as 0, while 0x7F000000 lacks one and keeps option 5.
    const std::vector<RequestCase> cases = {
        {"cpmove: nested pose, cp speed in m/s",
         _CPMOVE,
         {100.0, 200.0, 300.0, 90.0, 0.0, 180.0, I{7}, I{1}, 40.0, 0.4, 0.4},
         false,
         R"({"cmd": 7, "params": [[0.1, 0.2, 0.3, 1.5707963267948966, 0.0, 3.141592653589793, 7, 1], 0.04, 0.4, 0.4]})"},
        {"syssts: one integer", _SYSSTS, {I{5}}, false, R"({"cmd": 19, "params": [5]})"},
        {"no parameters", _ABORTM, {}, false, R"({"cmd": 21, "params": []})"},
        {"settool: flat tool number and offsets",
         _SET_TOOL,
         {I{2}, 10.0, 0.0, 125.0, 90.0, 0.0, 0.0},
         false,
         R"({"cmd": 8, "params": [2, 0.01, 0.0, 0.125, 1.5707963267948966, 0.0, 0.0]})"},
        {"jntmove without linear joints: radians",
         _JNTMOVE,
         {90.0, 0.0, 0.0, 0.0, 0.0, 0.0, 10.0, 0.4, 0.4},
         false,
         R"({"cmd": 5, "params": [[1.5707963267948966, 0.0, 0.0, 0.0, 0.0, 0.0], 10.0, 0.4, 0.4]})"},
        {"jntmove with linear joints: unchanged",
         _JNTMOVE,
         {90.0, 0.0, 0.0, 0.0, 0.0, 0.0, 10.0, 0.4, 0.4},
         true,
         R"({"cmd": 5, "params": [[90.0, 0.0, 0.0, 0.0, 0.0, 0.0], 10.0, 0.4, 0.4]})"},
        {"mtrmove converts even with linear joints",
         _MTRMOVE,
         {180.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0},
         true,
         R"({"cmd": 4, "params": [[3.141592653589793, 0.0, 0.0, 0.0, 0.0, 0.0], 1.0, 1.0, 1.0]})"},
        {"ptpmove_mt: high byte of multiturn all set forces option 0",
         _PTPMOVE_MT,
         {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, I{0}, I{0}, I{0xFF000000}, I{5}, 10.0, 0.4, 0.4},
         false,
         R"({"cmd": 43, "params": [[0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0, 4278190080, 0], 10.0, 0.4, 0.4]})"},
        {"ptpmove_mt: ordinary multiturn keeps the option",
         _PTPMOVE_MT,
         {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, I{0}, I{0}, I{1}, I{5}, 10.0, 0.4, 0.4},
         false,
         R"({"cmd": 43, "params": [[0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0, 1, 5], 10.0, 0.4, 0.4]})"},
        {"ptpmove_mt: part of the high byte is not enough",
         _PTPMOVE_MT,
         {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, I{0}, I{0}, I{0x7F000000}, I{5}, 10.0, 0.4, 0.4},
         false,
         R"({"cmd": 43, "params": [[0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0, 2130706432, 5], 10.0, 0.4, 0.4]})"},
        {"ptpplan_w_sp_mt: the rule applies to each pose on its own",
         _PTPPLAN_W_SP_MT,
         {0.0, 0.0, 0.0, 0.0, 0.0,  0.0,  I{0},       I{0}, I{0xFF000000}, I{3}, 0.0, 0.0,
          0.0, 0.0, 0.0, 0.0, I{0}, I{0}, I{0x10101}, I{4}, 10.0,          0.4,  0.4},
         false,
         R"({"cmd": 48, "params": [[0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0, 4278190080, 0], )"
         R"([0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0, 65793, 4], 10.0, 0.4, 0.4]})"},
        {"r2j_mt: flat, with the rule",
         _R2J_MT,
         {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, I{5}, I{0}, I{-1}, I{2}},
         false,
         R"({"cmd": 46, "params": [0.001, 0.0, 0.0, 0.0, 0.0, 0.0, 5, 0, -1, 0]})"},
        {"optcpmove keeps its speed",
         _OPTCPMOVE,
         {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, I{0}, I{0}, 40.0, 0.4, 0.4},
         false,
         R"({"cmd": 41, "params": [[0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0], 40.0, 0.4, 0.4]})"},
        {"set_mdo: four integers then a distance",
         _SET_MDO,
         {I{1}, I{2}, I{1}, I{0}, 5.0},
         false,
         R"({"cmd": 26, "params": [1, 2, 1, 0, 0.005]})"},
        {"getmt: base pose with multiturn, then strokes",
         _GETMT,
         {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, I{1}, I{0}, I{0x10}, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0},
         false,
         R"({"cmd": 56, "params": [[0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1, 0, 16], [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]]})"},
        {"arcmove: two poses, cp speed, orientation",
         _ARCMOVE,
         {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, I{0}, I{0}, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, I{0}, I{0}, 100.0, 0.5, 0.5, I{1}},
         false,
         R"({"cmd": 59, "params": [[0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0], [0.001, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0], )"
         R"(0.1, 0.5, 0.5, 1]})"},
        {"whole reals are accepted in integer slots", _SYSSTS, {5.0}, false, R"({"cmd": 19, "params": [5]})"},
        {"small reals keep Python's exponent form", _OVERLAP, {0.01}, false, R"({"cmd": 12, "params": [1e-05]})"},
    };
    // The whole text is compared, so a changed blank after a comma, or 0 in place of 0.0, fails as
    // surely as a wrong value. EXPECT lets the remaining layouts run after a mismatch.
    for (const auto& c : cases) EXPECT_EQ(request_for(c), c.expected) << c.what;
}

// Bad arguments must stop in build_params, before a request exists that could be sent. One case
// has the wrong number of values, the other a value of the wrong kind.
TEST(Rblib3Request, ArgumentsThatDoNotFitAreRefusedWithTheirName) {
    const auto& cpmove = command_spec(_CPMOVE);
    // The cpmove layout takes eleven values: six for position and angles, two integers, a speed
    // and two more reals. Two values cannot fill it.
    const std::vector<CommandArg> too_few = {1.0, 2.0};
    EXPECT_THROW((void)build_params(cpmove, too_few, false), CommandArgumentError);
    // Only the seventh value is at fault. The 1.0 after it also stands in an integer slot, but
    // whole reals are accepted there, so the exception has to come from 7.5.
    std::vector<CommandArg> fractional_posture = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 7.5, 1.0, 40.0, 0.4, 0.4};
    // EXPECT_THROW would check the type alone; catching the exception here lets the test read its
    // message too.
    try {
        (void)build_params(cpmove, fractional_posture, false);
        FAIL() << "a posture of 7.5 was accepted";
    } catch (const CommandArgumentError& e) {
        // The message has to name the parameter, since with eleven values a bare refusal would not
        // tell the caller which one to correct.
        EXPECT_NE(std::string(e.what()).find("posture"), std::string::npos) << e.what();
    }
}

TEST(Rblib3Request, TableHoldsEveryCommandOnceInIdOrder) {
    const auto& table = command_table();
    // The count is asserted first because the loop below derives each expected id from its
    // position; with an entry missing, the later ids would all be reported as wrong.
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kCommandCount));
    std::set<std::string_view> methods;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Ids start at 1 and have no gaps, so index 0 holds id 1. A new entry therefore belongs at
        // the end of the table, or the ids after it no longer match their positions.
        EXPECT_EQ(table[i].id, static_cast<int>(i) + 1);
        // Constants are the method names in capitals, but for three historical names.
        static const std::map<std::string_view, std::string_view> irregular = {
            {"svctrl", "_SVSW"}, {"settool", "_SET_TOOL"}, {"changetool", "_CHANGE_TOOL"}};
        std::string expected = "_";
        // For example, cpmove gives _CPMOVE. The cast to unsigned char is needed because
        // std::toupper is undefined for negative values other than EOF, and plain char may be
        // signed.
        for (char ch : table[i].method) expected += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (irregular.contains(table[i].method)) expected = irregular.at(table[i].method);
        EXPECT_EQ(table[i].constant, expected);
        methods.insert(table[i].method);
    }
    // The set drops duplicates, so equal sizes prove that no method name occurs twice.
    EXPECT_EQ(methods.size(), table.size());
    EXPECT_EQ(find_command("cpmove")->id, _CPMOVE);
    // The two lookups fail differently: an unknown name gives a null pointer that the caller must
    // test, while an unknown id throws.
    EXPECT_EQ(find_command("no_such_method"), nullptr);
    EXPECT_THROW((void)command_spec(62), std::out_of_range);
}

// One reply in controller units and the same reply after conversion. The expected text also shows
// the number type, because a converted integer 0 comes out as 0.0.
struct ConversionCase {
    const char* what;
    int id;
    const char* reply;  // the results list as received
    bool linear_joints;
    const char* expected;
};

TEST(Rblib3Result, PositionsComeBackInPendantUnits) {
    // In the first case 0.5 m becomes 500.0 mm and 3.141592653589793 radians become 180.0 degrees,
    // while the leading true and the trailing 5 stay as they are. With linear joints the list is
    // not touched at all, so its integer zeros stay 0. A multiturn received as the real
    // 4278190080.0 has to come out as an integer.
    const std::vector<ConversionCase> cases = {
        {"mark: m to mm, radians to degrees", _MARK, "[true, 0.5, 0, 0, 3.141592653589793, 0, 0, 5]", false,
         "[true, 500.0, 0.0, 0.0, 180.0, 0.0, 0.0, 5]"},
        {"j2r is Cartesian too", _J2R, "[true, 0.001, 0.002, 0.003, 0, 1.5707963267948966, 0, 3]", false,
         "[true, 1.0, 2.0, 3.0, 0.0, 90.0, 0.0, 3]"},
        {"mark_mt: multiturn made an integer", _MARK_MT, "[true, 0.1, 0.2, 0.3, 0, 0, 0, 7, 1, 4278190080.0]", false,
         "[true, 100.0, 200.0, 300.0, 0.0, 0.0, 0.0, 7, 1, 4278190080]"},
        {"j2r_mt keeps an integer multiturn", _J2R_MT, "[true, 0, 0, 0, 0, 0, 0, 7, 1, 65793]", false,
         "[true, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 7, 1, 65793]"},
        {"jmark without linear joints", _JMARK, "[true, 1.5707963267948966, 0, 0, 0, 0, -3.141592653589793]", false,
         "[true, 90.0, 0.0, 0.0, 0.0, 0.0, -180.0]"},
        {"jmark with linear joints is left as is", _JMARK, "[true, 90.0, 0, 0, 0, 0, 1]", true,
         "[true, 90.0, 0, 0, 0, 0, 1]"},
        {"r2j", _R2J, "[true, 0, 0, 1.5707963267948966, 0, 0, 0]", false, "[true, 0.0, 0.0, 90.0, 0.0, 0.0, 0.0]"},
        {"r2j_mt", _R2J_MT, "[true, 0, 0, 0, 0, 0, 3.141592653589793]", false,
         "[true, 0.0, 0.0, 0.0, 0.0, 0.0, 180.0]"},
        {"mmark", _MMARK, "[true, 3.141592653589793, 0, 0, 0, 0, 0]", false, "[true, 180.0, 0.0, 0.0, 0.0, 0.0, 0.0]"},
        {"a failed result keeps category and code", _MARK, "[false, 3, 15]", false, "[false, 3, 15]"},
        {"other commands are untouched", _SYSSTS, "[true, 3]", false, "[true, 3]"},
    };
    for (const auto& c : cases) {
        // The array is copied out of the temporary parse result, since convert_result changes the
        // list in place.
        JsonArray list = parse_json(c.reply).as_array();
        convert_result(command_spec(c.id), list, c.linear_joints);
        EXPECT_EQ(encode_json(JsonValue(list)), c.expected) << c.what;
    }
}

// Success is reported but only one of the coordinates follows. The conversion must throw rather
// than read past the end or return a partial position.
TEST(Rblib3Result, ShortPositionReplyIsAnError) {
    JsonArray list = parse_json("[true, 0.5]").as_array();
    EXPECT_THROW(convert_result(command_spec(_MARK), list, false), JsonError);
}

// A request that was never sent yields a bare false, while a failure on the channel yields a list
// with category 99 and code 1. Callers can tell them apart through sent() and error_key().
TEST(Rblib3Result, BareFalseIsDistinctFromEveryList) {
    const CommandResult bare = CommandResult::not_sent();
    EXPECT_FALSE(bare.sent());
    EXPECT_FALSE(bare.ok());
    EXPECT_EQ(bare.to_json(), "false");
    // Both lists come close to a bare false, one by being empty and one by holding just false, yet
    // neither may compare equal to it.
    EXPECT_NE(bare, CommandResult(JsonArray{}));
    EXPECT_NE(bare, CommandResult(JsonArray{JsonValue(false)}));
    EXPECT_FALSE(bare.error_key());
    EXPECT_EQ(channel_failure_result().to_json(), "[false, 99, 1]");
    EXPECT_EQ(channel_failure_result().error_key(), (std::pair{99, 1}));
}

TEST(Rblib3Json, EncoderWritesWhatPythonWrites) {
    const JsonValue value(JsonArray{JsonValue(true), JsonValue(nullptr), JsonValue(2.0), JsonValue(-0.0),
                                    JsonValue(std::nan("")), JsonValue(1e16), JsonValue("a\"\\\n\x01\x7f\xc3\xa9"),
                                    JsonValue("\xf0\x9f\x98\x80"),
                                    JsonValue(JsonObject{{"k", JsonValue(1)}, {"l", JsonValue(JsonArray{})}})});
    EXPECT_EQ(encode_json(value),
              R"([true, null, 2.0, -0.0, NaN, 1e+16, "a\"\\\n\u0001\u007f\u00e9", "\ud83d\ude00", {"k": 1, "l": []}])");
}

// The number type follows the spelling in the text: 0.1 is real, 2 is an integer. 4278190080 does
// not fit a signed 32-bit integer, so it also checks that the wider type is used.
TEST(Rblib3Json, ParserKeepsIntegersAndRealsApart) {
    const JsonValue v = parse_json(R"({"cmd": 13, "results": [true, 0.1, 2, 4278190080, NaN, "x"]})");
    const JsonArray& r = v.member("results")->as_array();
    EXPECT_TRUE(r[1].is_real());
    EXPECT_EQ(r[1].as_double(), 0.1);
    EXPECT_TRUE(r[2].is_integer());
    EXPECT_EQ(r[3].as_integer(), 4278190080);
    EXPECT_TRUE(std::isnan(r[4].as_double()));
    // The parser treats cut-off text as an error; waiting for the rest is the job of the framing
    // function tested next.
    EXPECT_THROW((void)parse_json("{\"cmd\": 1,"), JsonError);
}

TEST(Rblib3Json, FramingFindsTheEndOfOneObject) {
    // The result is a length in bytes from the start of the buffer. In the second case the leading
    // blank counts, giving 12, and the object that follows directly is left for the next call.
    EXPECT_EQ(complete_json_object_length(R"({"cmd": 1, "results": [true]})"), 29u);
    EXPECT_EQ(complete_json_object_length(R"( {"a": "}]"}{"b": 1})"), 12u) << "brackets inside strings";
    EXPECT_EQ(complete_json_object_length(R"({"a": "\"}"})"), 12u) << "escaped quote";
    // No value means that more bytes are needed, both for an object cut in the middle and for a
    // buffer of white space. Text that cannot begin an object throws instead, because waiting for
    // more would not mend it.
    EXPECT_EQ(complete_json_object_length(R"({"cmd": 1, "results": [tr)"), std::nullopt);
    EXPECT_EQ(complete_json_object_length("  \n"), std::nullopt);
    EXPECT_THROW((void)complete_json_object_length("hello"), JsonError);
}

}  // namespace
}  // namespace pendant
