#include "teach/python_json_writer.h"

#include "common/python_float.h"
#include "teach/json_big_integer.h"
#include "teach/kvp_exception.h"
#include "teach/teach_table.h"
#include "teach/utf8_text.h"

#include <algorithm>
#include <array>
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
constexpr std::size_t kLineStartsSize = 2 + kPreparedLevels * 4;
constexpr auto kLineStarts = [] {
    // One space more, so that a copy of kLineStartsSize bytes may start at the line break.
    std::array<char, kLineStartsSize + 1> text{};
    text[0] = ',';
    text[1] = '\n';
    for (std::size_t i = 2; i < text.size(); ++i) text[i] = ' ';
    return text;
}();

// The start of a line at `levels` levels, after a comma unless it is the first of its
// container.
std::string_view line_start(std::size_t levels, bool first) {
    return {kLineStarts.data() + (first ? 1 : 0), (first ? 1 : 2) + levels * 4};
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

PythonJsonWriter::PythonJsonWriter(std::string& buffer, Sink sink, std::size_t piece_bytes)
    : out_(buffer), size_(0), sink_(std::move(sink)), piece_bytes_(piece_bytes) {
    // Room for a whole piece and the largest value that may follow it.
    out_.resize(piece_bytes_ + 4096);
}

// Only cuts the text: a piece still unsent stays unsent (the sink may throw, and the writer
// may end because an error is on its way).
PythonJsonWriter::~PythonJsonWriter() {
    if (!sink_) out_.resize(size_);
}

void PythonJsonWriter::finish() {
    if (!sink_) {
        out_.resize(size_);
        return;
    }
    if (size_ > 0) sink_({out_.data(), size_});
    size_ = 0;
}

void PythonJsonWriter::reserve(std::size_t bytes) { out_.reserve(size_ + bytes); }

void PythonJsonWriter::grow(std::size_t bytes) {
    // The text is made ready a step ahead of the writing: memory is touched (and, for a large
    // text, taken from the system) only as the text reaches it, and the step's bytes are
    // still in the cache when the text overwrites them. Doubling the capacity keeps the
    // copies of a growing text few.
    constexpr std::size_t STEP = 64 * 1024;
    const std::size_t wanted = size_ + bytes + STEP;
    if (wanted > out_.capacity()) out_.reserve(std::max(out_.capacity() * 2, wanted));
    out_.resize(wanted);
}

char* PythonJsonWriter::room(std::size_t bytes) {
    if (sink_ && size_ + bytes > piece_bytes_ && size_ > 0) {
        sink_({out_.data(), size_});
        size_ = 0;
    }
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

void PythonJsonWriter::new_line(bool first) {
    const std::size_t levels = has_items_.size();
    if (levels <= kPreparedLevels) {
        // One copy of fixed size, which the compiler does without a call; the bytes past
        // the line start are overwritten by what follows.
        char* at = room(kLineStartsSize);
        std::memcpy(at, kLineStarts.data() + (first ? 1 : 0), kLineStartsSize);
        size_ += line_start(levels, first).size();
        return;
    }
    append(line_start(0, first));
    std::memset(room(levels * 4), ' ', levels * 4);
    size_ += levels * 4;
}

void PythonJsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_items_.empty()) return;
    const bool first = has_items_.back() == 0;
    has_items_.back() = 1;
    new_line(first);
}

void PythonJsonWriter::close(char bracket) {
    const bool had_items = has_items_.back() != 0;
    has_items_.pop_back();
    if (had_items) new_line(true);
    append(bracket);
}

void PythonJsonWriter::begin_object() {
    before_value();
    append('{');
    has_items_.push_back(0);
}

void PythonJsonWriter::end_object() { close('}'); }

void PythonJsonWriter::begin_array() {
    before_value();
    append('[');
    has_items_.push_back(0);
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

std::string PythonJsonWriter::member_start(std::string_view name, std::size_t levels, bool first) {
    std::string text(first ? "\n" : ",\n");
    text.append(levels * 4, ' ');
    return text + escaped_key(name);
}

void PythonJsonWriter::prepared_member(std::string_view member_start_text) {
    has_items_.back() = 1;
    append(member_start_text);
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
    case TeachCell::Kind::Real: real(value.real()); return;
    case TeachCell::Kind::Text: text(value.text()); return;
    case TeachCell::Kind::Json: this->value(value.json()); return;
    }
}

}  // namespace pendant::teach
