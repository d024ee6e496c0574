#include "teach/python_json_writer.h"

#include "common/python_float.h"
#include "teach/json_big_integer.h"
#include "teach/kvp_exception.h"
#include "teach/teach_table.h"
#include "teach/utf8_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace pendant::teach {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

char* put_u_escape(char* out, std::uint32_t unit) {
    out[0] = '\\';
    out[1] = 'u';
    out[2] = kHexDigits[(unit >> 12) & 0xF];
    out[3] = kHexDigits[(unit >> 8) & 0xF];
    out[4] = kHexDigits[(unit >> 4) & 0xF];
    out[5] = kHexDigits[unit & 0xF];
    return out + 6;
}

// ",\n" and the indentation of a line, for the levels most documents reach: one copy
// starts each line. Deeper lines are built space by space.
constexpr std::size_t kPreparedLevels = 16;
const std::string& line_starts() {
    static const std::string text = ",\n" + std::string(kPreparedLevels * 4, ' ');
    return text;
}

// The escape of each byte that has a short one, or 0.
constexpr char short_escape(unsigned char byte) {
    switch (byte) {
    case '"': return '"';
    case '\\': return '\\';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\b': return 'b';
    case '\f': return 'f';
    default: return 0;
    }
}

}  // namespace

PythonJsonWriter::PythonJsonWriter(std::string& out) : out_(out), size_(out.size()) {}

void PythonJsonWriter::finish() { out_.resize(size_); }

void PythonJsonWriter::reserve(std::size_t bytes) {
    if (size_ + bytes > out_.size()) grow(bytes);
}

void PythonJsonWriter::grow(std::size_t bytes) {
    // Doubling keeps the number of copies of a growing text small; resize writes each new
    // byte once more, which costs far less than a check on every append would.
    out_.resize(std::max(out_.size() * 2, size_ + bytes + 4096));
}

char* PythonJsonWriter::room(std::size_t bytes) {
    if (size_ + bytes > out_.size()) grow(bytes);
    return out_.data() + size_;
}

void PythonJsonWriter::append(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ += text.size();
}

void PythonJsonWriter::append(char c) {
    *room(1) = c;
    ++size_;
}

void PythonJsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_items_.empty()) return;
    const bool first = !has_items_.back();
    has_items_.back() = true;
    const std::size_t levels = has_items_.size();
    const std::string_view starts = line_starts();
    if (levels <= kPreparedLevels) {
        append(starts.substr(first ? 1 : 0, (first ? 1 : 2) + levels * 4));
        return;
    }
    append(starts.substr(first ? 1 : 0, first ? 1 : 2));
    std::memset(room(levels * 4), ' ', levels * 4);
    size_ += levels * 4;
}

void PythonJsonWriter::close(char bracket) {
    const bool had_items = has_items_.back();
    has_items_.pop_back();
    if (had_items) {
        const std::size_t levels = has_items_.size();
        if (levels <= kPreparedLevels) {
            append(std::string_view(line_starts()).substr(1, 1 + levels * 4));
        } else {
            append('\n');
            std::memset(room(levels * 4), ' ', levels * 4);
            size_ += levels * 4;
        }
    }
    append(bracket);
}

void PythonJsonWriter::begin_object() {
    before_value();
    append('{');
    has_items_.push_back(false);
}

void PythonJsonWriter::end_object() { close('}'); }

void PythonJsonWriter::begin_array() {
    before_value();
    append('[');
    has_items_.push_back(false);
}

void PythonJsonWriter::end_array() { close(']'); }

void PythonJsonWriter::integer(std::int64_t value) {
    before_value();
    char* at = room(24);
    size_ = static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - out_.data());
}

void PythonJsonWriter::unsigned_integer(std::uint64_t value) {
    before_value();
    char* at = room(24);
    size_ = static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - out_.data());
}

void PythonJsonWriter::real(double value) {
    before_value();
    size_ = static_cast<std::size_t>(python_float_repr_to(room(PYTHON_FLOAT_REPR_MAX), value) - out_.data());
}

