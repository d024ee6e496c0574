#include "teach/python_json_writer.h"

#include "common/python_float.h"
#include "teach/kvp_exception.h"
#include "teach/teach_table.h"
#include "teach/utf8_text.h"

#include <charconv>

namespace pendant::teach {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void append_u_escape(std::string& out, std::uint32_t unit) {
    out += "\\u";
    out += kHexDigits[(unit >> 12) & 0xF];
    out += kHexDigits[(unit >> 8) & 0xF];
    out += kHexDigits[(unit >> 4) & 0xF];
    out += kHexDigits[unit & 0xF];
}

}  // namespace

void PythonJsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (level.has_items) out_ += ',';
    level.has_items = true;
    out_ += '\n';
    out_.append(levels_.size() * 4, ' ');
}

void PythonJsonWriter::close(char bracket) {
    const bool had_items = levels_.back().has_items;
    levels_.pop_back();
    if (had_items) {
        out_ += '\n';
        out_.append(levels_.size() * 4, ' ');
    }
    out_ += bracket;
}

void PythonJsonWriter::begin_object() {
    before_value();
    out_ += '{';
    levels_.push_back({});
}

void PythonJsonWriter::end_object() { close('}'); }

void PythonJsonWriter::begin_array() {
    before_value();
    out_ += '[';
    levels_.push_back({});
}

void PythonJsonWriter::end_array() { close(']'); }

void PythonJsonWriter::integer(std::int64_t value) {
    before_value();
    char buffer[24];
    out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void PythonJsonWriter::unsigned_integer(std::uint64_t value) {
    before_value();
    char buffer[24];
    out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void PythonJsonWriter::real(double value) {
    before_value();
    char buffer[PYTHON_FLOAT_REPR_MAX];
    out_.append(buffer, python_float_repr_to(buffer, value));
}

void PythonJsonWriter::text(std::string_view value) {
    before_value();
    escaped(value);
}

void PythonJsonWriter::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
}

void PythonJsonWriter::null() {
    before_value();
    out_ += "null";
}

void PythonJsonWriter::key(std::string_view name) {
    before_value();
    escaped(name);
    out_ += ": ";
    after_key_ = true;
}

std::string PythonJsonWriter::escaped_key(std::string_view name) {
    std::string text;
    PythonJsonWriter writer(text);
    writer.escaped(name);
    text += ": ";
    return text;
}

void PythonJsonWriter::prepared_key(std::string_view escaped_key_text) {
    before_value();
    out_ += escaped_key_text;
    after_key_ = true;
}

void PythonJsonWriter::escaped(std::string_view value) {
    out_ += '"';
    std::size_t pos = 0;
    while (pos < value.size()) {
        // Most texts are plain ASCII: copy each run of characters that need no escape at once.
        std::size_t run_end = pos;
        while (run_end < value.size()) {
            const auto byte = static_cast<unsigned char>(value[run_end]);
            if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') break;
            ++run_end;
        }
        out_.append(value.data() + pos, run_end - pos);
        pos = run_end;
        if (pos == value.size()) break;
        const char c = value[pos];
        switch (c) {
        case '"':
            out_ += "\\\"";
            ++pos;
            continue;
        case '\\':
            out_ += "\\\\";
            ++pos;
            continue;
        case '\n':
            out_ += "\\n";
            ++pos;
            continue;
        case '\r':
            out_ += "\\r";
            ++pos;
            continue;
        case '\t':
            out_ += "\\t";
            ++pos;
            continue;
        case '\b':
            out_ += "\\b";
            ++pos;
            continue;
        case '\f':
            out_ += "\\f";
            ++pos;
            continue;
        default: break;
        }
        std::uint32_t code_point = 0;
        if (!decode_utf8(value, pos, code_point)) {
            throw TeachWriteError("text is not valid UTF-8 (bad byte at place " + std::to_string(pos) +
                                  "); a teach file holds only Unicode text");
        }
        if (code_point >= 0x10000) {
            const std::uint32_t offset = code_point - 0x10000;
            append_u_escape(out_, 0xD800 + (offset >> 10));
            append_u_escape(out_, 0xDC00 + (offset & 0x3FF));
        } else {
            append_u_escape(out_, code_point);
        }
    }
    out_ += '"';
}

void PythonJsonWriter::value(const rapidjson::Value& value) {
    switch (value.GetType()) {
    case rapidjson::kNullType: null(); return;
    case rapidjson::kFalseType: boolean(false); return;
    case rapidjson::kTrueType: boolean(true); return;
    case rapidjson::kStringType: text({value.GetString(), value.GetStringLength()}); return;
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
        out_ += "NaN";
        return;
    case TeachCell::Kind::Integer: integer(value.integer()); return;
    case TeachCell::Kind::Real: real(*value.number()); return;
    case TeachCell::Kind::Text: text(value.text()); return;
    case TeachCell::Kind::Json: this->value(value.json()); return;
    }
}

}  // namespace pendant::teach
