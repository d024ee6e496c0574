// JSON values of the command channel: the request encoder that writes exactly what the
// controller's Python side writes (json.dumps with ", " and ": "), the reply parser, and the
// framing test that finds where one reply ends in a byte stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pendant {

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;  // members in their order

// One JSON value. Integers and reals stay apart, as the controller sends them apart: a
// posture is 7, a coordinate 0.5.
struct JsonValue {
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, JsonArray, JsonObject> value;

    JsonValue() : value(nullptr) {}
    JsonValue(std::nullptr_t) : value(nullptr) {}
    JsonValue(bool b) : value(b) {}
    JsonValue(int i) : value(std::int64_t{i}) {}
    JsonValue(std::int64_t i) : value(i) {}
    JsonValue(double d) : value(d) {}
    JsonValue(const char* s) : value(std::string(s)) {}
    JsonValue(std::string s) : value(std::move(s)) {}
    JsonValue(JsonArray a) : value(std::move(a)) {}
    JsonValue(JsonObject o) : value(std::move(o)) {}

    [[nodiscard]] bool is_bool() const { return std::holds_alternative<bool>(value); }
    [[nodiscard]] bool is_integer() const { return std::holds_alternative<std::int64_t>(value); }
    [[nodiscard]] bool is_real() const { return std::holds_alternative<double>(value); }
    [[nodiscard]] bool is_number() const { return is_integer() || is_real(); }
    [[nodiscard]] bool is_array() const { return std::holds_alternative<JsonArray>(value); }
    [[nodiscard]] bool is_object() const { return std::holds_alternative<JsonObject>(value); }

    // Typed access; a value of another kind raises JsonError naming what was expected.
    [[nodiscard]] bool as_bool() const;
    [[nodiscard]] std::int64_t as_integer() const;  // integers only
    [[nodiscard]] double as_double() const;         // integers and reals
    [[nodiscard]] const std::string& as_string() const;
    [[nodiscard]] const JsonArray& as_array() const;
    [[nodiscard]] const JsonObject& as_object() const;
    // The member of an object, or nullptr when it has none of that name.
    [[nodiscard]] const JsonValue* member(std::string_view name) const;

    friend bool operator==(const JsonValue&, const JsonValue&) = default;
};

// A text that is not the JSON expected: malformed replies, replies of the wrong shape.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Python json.dumps text: separators ", " and ": ", reals through python_float_repr (2.0,
// 0.04, 1e-05, NaN), non-ASCII characters as lower-case \uXXXX escapes.
[[nodiscard]] std::string encode_json(const JsonValue& value);

// Arrays and objects nested deeper than this are refused: a reply holds at most three levels.
inline constexpr int kMaxJsonDepth = 64;

// Parses one complete JSON text exactly as Python's json.loads reads it (NaN, Infinity and
// -Infinity, no other spelling; 0e56 is 0.0, 1e999 an infinity; a repeated member takes its
// last value) and at most kMaxJsonDepth levels deep; raises JsonError with the position of
// the fault otherwise. String bytes must be UTF-8.
[[nodiscard]] JsonValue parse_json(std::string_view text);

// The length of the first JSON object in `stream` (leading white space included) when that
// object is complete, std::nullopt while more bytes are needed. Raises JsonError when the
// stream does not start with an object: such bytes can never become a reply.
[[nodiscard]] std::optional<std::size_t> complete_json_object_length(std::string_view stream);

}  // namespace pendant
