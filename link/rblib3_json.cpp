#include "link/rblib3_json.h"

#include "common/python_float.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>

namespace pendant {
namespace {

[[noreturn]] void wrong_kind(const char* expected) { throw JsonError(std::string("JSON value is not ") + expected); }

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
        length = lead <= 0xEF ? 3 : 0;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xC2) {
        length = 2;
        cp = lead & 0x1Fu;
    }
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char cont = byte(i + static_cast<std::size_t>(k));
        if ((cont & 0xC0u) != 0x80u) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cont & 0x3Fu);
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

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
            append_unicode_escape(out, static_cast<unsigned>(cp));
        }
    }
    out += '"';
}

void encode_into(std::string& out, const JsonValue& value) {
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

JsonValue from_rapidjson(const rapidjson::Value& v) {
    switch (v.GetType()) {
    case rapidjson::kNullType: return JsonValue();
    case rapidjson::kFalseType: return JsonValue(false);
    case rapidjson::kTrueType: return JsonValue(true);
    case rapidjson::kStringType: return JsonValue(std::string(v.GetString(), v.GetStringLength()));
    case rapidjson::kNumberType:
        if (v.IsInt64()) return JsonValue(v.GetInt64());
        // Integers beyond 64 signed bits and all reals are kept as doubles.
        return JsonValue(v.GetDouble());
    case rapidjson::kArrayType: {
        JsonArray items;
        items.reserve(v.Size());
        for (const auto& item : v.GetArray()) items.push_back(from_rapidjson(item));
        return JsonValue(std::move(items));
    }
    case rapidjson::kObjectType: {
        JsonObject members;
        for (const auto& m : v.GetObject()) {
            members.emplace_back(std::string(m.name.GetString(), m.name.GetStringLength()), from_rapidjson(m.value));
        }
        return JsonValue(std::move(members));
    }
    }
    return JsonValue();
}

}  // namespace

bool JsonValue::as_bool() const {
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    wrong_kind("a boolean");
}

std::int64_t JsonValue::as_integer() const {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
    wrong_kind("an integer");
}

double JsonValue::as_double() const {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    wrong_kind("a number");
}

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

JsonValue parse_json(std::string_view text) {
    rapidjson::Document doc;
    // Without full precision RapidJSON reads many ordinary doubles one unit off.
    doc.Parse<rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        throw JsonError("malformed JSON at byte " + std::to_string(doc.GetErrorOffset()) + ": " +
                        rapidjson::GetParseError_En(doc.GetParseError()));
    }
    return from_rapidjson(doc);
}

std::optional<std::size_t> complete_json_object_length(std::string_view stream) {
    std::size_t i = 0;
    while (i < stream.size() && (stream[i] == ' ' || stream[i] == '\t' || stream[i] == '\n' || stream[i] == '\r')) ++i;
    if (i == stream.size()) return std::nullopt;
    if (stream[i] != '{') {
        char first[8];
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
            if (--depth == 0) return i + 1;
        }
    }
    return std::nullopt;
}

}  // namespace pendant
