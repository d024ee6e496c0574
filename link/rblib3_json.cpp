/*
 * Turns JsonValue trees into JSON text, reads reply text back into such trees, and finds where one
 * object ends in a byte stream. For incoming bytes, complete_json_object_length gives the length
 * of a finished object by counting brackets, and parse_json then applies the full grammar to that
 * text. The reader is one recursive descent over a shared cursor, where each routine starts on the
 * first byte of its token and leaves the cursor just after it. Encoding walks the variant
 * recursively and appends to a single output string. Faults in either the text or the kind of a
 * value surface as JsonError.
 */
#include "link/rblib3_json.h"

#include "common/python_float.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

namespace pendant {
namespace {

// Common exit of the typed accessors. Being noreturn, it lets them end without a return statement
// after the failed get_if.
[[noreturn]] void wrong_kind(const char* expected) { throw JsonError(std::string("JSON value is not ") + expected); }

// Expects one UTF-16 unit, so a code point above U+FFFF has to be split by the caller first. The
// result is six characters and a terminator, which fits the buffer.
void append_unicode_escape(std::string& out, unsigned unit) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", unit & 0xFFFFu);
    out += buf;
}

// Decodes one UTF-8 sequence at text[i]; a broken sequence reads as U+FFFD, one byte long.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t cp = 0;
    if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    } else if (lead >= 0xE0) {
        // Leads F5 to FF also arrive here, because the first test stops at F4; length 0 marks them
        // as broken.
        length = lead <= 0xEF ? 3 : 0;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xC2) {
        length = 2;
        cp = lead & 0x1Fu;
    }
    // Stray continuation bytes and the leads C0 and C1 still have length 0 here. The size test
    // must come before the loop, which reads the following bytes unchecked.
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char cont = byte(i + static_cast<std::size_t>(k));
        if ((cont & 0xC0u) != 0x80u) {
            // Only the lead is skipped, so the byte that broke the sequence is read again on its
            // own: C3 41 gives U+FFFD and then "A".
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cont & 0x3Fu);
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

// The output is pure ASCII: bytes below 0x80 are handled singly, anything else is decoded to a
// code point and escaped. The loop has no increment of its own because both paths advance i.
void encode_string(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                // Everything outside printable ASCII is escaped, DEL included.
                if (c < 0x20 || c == 0x7F) {
                    append_unicode_escape(out, c);
                } else {
                    out += static_cast<char>(c);
                }
            }
            continue;
        }
        const char32_t cp = next_code_point(text, i);
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            append_unicode_escape(out, 0xD800u + static_cast<unsigned>(v >> 10));
            append_unicode_escape(out, 0xDC00u + static_cast<unsigned>(v & 0x3FFu));
        } else {
            // A lone surrogate that the reader stored as three bytes decodes to its own number
            // here and is written as the same single escape, so it survives a round trip.
            append_unicode_escape(out, static_cast<unsigned>(cp));
        }
    }
    out += '"';
}

void encode_into(std::string& out, const JsonValue& value) {
    // The branch is chosen at compile time from the alternative's type. The last else serves
    // JsonObject, the only one left, so a new alternative needs its own branch before it.
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out += std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                out += python_float_repr(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                encode_string(out, v);
            } else if constexpr (std::is_same_v<T, JsonArray>) {
                out += '[';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i > 0) out += ", ";
                    encode_into(out, v[i]);
                }
                out += ']';
            } else {
                out += '{';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i > 0) out += ", ";
                    encode_string(out, v[i].first);
                    out += ": ";
                    encode_into(out, v[i].second);
                }
                out += '}';
            }
        },
        value.value);
}

// Reads JSON text as Python's json module reads it: the tokens NaN, Infinity and -Infinity
// and no other spelling of them; numbers by its grammar (no leading zeros, no "+", no bare
// "." or "1."), a real correctly rounded with an exponent beyond the double range giving an
// infinity or zero; strings strictly (no raw control characters, valid UTF-8, lone surrogate
// escapes kept); a repeated member keeps its first place and takes the last value. Nesting is
// bounded, so no reply can exhaust the stack.
class PythonJsonReader {
public:
    // Keeps only a view, so the text must outlive the reader. The cursor is not rewound, so one
    // reader serves one document() call.
    explicit PythonJsonReader(std::string_view text) : text_(text) {}

    // Blanks are allowed on both sides of the single value, but nothing else: "{} x" fails at byte
    // 3.
    JsonValue document() {
        skip_blanks();
        JsonValue value = read_value(0);
        skip_blanks();
        if (pos_ != text_.size()) fail("extra data after the JSON value");
        return value;
    }

private:
    // Reports the cursor as the fault's position. Callers that have already stepped past the
    // offending byte move back before calling it.
    [[noreturn]] void fail(const std::string& what) const {
        throw JsonError("malformed JSON at byte " + std::to_string(pos_) + ": " + what);
    }

