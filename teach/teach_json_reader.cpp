#include "teach/teach_json_reader.h"

#include "teach/kvp_exception.h"
#include "teach/utf8_text.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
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
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return document_.String(text, length, copy); }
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
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

[[noreturn]] void fail_at(std::string_view text, std::string_view source, const std::string& problem,
                          std::size_t offset) {
    throw TeachFileError(std::string(source) + ": not a valid teach file: " + problem + " (line " +
                         std::to_string(line_of_offset(text, offset)) + ", byte " + std::to_string(offset) + ")");
}

}  // namespace

rapidjson::Document parse_teach_json(std::string_view text, std::string_view source) {
    // One quick pass over the whole text instead of RapidJSON's per-character check inside
    // every string: a text that is valid UTF-8 throughout has valid strings. It also refuses
    // NUL bytes, which the parser would take for the end of the text.
    if (const std::size_t bad = first_unreadable_byte(text); bad != std::string_view::npos) {
        fail_at(text, source, text[bad] == '\0' ? "a NUL byte" : "invalid encoding (the text is not UTF-8)", bad);
    }
    rapidjson::Document document;
    rapidjson::MemoryStream memory(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
    const ParseOutcome outcome = parse_limited<kTeachParseFlags>(stream, document);
    if (outcome.too_deep) {
        fail_at(text, source, "nested more than " + std::to_string(MAX_TEACH_JSON_DEPTH) + " levels deep",
                outcome.result.Offset());
    }
    if (outcome.result.IsError()) {
        fail_at(text, source, rapidjson::GetParseError_En(outcome.result.Code()), outcome.result.Offset());
    }
    return document;
}

bool parse_teach_json_in_place(char* text, std::size_t size, rapidjson::Document& document) {
    if (first_unreadable_byte({text, size}) != std::string_view::npos) return false;
    rapidjson::InsituStringStream stream(text);
    return !parse_limited<kTeachParseFlags | rapidjson::kParseInsituFlag>(stream, document).result.IsError();
}

}  // namespace pendant::teach
