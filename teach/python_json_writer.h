// JSON text laid out exactly as Python's json.dumps(obj, indent=4) writes it: one member or
// item per line, 4 spaces per level, "[]" and "{}" for empty containers, ASCII only with
// lower-case \u escapes, reals in Python's repr form, NaN and Infinity as bare tokens.
// The controller's tools compare and diff teach files, so the layout must be the same byte
// for byte.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pendant::teach {

class TeachCell;

class PythonJsonWriter {
public:
    // Receives the text piece by piece.
    using Sink = std::function<void(std::string_view)>;

    // Appends to `out`. The writer works in room it adds to `out` ahead of the text, so
    // `out` holds exactly the text only after finish() (or the writer's end).
    explicit PythonJsonWriter(std::string& out);
    // Hands the text to `sink` in pieces of about `piece_bytes`, using `buffer` for the
    // piece being made: a large text is never held whole. The last piece goes with finish().
    PythonJsonWriter(std::string& buffer, Sink sink, std::size_t piece_bytes);
    PythonJsonWriter(const PythonJsonWriter&) = delete;
    PythonJsonWriter& operator=(const PythonJsonWriter&) = delete;
    ~PythonJsonWriter();

    // Cuts `out` to the text written so far, or hands the last piece to the sink.
    void finish();
    // Sets aside memory for about `bytes` more bytes of text, so that it grows without copies.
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
    // The whole text that starts the member `name` of an object at `levels` levels of
    // nesting (the line break, the indentation, the key), after a comma unless it is the
    // first member: for tables, whose records all repeat the same keys at the same level.
    [[nodiscard]] static std::string member_start(std::string_view name, std::size_t levels, bool first);
    // Starts a member with a text member_start() made for the open object's level and place.
    void prepared_member(std::string_view member_start_text);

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
    void new_line(bool first);
    void close(char bracket);
    void escaped(std::string_view value);
    void append(std::string_view text);
    void append(char c);
    // Room for `bytes` more bytes at the end of the text.
    char* room(std::size_t bytes);
    void grow(std::size_t bytes);

    std::string& out_;
    std::size_t size_;  // of the text in out_
    Sink sink_;
    std::size_t piece_bytes_ = 0;
    // Per open container: does it have an item yet? (char, not bool: read and written for
    // every value.)
    std::vector<char> has_items_;
    bool after_key_ = false;
};

}  // namespace pendant::teach
