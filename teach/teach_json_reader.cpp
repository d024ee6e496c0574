#include "teach/teach_json_reader.h"

#include "teach/kvp_exception.h"
#include "teach/utf8_text.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace pendant::teach {
namespace {

// NaN and infinities are numbers in teach files. Numbers reach the handler as text and are
// converted there: RapidJSON's own full-precision conversion is undefined for a zero with a
// large exponent ("0e56"), and without full precision it reads many ordinary reals a unit in
// the last place off; std::from_chars rounds correctly and has neither problem.
constexpr unsigned kTeachParseFlags = rapidjson::kParseNanAndInfFlag | rapidjson::kParseNumbersAsStringsFlag;

// The JSON number `text` as the event RapidJSON would send for it: whole numbers as the
// smallest of Uint, Int, Uint64, Int64 that holds them, everything else as a correctly
// rounded Double (an exponent beyond the double range gives 0 or an infinity, as strtod).
template <typename Handler>
bool number_event(std::string_view text, Handler& handler) {
    const char* first = text.data();
    const char* last = first + text.size();
    const bool whole = text.find_first_of(".eEIN") == std::string_view::npos;
    if (whole) {
        if (text.front() == '-') {
            std::int64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc()) {
                return value >= std::numeric_limits<int>::min() ? handler.Int(static_cast<int>(value))
                                                                : handler.Int64(value);
            }
        } else {
            std::uint64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc()) {
                return value <= std::numeric_limits<unsigned>::max() ? handler.Uint(static_cast<unsigned>(value))
                                                                     : handler.Uint64(value);
            }
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        value = std::strtod(std::string(text).c_str(), nullptr);
    } else if (error != std::errc() || end != last) {
        return false;  // RapidJSON has checked the syntax; anything else is not a number
    }
    return handler.Double(value);
}

// Passes the parser's events to the document, but stops the parse (before the parser
// recurses further) when containers nest deeper than MAX_TEACH_JSON_DEPTH.
class DepthLimitedHandler {
public:
    explicit DepthLimitedHandler(rapidjson::Document& document) : document_(document) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool value) { return document_.Bool(value); }
    bool Int(int value) { return document_.Int(value); }
    bool Uint(unsigned value) { return document_.Uint(value); }
    bool Int64(std::int64_t value) { return document_.Int64(value); }
    bool Uint64(std::uint64_t value) { return document_.Uint64(value); }
    bool Double(double value) { return document_.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool /*copy*/) {
        return number_event(std::string_view(text, length), *this);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return document_.Key(text, length, copy); }
    bool StartObject() { return enter() && document_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return document_.EndObject(members);
    }
    bool StartArray() { return enter() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType items) {
        --depth_;
        return document_.EndArray(items);
    }

    [[nodiscard]] bool too_deep() const { return too_deep_; }

private:
    bool enter() {
        too_deep_ = ++depth_ > MAX_TEACH_JSON_DEPTH;
        return !too_deep_;
    }

    rapidjson::Document& document_;
    unsigned depth_ = 0;
    bool too_deep_ = false;
};

struct ParseOutcome {
    rapidjson::ParseResult result;
    bool too_deep = false;
};

template <unsigned Flags, typename Stream>
ParseOutcome parse_limited(Stream& stream, rapidjson::Document& document) {
    ParseOutcome outcome;
    auto generate = [&](rapidjson::Document& target) {
        DepthLimitedHandler handler(target);
        rapidjson::Reader reader;
        outcome.result = reader.Parse<Flags>(stream, handler);
        outcome.too_deep = handler.too_deep();
        return !outcome.result.IsError();
    };
    document.Populate(generate);
    return outcome;
}