    [[nodiscard]] bool at_end() const { return pos_ >= text_.size(); }
    // The '\0' at the end matches no character the grammar tests for, so callers can compare
    // without a bounds check of their own.
    [[nodiscard]] char peek() const { return at_end() ? '\0' : text_[pos_]; }
    // substr shortens the slice near the end of the text, so a cut-off word compares unequal. It
    // needs pos_ to be no larger than the text's size.
    [[nodiscard]] bool looking_at(std::string_view word) const { return text_.substr(pos_, word.size()) == word; }

    void skip_blanks() {
        while (!at_end() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }

    // depth counts the arrays and objects already open around this value. The outermost bracket
    // sees 0, so with a limit of 64 the 64th nested bracket passes and the 65th is refused before
    // any further recursion.
    JsonValue read_value(int depth) {
        if (at_end()) fail("a value is missing");
        const char c = peek();
        if (c == '{' || c == '[') {
            if (depth >= kMaxJsonDepth) fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
            return c == '{' ? read_object(depth + 1) : read_array(depth + 1);
        }
        if (c == '"') return JsonValue(read_string());
        if (c == '-' || (c >= '0' && c <= '9')) return read_number();
        // Only the prefix is compared: "nullx" yields null, and the caller then refuses the "x".
        // "-Infinity" never gets here, since the minus sign leads to read_number.
        for (const auto& [word, value] : kWords) {
            if (looking_at(word)) {
                pos_ += word.size();
                return value();
            }
        }
        fail("expecting a value");
    }

    JsonValue read_array(int depth) {
        ++pos_;  // [
        JsonArray items;
        skip_blanks();
        // The empty array is recognised only here, before the loop. After a comma a value is
        // required, so "[1,]" fails in read_value.
        if (peek() == ']') {
            ++pos_;
            return JsonValue(std::move(items));
        }
        for (;;) {
            skip_blanks();
            items.push_back(read_value(depth));
            skip_blanks();
            const char c = peek();
            ++pos_;
            if (c == ']') return JsonValue(std::move(items));
            if (c != ',') {
                // Steps back so that the message points at the unexpected byte, or at the end of
                // the text when the array was cut off.
                --pos_;
                fail("expecting ',' or ']'");
            }
        }
    }

    JsonValue read_object(int depth) {
        ++pos_;  // {
        JsonObject members;
        skip_blanks();
        if (peek() == '}') {
            ++pos_;
            return JsonValue(std::move(members));
        }
        for (;;) {
            skip_blanks();
            // Also catches a trailing comma, as in {"a": 1,}, because a name must follow each
            // comma.
            if (peek() != '"') fail("expecting a member name in double quotes");
            std::string name = read_string();
            skip_blanks();
            if (peek() != ':') fail("expecting ':'");
            ++pos_;
            skip_blanks();
            JsonValue value = read_value(depth);
            auto same =
                std::find_if(members.begin(), members.end(), [&name](const auto& m) { return m.first == name; });
            if (same != members.end()) {
                same->second = std::move(value);
            } else {
                members.emplace_back(std::move(name), std::move(value));
            }
            skip_blanks();
            const char c = peek();
            ++pos_;
            if (c == '}') return JsonValue(std::move(members));
            if (c != ',') {
                --pos_;
                fail("expecting ',' or '}'");
            }
        }
    }

    // Starts just after the "u". The cursor moves only once all four digits are accepted, so a
    // failure reports where the digits begin.
    unsigned read_hex4() {
        if (pos_ + 4 > text_.size()) fail("a \\u escape needs four hexadecimal digits");
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[pos_ + static_cast<std::size_t>(i)];
            unit <<= 4;
            if (h >= '0' && h <= '9') {
                unit |= static_cast<unsigned>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                unit |= static_cast<unsigned>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                unit |= static_cast<unsigned>(h - 'A' + 10);
            } else {
                fail("a \\u escape needs four hexadecimal digits");
            }
        }
        pos_ += 4;
        return unit;
    }

