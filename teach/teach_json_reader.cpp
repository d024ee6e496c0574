#include "teach/teach_json_reader.h"

#include "teach/json_big_integer.h"
#include "teach/kvp_exception.h"
#include "teach/utf8_text.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace pendant::teach {
namespace {

// NaN and infinities are numbers in teach files. Numbers reach the handler as text and are
// converted there: RapidJSON's own full-precision conversion is undefined for a zero with a
// large exponent ("0e56"), and without full precision it reads many ordinary reals a unit in
// the last place off; std::from_chars rounds correctly and has neither problem.
constexpr unsigned kTeachParseFlags = rapidjson::kParseNanAndInfFlag | rapidjson::kParseNumbersAsStringsFlag;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string too_many_digits(std::size_t digits) {
    return "a whole number of " + std::to_string(digits) + " digits, more than the " +
           std::to_string(PYTHON_MAX_INTEGER_DIGITS) + " the controller's teach library reads";
}

// Passes the parser's events to the document. It stops the parse (before the parser
// recurses further) when containers nest deeper than MAX_TEACH_JSON_DEPTH, and converts
// numbers the way Python's json reads them.
class TeachJsonHandler {
public:
    explicit TeachJsonHandler(rapidjson::Document& document) : document_(document) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool value) { return document_.Bool(value); }
    bool Int(int value) { return document_.Int(value); }
    bool Uint(unsigned value) { return document_.Uint(value); }
    bool Int64(std::int64_t value) { return document_.Int64(value); }
    bool Uint64(std::uint64_t value) { return document_.Uint64(value); }
    bool Double(double value) { return document_.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool /*copy*/) { return number({text, length}); }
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
    // Why the handler stopped the parse; empty when it did not.
    [[nodiscard]] const std::string& problem() const { return problem_; }

private:
    bool enter() {
        too_deep_ = ++depth_ > MAX_TEACH_JSON_DEPTH;
        return !too_deep_;
    }

    // The JSON number `text` as the event RapidJSON would send for it: whole numbers as the
    // smallest of Uint, Int, Uint64, Int64 that holds them (beyond 64 bits: their digits,
    // kept exactly), everything else as a correctly rounded Double (an exponent beyond the
    // double range gives 0 or an infinity, as strtod).
    bool number(std::string_view text) {
        const bool negative = text.front() == '-';
        std::size_t place = negative ? 1 : 0;
        // Up to 18 digits always fit: add them up in the same pass that sees the number is whole.
        std::uint64_t magnitude = 0;
        while (place < text.size() && is_digit(text[place])) {
            magnitude = magnitude * 10 + static_cast<unsigned>(text[place] - '0');
            ++place;
        }
        if (place == text.size()) {
            const std::size_t digits = text.size() - (negative ? 1 : 0);
            if (digits <= 18) return whole(negative, magnitude);
            return long_whole(text, negative, digits);
        }
        if (text[place] == 'N' || text[place] == 'I') return special(text);
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc::result_out_of_range) {
            value = std::strtod(std::string(text).c_str(), nullptr);
        } else if (error != std::errc() || end != text.data() + text.size()) {
            return refuse(std::string(text) + " is not a number");  // RapidJSON has checked the syntax
        }
        return document_.Double(value);
    }

    bool whole(bool negative, std::uint64_t magnitude) {
        if (negative) {
            const auto value = -static_cast<std::int64_t>(magnitude);
            return value >= std::numeric_limits<int>::min() ? document_.Int(static_cast<int>(value))
                                                            : document_.Int64(value);
        }
        return magnitude <= std::numeric_limits<unsigned>::max() ? document_.Uint(static_cast<unsigned>(magnitude))
                                                                 : document_.Uint64(magnitude);
    }

    bool long_whole(std::string_view text, bool negative, std::size_t digits) {
        const char* first = text.data();
        const char* last = first + text.size();
        if (negative) {
            std::int64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc()) return document_.Int64(value);
        } else {
            std::uint64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc()) return whole(false, value);
        }
        if (digits > PYTHON_MAX_INTEGER_DIGITS) return refuse(too_many_digits(digits));
        std::string marked(1, BIG_INTEGER_MARK);
        marked.append(text);
        return document_.String(marked.data(), static_cast<rapidjson::SizeType>(marked.size()), true);
    }

    // RapidJSON also takes -NaN, Inf and -Inf, which Python's json refuses.
    bool special(std::string_view text) {
        if (text == "NaN") return document_.Double(std::numeric_limits<double>::quiet_NaN());
        if (text == "Infinity") return document_.Double(std::numeric_limits<double>::infinity());
        if (text == "-Infinity") return document_.Double(-std::numeric_limits<double>::infinity());
        return refuse(std::string(text) +
                      " is not a number the controller's teach library reads (it reads NaN, Infinity and -Infinity)");
    }

    bool refuse(std::string problem) {
        problem_ = std::move(problem);
        return false;
    }

    rapidjson::Document& document_;
    unsigned depth_ = 0;
    bool too_deep_ = false;
    std::string problem_;
};

