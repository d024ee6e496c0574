// JSON text laid out exactly as Python's json.dumps(obj, indent=4) writes it: one member or
// item per line, 4 spaces per level, "[]" and "{}" for empty containers, ASCII only with
// lower-case \u escapes, reals in Python's repr form, NaN and Infinity as bare tokens.
// The controller's tools compare and diff teach files, so the layout must be the same byte
// for byte.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pendant::teach {

class TeachCell;

class PythonJsonWriter {
public:
    explicit PythonJsonWriter(std::string& out) : out_(out) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);
    // The text key() writes for `name` ("\"name\": "), made once for a key written many times
    // with prepared_key(). Throws TeachWriteError when the name is not valid UTF-8.
    [[nodiscard]] static std::string escaped_key(std::string_view name);
    void prepared_key(std::string_view escaped_key_text);

    void integer(std::int64_t value);
    void unsigned_integer(std::uint64_t value);
    void real(double value);
    // Throws TeachWriteError when the text is not valid UTF-8: such a text cannot be
    // written as JSON without changing it.
    void text(std::string_view value);
    void boolean(bool value);
    void null();
    // Any parsed value, containers included.
    void value(const rapidjson::Value& value);
    // A table cell: an empty cell is the bare token NaN.
    void cell(const TeachCell& value);

private:
    void before_value();
    void close(char bracket);
    void escaped(std::string_view value);

    struct Level {
        bool has_items = false;
    };
    std::string& out_;
    std::vector<Level> levels_;
    bool after_key_ = false;
};

}  // namespace pendant::teach