    // A code point as UTF-8; a lone surrogate in the three bytes of its number, as Python's
    // "surrogatepass" writes it.
    static void append_utf8(std::string& out, char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC. The surrogate D800 takes the same branch and
            // becomes ED A0 80, which next_code_point can decode again.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // One UTF-8 sequence copied as it is; anything else is refused, as Python's decoding of
    // the reply bytes refuses it.
    void copy_utf8_sequence(std::string& out) {
        const auto lead = static_cast<unsigned char>(text_[pos_]);
        std::size_t length = 0;
        // Limits for the second byte only; later ones use the plain 80 to BF. The narrower limits
        // refuse overlong forms after E0 and F0, and numbers above U+10FFFF after F4.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        // Must precede the loop, which indexes up to length - 1 bytes past the lead.
        if (length == 0 || pos_ + length > text_.size()) fail("a string holds bytes that are not UTF-8 text");
        for (std::size_t k = 1; k < length; ++k) {
            const auto cont = static_cast<unsigned char>(text_[pos_ + k]);
            if (cont < (k == 1 ? low : 0x80) || cont > (k == 1 ? high : 0xBF)) {
                fail("a string holds bytes that are not UTF-8 text");
            }
        }
        out.append(text_.substr(pos_, length));
        pos_ += length;
    }

    // Reads both values and member names, starting on the opening quote, and returns the decoded
    // text without quotes.
    std::string read_string() {
        ++pos_;  // "
        std::string out;
        for (;;) {
            // Uses at_end() because peek() cannot tell the end from a zero byte; a real zero byte
            // goes on to be refused as a control character.
            if (at_end()) fail("a string is not closed");
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c < 0x20) fail("a string holds a control character");
            if (c >= 0x80) {
                copy_utf8_sequence(out);
                continue;
            }
            ++pos_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_end()) fail("a string is not closed");
            const char e = text_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t cp = read_hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF && looking_at("\\u")) {
                    const std::size_t before = pos_;
                    pos_ += 2;
                    const unsigned low = read_hex4();
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        pos_ = before;  // a lone high surrogate; the next escape stands alone
                    }
                }
                append_utf8(out, cp);
                break;
            }
            // Moves back onto the escape letter so that the reported position names it.
            default: --pos_; fail("a string holds an unknown escape");
            }
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Marks out the longest token the grammar allows, then converts it. What does not fit is left
    // unread for the caller to refuse.
    JsonValue read_number() {
        const std::size_t start = pos_;
        if (peek() == '-') {
            ++pos_;
            if (looking_at("Infinity")) {
                pos_ += 8;
                return JsonValue(-std::numeric_limits<double>::infinity());
            }
        }
        if (!digit(peek())) fail("expecting a value");
        // A leading zero ends the integer part, so "01" yields 0 and the "1" is left over.
        if (peek() == '0') {
            ++pos_;
        } else {
            while (digit(peek())) ++pos_;
        }
        bool real = false;
        // The point is taken only with a digit after it; "1." yields the integer 1 and leaves the
        // point behind.
        if (peek() == '.' && pos_ + 1 < text_.size() && digit(text_[pos_ + 1])) {
            real = true;
            ++pos_;
            while (digit(peek())) ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            // Looks ahead with p and moves the cursor only once a digit is found, so "1e+" yields
            // 1 and leaves "e+". An exponent alone makes the number real: 1e2 is 100.0, not an
            // integer.
            std::size_t p = pos_ + 1;
            if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
            if (p < text_.size() && digit(text_[p])) {
                real = true;
                pos_ = p;
                while (digit(peek())) ++pos_;
            }
        }
        const std::string_view token = text_.substr(start, pos_ - start);
        // 9223372036854775807 stays an integer; one more falls through and becomes a double, which
        // as_integer() then refuses.
        if (!real) {
            std::int64_t integer = 0;
            const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), integer);
            if (ec == std::errc() && end == token.data() + token.size()) return JsonValue(integer);
            // Beyond 64 signed bits: kept as the nearest double.
        }
        return JsonValue(python_float_of(token));
    }

    // float(token) as Python computes it: correctly rounded, an infinity when the magnitude
    // is beyond the double range and zero below it.
    static double python_float_of(std::string_view token) {
        double value = 0;
        // The token has passed read_number's grammar, so the error to expect is out of range. That
        // code does not say whether the number was too large or too small, hence the scan below.
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (ec == std::errc()) return value;
        const bool negative = token.front() == '-';
        // Out of range: overflow when the first significant digit stands left of the point.
        long long point = 0;  // decimal exponent of the first significant digit
        bool seen_digit = false;
        long long before_point = 0;
        long long leading_zeros_after_point = 0;
        bool in_fraction = false;
        std::size_t i = negative ? 1 : 0;
        for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
            const char c = token[i];
            if (c == '.') {
                in_fraction = true;
            } else if (!seen_digit && c == '0') {
                if (in_fraction) ++leading_zeros_after_point;
            } else {
                seen_digit = true;
                if (!in_fraction) ++before_point;
            }
        }
        // With only zeros in the mantissa the value is zero whatever the exponent, and the sign is
        // kept.
        if (!seen_digit) return negative ? -0.0 : 0.0;
        // "123e400" has point 3 and "0.001e-400" has point -2; with their exponents they total 403
        // and -402, giving infinity and zero.
        point = before_point > 0 ? before_point : -leading_zeros_after_point;
        long long exponent = 0;
        if (i < token.size()) {
            std::size_t e = i + 1;
            // token[e] exists because read_number accepts an exponent only with a digit in it.
            const bool exponent_negative = token[e] == '-';
            if (token[e] == '+' || token[e] == '-') ++e;
            for (; e < token.size(); ++e) {
                // The cap keeps a very long exponent from overflowing the integer, while staying
                // far beyond the double range.
                exponent = std::min<long long>(exponent * 10 + (token[e] - '0'), 1'000'000'000);
            }
            if (exponent_negative) exponent = -exponent;
        }
        // The sign of the sum is enough, since a number that fails the conversion lies hundreds of
        // decimal places from 1.
        const bool overflow = point + exponent > 0;
        const double magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }

    struct Word {
        std::string_view word;
        // A function rather than a stored value, because JsonValue's constructors are not
        // constexpr and the table is.
        JsonValue (*value)();
    };
    static constexpr Word kWords[] = {
        {"null", [] { return JsonValue(); }},
        {"true", [] { return JsonValue(true); }},
        {"false", [] { return JsonValue(false); }},
        {"NaN", [] { return JsonValue(std::numeric_limits<double>::quiet_NaN()); }},
        {"Infinity", [] { return JsonValue(std::numeric_limits<double>::infinity()); }},
    };

    std::string_view text_;
    // Shared cursor of all the read routines, as a byte offset into text_.
    std::size_t pos_ = 0;
};

}  // namespace