struct ParseOutcome {
    rapidjson::ParseResult result;
    bool too_deep = false;
    std::string problem;
};

template <unsigned Flags, typename Stream>
ParseOutcome parse_limited(Stream& stream, rapidjson::Document& document) {
    ParseOutcome outcome;
    auto generate = [&](rapidjson::Document& target) {
        TeachJsonHandler handler(target);
        rapidjson::Reader reader;
        outcome.result = reader.Parse<Flags>(stream, handler);
        outcome.too_deep = handler.too_deep();
        if (outcome.result.IsError()) outcome.problem = handler.problem();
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

// The first object member whose key an earlier member of the same object already has.
// The controller's library keeps only the last of repeated keys and the pendant's reader
// the first: the two would read different data, so such a file is refused.
//
// Teach files hold thousands of records with the same keys in the same order, so the keys
// of the last object found free of repeats at each depth are remembered and an object with
// those very keys costs one comparison per key; only other objects are sorted.
class RepeatedKeyFinder {
public:
    struct Found {
        std::string place;  // "the document", "\"teach_data\" item 3"
        std::string key;
    };

    std::optional<Found> in(const rapidjson::Value& document) {
        if ((document.IsArray() || document.IsObject()) && check(document, nullptr, 0)) return std::move(found_);
        return std::nullopt;
    }

private:
    // Where a value sits: the member that holds it, or the item of a list.
    struct Place {
        const Place* parent;
        bool is_item;
        std::string_view key;  // of a member
        std::size_t item;      // of a list item
    };

    static std::string describe(const Place* place) {
        if (place == nullptr) return "the document";
        if (place->is_item) return describe(place->parent) + " item " + std::to_string(place->item);
        return "\"" + std::string(place->key) + "\"";
    }

    static std::string_view name_of(const rapidjson::Value::ConstMemberIterator& member) {
        return {member->name.GetString(), member->name.GetStringLength()};
    }

    static bool same_keys(const rapidjson::Value& object, const rapidjson::Value* known) {
        if (known == nullptr || known->MemberCount() != object.MemberCount()) return false;
        for (auto a = object.MemberBegin(), b = known->MemberBegin(); a != object.MemberEnd(); ++a, ++b) {
            if (name_of(a) != name_of(b)) return false;
        }
        return true;
    }

    // True when `value` (a list or an object) or a value inside it has a repeated key;
    // found_ then says where.
    bool check(const rapidjson::Value& value, const Place* place, std::size_t depth) {
        if (value.IsArray()) {
            std::size_t item = 0;
            for (const auto& element : value.GetArray()) {
                const Place inner{place, true, {}, item};
                if ((element.IsArray() || element.IsObject()) && check(element, &inner, depth + 1)) return true;
                ++item;
            }
            return false;
        }
        if (depth >= known_.size()) known_.resize(depth + 1, nullptr);
        if (!same_keys(value, known_[depth])) {
            scratch_.clear();
            for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
                scratch_.push_back(name_of(member));
            }
            std::sort(scratch_.begin(), scratch_.end());
            if (const auto twice = std::adjacent_find(scratch_.begin(), scratch_.end()); twice != scratch_.end()) {
                found_ = Found{describe(place), std::string(*twice)};
                return true;
            }
            known_[depth] = &value;
        }
        for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
            const rapidjson::Value& inner = member->value;
            const Place where{place, false, name_of(member), 0};
            if ((inner.IsArray() || inner.IsObject()) && check(inner, &where, depth + 1)) return true;
        }
        return false;
    }

    std::vector<const rapidjson::Value*> known_;
    std::vector<std::string_view> scratch_;
    Found found_;
};

// An exponent beyond the double range, or a whole number beyond it, is a parse error for
// RapidJSON, while Python reads such a number as 0 (0e999), an infinity (1e400), its value
// (0.001e310) or exactly (a whole number of 400 digits). The number at `offset` is replaced
// in `text` by the token of what Python reads; nothing when no number starts there, else
// the problem ("" for none).
std::optional<std::string> replace_overflowing_number(std::string& text, std::size_t offset) {
    std::size_t end = offset;
    if (end < text.size() && text[end] == '-') ++end;
    bool whole = true;
    while (end < text.size() && (is_digit(text[end]) || text[end] == '.' || text[end] == 'e' || text[end] == 'E' ||
                                 text[end] == '+' || text[end] == '-')) {
        whole = whole && is_digit(text[end]);
        ++end;
    }
    if (end == offset) return std::nullopt;
    const std::string number = text.substr(offset, end - offset);
    std::string token;
    if (whole) {
        const std::size_t digits = number.size() - (number.front() == '-' ? 1 : 0);
        if (digits > PYTHON_MAX_INTEGER_DIGITS) return too_many_digits(digits);
        // The text behind the mark needs no escapes: it is only digits and a sign.
        token = std::string("\"") + BIG_INTEGER_MARK + number + "\"";
    } else if (const double value = std::strtod(number.c_str(), nullptr); std::isinf(value)) {
        token = value < 0 ? "-Infinity" : "Infinity";
    } else {
        // A real stays a real: the shortest text that reads back the same, with a fraction.
        char digits[32];
        const auto written = std::to_chars(digits, digits + sizeof digits, value);
        token.assign(digits, written.ptr);
        if (token.find_first_of(".e") == std::string::npos) token += ".0";
    }
    text.replace(offset, end - offset, token);
    return std::string();
}

