// Parsing teach file text into a JSON document: NaN and infinities as numbers, full
// precision for reals, UTF-8 only, and a bound on nesting so that no input can exhaust the
// stack of the parser or of the code that walks the document.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string_view>

namespace pendant::teach {

// Deeper than any teach file (an older-layout file has six levels), shallow enough for every
// recursive walk of a document.
inline constexpr unsigned MAX_TEACH_JSON_DEPTH = 100;

// Parses teach file text. Throws TeachFileError naming `source`, the problem and its line.
[[nodiscard]] rapidjson::Document parse_teach_json(std::string_view text, std::string_view source);

// Parses the NUL-terminated `text` of `size` bytes in place: no string is copied, so the
// document refers into the text, which must outlive it unchanged. Returns false when the
// text cannot be read this quick way; the text may then have been changed, and
// parse_teach_json of the original text says what is wrong and where, or reads what only it
// can (a number whose exponent overflows the double range).
[[nodiscard]] bool parse_teach_json_in_place(char* text, std::size_t size, rapidjson::Document& document);

}  // namespace pendant::teach