bool JsonValue::as_bool() const {
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    wrong_kind("a boolean");
}

// A real is refused even when it is whole: 5 is accepted, 5.0 raises JsonError.
std::int64_t JsonValue::as_integer() const {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
    wrong_kind("an integer");
}

double JsonValue::as_double() const {
    // Integers beyond 2^53 in magnitude may be rounded here.
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    wrong_kind("a number");
}

// The reference points into this value, so it is good only while the value lives and keeps its
// string; the array and object accessors work the same way.
const std::string& JsonValue::as_string() const {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    wrong_kind("a string");
}

const JsonArray& JsonValue::as_array() const {
    if (const auto* a = std::get_if<JsonArray>(&value)) return *a;
    wrong_kind("an array");
}

const JsonObject& JsonValue::as_object() const {
    if (const auto* o = std::get_if<JsonObject>(&value)) return *o;
    wrong_kind("an object");
}

// Unlike as_object(), does not raise for a value of another kind. A member holding JSON null still
// gives a non-null pointer, so absent and null can be told apart.
const JsonValue* JsonValue::member(std::string_view name) const {
    const auto* o = std::get_if<JsonObject>(&value);
    if (o == nullptr) return nullptr;
    for (const auto& [key, member_value] : *o) {
        if (key == name) return &member_value;
    }
    return nullptr;
}

std::string encode_json(const JsonValue& value) {
    std::string out;
    encode_into(out, value);
    return out;
}

// The result owns its strings, so the text may be discarded after the call.
JsonValue parse_json(std::string_view text) { return PythonJsonReader(text).document(); }

// Keeps no state between calls: each one scans from the start of the stream, so the caller passes
// all the bytes gathered so far. For {"a": "}"} it returns 10, as the brace inside the string is
// not counted.
std::optional<std::size_t> complete_json_object_length(std::string_view stream) {
    std::size_t i = 0;
    while (i < stream.size() && (stream[i] == ' ' || stream[i] == '\t' || stream[i] == '\n' || stream[i] == '\r')) ++i;
    if (i == stream.size()) return std::nullopt;
    if (stream[i] != '{') {
        char first[8];
        // The cast to unsigned char prevents sign extension; without it byte FF could print as
        // ffffffff and be cut off by the buffer.
        std::snprintf(first, sizeof first, "0x%02x", static_cast<unsigned>(static_cast<unsigned char>(stream[i])));
        throw JsonError(std::string("reply does not start with a JSON object (first byte ") + first + ")");
    }
    // Brackets are counted outside strings only; whether they pair up properly is left to the
    // parser, which sees the whole object.
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (; i < stream.size(); ++i) {
        const char c = stream[i];
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // The first byte counted is the opening brace, so depth is at least 1 before any
            // closing bracket and reaches 0 only at the object's end.
            if (--depth == 0) return i + 1;
        }
    }
    // The stream ended inside a string or with brackets still open, so more bytes are needed.
    return std::nullopt;
}

}  // namespace pendant