std::size_t line_of_offset(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 +
           static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The first object member whose key an earlier member of the same object already has, as the
// place of that object ("teach_data" item 3) and the key; nothing when every key is unique.
// The controller's library keeps only the last of repeated keys and the pendant's reader
// the first: the two would read different data, so such a file is refused.
struct RepeatedKey {
    std::string place;
    std::string key;
};

std::optional<RepeatedKey> first_repeated_key(const rapidjson::Value& value, const std::string& place) {
    if (value.IsArray()) {
        rapidjson::SizeType item = 0;
        for (const auto& element : value.GetArray()) {
            if (auto found = first_repeated_key(element, place + " item " + std::to_string(item))) return found;
            ++item;
        }
        return std::nullopt;
    }
    if (!value.IsObject()) return std::nullopt;
    std::vector<std::string_view> keys;
    keys.reserve(value.MemberCount());
    for (const auto& member : value.GetObject())
        keys.emplace_back(member.name.GetString(), member.name.GetStringLength());
    std::vector<std::string_view> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    if (const auto twice = std::adjacent_find(sorted.begin(), sorted.end()); twice != sorted.end()) {
        return RepeatedKey{place, std::string(*twice)};
    }
    for (const auto& member : value.GetObject()) {
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (auto found = first_repeated_key(member.value, "\"" + key + "\"")) return found;
    }
    return std::nullopt;
}

// An exponent beyond the double range is a parse error for RapidJSON, while Python reads
// such a number as 0 (0e999), an infinity (1e400) or its value (0.001e310). The number at
// `offset` is replaced in `text` by the token of the value strtod gives it; false when no
// number starts there.
bool replace_overflowing_number(std::string& text, std::size_t offset) {
    std::size_t end = offset;
    if (end < text.size() && text[end] == '-') ++end;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) != 0 || text[end] == '.' ||
                                 text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-')) {
        ++end;
    }
    if (end == offset) return false;
    const double value = std::strtod(text.substr(offset, end - offset).c_str(), nullptr);
    std::string token;
    if (std::isinf(value)) {
        token = value < 0 ? "-Infinity" : "Infinity";
    } else {
        // A real stays a real: the shortest text that reads back the same, with a fraction.
        char digits[32];
        const auto written = std::to_chars(digits, digits + sizeof digits, value);
        token.assign(digits, written.ptr);
        if (token.find_first_of(".e") == std::string::npos) token += ".0";
    }
    text.replace(offset, end - offset, token);
    return true;
}

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// Python's json refuses a text that starts with a byte-order mark, so the controller's
// library could not read the file.
bool starts_with_bom(std::string_view text) { return text.substr(0, UTF8_BOM.size()) == UTF8_BOM; }

[[noreturn]] void fail_at(std::string_view text, std::string_view source, const std::string& problem,
                          std::size_t offset) {
    throw TeachFileError(std::string(source) + ": not a valid teach file: " + problem + " (line " +
                         std::to_string(line_of_offset(text, offset)) + ", byte " + std::to_string(offset) + ")");
}

}  // namespace

rapidjson::Document parse_teach_json(std::string_view original, std::string_view source) {
    if (starts_with_bom(original)) {
        throw TeachFileError(std::string(source) +
                             ": not a valid teach file: it starts with a UTF-8 byte-order mark, which the "
                             "controller's teach library cannot read; save it as UTF-8 without a byte-order mark");
    }
    std::string patched;
    std::string_view text = original;
    // One quick pass over the whole text instead of RapidJSON's per-character check inside
    // every string: a text that is valid UTF-8 throughout has valid strings. It also refuses
    // NUL bytes, which the parser would take for the end of the text.
    if (const std::size_t bad = first_unreadable_byte(text); bad != std::string_view::npos) {
        fail_at(text, source, text[bad] == '\0' ? "a NUL byte" : "invalid encoding (the text is not UTF-8)", bad);
    }
    rapidjson::Document document;
    // Each overflowing exponent costs one more parse; a file with more than a few is not a
    // teach file anyone wrote.
    constexpr int MAX_OVERFLOWING_NUMBERS = 64;
    for (int attempt = 0;; ++attempt) {
        rapidjson::MemoryStream memory(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
        const ParseOutcome outcome = parse_limited<kTeachParseFlags>(stream, document);
        if (outcome.too_deep) {
            fail_at(text, source, "nested more than " + std::to_string(MAX_TEACH_JSON_DEPTH) + " levels deep",
                    outcome.result.Offset());
        }
        if (!outcome.result.IsError()) break;
        if (outcome.result.Code() == rapidjson::kParseErrorNumberTooBig && attempt < MAX_OVERFLOWING_NUMBERS) {
            if (patched.empty()) patched.assign(text);
            if (replace_overflowing_number(patched, outcome.result.Offset())) {
                text = patched;
                continue;
            }
        }
        fail_at(text, source, rapidjson::GetParseError_En(outcome.result.Code()), outcome.result.Offset());
    }
    if (const auto repeated = first_repeated_key(document, "the document")) {
        throw TeachFileError(std::string(source) + ": not a valid teach file: " + repeated->place + " has the key \"" +
                             repeated->key + "\" more than once");
    }
    return document;
}

bool parse_teach_json_in_place(char* text, std::size_t size, rapidjson::Document& document) {
    if (first_unreadable_byte({text, size}) != std::string_view::npos || starts_with_bom({text, size})) return false;
    rapidjson::InsituStringStream stream(text);
    if (parse_limited<kTeachParseFlags | rapidjson::kParseInsituFlag>(stream, document).result.IsError()) return false;
    return !first_repeated_key(document, "the document");
}

}  // namespace pendant::teach