void PythonJsonWriter::text(std::string_view value) {
    before_value();
    escaped(value);
}

void PythonJsonWriter::boolean(bool value) {
    before_value();
    append(value ? std::string_view("true") : std::string_view("false"));
}

void PythonJsonWriter::null() {
    before_value();
    append(std::string_view("null"));
}

void PythonJsonWriter::key(std::string_view name) {
    before_value();
    escaped(name);
    append(std::string_view(": "));
    after_key_ = true;
}

std::string PythonJsonWriter::escaped_key(std::string_view name) {
    std::string text;
    PythonJsonWriter writer(text);
    writer.escaped(name);
    writer.append(std::string_view(": "));
    writer.finish();
    return text;
}

void PythonJsonWriter::prepared_key(std::string_view escaped_key_text) {
    before_value();
    append(escaped_key_text);
    after_key_ = true;
}

void PythonJsonWriter::escaped(std::string_view value) {
    // At most 6 bytes of text per byte of value (a control character becomes \u0001):
    // with that room at hand no byte needs its own check.
    char* const start = room(2 + value.size() * 6);
    char* out = start;
    *out++ = '"';
    std::size_t pos = 0;
    while (pos < value.size()) {
        // Most texts are plain ASCII: copy each run of characters that need no escape at once.
        std::size_t run_end = pos;
        while (run_end < value.size()) {
            const auto byte = static_cast<unsigned char>(value[run_end]);
            if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') break;
            ++run_end;
        }
        std::memcpy(out, value.data() + pos, run_end - pos);
        out += run_end - pos;
        pos = run_end;
        if (pos == value.size()) break;
        if (const char escape = short_escape(static_cast<unsigned char>(value[pos])); escape != 0) {
            *out++ = '\\';
            *out++ = escape;
            ++pos;
            continue;
        }
        std::uint32_t code_point = 0;
        if (!decode_utf8(value, pos, code_point, Surrogates::Allowed)) {
            throw TeachWriteError("text is not valid UTF-8 (bad byte at place " + std::to_string(pos) +
                                  "); a teach file holds only Unicode text");
        }
        if (code_point >= 0x10000) {
            const std::uint32_t offset = code_point - 0x10000;
            out = put_u_escape(out, 0xD800 + (offset >> 10));
            out = put_u_escape(out, 0xDC00 + (offset & 0x3FF));
        } else {
            out = put_u_escape(out, code_point);
        }
    }
    *out++ = '"';
    size_ += static_cast<std::size_t>(out - start);
}

void PythonJsonWriter::value(const rapidjson::Value& value) {
    switch (value.GetType()) {
    case rapidjson::kNullType: null(); return;
    case rapidjson::kFalseType: boolean(false); return;
    case rapidjson::kTrueType: boolean(true); return;
    case rapidjson::kStringType:
        if (is_big_integer(value)) {
            before_value();
            append(big_integer_digits(value));
            return;
        }
        text({value.GetString(), value.GetStringLength()});
        return;
    case rapidjson::kNumberType:
        if (value.IsInt64()) {
            integer(value.GetInt64());
        } else if (value.IsUint64()) {
            unsigned_integer(value.GetUint64());
        } else {
            real(value.GetDouble());
        }
        return;
    case rapidjson::kArrayType:
        begin_array();
        for (const auto& item : value.GetArray()) this->value(item);
        end_array();
        return;
    case rapidjson::kObjectType:
        begin_object();
        for (const auto& member : value.GetObject()) {
            key({member.name.GetString(), member.name.GetStringLength()});
            this->value(member.value);
        }
        end_object();
        return;
    }
}

void PythonJsonWriter::cell(const TeachCell& value) {
    switch (value.kind()) {
    case TeachCell::Kind::Empty:
        before_value();
        append(std::string_view("NaN"));
        return;
    case TeachCell::Kind::Integer: integer(value.integer()); return;
    case TeachCell::Kind::Real: real(*value.number()); return;
    case TeachCell::Kind::Text: text(value.text()); return;
    case TeachCell::Kind::Json: this->value(value.json()); return;
    }
}

}  // namespace pendant::teach