unsigned hex_value(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return 0x10000;  // not a code unit
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        const unsigned digit = is_digit(c)              ? static_cast<unsigned>(c - '0')
                               : (c >= 'a' && c <= 'f') ? static_cast<unsigned>(c - 'a' + 10)
                               : (c >= 'A' && c <= 'F') ? static_cast<unsigned>(c - 'A' + 10)
                                                        : 0x10000;
        if (digit > 15) return 0x10000;
        value = value * 16 + digit;
    }
    return value;
}

// RapidJSON refuses a \ud800-\udbff escape that no \udc00-\udfff escape follows, while
// Python reads it as a lone surrogate. Each such escape is replaced by the three bytes that
// encode the surrogate the way UTF-8 encodes any other code point (ED A0 80 for D800): the
// parser copies them unchecked, RapidJSON itself stores a lone low surrogate the same way,
// and the writer turns both back into the escape Python writes. The text was checked to be
// valid UTF-8, so no text of the file itself holds such bytes.
std::string with_lone_surrogates_encoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '"') {
            in_string = !in_string;
        } else if (in_string && c == '\\' && at + 1 < text.size()) {
            const unsigned unit = text[at + 1] == 'u' ? hex_value(text, at + 2) : 0x10000;
            const bool high = unit >= 0xD800 && unit <= 0xDBFF;
            const bool paired = high && text.substr(at + 6, 2) == "\\u" && hex_value(text, at + 8) >= 0xDC00 &&
                                hex_value(text, at + 8) <= 0xDFFF;
            if (high && !paired) {
                out += static_cast<char>(0xE0 | (unit >> 12));
                out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (unit & 0x3F));
                at += 6;
                continue;
            }
            // Any other escape, a pair included, is the parser's: copy its first two characters
            // so that an escaped quote or backslash is not taken for the end of the text.
            out.append(text.substr(at, paired ? 12 : 2));
            at += paired ? 12 : 2;
            continue;
        }
        out += c;
        ++at;
    }
    return out;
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
    // Each overflowing number costs one more parse; a file with more than a few is not a
    // teach file anyone wrote.
    constexpr int MAX_OVERFLOWING_NUMBERS = 64;
    bool surrogates_encoded = false;
    for (int attempt = 0;; ++attempt) {
        rapidjson::MemoryStream memory(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
        const ParseOutcome outcome = parse_limited<kTeachParseFlags>(stream, document);
        if (outcome.too_deep) {
            fail_at(text, source, "nested more than " + std::to_string(MAX_TEACH_JSON_DEPTH) + " levels deep",
                    outcome.result.Offset());
        }
        if (!outcome.result.IsError()) break;
        if (!outcome.problem.empty()) fail_at(text, source, outcome.problem, outcome.result.Offset());
        if (outcome.result.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid && !surrogates_encoded) {
            // Offsets after this point are those of the encoded text; its lines are the same.
            patched = with_lone_surrogates_encoded(text);
            text = patched;
            surrogates_encoded = true;
            continue;
        }
        if (outcome.result.Code() == rapidjson::kParseErrorNumberTooBig && attempt < MAX_OVERFLOWING_NUMBERS) {
            if (patched.empty()) patched.assign(text);
            if (const auto problem = replace_overflowing_number(patched, outcome.result.Offset())) {
                if (!problem->empty()) fail_at(patched, source, *problem, outcome.result.Offset());
                text = patched;
                continue;
            }
        }
        fail_at(text, source, rapidjson::GetParseError_En(outcome.result.Code()), outcome.result.Offset());
    }
    if (auto repeated = RepeatedKeyFinder().in(document)) {
        throw TeachFileError(std::string(source) + ": not a valid teach file: " + repeated->place + " has the key \"" +
                             repeated->key + "\" more than once");
    }
    return document;
}

bool parse_teach_json_in_place(char* text, std::size_t size, rapidjson::Document& document) {
    if (first_unreadable_byte({text, size}) != std::string_view::npos || starts_with_bom({text, size})) return false;
    rapidjson::InsituStringStream stream(text);
    if (parse_limited<kTeachParseFlags | rapidjson::kParseInsituFlag>(stream, document).result.IsError()) return false;
    return !RepeatedKeyFinder().in(document);
}

}  // namespace pendant::teach
