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
    // Appends to `out`. The writer works in room it adds to `out` ahead of the text, so
    // `out` holds exactly the text only after finish() (or the writer's end).
    explicit PythonJsonWriter(std::string& out);
    PythonJsonWriter(const PythonJsonWriter&) = delete;
    PythonJsonWriter& operator=(const PythonJsonWriter&) = delete;
    ~PythonJsonWriter() { finish(); }

    // Cuts `out` to the text written so far.
    void finish();
    // Makes room for about `bytes` more bytes of text at once.
    void reserve(std::size_t bytes);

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
    // Throws TeachWriteError when the text is not valid UTF-8 (a lone surrogate, as Python
    // holds one, is written as its escape): such a text cannot be written as JSON without
    // changing it.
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
    void append(std::string_view text);
    void append(char c);
    // Room for `bytes` more bytes at the end of the text.
    char* room(std::size_t bytes);
    void grow(std::size_t bytes);

    std::string& out_;
    std::size_t size_;  // of the text in out_
    // Per open container: does it have an item yet?
    std::vector<bool> has_items_;
    bool after_key_ = false;
};

}  // namespace pendant::teach
